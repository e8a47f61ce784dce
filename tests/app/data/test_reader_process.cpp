// .xls workbooks (written here with python3-xlwt) and the Access database of the shared
// fixtures (judged against mdb-export, which reads it with the same library) through the
// reader process; and a reader that crashes or hangs, which costs an error, not the program.
#include "EditorFixture.h"
#include "PythonScript.h"
#include "ScriptedPrompts.h"

#include "core/KXError.h"
#include "data/external/KXAdoDataSet.h"
#include "data/external/KXCsvReader.h"
#include "data/external/KXReaderProcess.h"
#include "document/KXBaseLab.h"
#include "windows/extfile/KXWizardExtFile.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace kx;

namespace {

const QString MdbFixture = QStringLiteral(ZANTOR_SHARED_FIXTURES "/mdb/DateTestDatabase.mdb");

// Sets an environment variable for the scope of the object.
struct EnvScope {
    QByteArray Name;
    EnvScope(const char *N, const QByteArray &V) : Name(N) { qputenv(N, V); }
    ~EnvScope() { qunsetenv(Name.constData()); }
};

// Writes Path with python3-xlwt running Body (a workbook `wb` is made before it and saved
// after it); false, with the reason, when xlwt cannot run.
bool WriteXls(const QString &Path, const QString &Body, QString &Why)
{
    return zt::RunPython(QStringLiteral("import datetime, struct, xlwt\n"
                                    "from xlwt import BIFFRecords\n"
                                    "wb = xlwt.Workbook(encoding='utf-8')\n") +
                         Body + QStringLiteral("\nwb.save('%1')\n").arg(Path),
                     Why);
}

// Opens Table of the .xls at Path in Ds.
void OpenXls(TKXAdoDataSet &Ds, const QString &Path, const QString &Table)
{
    Ds.SetFile(TKXExtFileType::efExcelXls, Path);
    Ds.SetTableName(Table);
    Ds.Open();
}

QStringList FieldNames(const TKXDataSet &Ds)
{
    QStringList names;
    for (int i = 0; i < Ds.FieldCount(); ++i)
        names << Ds.Fields(i).FieldName();
    return names;
}

// The message of the error that Action raises; empty when it raises none.
template <typename F> std::string ErrorOf(F &&Action)
{
    try {
        Action();
    } catch (const EKxError &e) {
        return e.what();
    }
    return {};
}

// Everything the reader process sends for Arguments, as bytes (what it costs to stream).
QByteArray ReaderStream(const QStringList &Arguments)
{
    QProcess p;
    p.setStandardErrorFile(QProcess::nullDevice());
    p.start(TKXReaderProcess::Program(), Arguments);
    p.waitForFinished(60000);
    return p.readAllStandardOutput();
}

QStringList Rows(TKXDataSet &Ds)
{
    QStringList rows;
    for (Ds.First(); !Ds.Eof(); Ds.Next()) {
        QStringList f;
        for (int i = 0; i < Ds.FieldCount(); ++i)
            f << (Ds.Fields(i).IsNull() ? QStringLiteral("<null>") : Ds.Fields(i).AsString());
        rows << f.join('|');
    }
    return rows;
}

} // namespace

TEST(ReaderProcess, AccessTableMatchesMdbExport)
{
    if (!QFileInfo::exists(MdbFixture))
        GTEST_SKIP() << "the shared fixture " << MdbFixture.toStdString() << " is not there";
    EXPECT_EQ(ListExtTables(TKXExtFileType::efAccess, MdbFixture), QStringList({"DateTest"}));

    QProcess exporter;
    exporter.start("mdb-export", {"-T", "%Y-%m-%d %H:%M:%S", "-D", "%Y-%m-%d", MdbFixture, "DateTest"});
    if (!exporter.waitForFinished(30000) || exporter.exitCode() != 0)
        GTEST_SKIP() << "mdb-export (package mdbtools) is needed to judge the reading";
    const QByteArray csv = exporter.readAllStandardOutput();
    TKXCsvReader expected(csv.constData(), csv.size(), ',');

    TKXAdoDataSet ds;
    ds.SetFile(TKXExtFileType::efAccess, MdbFixture);
    ds.SetTableName("DateTest");
    ds.Open();
    int64_t pos = 0;
    QStringList header;
    ASSERT_TRUE(expected.ReadRecord(pos, header));
    ASSERT_EQ(ds.FieldCount(), header.size());
    for (int i = 0; i < header.size(); ++i)
        EXPECT_EQ(ds.Fields(i).FieldName(), header[i]);
    EXPECT_EQ(ds.FieldByName("IDCol").DataType(), TKXFieldType::ftInteger);
    EXPECT_EQ(ds.FieldByName("DateCol").DataType(), TKXFieldType::ftDateTime);
    int rows = 0;
    QStringList want;
    for (ds.First(); !ds.Eof(); ds.Next(), ++rows) {
        ASSERT_TRUE(expected.ReadRecord(pos, want)) << "row " << rows;
        for (int i = 0; i < header.size(); ++i) {
            SCOPED_TRACE(header[i].toStdString() + " of row " + std::to_string(rows + 1));
            const TKXField &f = ds.Fields(i);
            double day = 0;
            if (f.DataType() == TKXFieldType::ftDateTime && IsoTextToDayNumber(want[i], day))
                EXPECT_DOUBLE_EQ(f.AsDateTime(), day);
            else if (f.DataType() == TKXFieldType::ftDateTime && want[i].startsWith("1900-01-00"))
                // The library's text of a date before 1900 or after about 2700 is void; the
                // stored day number is read instead (rows of years 9999, 1898 and before 1000).
                EXPECT_TRUE(f.AsDateTime() < 0 || f.AsDateTime() > 1e6) << f.AsDateTime();
            else
                EXPECT_EQ(f.AsString(), want[i]);
        }
    }
    EXPECT_FALSE(expected.ReadRecord(pos, want));
    EXPECT_EQ(rows, 6);
    EXPECT_EQ(ds.RecordCount(), 6);
    // Going back reads the same first record again.
    ds.MoveBy(5);
    ds.First();
    EXPECT_EQ(ds.FieldByName("IDCol").AsInteger(), 1);
    EXPECT_EQ(ds.FieldByName("LongTextCol").AsString(), "Hello");
    // Names as the providers take them: letter case ignored; system tables are not tables.
    ds.Close();
    ds.SetTableName("datetest");
    ds.Open();
    EXPECT_EQ(ds.RecordCount(), 6);
    ds.Close();
    for (const char *name : {"MSysObjects", "Nope"}) {
        ds.SetTableName(name);
        EXPECT_THROW(ds.Open(), EKxError) << name;
    }
}

TEST(ReaderProcess, XlsWorkbookWithSeveralSheetsAndDates)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("book.xls");
    QString why;
    if (!WriteXls(path,
                  "date = xlwt.easyxf(num_format_str='YYYY-MM-DD')\n"
                  "s = wb.add_sheet('Sheet1')\n"
                  "for c, h in enumerate(['Code', 'Born', 'Qty', '', 'Code']):\n"
                  "    s.write(0, c, h)\n"
                  "s.write(1, 0, 'A-1'); s.write(1, 1, datetime.date(2024, 3, 1), date); s.write(1, 2, 3); s.write(1, 4, 'x')\n"
                  "s.write(3, 0, 'B-2'); s.write(3, 1, datetime.date(1999, 12, 31), date); s.write(3, 2, 2.5)\n"
                  "t = wb.add_sheet('My Sheet')\n"
                  "t.write(0, 0, 'Only'); t.write(1, 0, 'Niño')",
                  why))
        GTEST_SKIP() << "python3-xlwt is needed to write the workbook: " << why.toStdString();
    EXPECT_EQ(ListExtTables(TKXExtFileType::efExcelXls, path), QStringList({"Sheet1$", "'My Sheet$'"}));
    TKXAdoDataSet ds;
    OpenXls(ds, path, "sheet1$"); // the providers ignore letter case
    EXPECT_EQ(FieldNames(ds), QStringList({"Code", "Born", "Qty", "F4", "Code_2"}));
    EXPECT_EQ(ds.FieldByName("Born").DataType(), TKXFieldType::ftDateTime);
    EXPECT_EQ(ds.FieldByName("Qty").DataType(), TKXFieldType::ftFloat);
    EXPECT_EQ(ds.RecordCount(), 2); // the empty row holds no record
    ds.First();
    EXPECT_DOUBLE_EQ(ds.FieldByName("Born").AsDateTime(), 45352.0);
    EXPECT_EQ(ds.FieldByName("Qty").AsInteger(), 3);
    EXPECT_EQ(ds.FieldByName("Code_2").AsString(), "x");
    ds.Next();
    EXPECT_EQ(ds.FieldByName("Code").AsString(), "B-2");
    EXPECT_DOUBLE_EQ(ds.FieldByName("Born").AsDateTime(), 36525.0);
    EXPECT_DOUBLE_EQ(ds.FieldByName("Qty").AsFloat(), 2.5);
    EXPECT_TRUE(ds.FieldByName("F4").IsNull());
    ds.Close();
    ds.SetTableName("'My Sheet$'");
    ds.Open();
    EXPECT_EQ(Rows(ds), QStringList({QString::fromUtf8("Niño")}));
}

// A reader that dies or stops answering: an error, the dataset closed, the program alive.
TEST(ReaderProcess, CrashingAndHangingReadersCostAnError)
{
    if (!QFileInfo::exists(MdbFixture))
        GTEST_SKIP() << "the shared fixture " << MdbFixture.toStdString() << " is not there";
    const int deadline = TKXReaderProcess::Deadline();
    TKXReaderProcess::SetDeadline(700);
    struct Case {
        const char *Fault;
        const char *Said;
    } cases[] = {{"crash", "stopped before it finished"}, {"hang", "did not answer within"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Fault);
        EnvScope fault("ZANTOR_EXTREADER_FAULT", c.Fault);
        QElapsedTimer clock;
        clock.start();
        TKXAdoDataSet ds;
        ds.SetFile(TKXExtFileType::efAccess, MdbFixture);
        ds.SetTableName("DateTest");
        try {
            ds.Open();
            ADD_FAILURE() << "opened";
        } catch (const EKxError &e) {
            EXPECT_NE(std::string(e.what()).find(c.Said), std::string::npos) << e.what();
        }
        EXPECT_FALSE(ds.Active());
        EXPECT_LT(clock.elapsed(), 10000);
    }
    // A reader that is not there at all.
    {
        EnvScope missing("ZANTOR_EXTREADER", "/nonexistent/zantor-extreader");
        EXPECT_THROW(ListExtTables(TKXExtFileType::efAccess, MdbFixture), EKxError);
    }
    TKXReaderProcess::SetDeadline(deadline);
}

// In the wizard a crashing reader is one message: the file cannot be opened, and why.
TEST(ReaderProcess, WizardShowsOneMessageForACrashingReader)
{
    if (!QFileInfo::exists(MdbFixture))
        GTEST_SKIP() << "the shared fixture " << MdbFixture.toStdString() << " is not there";
    zt::RequireWidgetApp();
    zt::TKXScriptedPrompts prompts;
    TKXCustomLab lab;
    lab.NewLabel();
    TFWizardExtFile w(lab);
    w.show();
    w.next();
    EnvScope fault("ZANTOR_EXTREADER_FAULT", "crash");
    w.EdExtFileName->setText(MdbFixture);
    w.CheckExtFile();
    ASSERT_EQ(prompts.Errors().size(), 1);
    // The wizard's own words, then the reader's reason.
    EXPECT_TRUE(prompts.Errors()[0].startsWith("Error opening data file Access: ")) << prompts.Errors()[0].toStdString();
    EXPECT_GT(prompts.Errors()[0].size(), QStringLiteral("Error opening data file Access: ").size());
    EXPECT_TRUE(w.ErrorDatos());
}

TEST(ReaderProcess, WizardListsTheAccessTables)
{
    if (!QFileInfo::exists(MdbFixture))
        GTEST_SKIP() << "the shared fixture " << MdbFixture.toStdString() << " is not there";
    zt::RequireWidgetApp();
    zt::TKXScriptedPrompts prompts;
    TKXCustomLab lab;
    lab.NewLabel();
    lab.SetExtFileName(MdbFixture);
    lab.SetExtFileType(TKXExtFileType::efAccess);
    lab.SetExtTableDisplay("DateTest");
    TFWizardExtFile w(lab);
    w.show();
    EXPECT_EQ(w.CBHojaExcel->currentText(), "DateTest");
    w.next();
    w.next();
    EXPECT_EQ(w.currentId(), TFWizardExtFile::PageCamposId);
    EXPECT_EQ(w.ExtTableDisplay(), "DateTest");
    EXPECT_EQ(w.CheckedFields().size(), 6);
    prompts.ExpectMessages(0);
}

// A sheet's table is read from its used range: a table in C3:D5 has the fields Code and
// Name, not F1, F2, Code, Name.
TEST(ReaderProcess, XlsTableAwayFromColumnAStartsAtItsFirstColumn)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("c3.xls");
    QString why;
    if (!WriteXls(path,
                  "s = wb.add_sheet('Sheet1')\n"
                  "for r, row in enumerate([['Code', 'Name'], ['A1', 'Ann'], ['B2', 'Bob']]):\n"
                  "    for c, v in enumerate(row):\n"
                  "        s.write(2 + r, 2 + c, v)",
                  why))
        GTEST_SKIP() << "python3-xlwt is needed to write the workbook: " << why.toStdString();
    TKXAdoDataSet ds;
    OpenXls(ds, path, "Sheet1$");
    EXPECT_EQ(FieldNames(ds), QStringList({"Code", "Name"}));
    EXPECT_EQ(Rows(ds), QStringList({"A1|Ann", "B2|Bob"}));
}

// Cells as the .xlsx reader reads them: a boolean is a boolean (a column of them is a
// boolean field; among texts it reads TRUE or FALSE), an error value is nothing (FreeXL
// gives #DIV/0! as the number 1), and a text cell keeps its own text in a column that the
// first rows make a number column.
TEST(ReaderProcess, XlsCellsReadAsTheXlsxReaderReadsThem)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("cells.xls");
    QString why;
    if (!WriteXls(path,
                  "s = wb.add_sheet('Sheet1')\n"
                  "for c, h in enumerate(['Paid', 'Mixed', 'Qty', 'Err']):\n"
                  "    s.write(0, c, h)\n"
                  "for r in range(1, 12):\n"
                  "    s.write(r, 0, r % 2 == 1); s.write(r, 1, 'x' if r > 1 else True)\n"
                  "for r in range(1, 9):\n"
                  "    s.write(r, 2, r)\n"
                  "for r, t in enumerate(['00123', '1e3', ' 42 '], 9):\n"
                  "    s.write(r, 2, t)\n"
                  "s.row(1).set_cell_error(3, '#DIV/0!'); s.write(2, 3, 5)",
                  why))
        GTEST_SKIP() << "python3-xlwt is needed to write the workbook: " << why.toStdString();
    TKXAdoDataSet ds;
    OpenXls(ds, path, "Sheet1$");
    EXPECT_EQ(ds.FieldByName("Paid").DataType(), TKXFieldType::ftBoolean);
    EXPECT_EQ(ds.FieldByName("Qty").DataType(), TKXFieldType::ftFloat);
    ds.First();
    EXPECT_TRUE(ds.FieldByName("Paid").AsBoolean());
    EXPECT_EQ(ds.FieldByName("Mixed").AsString(), "TRUE");
    EXPECT_TRUE(ds.FieldByName("Err").IsNull());
    ds.Next();
    EXPECT_FALSE(ds.FieldByName("Paid").AsBoolean());
    EXPECT_EQ(ds.FieldByName("Err").AsInteger(), 5);
    QStringList qty;
    for (ds.First(); !ds.Eof(); ds.Next())
        qty << ds.FieldByName("Qty").AsString();
    EXPECT_EQ(qty, QStringList({"1", "2", "3", "4", "5", "6", "7", "8", "00123", "1e3", " 42 "}));
}

// A defined name that refers to a range is listed by its bare name, after the sheets, and
// reads as a table whose first row names the fields. xlwt writes no names of its own: the
// test adds the link table (the workbook's own sheets) and the NAME records to what xlwt
// writes, laid out as BIFF8 has them.
TEST(ReaderProcess, XlsNamedRangesAreListedAndReadAsTables)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("names.xls");
    QString why;
    if (!WriteXls(path,
                  "def name_record(name, ixti, r1, r2, c1, c2, options=0):\n"
                  "    rgce = struct.pack('<BHHHHH', 0x3B, ixti, r1, r2, c1, c2)\n"
                  "    data = struct.pack('<HBBHHHBBBB', options, 0, len(name), len(rgce), 0, 0, 0, 0, 0, 0)\n"
                  "    data += b'\\x00' + name.encode('latin-1') + rgce\n"
                  "    return struct.pack('<HH', 0x0018, len(data)) + data\n"
                  "names = [('Clients', 0, 3, 5, 1, 2), ('Hidden', 0, 3, 5, 1, 2, 1), ('Whole', 1, 0, 65535, 0, 0)]\n"
                  "def links(self):\n"
                  "    n = len(self._Workbook__worksheets)\n"
                  "    return (BIFFRecords.InternalReferenceSupBookRecord(n).get() +\n"
                  "            BIFFRecords.ExternSheetRecord([(0, i, i) for i in range(n)]).get() +\n"
                  "            b''.join(name_record(*x) for x in names))\n"
                  "xlwt.Workbook._Workbook__all_links_rec = links\n"
                  "s = wb.add_sheet('Sheet1')\n"
                  "s.write(0, 0, 'Title of the sheet')\n"
                  "for r, row in enumerate([['Code', 'Name'], ['C1', 'Ann'], ['C2', 'Bob']]):\n"
                  "    for c, v in enumerate(row):\n"
                  "        s.write(3 + r, 1 + c, v)\n"
                  "t = wb.add_sheet('Other')\n"
                  "for r, v in enumerate(['X', 'y', 'z']):\n"
                  "    t.write(r, 0, v)",
                  why))
        GTEST_SKIP() << "python3-xlwt is needed to write the workbook: " << why.toStdString();
    // A hidden name is no table.
    EXPECT_EQ(ListExtTables(TKXExtFileType::efExcelXls, path), QStringList({"Sheet1$", "Other$", "Clients", "Whole"}));
    struct Case {
        const char *Table;
        QStringList Fields, Rows;
    } cases[] = {
        {"Clients", {"Code", "Name"}, {"C1|Ann", "C2|Bob"}},
        {"clients", {"Code", "Name"}, {"C1|Ann", "C2|Bob"}}, // letter case ignored
        {"Whole", {"X"}, {"y", "z"}},                        // whole columns: up to the last row used
        {"Other", {"X"}, {"y", "z"}},                        // no such name: the sheet of that name
        {"Other$", {"X"}, {"y", "z"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Table);
        TKXAdoDataSet ds;
        OpenXls(ds, path, c.Table);
        EXPECT_EQ(FieldNames(ds), c.Fields);
        EXPECT_EQ(Rows(ds), c.Rows);
    }
}

// The reader's error frame carries its own reason: a sheet, named range or table that is
// not there, a text longer than FreeXL takes (17,000 characters; 16,384 still open).
TEST(ReaderProcess, ErrorsNameTheirCause)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("long.xls");
    const QString longPath = dir.filePath("long17000.xls");
    QString why;
    if (!WriteXls(path, "s = wb.add_sheet('Sheet1')\ns.write(0, 0, 'Text'); s.write(1, 0, 'x' * 16384)", why) ||
        !WriteXls(longPath, "s = wb.add_sheet('Sheet1')\ns.write(0, 0, 'Text'); s.write(1, 0, 'x' * 17000)", why))
        GTEST_SKIP() << "python3-xlwt is needed to write the workbook: " << why.toStdString();
    {
        TKXAdoDataSet ds;
        OpenXls(ds, path, "Sheet1$");
        ds.First();
        EXPECT_EQ(ds.FieldByName("Text").AsString().size(), 16384);
    }
    struct Case {
        TKXExtFileType Kind;
        QString File;
        const char *Table;
        const char *Said;
    } cases[] = {
        {TKXExtFileType::efExcelXls, path, "Nope$", "the workbook has no sheet Nope"},
        {TKXExtFileType::efExcelXls, path, "Nope", "the workbook has no sheet or named range Nope"},
        {TKXExtFileType::efExcelXls, longPath, "Sheet1$", "a text of 17000 characters, longer than the .xls reader takes"},
        {TKXExtFileType::efAccess, MdbFixture, "Nope", "the database has no table Nope"},
        {TKXExtFileType::efAccess, MdbFixture, "MSysObjects", "the database has no table MSysObjects"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Table);
        if (c.Kind == TKXExtFileType::efAccess && !QFileInfo::exists(MdbFixture))
            continue;
        TKXAdoDataSet ds;
        ds.SetFile(c.Kind, c.File);
        ds.SetTableName(c.Table);
        const std::string said = ErrorOf([&] { ds.Open(); });
        EXPECT_NE(said.find(c.Said), std::string::npos) << said;
        EXPECT_EQ(said.find("damaged"), std::string::npos) << said;
        EXPECT_FALSE(ds.Active());
    }
    const std::string listed = ErrorOf([&] { ListExtTables(TKXExtFileType::efExcelXls, longPath); });
    EXPECT_NE(listed.find("longer than the .xls reader takes"), std::string::npos) << listed;
}

// A one-byte damage to a sheet's size record makes FreeXL report a million rows of one
// column: the reader sends the rows that hold cells, not a million empty ones (about 6 MB
// before). A reader that would send rows without end is stopped past what a sheet holds.
TEST(ReaderProcess, XlsDamagedSheetSizeCostsOnlyItsCells)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("size.xls");
    QString why;
    if (!WriteXls(path,
                  "s = wb.add_sheet('Sheet1')\n"
                  "s.write(0, 0, 'Code')\n"
                  "for r in range(1, 6):\n"
                  "    s.write(r, 0, 'C%d' % r)",
                  why))
        GTEST_SKIP() << "python3-xlwt is needed to write the workbook: " << why.toStdString();
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        QByteArray bytes = f.readAll();
        // DIMENSIONS: its last row + 1 (32 bits) is 6; one byte more makes it 1,048,582.
        const qsizetype at = bytes.indexOf(QByteArray("\x00\x02\x0e\x00", 4));
        ASSERT_GE(at, 0);
        ASSERT_EQ(bytes[at + 8], 6);
        bytes[at + 10] = 0x10;
        f.seek(0);
        f.write(bytes);
    }
    const QByteArray stream = ReaderStream({"read", "xls", path, "Sheet1"});
    EXPECT_TRUE(stream.endsWith(QByteArray("Z\0\0\0\0", 5)));
    EXPECT_LT(stream.size(), 200) << "bytes streamed";
    TKXAdoDataSet ds;
    OpenXls(ds, path, "Sheet1$");
    EXPECT_EQ(ds.RecordCount(), 5);
    ds.Close();

    EnvScope fault("ZANTOR_EXTREADER_FAULT", "flood");
    const std::string said = ErrorOf([&] { ds.Open(); });
    EXPECT_NE(said.find("more than an .xls sheet holds"), std::string::npos) << said;
    EXPECT_FALSE(ds.Active());
}

// libmdb prints to standard output while it reads a damaged database: none of it may enter
// the frames. A copy of the fixture cut after its table's columns still lists the table and
// reads its fields (it used to end as "stopped before it finished").
TEST(ReaderProcess, AccessCutCopyKeepsTheLibraryOutOfTheStream)
{
    if (!QFileInfo::exists(MdbFixture))
        GTEST_SKIP() << "the shared fixture " << MdbFixture.toStdString() << " is not there";
    QTemporaryDir dir;
    const QString cut = dir.filePath("cut.mdb");
    {
        QFile in(MdbFixture), out(cut);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly) && out.open(QIODevice::WriteOnly));
        out.write(in.read(77824));
    }
    EXPECT_EQ(ListExtTables(TKXExtFileType::efAccess, cut), QStringList({"DateTest"}));
    TKXAdoDataSet ds;
    ds.SetFile(TKXExtFileType::efAccess, cut);
    ds.SetTableName("DateTest");
    const std::string said = ErrorOf([&] {
        ds.Open();
        Rows(ds);
    });
    EXPECT_EQ(said, "");
    EXPECT_EQ(FieldNames(ds),
              QStringList({"IDCol", "DateTimeCol", "DateCol", "TimeCol", "LongTextCol", "ShortTextCol"}));
}

// Access date columns arrive as dates: a label's display format formats them as dates.
TEST(ReaderProcess, AccessDatesFormatAsDatesOnALabel)
{
    if (!QFileInfo::exists(MdbFixture))
        GTEST_SKIP() << "the shared fixture " << MdbFixture.toStdString() << " is not there";
    QProcess exporter;
    exporter.start("mdb-export", {"-D", "%d.%m.%Y", "-T", "%d.%m.%Y", MdbFixture, "DateTest"});
    if (!exporter.waitForFinished(30000) || exporter.exitCode() != 0)
        GTEST_SKIP() << "mdb-export (package mdbtools) is needed to judge the reading";
    const QByteArray csv = exporter.readAllStandardOutput();
    TKXCsvReader expected(csv.constData(), csv.size(), ',');
    int64_t pos = 0;
    QStringList header, want;
    ASSERT_TRUE(expected.ReadRecord(pos, header));
    const int dateCol = int(header.indexOf("DateCol"));
    ASSERT_GE(dateCol, 0);

    TKXAdoDataSet ds;
    ds.SetFile(TKXExtFileType::efAccess, MdbFixture);
    ds.SetTableName("DateTest");
    ds.Open();
    TKXCustomLab lab;
    lab.NewLabel();
    lab.SetDataSet(&ds);
    QStringList texts;
    for (ds.First(); !ds.Eof(); ds.Next()) {
        ASSERT_TRUE(expected.ReadRecord(pos, want));
        QString text;
        lab.GetFieldText("DateCol", "dd.mm.yyyy", false, text);
        texts << text;
        // The library voids a date outside 1900 to about 2700 ("00.01.1900"): no judge there.
        if (want[dateCol] != "00.01.1900")
            EXPECT_EQ(text, want[dateCol]);
    }
    ASSERT_EQ(texts.size(), 6);
    EXPECT_EQ(texts[1], "01.01.9999"); // the row of the year 9999
    EXPECT_EQ(texts[2], "01.01.1899");
    lab.SetDataSet(nullptr);
}
