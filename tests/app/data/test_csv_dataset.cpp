// The CSV and text reader and the "CsvDataSet" over files whose bytes the tests write
// themselves: the encodings, line ends, quoting and header rules a spreadsheet's export or a
// hand-edited file brings, and the link rules every external file shares.
#include "core/KXError.h"
#include "data/external/KXCsvDataSet.h"
#include "data/external/KXCsvReader.h"
#include "data/external/KXExtFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace kx;

namespace {

QByteArray Utf16(const QString &Text, bool Le)
{
    QByteArray out(Le ? "\xFF\xFE" : "\xFE\xFF", 2);
    for (QChar c : Text) {
        const ushort u = c.unicode();
        if (Le) {
            out.append(char(u & 0xFF));
            out.append(char(u >> 8));
        } else {
            out.append(char(u >> 8));
            out.append(char(u & 0xFF));
        }
    }
    return out;
}

// Every record of a dataset, fields joined by '|', null as "<null>".
QStringList Rows(TKXDataSet &Ds)
{
    QStringList rows;
    for (Ds.First(); !Ds.Eof(); Ds.Next()) {
        QStringList f;
        for (int i = 0; i < Ds.FieldCount(); ++i)
            f << (Ds.Fields(i).IsNull() ? QStringLiteral("<null>") : Ds.Fields(i).AsString());
        rows << f.join(QLatin1Char('|'));
    }
    return rows;
}

QStringList Names(const TKXDataSet &Ds)
{
    QStringList n;
    for (int i = 0; i < Ds.FieldCount(); ++i)
        n << Ds.Fields(i).FieldName();
    return n;
}

class CsvFiles : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString Write(const QString &Name, const QByteArray &Bytes)
    {
        const QString path = dir.filePath(Name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Bytes);
        return path;
    }
};

} // namespace

// Each file holds the same two records under a header; only the bytes differ.
TEST_F(CsvFiles, EncodingsLineEndsAndSeparatorsReadTheSameRecords)
{
    // {s} stands for the separator, {e} for the line end.
    auto text = [](const char *Sep, const char *Eol) {
        return QString::fromUtf8("Name{s}City{e}José{s}\"Köln, Rhein; Saal\"{e}Åsa{s}Malmö{e}")
            .replace("{s}", Sep)
            .replace("{e}", Eol);
    };
    struct Case {
        const char *What;
        QByteArray Bytes;
        QChar Sep;
        TKXCsvReader::TEncoding Encoding;
    } cases[] = {
        {"UTF-8 without BOM, LF", text(",", "\n").toUtf8(), ',', TKXCsvReader::TEncoding::Utf8},
        {"UTF-8 with BOM, CR LF", "\xEF\xBB\xBF" + text(",", "\r\n").toUtf8(), ',', TKXCsvReader::TEncoding::Utf8},
        {"Windows-1252, CR", text(",", "\r").toLatin1(), ',', TKXCsvReader::TEncoding::Windows1252},
        {"UTF-16 LE, tab (a spreadsheet's Unicode text)", Utf16(text("\t", "\r\n"), true), '\t',
         TKXCsvReader::TEncoding::Utf16LE},
        {"UTF-16 BE, colon", Utf16(text(":", "\n"), false), ':', TKXCsvReader::TEncoding::Utf16BE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        TKXCsvDataSet ds;
        ds.SetFileName(Write("data.csv", c.Bytes));
        ds.SetSeparator(c.Sep);
        ds.Open();
        EXPECT_EQ(ds.Reader()->Encoding(), c.Encoding);
        EXPECT_EQ(Names(ds), QStringList({"Name", "City"}));
        EXPECT_EQ(Rows(ds), QStringList({QString::fromUtf8("José|Köln, Rhein; Saal"), QString::fromUtf8("Åsa|Malmö")}));
        EXPECT_EQ(ds.RecordCount(), 2);
    }
}

TEST_F(CsvFiles, QuotingFollowsTheRfcAndKeepsLineBreaksInFields)
{
    // Quoted separators, doubled quotes, a quoted CR LF and LF, text after a closing quote,
    // a quote inside an unquoted field, an empty quoted field, a trailing separator, blank
    // lines between records and no line end after the last one.
    const QByteArray bytes = "a;b;c\r\n"
                             "\"x;y\";\"say \"\"hi\"\"\";\"line1\r\nline2\nline3\"\r\n"
                             "\r\n\n"
                             "\"q\"tail;5\" tall;\"\"\n"
                             "last;;";
    TKXCsvDataSet ds;
    ds.SetFileName(Write("q.csv", bytes));
    ds.SetSeparator(';');
    ds.Open();
    EXPECT_EQ(Rows(ds), QStringList({"x;y|say \"hi\"|line1\r\nline2\nline3", "qtail|5\" tall|<null>",
                                     "last|<null>|<null>"}));
    EXPECT_EQ(ds.RecordCount(), 3);
}

TEST_F(CsvFiles, HeaderRulesNameBlankAndRepeatedColumns)
{
    struct Case {
        QStringList Header;
        QStringList Names;
    } cases[] = {
        {{"Code", "", "Qty"}, {"Code", "F2", "Qty"}},
        {{"A", "a", "A", "A_2"}, {"A", "a_2", "A_3", "A_2_2"}},
        {{"", "F1"}, {"F1", "F1_2"}},
        {{" Name "}, {"Name"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MakeFieldNames(c.Header), c.Names) << c.Header.join(',').toStdString();
}

// Without the header flag the first row is a record, not lost as field names.
TEST_F(CsvFiles, WithoutHeaderTheFirstRowIsData)
{
    const QString path = Write("plain.txt", "1001,Ann\n1002,Bob\n");
    TKXCsvDataSet ds;
    ds.SetFileName(path);
    ds.SetHasHeader(false);
    ds.Open();
    EXPECT_EQ(Names(ds), QStringList({"F1", "F2"}));
    EXPECT_EQ(Rows(ds), QStringList({"1001|Ann", "1002|Bob"}));
}

TEST_F(CsvFiles, ShortAndLongRowsFitTheHeader)
{
    TKXCsvDataSet ds;
    ds.SetFileName(Write("ragged.csv", "A,B,C\n1\n1,2,3,4,5\n,,\n"));
    ds.Open();
    EXPECT_EQ(Rows(ds), QStringList({"1|<null>|<null>", "1|2|3", "<null>|<null>|<null>"}));
}

TEST_F(CsvFiles, SeeksThroughTheIndexLandOnTheRightRecord)
{
    QByteArray bytes = "N,Text\n";
    for (int i = 1; i <= 1000; ++i)
        bytes += QByteArray::number(i) + (i % 7 == 0 ? ",\"multi\nline\"\n" : ",plain\n");
    TKXCsvDataSet ds;
    ds.SetFileName(Write("many.csv", bytes));
    ds.Open();
    EXPECT_FALSE(ds.Reader()->Indexed()); // opening reads the first record only
    EXPECT_EQ(ds.Fields(0).AsString(), "1");
    EXPECT_EQ(ds.MoveBy(699), 699);
    EXPECT_TRUE(ds.Reader()->Indexed());
    EXPECT_EQ(ds.Fields(0).AsString(), "700");
    EXPECT_EQ(ds.Fields(1).AsString(), "multi\nline");
    EXPECT_EQ(ds.RecNo(), 700);
    ds.Next();
    EXPECT_EQ(ds.Fields(0).AsString(), "701");
    EXPECT_EQ(ds.MoveBy(5000), 299);
    EXPECT_TRUE(ds.Eof());
    EXPECT_EQ(ds.Fields(0).AsString(), "1000");
    EXPECT_EQ(ds.RecordCount(), 1000);
    EXPECT_EQ(ds.MoveBy(-998), -998);
    EXPECT_EQ(ds.Fields(0).AsString(), "2");
}

// Another program cuts the file short while it is open: the next read is an error, not the
// end of the program.
TEST_F(CsvFiles, FileCutShortWhileOpenRaisesInsteadOfFaulting)
{
    QByteArray bytes = "N,Text\n";
    while (bytes.size() < 256 * 1024)
        bytes += QByteArray::number(bytes.size()) + ",some text of a record\n";
    const QString path = Write("cut.csv", bytes);
    TKXCsvDataSet ds;
    ds.SetFileName(path);
    ds.Open();
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.resize(0)); // as an editor that saves in place starts
    }
    EXPECT_THROW(ds.RecordCount(), EKxError);
    EXPECT_THROW(
        {
            for (int i = 0; i < 20000 && !ds.Eof(); ++i)
                ds.Next();
        },
        EKxError);
}

TEST_F(CsvFiles, InvalidUtf8FallsBackToWindows1252)
{
    // "Caf\xE9" is not UTF-8; the euro sign 0x80 is Windows-1252's.
    TKXCsvDataSet ds;
    ds.SetFileName(Write("w.csv", "Item,Price\nCaf\xE9,\x80 3\n"));
    ds.Open();
    EXPECT_EQ(Rows(ds), QStringList({QString::fromUtf8("Café|€ 3")}));
}

TEST_F(CsvFiles, RefusedFilesRaiseAndLeaveTheDatasetClosed)
{
    const QString empty = Write("empty.csv", "");
    const QString blank = Write("blank.csv", "\r\n\n");
    QDir(dir.path()).mkdir("folder.csv");
    // Past the size cap (a sparse file: no disk is used).
    const QString huge = Write("huge.csv", "A\n");
    {
        QFile f(huge);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.resize(MaxExtFileSize + 1));
    }
    struct Case {
        QString Path;
        const char *Said;
    } cases[] = {
        {dir.filePath("missing.csv"), "does not exist"}, {empty, "no records"},
        {blank, "no records"},                           {dir.filePath("folder.csv"), "Not a regular file"},
        {huge, "larger than 2 GiB"},
    };
    for (const Case &c : cases) {
        TKXCsvDataSet ds;
        ds.SetFileName(c.Path);
        try {
            ds.Open();
            ADD_FAILURE() << "opened " << c.Path.toStdString();
        } catch (const EKxError &e) {
            EXPECT_NE(std::string(e.what()).find(c.Said), std::string::npos) << e.what();
        }
        EXPECT_FALSE(ds.Active());
    }
}

TEST(ExtFileRules, ExtensionGivesKindIgnoringCase)
{
    struct Case {
        const char *Name;
        TKXExtFileType Kind;
    } cases[] = {
        {"/d/data.csv", TKXExtFileType::efCsv},     {"/d/DATA.CSV", TKXExtFileType::efCsv},
        {"list.TXT", TKXExtFileType::efTxt},        {"book.xls", TKXExtFileType::efExcelXls},
        {"Book.XLSX", TKXExtFileType::efExcelXlsx}, {"db.Mdb", TKXExtFileType::efAccess},
        {"db.accdb", TKXExtFileType::efNone},       {"csv", TKXExtFileType::efNone},
        {"/d.csv/file", TKXExtFileType::efNone},    {"", TKXExtFileType::efNone},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ExtFileTypeOf(c.Name), c.Kind) << c.Name;
}

TEST(ExtFileRules, SeparatorEntriesAndCharacters)
{
    const char chars[] = {',', ';', '.', ':', '\t'};
    for (uint8_t i = 0; i < 5; ++i) {
        EXPECT_EQ(SeparatorChar(TKXExtSeparator(i)), QLatin1Char(chars[i]));
        TKXExtSeparator s = TKXExtSeparator::esComa;
        ASSERT_TRUE(SeparatorOf(QLatin1Char(chars[i]), s));
        EXPECT_EQ(s, TKXExtSeparator(i));
    }
    TKXExtSeparator s = TKXExtSeparator::esTabulador;
    EXPECT_FALSE(SeparatorOf(QLatin1Char('|'), s));
    EXPECT_EQ(s, TKXExtSeparator::esTabulador);
}

TEST(ExtFileRules, SheetNamesAsTheSheetListGivesThem)
{
    struct Case {
        const char *Sheet;
        const char *Listed;
    } cases[] = {
        {"Sheet1", "Sheet1$"},       {"My Sheet", "'My Sheet$'"}, {"Q1-2024", "'Q1-2024$'"},
        {"Bob's", "'Bob''s$'"},      {"Daten_2", "Daten_2$"},     {"Ventas", "Ventas$"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(SheetListName(c.Sheet), c.Listed);
        EXPECT_EQ(SheetOfListName(c.Listed), c.Sheet);
    }
}

TEST(ExtFileRules, DataSetNamesAndDescriptors)
{
    EXPECT_EQ(ExtDataSetNameOf(TKXExtFileType::efTxt), "CsvDataSet");
    EXPECT_EQ(ExtDataSetNameOf(TKXExtFileType::efAccess), "ADODataSet");
    EXPECT_EQ(ExtDataSetNameOf(TKXExtFileType::efNone), "");
    EXPECT_EQ(ConnectionStringOf(TKXExtFileType::efExcelXlsx, "/d/b.xlsx"),
              "Provider=Microsoft.ACE.OLEDB.12.0;Data Source=/d/b.xlsx;Mode=ReadWrite;Extended "
              "Properties=\"Excel 12.0 Xml;HDR=YES;IMEX=1\";Persist Security Info=False");
}
