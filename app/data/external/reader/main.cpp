// zantor-extreader: reads an Excel 97-2003 workbook (.xls, through FreeXL) or an Access
// database (.mdb, through libmdb) for the program and streams what it reads to standard
// output. The parsers of these formats are C code: they run here, in a process of their own,
// so a damaged or hostile file can at worst end this process, never the program with the
// person's label. The program reads the stream under a deadline and stops this process when
// it falls silent.
//
//   zantor-extreader list xls|mdb FILE         the sheets (workbook order) or the tables
//                                              (no system tables)
//   zantor-extreader read xls FILE SHEET       every row of the sheet, the first one too
//   zantor-extreader read mdb FILE TABLE       the columns, then every row
//
// The stream is a sequence of frames: a tag byte, a 32-bit little-endian length and that many
// bytes. 'N' a name (UTF-8); 'F' a column: a kind byte and its name; 'R' a row: per cell a
// kind byte and its value; 'E' an error (UTF-8 text, the last frame); 'Z' the end.
// Cell kinds: 0 null, 1 text (32-bit length, UTF-8), 2 double (8 bytes), 3 integer (8 bytes),
// 4 boolean (1 byte), 5 date or time as ISO text (32-bit length, UTF-8).
// Column kinds: 0 text, 1 integer, 2 float, 3 date-time, 4 boolean, 5 memo, 6 binary.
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
#include <cstring>
#include <string>
#include <vector>

#include <csignal>
#include <strings.h>
#include <unistd.h>

namespace {

std::string Frame; // the frame being built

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
    std::fputc(Tag, stdout);
    unsigned char b[4] = {uint8_t(Frame.size()), uint8_t(Frame.size() >> 8), uint8_t(Frame.size() >> 16),
                          uint8_t(Frame.size() >> 24)};
    std::fwrite(b, 1, 4, stdout);
    std::fwrite(Frame.data(), 1, Frame.size(), stdout);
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
    std::fflush(stdout);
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

int XlsList(const char *File)
{
    Xls x;
    if (freexl_open_info(File, &x.H) != FREEXL_OK)
        return Fail("not a readable Excel 97-2003 workbook");
    unsigned int count = 0;
    if (freexl_get_info(x.H, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK)
        return Fail("the workbook's sheets cannot be read");
    for (unsigned int i = 0; i < count; ++i) {
        const char *name = nullptr;
        if (freexl_get_worksheet_name(x.H, (unsigned short)i, &name) != FREEXL_OK || !name)
            return Fail("a sheet name cannot be read");
        EmitText('N', name);
    }
    EmitText('Z', "");
    return 0;
}

int XlsRead(const char *File, const char *Sheet)
{
    Xls x;
    if (freexl_open(File, &x.H) != FREEXL_OK)
        return Fail("not a readable Excel 97-2003 workbook");
    unsigned int count = 0;
    if (freexl_get_info(x.H, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK)
        return Fail("the workbook's sheets cannot be read");
    int index = -1;
    for (unsigned int i = 0; i < count && index < 0; ++i) {
        const char *name = nullptr;
        // Letter case ignored (ASCII only), as the spreadsheet providers compare sheet names.
        if (freexl_get_worksheet_name(x.H, (unsigned short)i, &name) == FREEXL_OK && name &&
            strcasecmp(name, Sheet) == 0)
            index = int(i);
    }
    if (index < 0)
        return Fail(std::string("the workbook has no sheet ") + Sheet);
    unsigned int dateMode = FREEXL_BIFF_DATEMODE_1900;
    freexl_get_info(x.H, FREEXL_BIFF_DATEMODE, &dateMode);
    const bool date1904 = dateMode == FREEXL_BIFF_DATEMODE_1904;
    if (freexl_select_active_worksheet(x.H, (unsigned short)index) != FREEXL_OK)
        return Fail("the sheet cannot be read");
    unsigned int rows = 0;
    unsigned short cols = 0;
    if (freexl_worksheet_dimensions(x.H, &rows, &cols) != FREEXL_OK)
        return Fail("the sheet's size cannot be read");
    for (unsigned int r = 0; r < rows; ++r) {
        for (unsigned short c = 0; c < cols; ++c) {
            FreeXL_CellValue v;
            if (freexl_get_cell_value(x.H, r, c, &v) != FREEXL_OK) {
                CellNull();
                continue;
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
    // table.
    // (A copy: reading the table reads the catalogue again, freeing its entries.)
    std::string found;
    for (unsigned int i = 0; i < m.H->num_catalog && found.empty(); ++i) {
        auto *e = static_cast<MdbCatalogEntry *>(g_ptr_array_index(m.H->catalog, i));
        if (e->object_type == MDB_TABLE && !mdb_is_system_table(e) && strcasecmp(e->object_name, Table) == 0)
            found = e->object_name;
    }
    if (found.empty())
        return Fail(std::string("the database has no table ") + Table);
    m.T = mdb_read_table_by_name(m.H, found.data(), MDB_TABLE);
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
        m.Bound.push_back(static_cast<char *>(g_malloc0(BindSize)));
        mdb_bind_column(m.T, int(j + 1), m.Bound.back(), &lengths[j]);
    }
    while (mdb_fetch_row(m.T)) {
        for (unsigned int j = 0; j < n; ++j) {
            if (lengths[j] <= 0 || kinds[j] == 6) {
                // Empty, or a picture or other binary object: not label text.
                CellNull();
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
    static char buffer[1 << 16];
    std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
    if (argc < 4)
        return Fail("usage: zantor-extreader list|read xls|mdb FILE [SHEET]");
    TestFault();
    const std::string verb = argv[1], kind = argv[2];
    int rc = 2;
    if (verb == "list" && kind == "xls")
        rc = XlsList(argv[3]);
    else if (verb == "list" && kind == "mdb")
        rc = MdbList(argv[3]);
    else if (verb == "read" && kind == "xls" && argc >= 5)
        rc = XlsRead(argv[3], argv[4]);
    else if (verb == "read" && kind == "mdb" && argc >= 5)
        rc = MdbRead(argv[3], argv[4]);
    else
        return Fail("unknown request");
    std::fflush(stdout);
    return rc;
}
