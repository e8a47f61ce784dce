// zantor-extreader: reads an Excel 97-2003 workbook (.xls, through FreeXL) or an Access
// database (.mdb, through libmdb) for the program and streams what it reads to standard
// output. The parsers of these formats are C code: they run here, in a process of their own,
// so a damaged or hostile file can at worst end this process, never the program with the
// person's label. The program reads the stream under a deadline and stops this process when
// it falls silent.
//
//   zantor-extreader list xls|mdb FILE         the sheets (workbook order) and the named
//                                              ranges, or the tables (no system tables)
//   zantor-extreader read xls FILE SHEET       the sheet's used range, row by row, the
//                                              first row too
//   zantor-extreader range xls FILE NAME       the named range's rows; a name that is no
//                                              defined name is taken as a sheet's
//   zantor-extreader read mdb FILE TABLE       the columns, then every row
//
// The stream is a sequence of frames: a tag byte, a 32-bit little-endian length and that many
// bytes. 'N' a name (UTF-8); 'M' a named range's name (UTF-8); 'F' a column: a kind byte and
// its name; 'R' a row: per cell a kind byte and its value; 'E' an error (UTF-8 text, the last
// frame); 'Z' the end.
// Cell kinds: 0 null, 1 text (32-bit length, UTF-8), 2 double (8 bytes), 3 integer (8 bytes),
// 4 boolean (1 byte), 5 date or time as ISO text (32-bit length, UTF-8), 6 date or time as a
// day number (8 bytes, a double counting days from 30 December 1899).
// Column kinds: 0 text, 1 integer, 2 float, 3 date-time, 4 boolean, 5 memo, 6 binary.
// The frames go out on a descriptor of their own (a copy of the standard output taken at
// start); standard output itself then points at standard error, so whatever the libraries
// print never enters the stream.
// Nothing is ever written to the file read.
#include <freexl.h>
// glib first: libmdb's header includes it inside extern "C".
#include <glib.h>
#include <mdbtools.h>

#include "core/KXError.h"
#include "core/KXFormat.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <csignal>
#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include "XlsStructure.h"

namespace {

std::string Frame; // the frame being built
FILE *Out = stdout; // where the frames go

void Put(const void *Data, size_t Size)
{
    Frame.append(static_cast<const char *>(Data), Size);
}

void PutU32(uint32_t V)
{
    unsigned char b[4] = {uint8_t(V), uint8_t(V >> 8), uint8_t(V >> 16), uint8_t(V >> 24)};
    Put(b, 4);
}

void Emit(char Tag)
{
    std::fputc(Tag, Out);
    unsigned char b[4] = {uint8_t(Frame.size()), uint8_t(Frame.size() >> 8), uint8_t(Frame.size() >> 16),
                          uint8_t(Frame.size() >> 24)};
    std::fwrite(b, 1, 4, Out);
    std::fwrite(Frame.data(), 1, Frame.size(), Out);
    Frame.clear();
}

void EmitText(char Tag, const std::string &Text)
{
    Frame = Text;
    Emit(Tag);
}

int Fail(const std::string &Text)
{
    Frame.clear();
    EmitText('E', Text);
    std::fflush(Out);
    return 1;
}

void CellNull() { Frame.push_back(0); }
void CellText(uint8_t Kind, const char *Text, size_t Len)
{
    Frame.push_back(char(Kind));
    PutU32(uint32_t(Len));
    Put(Text, Len);
}
void CellDouble(double V)
{
    Frame.push_back(2);
    Put(&V, 8);
}
void CellInt(int64_t V)
{
    Frame.push_back(3);
    Put(&V, 8);
}
void CellDayNumber(double V)
{
    Frame.push_back(6);
    Put(&V, 8);
}
void CellBool(bool V)
{
    Frame.push_back(4);
    Frame.push_back(V ? 1 : 0);
}

// Faults the program's tests plant to see a reader that dies or hangs.
void TestFault()
{
    const char *fault = std::getenv("ZANTOR_EXTREADER_FAULT");
    if (!fault)
        return;
    if (std::strcmp(fault, "crash") == 0)
        std::raise(SIGSEGV);
    if (std::strcmp(fault, "hang") == 0)
        for (;;)
            pause();
    if (std::strcmp(fault, "flood") == 0) {
        // A million empty rows, as a damaged sheet's size could ask for, then the end.
        for (int i = 0; i < 1000000; ++i)
            Emit('R');
        EmitText('Z', "");
        std::fflush(Out);
        std::exit(0);
    }

}

// ---------------------------------------------------------------------------------------
// .xls

// FreeXL gives a date, date-time or time cell as text of its own making, counting from the
// workbook's epoch as the spreadsheet does (a 29 February 1900 included) and rounding the
// time to the second, so a time just below midnight reads "24:00:00". The serial is taken
// back from that text and made ISO text by the program's one conversion
// (WorkbookSerialToDayNumber, DayNumberIsoText), so the next day is the next day and every
// reader of workbooks shows a serial alike. Empty when the text is not FreeXL's.
std::string DateCellText(const char *Text, bool Date1904)
{
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, n = 0;
    double serial = 0;
    if (std::sscanf(Text, "%4d-%2d-%2d%n", &y, &mo, &d, &n) == 3) {
        if (y == 1900 && mo == 2 && d == 29 && !Date1904) {
            serial = 60;
        } else {
            double day = 0;
            try {
                day = kx::EncodeDateTime(y, mo, d);
            } catch (const kx::EKxError &) {
                return {};
            }
            // The plain count back to the workbook's own: the 1900 system's serials 1 to 59
            // are a day later than the plain count, the 1904 system starts 1462 days on.
            serial = Date1904 ? day - 1462 : day < 61 ? day - 1 : day;
        }
        Text += n;
        if (*Text == ' ')
            ++Text;
    }
    if (*Text) {
        n = 0;
        if (std::sscanf(Text, "%2d:%2d:%2d%n", &h, &mi, &s, &n) != 3 || Text[n] || h < 0 || h > 24 || mi < 0 ||
            mi > 59 || s < 0 || s > 59)
            return {};
        serial += (h * 3600 + mi * 60 + s) / 86400.0;
    }
    return kx::DayNumberIsoText(kx::WorkbookSerialToDayNumber(serial, Date1904));
}

struct Xls {
    const void *H = nullptr;
    ~Xls()
    {
        if (H)
            freexl_close(H);
    }
};

// Why FreeXL would not open a workbook, as far as the workbook's own records tell: FreeXL
// 1.0.6 gives up on a text of some 16,400 characters or more (answering OK, with no handle).
std::string XlsUnreadable(const char *File)
{
    zxr::TXlsStructure s;
    constexpr uint32_t Longest = 16384;
    if (s.LoadFile(File) && s.LongestText() > Longest)
        return "the workbook holds a text of " + std::to_string(s.LongestText()) +
               " characters, longer than the .xls reader takes (" + std::to_string(Longest) + ")";
    return "not a readable Excel 97-2003 workbook";
}

bool XlsOpen(Xls &X, const char *File, bool InfoOnly)
{
    const int rc = InfoOnly ? freexl_open_info(File, &X.H) : freexl_open(File, &X.H);
    return rc == FREEXL_OK && X.H;
}

int XlsList(const char *File)
{
    Xls x;
    if (!XlsOpen(x, File, true))
        return Fail(XlsUnreadable(File));
    unsigned int count = 0;
    if (freexl_get_info(x.H, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK)
        return Fail("the workbook's sheets cannot be read");
    for (unsigned int i = 0; i < count; ++i) {
        const char *name = nullptr;
        if (freexl_get_worksheet_name(x.H, (unsigned short)i, &name) != FREEXL_OK || !name)
            return Fail("a sheet name cannot be read");
        EmitText('N', name);
    }
    // The defined names that refer to a range of one sheet, as the providers list them.
    zxr::TXlsStructure s;
    if (s.LoadFile(File))
        for (const zxr::TXlsRange &r : s.Ranges())
            EmitText('M', r.Name);
    EmitText('Z', "");
    return 0;
}

// A sheet's index by name, letter case ignored (ASCII only), as the spreadsheet providers
// compare sheet names; -1 when there is none.
int XlsSheetIndex(const Xls &X, const char *Sheet)
{
    unsigned int count = 0;
    if (freexl_get_info(X.H, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK)
        return -1;
    for (unsigned int i = 0; i < count; ++i) {
        const char *name = nullptr;
        if (freexl_get_worksheet_name(X.H, (unsigned short)i, &name) == FREEXL_OK && name &&
            strcasecmp(name, Sheet) == 0)
            return int(i);
    }
    return -1;
}

// Streams a sheet (its used range: from the first row and column that hold a cell to the
// last) or, with RangeFirst, the defined name Sheet's range (a name that is none is taken as
// a sheet's). Whatever size the sheet claims, no more than BIFF8 holds is looked at, and no
// row past the last that holds a cell is sent.
int XlsRead(const char *File, const char *Sheet, bool RangeFirst)
{
    Xls x;
    if (!XlsOpen(x, File, false))
        return Fail(XlsUnreadable(File));
    zxr::TXlsStructure structure;
    const bool known = structure.LoadFile(File);
    const zxr::TXlsRange *range = nullptr;
    if (RangeFirst && known)
        for (const zxr::TXlsRange &r : structure.Ranges())
            if (!range && strcasecmp(r.Name.c_str(), Sheet) == 0)
                range = &r;
    const int index = XlsSheetIndex(x, range ? range->Sheet.c_str() : Sheet);
    if (index < 0)
        return Fail(std::string(RangeFirst ? "the workbook has no sheet or named range " : "the workbook has no sheet ") +
                    Sheet);
    unsigned int dateMode = FREEXL_BIFF_DATEMODE_1900;
    freexl_get_info(x.H, FREEXL_BIFF_DATEMODE, &dateMode);
    const bool date1904 = dateMode == FREEXL_BIFF_DATEMODE_1904;
    if (freexl_select_active_worksheet(x.H, (unsigned short)index) != FREEXL_OK)
        return Fail("the sheet cannot be read");
    const char *sheetName = nullptr;
    freexl_get_worksheet_name(x.H, (unsigned short)index, &sheetName);
    const auto flags = known && sheetName ? structure.Flags(sheetName) : std::unordered_map<uint32_t, zxr::TXlsFlag>();
    unsigned int rows = 0;
    unsigned short cols = 0;
    if (freexl_worksheet_dimensions(x.H, &rows, &cols) != FREEXL_OK)
        return Fail("the sheet's size cannot be read");
    rows = std::min<unsigned int>(rows, zxr::Biff8Rows);
    cols = (unsigned short)std::min<unsigned int>(cols, zxr::Biff8Columns);

    // A cell's value; false for none (an empty cell, an error value).
    auto cell = [&](unsigned int R, unsigned short C, FreeXL_CellValue &V) {
        if (freexl_get_cell_value(x.H, R, C, &V) != FREEXL_OK || V.type == FREEXL_CELL_NULL)
            return false;
        if (!flags.empty()) {
            const auto f = flags.find(R * zxr::Biff8Columns + C);
            if (f != flags.end() && f->second.IsError)
                return false;
        }
        return true;
    };
    // The used range: the first and last rows that hold a cell, found from either end, then
    // the first and last columns, each row asked only about the columns outside the range
    // found so far (in a full table the first row settles both, and the rest cost nothing).
    auto rowHolds = [&](unsigned int R) {
        FreeXL_CellValue v;
        for (unsigned short c = 0; c < cols; ++c)
            if (cell(R, c, v))
                return true;
        return false;
    };
    unsigned int top = 0, bottom = 0;
    while (top < rows && !rowHolds(top))
        ++top;
    if (top < rows) {
        bottom = rows - 1;
        while (bottom > top && !rowHolds(bottom))
            --bottom;
    }
    unsigned short left = cols, right = 0;
    for (unsigned int r = top; r < rows && r <= bottom && (left > 0 || right + 1 < cols); ++r) {
        FreeXL_CellValue v;
        for (unsigned short c = 0; c < left; ++c)
            if (cell(r, c, v)) {
                left = c;
                break;
            }
        for (unsigned short c = cols; c > right + 1; --c)
            if (cell(r, (unsigned short)(c - 1), v)) {
                right = (unsigned short)(c - 1);
                break;
            }
    }
    unsigned int r1 = top, r2 = bottom;
    unsigned int c1 = left, c2 = right;
    if (range) {
        r1 = range->Row1;
        c1 = range->Col1;
        c2 = range->Col2;
        r2 = std::min(range->Row2, bottom);
    }
    for (unsigned int r = r1; top < rows && r <= r2; ++r) {
        for (unsigned int c = c1; c <= c2; ++c) {
            FreeXL_CellValue v;
            if (!cell(r, (unsigned short)c, v)) {
                CellNull();
                continue;
            }
            if (v.type == FREEXL_CELL_INT && !flags.empty()) {
                const auto f = flags.find(r * zxr::Biff8Columns + c);
                if (f != flags.end()) {
                    CellBool(f->second.Value);
                    continue;
                }
            }
            switch (v.type) {
            case FREEXL_CELL_INT: CellInt(v.value.int_value); break;
            case FREEXL_CELL_DOUBLE: CellDouble(v.value.double_value); break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
                if (v.value.text_value)
                    CellText(1, v.value.text_value, std::strlen(v.value.text_value));
                else
                    CellNull();
                break;
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME:
                if (v.value.text_value) {
                    const std::string date = DateCellText(v.value.text_value, date1904);
                    if (date.empty())
                        CellText(5, v.value.text_value, std::strlen(v.value.text_value));
                    else
                        CellText(5, date.data(), date.size());
                } else {
                    CellNull();
                }
                break;
            default: CellNull(); break;
            }
        }
        Emit('R');
    }
    EmitText('Z', "");
    return 0;
}

// ---------------------------------------------------------------------------------------
// .mdb

struct Mdb {
    MdbHandle *H = nullptr;
    MdbTableDef *T = nullptr;
    std::vector<char *> Bound;
    ~Mdb()
    {
        for (char *b : Bound)
            g_free(b);
        if (T)
            mdb_free_tabledef(T);
        if (H)
            mdb_close(H);
    }
};

constexpr size_t BindSize = 256 * 1024;

bool MdbOpen(Mdb &M, const char *File)
{
    M.H = mdb_open(File, MDB_NOFLAGS);
    if (!M.H)
        return false;
    // Long memo texts whole (the library's default cuts them at 16 KiB).
    mdb_set_bind_size(M.H, BindSize);
    mdb_set_date_fmt(M.H, "%Y-%m-%d %H:%M:%S");
    mdb_set_shortdate_fmt(M.H, "%Y-%m-%d");
    return mdb_read_catalog(M.H, MDB_TABLE) != nullptr;
}

int MdbList(const char *File)
{
    Mdb m;
    if (!MdbOpen(m, File))
        return Fail("not a readable Access database");
    for (unsigned int i = 0; i < m.H->num_catalog; ++i) {
        auto *e = static_cast<MdbCatalogEntry *>(g_ptr_array_index(m.H->catalog, i));
        if (e->object_type == MDB_TABLE && !mdb_is_system_table(e))
            EmitText('N', e->object_name);
    }
    EmitText('Z', "");
    return 0;
}

uint8_t ColumnKind(int Type)
{
    switch (Type) {
    case MDB_BOOL: return 4;
    case MDB_BYTE:
    case MDB_INT:
    case MDB_LONGINT: return 1;
    case MDB_MONEY:
    case MDB_FLOAT:
    case MDB_DOUBLE:
    case MDB_NUMERIC: return 2;
    case MDB_DATETIME: return 3;
    case MDB_MEMO: return 5;
    case MDB_OLE:
    case MDB_BINARY: return 6;
    default: return 0;
    }
}

int MdbRead(const char *File, const char *Table)
{
    Mdb m;
    if (!MdbOpen(m, File))
        return Fail("not a readable Access database");
    // The table as the catalogue names it, letter case ignored (ASCII only); never a system
    // table. Read from the entry found (reading it by name would read the whole catalogue
    // once more: a quarter of what reading a small table costs).
    MdbCatalogEntry *found = nullptr;
    for (unsigned int i = 0; i < m.H->num_catalog && !found; ++i) {
        auto *e = static_cast<MdbCatalogEntry *>(g_ptr_array_index(m.H->catalog, i));
        if (e->object_type == MDB_TABLE && !mdb_is_system_table(e) && strcasecmp(e->object_name, Table) == 0)
            found = e;
    }
    if (!found)
        return Fail(std::string("the database has no table ") + Table);
    m.T = mdb_read_table(found);
    if (!m.T)
        return Fail(std::string("the database has no table ") + Table);
    if (!mdb_read_columns(m.T))
        return Fail("the table's columns cannot be read");
    mdb_rewind_table(m.T);
    const unsigned int n = m.T->num_cols;
    std::vector<int> lengths(n, 0);
    std::vector<uint8_t> kinds(n, 0);
    for (unsigned int j = 0; j < n; ++j) {
        auto *col = static_cast<MdbColumn *>(g_ptr_array_index(m.T->columns, j));
        kinds[j] = ColumnKind(col->col_type);
        Frame.push_back(char(kinds[j]));
        Put(col->name, std::strlen(col->name));
        Emit('F');
        // Not cleared: the library ends what it writes there, and a page never written is
        // never touched (clearing six columns' buffers cost more than reading a small table).
        m.Bound.push_back(static_cast<char *>(g_malloc(BindSize)));
        m.Bound.back()[0] = 0;
        mdb_bind_column(m.T, int(j + 1), m.Bound.back(), &lengths[j]);
    }
    while (mdb_fetch_row(m.T)) {
        for (unsigned int j = 0; j < n; ++j) {
            if (lengths[j] <= 0 || kinds[j] == 6) {
                // Empty, or a picture or other binary object: not label text.
                CellNull();
                continue;
            }
            auto *col = static_cast<MdbColumn *>(g_ptr_array_index(m.T->columns, j));
            if (kinds[j] == 3 && col->cur_value_len == 8 && col->cur_value_start >= 0 &&
                size_t(col->cur_value_start) + 8 <= sizeof m.H->pg_buf) {
                // The stored day number itself: the library's text of it is void before 1900
                // and after about 2700 ("1900-01-00").
                CellDayNumber(mdb_get_double(m.H->pg_buf, col->cur_value_start));
                continue;
            }
            CellText(kinds[j] == 3 ? 5 : 1, m.Bound[j], std::strlen(m.Bound[j]));
        }
        Emit('R');
    }
    EmitText('Z', "");
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // The frames on a copy of the standard output; the standard output itself becomes the
    // standard error, where the libraries' own messages do no harm.
    // (Above the three standard descriptors, and a standard error that is not open is made
    // the null device first, so that no library's message can land on the frames' descriptor.)
    const int frames = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    if (fcntl(STDERR_FILENO, F_GETFD) < 0) {
        const int null = open("/dev/null", O_WRONLY);
        if (null >= 0 && null != STDERR_FILENO) {
            dup2(null, STDERR_FILENO);
            close(null);
        }
    }
    if (frames < 0 || dup2(STDERR_FILENO, STDOUT_FILENO) < 0 || !(Out = fdopen(frames, "wb")))
        return 3;
    static char buffer[1 << 16];
    std::setvbuf(Out, buffer, _IOFBF, sizeof buffer);
    if (argc < 4)
        return Fail("usage: zantor-extreader list|read xls|mdb FILE [SHEET]");
    TestFault();
    const std::string verb = argv[1], kind = argv[2];
    int rc = 2;
    if (verb == "list" && kind == "xls")
        rc = XlsList(argv[3]);
    else if (verb == "list" && kind == "mdb")
        rc = MdbList(argv[3]);
    else if ((verb == "read" || verb == "range") && kind == "xls" && argc >= 5)
        rc = XlsRead(argv[3], argv[4], verb == "range");
    else if (verb == "read" && kind == "mdb" && argc >= 5)
        rc = MdbRead(argv[3], argv[4]);
    else
        return Fail("unknown request");
    std::fflush(Out);
    return rc;
}
