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

#include <random>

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

// The header row sets the columns: shorter rows read null in the rest, longer ones lose
// what lies past them, and a header ending in a separator has one more (blank-named) column.
TEST_F(CsvFiles, ShortAndLongRowsFitTheHeader)
{
    struct Case {
        const char *What;
        QByteArray Bytes;
        QChar Sep;
        QStringList Names;
        QStringList Rows;
    } cases[] = {
        {"ragged rows", "A,B,C\n1\n1,2,3,4,5\n,,\n", ',', {"A", "B", "C"},
         {"1|<null>|<null>", "1|2|3", "<null>|<null>|<null>"}},
        {"header ending in a separator", "Code;Name;\r\n7;Ann;x\r\n8;Bob;\r\n9;Cy;z;w\r\n", ';',
         {"Code", "Name", "F3"}, {"7|Ann|x", "8|Bob|<null>", "9|Cy|z"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        TKXCsvDataSet ds;
        ds.SetFileName(Write("ragged.csv", c.Bytes));
        ds.SetSeparator(c.Sep);
        ds.Open();
        EXPECT_EQ(Names(ds), c.Names);
        EXPECT_EQ(Rows(ds), c.Rows);
    }
}

// Each record is decoded over the last one's strings: a text a reader kept from an earlier
// record stays as it was, and fields that grow, shrink, empty and fill again read right.
TEST_F(CsvFiles, TextsKeptFromEarlierRecordsStayAsTheyWere)
{
    TKXCsvDataSet ds;
    ds.SetFileName(Write("keep.csv", QString::fromUtf8("A,B\nfirst,x\nsecond longer,\n3,\"y, \"\"é\"\"\"\n,z\n").toUtf8()));
    ds.Open();
    const QString a1 = ds.Fields(0).AsString();
    const QVariant b1 = ds.Fields(1).Value();
    // One string read into record after record, as a print run reads (copied into its own
    // buffer): a copy taken of it keeps its text too.
    QString read = QStringLiteral("before");
    EXPECT_TRUE(ds.Fields(0).ReadText(read));
    const QString readCopy = read;
    ds.Next();
    EXPECT_TRUE(ds.Fields(0).ReadText(read));
    EXPECT_EQ(read, "second longer");
    EXPECT_FALSE(ds.Fields(1).ReadText(read));
    EXPECT_TRUE(read.isNull());
    EXPECT_EQ(readCopy, "first");
    const QString a2 = ds.Fields(0).AsString();
    ds.Next();
    EXPECT_EQ(ds.Fields(0).AsString(), "3");
    EXPECT_EQ(ds.Fields(1).AsString(), QString::fromUtf8("y, \"é\""));
    ds.Next();
    EXPECT_TRUE(ds.Fields(0).IsNull());
    EXPECT_EQ(ds.Fields(1).AsString(), "z");
    EXPECT_EQ(a1, "first");
    EXPECT_EQ(b1.toString(), "x");
    EXPECT_EQ(a2, "second longer");
    EXPECT_EQ(Rows(ds), QStringList({"first|x", "second longer|<null>", QString::fromUtf8("3|y, \"é\""), "<null>|z"}));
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

// Reading in order goes through a window of the file: a record the window's end cuts is read
// again from its start, and one larger than the window in a larger one (past the largest,
// through the mapping). Whatever the window's end falls on (a separator, a quote, a doubled
// quote, the CR of a CR LF, an empty line, a character of two bytes), the dataset's records
// and the index are those read from the same bytes held in memory.
TEST_F(CsvFiles, RecordsAcrossTheWindowsEndReadAsTheBytesHoldThem)
{
    const QByteArray tricky = "\"a\"\"b\",c,\r\n\"x\r\ny\"z,\"\",\r\n\r\nq,\"\xC3\xA9\",w\n";
    const QByteArray header = "A,B,C\n";
    auto check = [&](const QByteArray &bytes, const std::string &what) {
        SCOPED_TRACE(what);
        TKXCsvReader memory(bytes.constData(), bytes.size(), QLatin1Char(','));
        QStringList want;
        int64_t pos = memory.FirstRecord();
        QStringList fields;
        ASSERT_TRUE(memory.ReadRecord(pos, fields));
        while (memory.ReadRecord(pos, fields)) {
            QStringList row;
            for (int i = 0; i < 3; ++i)
                row << (fields.value(i).isEmpty() ? QStringLiteral("<null>") : fields[i]);
            want << row.join(QLatin1Char('|'));
        }
        const QString path = Write("window.csv", bytes);
        TKXCsvDataSet ds;
        ds.SetFileName(path);
        ds.Open();
        EXPECT_EQ(Rows(ds), want);
        TKXCsvReader file(path, QLatin1Char(','));
        ASSERT_EQ(file.RecordCount(), memory.RecordCount());
        for (int64_t i = 0; i <= memory.RecordCount(); ++i)
            ASSERT_EQ(file.RecordOffset(i), memory.RecordOffset(i)) << "record " << i;
    };
    // The awkward record at every place across the first window's end (the index reads
    // from the file's start, the dataset from its first record).
    for (int k = 1; k <= int(tricky.size() + header.size()); ++k) {
        QByteArray bytes = header;
        const int64_t at = 256 * 1024 - k;
        for (int n = 0; bytes.size() + 40 < at; ++n)
            bytes += QByteArray::number(n) + ",filler," + QByteArray(n % 23, 'x') + '\n';
        bytes += "last," + QByteArray(at - bytes.size() - 6, 'y') + '\n';
        ASSERT_EQ(bytes.size(), at);
        bytes += tricky + "1,2,3\n";
        check(bytes, "the record at " + std::to_string(at));
    }
    // Records larger than a window, and one larger than the largest window.
    for (const int64_t length : {int64_t(700 * 1024), int64_t(17 * 1024 * 1024)}) {
        QByteArray big(length, 'b');
        for (int64_t i = 1000; i < length; i += 99991)
            big.replace(i, 4, i % 2 ? "\"\"\r\n" : ",\"\"x");
        check(header + "1,2,3\n2,\"" + big + "\",4\n5,6,7\n", "a field of " + std::to_string(length) + " bytes");
    }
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

// A file that is not text is refused, naming it, before any field name or record is made of
// it; text in every encoding the reader takes, with the control characters text files do
// hold, is read.
TEST_F(CsvFiles, BinaryFilesAreRefusedAndTextInAnyEncodingIsRead)
{
    std::mt19937 random(58);
    QByteArray noise(4096, '\0');
    for (char &b : noise)
        b = char(random() & 0xFF);
    QByteArray controls; // no NUL, every byte below a space or a letter
    for (int i = 0; i < 600; ++i)
        controls += char(i % 3 == 0 ? 'a' + i % 26 : 1 + i % 8);
    QByteArray undefined1252; // not UTF-8, and bytes Windows-1252 has no character for
    for (int i = 0; i < 300; ++i)
        undefined1252 += QByteArray("\x81\x8D\x8F\x90\x9D" "ab").at(i % 7);
    QByteArray surrogates("\xFF\xFE", 2); // UTF-16 with its mark, but halves of pairs only
    for (int i = 0; i < 300; ++i)
        surrogates += QByteArray(i % 2 ? "\x00\xDC" : "A\x00", 2);
    const QString text = QString::fromUtf8("Code\tName\r\n1\tJosé\f\r\n2\tÅsa\r\n");
    QByteArray withControls = "Code,Name\r\n1,line\x0Bbreak\r\n2,Ann\r\n\x1A";
    struct Case {
        const char *What;
        QByteArray Bytes;
        bool Refused;
        QChar Sep = QLatin1Char(',');
    } cases[] = {
        {"random bytes", noise, true},
        {"a NUL in a text", QByteArray("Code,Name\n1,A\0B\n", 16), true},
        {"UTF-16 without its mark", Utf16(text, true).mid(2), true, '\t'},
        {"control characters", controls, true},
        {"bytes undefined in Windows-1252", undefined1252, true},
        {"lone UTF-16 surrogates", surrogates, true},
        {"UTF-16 LE with its mark (NUL bytes)", Utf16(text, true), false, '\t'},
        {"UTF-16 BE with its mark", Utf16(text, false), false, '\t'},
        {"UTF-8, tab and form feed", text.toUtf8(), false, '\t'},
        {"Windows-1252", QByteArray("Code,Price\nCaf\xE9,\x80 3\n"), false},
        {"a vertical tab in a field and an end-of-file mark", withControls, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        const QString path = Write("data.csv", c.Bytes);
        TKXCsvDataSet ds;
        ds.SetFileName(path);
        ds.SetSeparator(c.Sep);
        if (!c.Refused) {
            EXPECT_NO_THROW(ds.Open());
            EXPECT_GE(ds.RecordCount(), 1);
            continue;
        }
        try {
            ds.Open();
            ADD_FAILURE() << "opened";
        } catch (const EKxError &e) {
            EXPECT_EQ(QString::fromStdString(e.what()),
                      "The file does not hold text, so it cannot be read as a CSV or text file: " + path);
        }
        EXPECT_FALSE(ds.Active());
        EXPECT_THROW((TKXCsvReader{path, c.Sep}), EKxError); // the reader itself, too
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
