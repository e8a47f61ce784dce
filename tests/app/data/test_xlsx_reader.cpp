// The .xlsx reader over workbooks written by independent writers: libxlsxwriter (with shared
// strings, and in its constant-memory mode with inline strings) and python3-openpyxl; and a
// zip bomb made with Python's zipfile.
#include "EditorFixture.h"
#include "PythonScript.h"
#include "ScriptedPrompts.h"

#include "core/KXError.h"
#include "core/KXFormat.h"
#include "data/external/KXAdoDataSet.h"
#include "data/external/KXXlsxReader.h"
#include "dialogs/KXRecordModel.h"
#include "document/KXBaseLab.h"
#include "windows/extfile/KXWizardExtFile.h"

#include <gtest/gtest.h>
#include <xlsxwriter.h>
#include <zip.h>

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <sys/resource.h>

using namespace kx;

namespace {

// Walks the data set from First to Eof and joins each record's fields with '|', writing "<null>"
// for a null field. It leaves the cursor at Eof, so a caller that reads fields afterwards calls
// First again.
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

// Gives the field names in field order as the opened data set exposes them, including names the
// reader makes up, such as "F3" for a blank header cell or "Qty_2" for a repeated one.
QStringList Names(const TKXDataSet &Ds)
{
    QStringList n;
    for (int i = 0; i < Ds.FieldCount(); ++i)
        n << Ds.Fields(i).FieldName();
    return n;
}

// Two sheets: "Sheet1" with a header (a blank cell, a repeated name), numbers, dates, texts,
// booleans and a formula; "My Sheet" with one column.
void WriteWithLibxlsxwriter(const QString &Path, bool ConstantMemory)
{
    // Value-initialised, so constant_memory is the only option given a value of its own here.
    lxw_workbook_options options = {};
    options.constant_memory = ConstantMemory ? LXW_TRUE : LXW_FALSE;
    lxw_workbook *wb = workbook_new_opt(Path.toUtf8().constData(), &options);
    // A failed ASSERT_* only returns from this helper; the calling test then goes on with whatever
    // file exists at Path.
    ASSERT_NE(wb, nullptr);
    lxw_format *date = workbook_add_format(wb);
    format_set_num_format(date, "dd/mm/yyyy");
    lxw_worksheet *ws = workbook_add_worksheet(wb, "Sheet1");
    // Index 2 is empty, so the check below writes no cell and C1 stays blank. "Qty" at index 4
    // repeats index 1; the reader is expected to name these "F3" and "Qty_2".
    const char *header[] = {"Code", "Qty", "", "Born", "Qty", "Paid", "Twice"};
    for (int c = 0; c < 7; ++c)
        if (*header[c])
            worksheet_write_string(ws, 0, lxw_col_t(c), header[c], nullptr);
    // One data row. An empty Note writes no cell at all, so column C of that row is absent and is
    // expected to read as null.
    struct Row {
        const char *Code;
        double Qty;
        const char *Note;
        lxw_datetime Born;
        double Qty2;
        bool Paid;
    } rows[] = {
        {"A-1", 3, "Köln", {2024, 3, 1, 0, 0, 0}, 1.5, true},
        {"B-2", 12, "", {1999, 12, 31, 0, 0, 0}, 0, false},
    };
    for (int r = 0; r < 2; ++r) {
        const Row &x = rows[r];
        // The row index is shifted by one because row 0 holds the header. For example, r = 0
        // writes sheet row 2.
        const lxw_row_t row = lxw_row_t(r + 1);
        worksheet_write_string(ws, row, 0, x.Code, nullptr);
        worksheet_write_number(ws, row, 1, x.Qty, nullptr);
        if (*x.Note)
            worksheet_write_string(ws, row, 2, x.Note, nullptr);
        // The cast is needed because worksheet_write_datetime takes a non-const pointer. The date
        // format is what makes the reader type column D as ftDateTime rather than ftFloat.
        worksheet_write_datetime(ws, row, 3, const_cast<lxw_datetime *>(&x.Born), date);
        worksheet_write_number(ws, row, 4, x.Qty2, nullptr);
        worksheet_write_boolean(ws, row, 5, x.Paid, nullptr);
        // The formula points at the Qty cell of its own row: r = 0 lands on sheet row 2, giving
        // "=B2*2". The cached result x.Qty * 2 (6 for the first row) is stored with it, and the
        // reader returns that value.
        const std::string formula = "=B" + std::to_string(r + 2) + "*2";
        worksheet_write_formula_num(ws, row, 6, formula.c_str(), nullptr, x.Qty * 2);
    }
    lxw_worksheet *other = workbook_add_worksheet(wb, "My Sheet");
    worksheet_write_string(other, 0, 0, "Only", nullptr);
    worksheet_write_string(other, 1, 0, "one", nullptr);
    // Closing writes the file and frees wb; nothing written to wb or ws after this point reaches
    // the file.
    ASSERT_EQ(workbook_close(wb), LXW_NO_ERROR);
}

// The parts of a hand-written one-sheet workbook ("Sheet1").
struct THandParts {
    // The worksheet part, stored as xl/worksheets/sheet1.xml. Every caller sets it.
    QByteArray Sheet;
    // Entry 0 decodes to "shared &" and entry 1 to "two". Cells with t="s" refer to them by these
    // indexes.
    QByteArray Shared = R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
                        R"(<si><t>shared &amp;</t></si><si><t>two</t></si></sst>)";
    QByteArray Styles; // none when empty
};

// The workbook of Parts in memory.
QByteArray HandWorkbook(const THandParts &Parts)
{
    // The directory and the file are removed when dir goes out of scope, so the archive is read
    // back into memory before returning.
    QTemporaryDir dir;
    const QString path = dir.filePath("hand.xlsx");
    int error = 0;
    zip_t *z = zip_open(path.toUtf8().constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!z)
        return {};
    // Each added text is copied into keep, and the buffer handed to libzip points into that copy.
    // Freeing is left to keep, not to libzip, because the last argument of zip_source_buffer is 0.
    std::vector<QByteArray> keep; // libzip reads the sources when the archive is closed
    auto add = [&](const char *Name, const QByteArray &Text) {
        keep.push_back(Text);
        zip_source_t *src = zip_source_buffer(z, keep.back().constData(), zip_uint64_t(keep.back().size()), 0);
        zip_file_add(z, Name, src, ZIP_FL_OVERWRITE);
    };
    // Five parts at most are added below, so reserving 8 keeps the vector from reallocating while
    // libzip still holds pointers into its elements.
    keep.reserve(8);
    // Declares one sheet, "Sheet1", reached through relationship rId1 in the rels part below.
    add("xl/workbook.xml",
        R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
        R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
        R"(<sheets><sheet name="Sheet1" sheetId="1" r:id="rId1"/></sheets></workbook>)");
    // rId3 names styles.xml even when Parts.Styles is empty and no such part is added. Workbooks
    // built without styles therefore point at a part the archive does not hold.
    add("xl/_rels/workbook.xml.rels",
        R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
        R"(<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>)"
        R"(<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/>)"
        R"(<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>)"
        R"(</Relationships>)");
    add("xl/sharedStrings.xml", Parts.Shared);
    if (!Parts.Styles.isEmpty())
        add("xl/styles.xml", Parts.Styles);
    add("xl/worksheets/sheet1.xml", Parts.Sheet);
    // On failure zip_close leaves the handle open, so zip_discard releases it. The empty array
    // returned is a workbook the reader refuses (see DamagedFilesRaise).
    if (zip_close(z) != 0) {
        zip_discard(z);
        return {};
    }
    QFile f(path);
    // An empty array is returned if the file cannot be opened.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A one-sheet workbook ("Sheet1") in memory, its worksheet part as given, with the shared
// strings "shared &" and "two".
QByteArray WorkbookWithSheet(const QByteArray &SheetXml)
{
    // Keeps the default shared strings and adds no styles part.
    THandParts parts;
    parts.Sheet = SheetXml;
    return HandWorkbook(parts);
}

// The field names, then each row, fields joined with '|' ("<null>" for a null).
QStringList TableRows(const TKXXlsxReader &Book, const QString &Table)
{
    // Opening throws EKxError for an unknown table or an unreadable part. The first output line
    // comes from the field definitions, so the sheet's first row appears there as names, not as a
    // record.
    auto table = Book.OpenSheet(Table);
    QStringList out, names;
    for (const TKXFieldDef &f : table->Fields())
        names << f.Name;
    out << names.join('|');
    // Reused for every call; Next refills it and returns false once there are no more records.
    std::vector<QVariant> row;
    while (table->Next(row)) {
        QStringList f;
        for (const QVariant &v : row)
            f << (v.isNull() ? QStringLiteral("<null>") : v.toString());
        out << f.join('|');
    }
    return out;
}

// Reads the one sheet of a hand-built workbook under the name "Sheet1$", the sheet name with '$'
// appended, the form ListExtTables reports. Malformed parts surface as EKxError.
QStringList SheetRows(const QByteArray &SheetXml)
{
    return TableRows(TKXXlsxReader(WorkbookWithSheet(SheetXml)), "Sheet1$");
}

// The XML declaration and the worksheet start tag with the default namespace. Cases append their
// sheetData and end tag, so a case can leave the end tag out on purpose.
const QByteArray SheetOpen = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
                             "\n"
                             R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)";

} // namespace

// Worksheets as writers other than the common ones put them: every way of marking up a
// cell that the format allows reads to the same values.
TEST(XlsxReader, HandWrittenWorksheetMarkup)
{
    // The first string of each Rows list is the header line from TableRows. For example, in the
    // first case "A" is the field name and the next three strings are records.
    const struct {
        const char *Name;
        QByteArray Xml;
        QStringList Rows;
    } cases[] = {
        {"entities and character references",
         SheetOpen + R"(<sheetData><row r="1"><c r="A1" t="inlineStr"><is><t>A</t></is></c></row>)"
                     R"(<row r="2"><c r="A2" t="inlineStr"><is><t>a &amp; b &lt;&gt; &quot;&apos; &#65;&#x42;&#x20AC;&#128512;</t></is></c></row>)"
                     R"(<row r="3"><c r="A3" t="str"><f>"x"&amp;"y"</f><v>x&amp;y</v></c></row>)"
                     R"(<row r="4"><c r="A4" t="s"><v>0</v></c></row></sheetData></worksheet>)",
         {"A", QString::fromUtf8("a & b <> \"' AB€😀"), "x&y", "shared &"}},
        {"namespace prefixes",
         R"(<x:worksheet xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><x:sheetData>)"
         R"(<x:row r="1"><x:c r="A1" t="inlineStr"><x:is><x:t>Name</x:t></x:is></x:c><x:c r="B1" t="s"><x:v>1</x:v></x:c></x:row>)"
         R"(<x:row r="2"><x:c r="A2" t="inlineStr"><x:is><x:t>Ann</x:t></x:is></x:c><x:c r="B2"><x:v>2.5</x:v></x:c></x:row>)"
         R"(</x:sheetData></x:worksheet>)",
         {"Name|two", "Ann|2.5"}},
        {"inline strings in runs, phonetic guides left out, line ends",
         SheetOpen + R"(<sheetData><row><c t="inlineStr"><is><t>H</t></is></c></row>)"
                     "<row><c t=\"inlineStr\"><is><r><rPr><b/></rPr><t xml:space=\"preserve\">Ab </t></r>"
                     "<r><t>c\r\nd</t></r><rPh sb=\"0\" eb=\"1\"><t>zz</t></rPh></is></c></row>"
                     R"(</sheetData></worksheet>)",
         {"H", "Ab c\nd"}},
        {"empty cells and a row of empty cells",
         SheetOpen + R"(<sheetData><row r="1"><c r="A1" t="inlineStr"><is><t>A</t></is></c>)"
                     R"(<c r="B1" t="inlineStr"><is><t>B</t></is></c><c r="C1" t="inlineStr"><is><t>C</t></is></c></row>)"
                     R"(<row r="2"><c r="A2" s="0"/><c r="B2"></c><c r="C2" t="inlineStr"><is/></c></row>)"
                     R"(<row r="3"><c r="A3"/><c r="B3"><v>7</v></c><c r="C3" t="e"><v>#N/A</v></c></row>)"
                     R"(<row r="4" spans="1:3"/></sheetData></worksheet>)",
         {"A|B|C", "<null>|7|<null>"}},
        {"cells without a reference follow the one before",
         SheetOpen + R"(<sheetData><row><c t="inlineStr"><is><t>A</t></is></c><c t="inlineStr"><is><t>B</t></is></c>)"
                     R"(<c t="inlineStr"><is><t>C</t></is></c><c t="inlineStr"><is><t>D</t></is></c>)"
                     R"(<c t="inlineStr"><is><t>E</t></is></c></row>)"
                     R"(<row><c><v>1</v></c><c r="D2"><v>4</v></c><c><v>5</v></c></row></sheetData></worksheet>)",
         {"A|B|C|D|E", "1|<null>|<null>|4|5"}},
        {"character data sections, comments, processing instructions and a quoted '>'",
         SheetOpen + R"(<!-- made by hand --><sheetData><row><c t="inlineStr" x="a>b"><is><t><![CDATA[a<b&c]]></t></is></c></row>)"
                     R"(<?pi data?><row><c><v><![CDATA[42]]></v></c><!-- <c><v>9</v></c> --></row>)"
                     R"(</sheetData></worksheet><!-- after -->)",
         {"a<b&c", "42"}},
    };
    // An exception would otherwise end the whole test at the first case that throws. Catching it
    // records a failure under the case's trace and lets the remaining cases run.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        try {
            EXPECT_EQ(SheetRows(c.Xml), c.Rows);
        } catch (const EKxError &e) {
            ADD_FAILURE() << e.what();
        }
    }

    // The same worksheet in UTF-16 (with its byte-order mark) reads the same.
    const QString text = QString::fromUtf8(cases[0].Xml).replace("UTF-8", "UTF-16");
    // FF FE is the little-endian UTF-16 byte-order mark. Each QChar is a UTF-16 code unit written
    // low byte first. A character beyond the 16-bit range, such as the one from &#128512;, is
    // already two units in the QString, so it comes out as a valid surrogate pair.
    QByteArray utf16("\xFF\xFE", 2);
    for (QChar ch : text)
        utf16 += char(ch.unicode() & 0xFF), utf16 += char(ch.unicode() >> 8);
    EXPECT_EQ(SheetRows(utf16), cases[0].Rows);
}

// A worksheet of several megabytes: tags, entities and character data sections fall on
// every kind of boundary of the blocks the part is inflated in, and read whole.
TEST(XlsxReader, LongWorksheetReadsWhole)
{
    // 30000 rows take the part past the 4 MiB checked below. The pad length i % 23 runs from 0 to
    // 22 spaces and shifts every later tag, entity, comment and CDATA section by a different
    // amount, so block boundaries land at many different points inside them.
    constexpr int Count = 30000;
    QByteArray xml = SheetOpen + R"(<sheetData><row r="1"><c r="A1" t="inlineStr"><is><t>Text</t></is></c>)"
                                 R"(<c r="B1" t="inlineStr"><is><t>Number</t></is></c><c r="C1" t="inlineStr"><is><t>Raw</t></is></c></row>)";
    QStringList expected{"Text|Number|Raw"};
    for (int i = 0; i < Count; ++i) {
        const QByteArray n = QByteArray::number(i), pad(i % 23, ' ');
        // Worked case i = 5: the first cell's text "&lt;5&amp;     &#x41;" reads "<5&     A", the
        // second cell reads "5", and the CDATA cell keeps its leading spaces as "     5". The
        // expected line is "<5&     A|5|     5". The cells after A carry no reference and follow
        // A.
        xml += "<row r=\"" + QByteArray::number(i + 2) + "\"" + pad + "><c r=\"A" + QByteArray::number(i + 2) +
               "\" t=\"inlineStr\"><is><t>&lt;" + n + "&amp;" + pad + "&#x41;</t></is></c>" + "<!--" + pad +
               "--><c" + pad + "><v>" + n + "</v></c><c t=\"str\"><v><![CDATA[" + pad + n + "]]></v></c></row>";
        expected << "<" + QString::number(i) + "&" + QString(pad) + "A|" + QString::number(i) + "|" + QString(pad) +
                        QString::number(i);
    }
    xml += "</sheetData></worksheet>";
    // 4 << 20 is 4 MiB. The assertion guards that the text really is large enough to span many
    // inflate blocks.
    ASSERT_GT(xml.size(), 4 << 20);
    EXPECT_EQ(SheetRows(xml), expected);
}

// Worksheets that are not well-formed are refused, never read in part as if whole.
TEST(XlsxReader, MalformedWorksheetsRaise)
{
    // A complete first row, which becomes the header "A", followed by an open <row>. Each case
    // finishes the second row in its own broken way.
    const QByteArray rows = R"(<sheetData><row><c t="inlineStr"><is><t>A</t></is></c></row><row>)";
    const struct {
        const char *Name;
        QByteArray Xml;
    } cases[] = {
        {"an unknown entity", SheetOpen + rows + R"(<c t="inlineStr"><is><t>&nbsp;</t></is></c></row></sheetData></worksheet>)"},
        {"an unended entity", SheetOpen + rows + R"(<c t="inlineStr"><is><t>a &amp b</t></is></c></row></sheetData></worksheet>)"},
        {"a NUL character reference", SheetOpen + rows + R"(<c><v>&#0;</v></c></row></sheetData></worksheet>)"},
        {"a surrogate character reference", SheetOpen + rows + R"(<c><v>&#xD800;</v></c></row></sheetData></worksheet>)"},
        {"an end tag that does not match", SheetOpen + rows + R"(<c><v>1</v></row></c></sheetData></worksheet>)"},
        {"a part cut short in a cell", SheetOpen + rows + R"(<c><v>1</v>)"},
        {"a part cut short in a tag", SheetOpen + rows + R"(<c r="B2)"},
        {"a part cut short after the rows", SheetOpen + rows + R"(<c><v>1</v></c></row></sheetData>)"},
        {"an unquoted attribute", SheetOpen + rows + R"(<c r=B2><v>1</v></c></row></sheetData></worksheet>)"},
        {"an empty part", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_THROW(SheetRows(c.Xml), EKxError);
    }
}

// Runs the same checks on a shared-strings workbook and a constant-memory (inline strings)
// workbook written by WriteWithLibxlsxwriter.
TEST(XlsxReader, LibxlsxwriterWorkbooksInBothStringModes)
{
    QTemporaryDir dir;
    for (bool constantMemory : {false, true}) {
        SCOPED_TRACE(constantMemory ? "inline strings" : "shared strings");
        const QString path = dir.filePath(constantMemory ? "inline.xlsx" : "shared.xlsx");
        WriteWithLibxlsxwriter(path, constantMemory);
        // Sheets are listed in workbook order with '$' appended. A name holding a space is wrapped
        // in single quotes, and a table name must be given in that same form.
        EXPECT_EQ(ListExtTables(TKXExtFileType::efExcelXlsx, path), QStringList({"Sheet1$", "'My Sheet$'"}));

        TKXAdoDataSet ds;
        ds.SetFile(TKXExtFileType::efExcelXlsx, path);
        ds.SetTableName("Sheet1$");
        ds.Open();
        EXPECT_EQ(Names(ds), QStringList({"Code", "Qty", "F3", "Born", "Qty_2", "Paid", "Twice"}));
        // Qty holds only whole numbers (3 and 12), yet numeric cells type the field as ftFloat;
        // AsInteger still reads 3.
        EXPECT_EQ(ds.FieldByName("Qty").DataType(), TKXFieldType::ftFloat);
        EXPECT_EQ(ds.FieldByName("Born").DataType(), TKXFieldType::ftDateTime);
        EXPECT_EQ(ds.FieldByName("Paid").DataType(), TKXFieldType::ftBoolean);
        EXPECT_EQ(ds.FieldByName("Code").DataType(), TKXFieldType::ftWideString);
        // Rows leaves the cursor at Eof, hence the First that follows.
        EXPECT_EQ(Rows(ds).size(), 2);
        ds.First();
        EXPECT_EQ(ds.FieldByName("Code").AsString(), "A-1");
        EXPECT_EQ(ds.FieldByName("Qty").AsInteger(), 3);
        EXPECT_EQ(ds.FieldByName("F3").AsString(), QString::fromUtf8("Köln"));
        EXPECT_DOUBLE_EQ(ds.FieldByName("Born").AsDateTime(), 45352.0); // 2024-03-01
        EXPECT_DOUBLE_EQ(ds.FieldByName("Qty_2").AsFloat(), 1.5);
        EXPECT_TRUE(ds.FieldByName("Paid").AsBoolean());
        // The reader does not evaluate the formula. The value comes from the cached result written
        // at WriteWithLibxlsxwriter, which is 3 * 2 for this row.
        EXPECT_EQ(ds.FieldByName("Twice").AsInteger(), 6); // the formula's cached value
        ds.Next();
        // The second record's Note was empty, so no cell exists and the field is null.
        EXPECT_TRUE(ds.FieldByName("F3").IsNull());
        EXPECT_DOUBLE_EQ(ds.FieldByName("Born").AsDateTime(), 36525.0); // 1999-12-31
        EXPECT_FALSE(ds.FieldByName("Paid").AsBoolean());
        EXPECT_EQ(ds.RecordCount(), 2);
        ds.Close();

        // The second sheet by its listed name, spaces and all.
        ds.SetTableName("'My Sheet$'");
        ds.Open();
        // "Only" became the field name, leaving a single record.
        EXPECT_EQ(Rows(ds), QStringList({"one"}));
        ds.Close();
        // No such sheet exists in the workbook, so Open throws instead of opening an empty table.
        ds.SetTableName("Sheet3$");
        EXPECT_THROW(ds.Open(), EKxError);
    }
}

TEST(XlsxReader, OpenpyxlWorkbookWithMixedColumnsAnd1904Dates)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("py.xlsx");
    QString why;
    const QString script = QStringLiteral(
        "import datetime, openpyxl\n"
        "from openpyxl.utils.datetime import CALENDAR_MAC_1904\n"
        "wb = openpyxl.Workbook()\n"
        "wb.epoch = CALENDAR_MAC_1904\n"
        "ws = wb.active\n"
        "ws.title = 'Ventas 2024'\n"
        "ws.append(['Item', 'When', 'Mixed', 'Copies'])\n"
        "ws.append(['Pen', datetime.datetime(2024, 3, 1, 18, 5, 9), 7, 2])\n"
        "ws.append([None, None, None, None])\n"
        "ws.append(['Ink \"blue\" & <red>', datetime.datetime(2000, 1, 1), 'seven', 1])\n"
        "wb.create_sheet('Extra')\n"
        "wb.save('%1')\n")
                               .arg(path);
    // RunPython returns false with a reason in why when Python or openpyxl cannot run. The test
    // then skips rather than fails.
    if (!zt::RunPython(script, why))
        GTEST_SKIP() << "python3-openpyxl is needed to write the workbook: " << why.toStdString();
    EXPECT_EQ(ListExtTables(TKXExtFileType::efExcelXlsx, path), QStringList({"'Ventas 2024$'", "Extra$"}));
    TKXAdoDataSet ds;
    ds.SetFile(TKXExtFileType::efExcelXlsx, path);
    ds.SetTableName("'Ventas 2024$'");
    ds.Open();
    EXPECT_EQ(Names(ds), QStringList({"Item", "When", "Mixed", "Copies"}));
    // The column holds 7 in one row and 'seven' in another. Mixed numbers and text type the field
    // as ftWideString, and the number then reads as the text "7".
    EXPECT_EQ(ds.FieldByName("Mixed").DataType(), TKXFieldType::ftWideString);
    // The empty row holds no record.
    EXPECT_EQ(ds.RecordCount(), 2);
    ds.First();
    // 18 h 5 min 9 s is 65109 s, and 65109 / 86400 ≈ 0.75358 of a day; the tolerance of 1e-6 day
    // is under 0.1 s. The serial day matches the 45352 expected in the libxlsxwriter test, so
    // values stored against the 1904 base read on the same base as other workbooks.
    EXPECT_NEAR(ds.FieldByName("When").AsDateTime(), 45352.0 + (18 * 3600 + 5 * 60 + 9) / 86400.0, 1e-6);
    EXPECT_EQ(ds.FieldByName("Mixed").AsString(), "7");
    ds.Next();
    EXPECT_EQ(ds.FieldByName("Item").AsString(), "Ink \"blue\" & <red>");
    EXPECT_DOUBLE_EQ(ds.FieldByName("When").AsDateTime(), 36526.0);
    EXPECT_EQ(ds.FieldByName("Mixed").AsString(), "seven");
    EXPECT_EQ(ds.FieldByName("Copies").AsInteger(), 1);
    // An empty sheet cannot be read as a table.
    ds.Close();
    ds.SetTableName("Extra$");
    // "Extra" was listed at ListExtTables but has no cells, so opening it throws.
    EXPECT_THROW(ds.Open(), EKxError);
}

// A sheet part that inflates far beyond the cap stops with an error, not the machine.
TEST(XlsxReader, ZipBombStopsAtTheInflateCap)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("bomb.xlsx");
    // The sheet part opens a text cell and never closes it. Its 'A' blocks total (MaxInflated >>
    // 20) + 8 MiB, which is more than MaxInflated even after >> 20 drops up to 1 MiB of the cap.
    // Only the cap, not the XML, can stop the read first.
    const QString script = QStringLiteral(
        "import zipfile\n"
        "z = zipfile.ZipFile('%1', 'w', zipfile.ZIP_DEFLATED)\n"
        "z.writestr('[Content_Types].xml', '<Types/>')\n"
        "z.writestr('xl/workbook.xml', '<workbook xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>')\n"
        "z.writestr('xl/_rels/workbook.xml.rels', '<Relationships><Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" Target=\"worksheets/sheet1.xml\"/></Relationships>')\n"
        "with z.open('xl/worksheets/sheet1.xml', 'w', force_zip64=True) as f:\n"
        "    f.write(b'<worksheet><sheetData><row><c t=\"inlineStr\"><is><t>')\n"
        "    block = b'A' * (1 << 20)\n"
        "    for i in range(%2):\n"
        "        f.write(block)\n"
        "z.close()\n")
                               .arg(path)
                               .arg((TKXXlsxReader::MaxInflated >> 20) + 8);
    QString why;
    if (!zt::RunPython(script, why))
        GTEST_SKIP() << "Python is needed to write the archive: " << why.toStdString();
    // 2 << 20 is 2 MiB. Repeated 'A' compresses so well that a small file reaches the cap.
    EXPECT_LT(QFileInfo(path).size(), 2 << 20);
    TKXXlsxReader book(path);
    try {
        // The throw must come while the sheet part is being inflated. The message is checked so
        // that an XML error at the unfinished end does not pass for the cap.
        book.OpenSheet("S$");
        FAIL() << "the bomb was read";
    } catch (const EKxError &e) {
        EXPECT_NE(std::string(e.what()).find("inflates beyond"), std::string::npos) << e.what();
    }
}

TEST(XlsxReader, DamagedFilesRaise)
{
    // An empty array, bytes that begin with the zip local-file signature and then stop making
    // sense, and text that is no archive at all. Construction from the bytes must throw before any
    // sheet is opened.
    const QByteArray cases[] = {
        "",
        "PK\x03\x04 not really a zip",
        QByteArray("plain text"),
    };
    for (const QByteArray &bytes : cases)
        EXPECT_THROW(TKXXlsxReader{bytes}, EKxError);
}

// A label linked to the second sheet opens the wizard with that sheet chosen; another file
// empties the sheet box.
TEST(XlsxReader, WizardChoosesTheLabelsSheet)
{
    zt::RequireWidgetApp();
    // prompts is checked at the end for zero messages over the whole wizard run.
    zt::TKXScriptedPrompts prompts;
    QTemporaryDir dir;
    const QString path = dir.filePath("two.xlsx");
    lxw_workbook *wb = workbook_new(path.toUtf8().constData());
    // Both sheets share the header "Code", and each data row holds its own sheet name. The value
    // read later therefore shows which sheet the wizard opened.
    for (const char *name : {"Sheet1", "Sheet2"}) {
        lxw_worksheet *ws = workbook_add_worksheet(wb, name);
        worksheet_write_string(ws, 0, 0, "Code", nullptr);
        worksheet_write_string(ws, 1, 0, name, nullptr);
    }
    ASSERT_EQ(workbook_close(wb), LXW_NO_ERROR);
    TKXCustomLab lab;
    lab.NewLabel();
    lab.SetExtFileName(path);
    lab.SetExtFileType(TKXExtFileType::efExcelXlsx);
    lab.SetExtTableDisplay("Sheet2$");
    TFWizardExtFile w(lab);
    w.show();
    // The box lists both sheets, and the label's table name chooses the current item.
    ASSERT_EQ(w.CBHojaExcel->count(), 2);
    EXPECT_EQ(w.CBHojaExcel->currentText(), "Sheet2$");
    // Two steps forward reach the fields page, where the chosen sheet is opened as a data set.
    w.next();
    w.next();
    ASSERT_EQ(w.currentId(), TFWizardExtFile::PageCamposId);
    EXPECT_EQ(w.ExtTableDisplay(), "Sheet2$");
    EXPECT_EQ(w.DSData().DataSet()->FieldByName("Code").AsString(), "Sheet2");
    w.back();
    // No file by that name was ever written in dir. CheckExtFile must then leave the sheet box
    // empty instead of keeping the previous workbook's sheets.
    w.EdExtFileName->setText(dir.filePath("other.xlsx"));
    w.CheckExtFile();
    EXPECT_EQ(w.CBHojaExcel->count(), 0);
    prompts.ExpectMessages(0);
}

// A table that does not start in column A is read from its first column: the fields are the
// table's own, as openpyxl reads the sheet from its first used column. A value left of the
// header far below the rows looked at first still moves the first column.
TEST(XlsxReader, TableRightOfColumnAReadsFromItsFirstColumn)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("offset.xlsx");
    // The script saves the workbook, loads it back, and prints as JSON the non-blank rows of each
    // sheet from its first used row and column. Those rows are the expected output.
    const QString script = QStringLiteral(
        "import json, openpyxl\n"
        "wb = openpyxl.Workbook()\n"
        "ws = wb.active\n"
        "ws.title = 'Table'\n"
        "for ref, v in (('C3', 'Code'), ('D3', 'Name'), ('C4', 'A-1'), ('D4', 'Ann'), ('C5', 'B-2'), ('D5', 'Bob')):\n"
        "    ws[ref] = v\n"
        "late = wb.create_sheet('Late')\n"
        "late['C3'] = 'Code'\n"
        "late['D3'] = 'Name'\n"
        "for r in range(4, 20):\n"
        "    late.cell(r, 3, 'X%d' % r)\n"
        "late['B20'] = 'left'\n"
        "late['C20'] = 'X20'\n"
        "wb.save('%1')\n"
        "wb = openpyxl.load_workbook('%1')\n"
        "out = {}\n"
        "for s in wb:\n"
        "    rows = []\n"
        "    for row in s.iter_rows(min_row=s.min_row, min_col=s.min_column, max_col=s.max_column, values_only=True):\n"
        "        if any(v is not None for v in row):\n"
        "            rows.append('|'.join('<null>' if v is None else str(v) for v in row))\n"
        "    out[s.title] = rows\n"
        "print(json.dumps(out))\n")
                               .arg(path);
    QString why;
    QByteArray printed;
    if (!zt::RunPython(script, why, &printed))
        GTEST_SKIP() << "python3-openpyxl is needed to write the workbook: " << why.toStdString();
    // A run that prints no valid JSON gives an empty object, so every expected list is empty and
    // the ASSERT_FALSE below stops the sheet.
    const QJsonObject judged = QJsonDocument::fromJson(printed).object();
    TKXXlsxReader book(path);
    for (const QString sheet : {"Table", "Late"}) {
        SCOPED_TRACE(sheet.toStdString());
        QStringList expected;
        for (const QJsonValue &v : judged[sheet].toArray())
            expected << v.toString();
        ASSERT_FALSE(expected.isEmpty());
        // openpyxl leaves a blank header cell blank; the reader names it by its column.
        QStringList header = expected[0].split('|');
        // i counts from the table's first column, not column A. In "Late" the blank B3 is index 0,
        // giving "F1" even though B is the sheet's second column.
        for (int i = 0; i < header.size(); ++i)
            if (header[i] == "<null>")
                header[i] = QStringLiteral("F%1").arg(i + 1);
        expected[0] = header.join('|');
        EXPECT_EQ(TableRows(book, sheet + "$"), expected);
    }
    // "Table" starts at column C with no stray cells, so its fields are only its own two columns.
    EXPECT_EQ(TableRows(book, "Table$").first(), "Code|Name");
    EXPECT_EQ(TableRows(book, "Late$").first(), "F1|Code|Name");
}

// The workbook format writes characters XML cannot carry as _xHHHH_ (and an underscore that
// would start such a text as _x005F_): shared and inline strings read as written.
TEST(XlsxReader, EscapedCharactersInTextsAreUndone)
{
    // libxlsxwriter escapes the carriage return it is given.
    QTemporaryDir dir;
    const QString path = dir.filePath("escapes.xlsx");
    lxw_workbook *wb = workbook_new(path.toUtf8().constData());
    lxw_worksheet *ws = workbook_add_worksheet(wb, "Sheet1");
    worksheet_write_string(ws, 0, 0, "Text", nullptr);
    worksheet_write_string(ws, 1, 0, "Line 1\r", nullptr);
    // The control character U+0001 cannot appear in XML 1.0, so the writer escapes it; the reader
    // must give it back as QChar(1).
    worksheet_write_string(ws, 2, 0, "a\x01z", nullptr);
    ASSERT_EQ(workbook_close(wb), LXW_NO_ERROR);
    EXPECT_EQ(TableRows(TKXXlsxReader(path), "Sheet1$"),
              QStringList({"Text", "Line 1\r", QStringLiteral("a") + QChar(1) + "z"}));

    // By hand: an escaped underscore, escapes in either letter case (one split across two
    // runs), texts that only look like escapes, in shared strings and inline strings alike.
    THandParts parts;
    // Entry 2: _x005F_ undoes to '_' and the following "x0041_" stays literal, giving "_x0041_".
    // Entry 3: the runs join to "a_x00e9_b_x00E9_" before undoing, so an escape split between runs
    // and both letter cases decode. Entry 4: a short digit group, a non-hex 'G', a missing leading
    // '_' and a missing trailing '_' keep all four texts as written.
    parts.Shared = R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
                   R"(<si><t>Text</t></si><si><t>Line 1_x000D_</t></si><si><t>_x005F_x0041_</t></si>)"
                   R"(<si><r><t>a_x00</t></r><r><t>e9_b_x00E9_</t></r></si><si><t>_x41_ _x00G1_ x0041_ _x0041</t></si></sst>)";
    parts.Sheet = SheetOpen + R"(<sheetData>)"
                              R"(<row r="1"><c r="A1" t="s"><v>0</v></c></row><row r="2"><c r="A2" t="s"><v>1</v></c></row>)"
                              R"(<row r="3"><c r="A3" t="s"><v>2</v></c></row><row r="4"><c r="A4" t="s"><v>3</v></c></row>)"
                              R"(<row r="5"><c r="A5" t="s"><v>4</v></c></row>)"
                              R"(<row r="6"><c r="A6" t="inlineStr"><is><t>tab_x0009_here _x005F_x000D_</t></is></c></row>)"
                              R"(</sheetData></worksheet>)";
    EXPECT_EQ(TableRows(TKXXlsxReader(HandWorkbook(parts)), "Sheet1$"),
              QStringList({"Text", "Line 1\r", "_x0041_", QString::fromUtf8("aébé"), "_x41_ _x00G1_ x0041_ _x0041",
                           "tab\there _x000D_"}));
}

// Texts with phonetic guides read without the guide; a number format with quoted text is
// not a date format (the letters inside the quotes are not date parts), a format with date
// parts is, and a custom format takes the place of the built-in one of its number.
TEST(XlsxReader, PhoneticGuidesAndQuotedTextInFormats)
{
    THandParts parts;
    // Entries 3 and 4 carry phonetic runs (rPh) and a phoneticPr element. Only the base text is
    // expected, from a run in one entry and from a plain t in the other.
    parts.Shared = R"(<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
                   R"(<si><t>Name</t></si><si><t>Qty</t></si><si><t>When</t></si>)"
                   R"(<si><r><t>漢字</t></r><rPh sb="0" eb="2"><t>カンジ</t></rPh><phoneticPr fontId="1"/></si>)"
                   R"(<si><t>東京</t><rPh sb="0" eb="2"><t>トウキョウ</t></rPh></si></sst>)";
    // cellXfs maps style index s to a format: s="1" to 164, s="2" to 165, s="3" to 14. Format 164
    // has letters only inside quotes, 165 has date parts, and 14 is redefined as "0.00". The dxf
    // redefines 164 as "yyyy", yet column B is still expected as ftFloat, so differential formats
    // do not replace cell formats.
    parts.Styles = R"(<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
                   R"(<numFmts count="3"><numFmt numFmtId="164" formatCode="0&quot; pcs&quot;"/>)"
                   R"(<numFmt numFmtId="165" formatCode="yyyy\-mm\-dd"/><numFmt numFmtId="14" formatCode="0.00"/></numFmts>)"
                   R"(<cellXfs count="4"><xf numFmtId="0"/><xf numFmtId="164"/><xf numFmtId="165"/><xf numFmtId="14"/></cellXfs>)"
                   R"(<dxfs count="1"><dxf><numFmt numFmtId="164" formatCode="yyyy"/></dxf></dxfs></styleSheet>)";
    // D1 reuses shared entry 1, so the fourth field is named "Qty_2".
    parts.Sheet = SheetOpen + R"(<sheetData>)"
                              R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c><c r="C1" t="s"><v>2</v></c><c r="D1" t="s"><v>1</v></c></row>)"
                              R"(<row r="2"><c r="A2" t="s"><v>3</v></c><c r="B2" s="1"><v>12</v></c><c r="C2" s="2"><v>45352</v></c><c r="D2" s="3"><v>7</v></c></row>)"
                              R"(<row r="3"><c r="A3" t="s"><v>4</v></c><c r="B3" s="1"><v>3</v></c><c r="C3" s="2"><v>36525</v></c><c r="D3" s="3"><v>8</v></c></row>)"
                              R"(</sheetData></worksheet>)";
    TKXXlsxReader book(HandWorkbook(parts));
    auto table = book.OpenSheet("Sheet1$");
    ASSERT_EQ(table->Fields().size(), 4u);
    EXPECT_EQ(table->Fields()[1].DataType, TKXFieldType::ftFloat);
    EXPECT_EQ(table->Fields()[2].DataType, TKXFieldType::ftDateTime);
    // Built-in format 14 is a date format in the spreadsheet standard. The custom "0.00" under the
    // same number makes the column a number instead.
    EXPECT_EQ(table->Fields()[3].DataType, TKXFieldType::ftFloat);
    // The When cells come back as their stored serials, 45352 and 36525, even though the field is
    // typed as a date.
    EXPECT_EQ(TableRows(book, "Sheet1$"),
              QStringList({"Name|Qty|When|Qty_2", QString::fromUtf8("漢字|12|45352|7"), QString::fromUtf8("東京|3|36525|8")}));
}

// Shared strings of millions of empty entries in a part of a few hundred kilobytes: refused
// once they pass the cap, costing a bounded amount of memory, with a message that says why.
TEST(XlsxReader, SharedStringsBeyondTheCapAreRefused)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("strings.xlsx");
    // 1.5 times the number of entries the cap allows. The script writes entries >> 20 blocks of
    // 2^20 empty <si/> each, so the count is rounded down to whole blocks.
    const int64_t entries = TKXXlsxReader::MaxSharedStrings / TKXXlsxReader::SharedStringEntryCost * 3 / 2;
    const QString script = QStringLiteral(
        "import zipfile\n"
        "z = zipfile.ZipFile('%1', 'w', zipfile.ZIP_DEFLATED)\n"
        "z.writestr('xl/workbook.xml', '<workbook xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>')\n"
        "z.writestr('xl/_rels/workbook.xml.rels', '<Relationships><Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>')\n"
        "z.writestr('xl/worksheets/sheet1.xml', '<worksheet><sheetData><row><c t=\"s\"><v>0</v></c></row></sheetData></worksheet>')\n"
        "with z.open('xl/sharedStrings.xml', 'w', force_zip64=True) as f:\n"
        "    f.write(b'<sst>')\n"
        "    block = b'<si/>' * (1 << 20)\n"
        "    for i in range(%2):\n"
        "        f.write(block)\n"
        "    f.write(b'</sst>')\n"
        "z.close()\n")
                               .arg(path)
                               .arg(entries >> 20);
    QString why;
    if (!zt::RunPython(script, why))
        GTEST_SKIP() << "Python is needed to write the archive: " << why.toStdString();
    // Empty entries compress to almost nothing, so a part of millions of entries fits in under 2
    // MiB.
    EXPECT_LT(QFileInfo(path).size(), 2 << 20);
    // ru_maxrss is the process's peak resident size, which Linux reports in KiB. The difference
    // below is how far the peak rose while this reader ran.
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    TKXXlsxReader book(path);
    try {
        book.OpenSheet("S$");
        FAIL() << "the shared strings were read whole";
    } catch (const EKxError &e) {
        const QString text = QString::fromUtf8(e.what());
        EXPECT_TRUE(text.contains("shared strings need more than 128 MiB")) << e.what();
        // Refused at the entry that passed the cap, not at the end of the part.
        const QRegularExpressionMatch m = QRegularExpression("refused at entry (\\d+)").match(text);
        ASSERT_TRUE(m.hasMatch()) << e.what();
        // With N = MaxSharedStrings / SharedStringEntryCost, entries 1 to N fit and entry N + 1 is
        // refused. This shows the check is made entry by entry while the part is read.
        EXPECT_EQ(m.captured(1).toLongLong(),
                  TKXXlsxReader::MaxSharedStrings / TKXXlsxReader::SharedStringEntryCost + 1);
    }
    // Each entry held costs a few bytes, not a string object of its own: the peak stays far
    // below what a list of that many strings takes (24 bytes each, 300 MiB here).
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    // 160L << 10 KiB is 160 MiB.
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 160L << 10) << "KiB";
}

// The workbook's named ranges are listed after its sheets, by their bare names, as the
// spreadsheet providers list them; one reads as a table of its area, the header from its
// first row, as openpyxl reads the area. Names that are not one area of a sheet (formulas,
// several areas, broken references), hidden names and a sheet's own names are not tables.
TEST(XlsxReader, NamedRangesAreListedAndReadAsTables)
{
    zt::RequireWidgetApp();
    zt::TKXScriptedPrompts prompts;
    QTemporaryDir dir;
    const QString path = dir.filePath("names.xlsx");
    // Each name exercises one rule. Clients is one plain area and Cols is two whole columns given
    // as C:B. Sum is a formula, Two has two areas, Hid is hidden and Own is sheet-local. Gone is a
    // broken reference and Elsewhere points into another workbook. openpyxl then prints the
    // expected rows of the two areas that must read as tables.
    const QString script = QStringLiteral(
        "import json, openpyxl\n"
        "from openpyxl.workbook.defined_name import DefinedName\n"
        "wb = openpyxl.Workbook()\n"
        "ws = wb.active\n"
        "ws.title = 'Client List'\n"
        "for r in (['id', 'x', 'y', 'z'], [1, 'Code', 'Name', 'out'], [2, 'C-1', 'Ann', 'o'], [3, 'C-2', 'Bob', 'o'],\n"
        "          [4, 'C-3', None, 'o'], [5, 'C-4', 'Out', 'o']):\n"
        "    ws.append(r)\n"
        "wb.create_sheet('Other')['A1'] = 'x'\n"
        "add = wb.defined_names.append\n"
        "add(DefinedName('Clients', attr_text=\"'Client List'!$B$2:$C$5\"))\n"
        "add(DefinedName('Cols', attr_text=\"'Client List'!$C:$B\"))\n"
        "add(DefinedName('Sum', attr_text=\"SUM('Client List'!$A$1:$A$3)\"))\n"
        "add(DefinedName('Two', attr_text=\"'Client List'!$A$1:$A$2,'Client List'!$C$1:$C$2\"))\n"
        "add(DefinedName('Hid', hidden=True, attr_text=\"'Client List'!$A$1:$B$2\"))\n"
        "add(DefinedName('Own', localSheetId=0, attr_text=\"'Client List'!$A$1:$B$2\"))\n"
        "add(DefinedName('Gone', attr_text='#REF!'))\n"
        "add(DefinedName('Elsewhere', attr_text='[1]Sheet1!$A$1:$B$2'))\n"
        "wb.save('%1')\n"
        "wb = openpyxl.load_workbook('%1')\n"
        "out = {}\n"
        "for name, area in (('Clients', 'B2:C5'), ('Cols', 'B1:C6')):\n"
        "    out[name] = ['|'.join('<null>' if c.value is None else str(c.value) for c in row) for row in wb['Client List'][area]]\n"
        "print(json.dumps(out))\n")
                               .arg(path);
    QString why;
    QByteArray printed;
    if (!zt::RunPython(script, why, &printed))
        GTEST_SKIP() << "python3-openpyxl is needed to write the workbook: " << why.toStdString();
    const QJsonObject judged = QJsonDocument::fromJson(printed).object();
    const QStringList listed = ListExtTables(TKXExtFileType::efExcelXlsx, path);
    // Sheets come first with '$' and quoting; the two usable names follow, bare.
    EXPECT_EQ(listed, QStringList({"'Client List$'", "Other$", "Clients", "Cols"}));

    // For Clients the header is row 2 ("Code|Name"), and the row with no Name still counts as a
    // record. Cols is read over B1:C6, the used rows of those columns, as openpyxl reads it, so
    // its header is row 1.
    for (const QString name : {"Clients", "Cols"}) {
        SCOPED_TRACE(name.toStdString());
        QStringList expected;
        for (const QJsonValue &v : judged[name].toArray())
            expected << v.toString();
        TKXAdoDataSet ds;
        ds.SetFile(TKXExtFileType::efExcelXlsx, path);
        ds.SetTableName(name);
        ds.Open();
        // The first expected line is the header; what remains is the records.
        EXPECT_EQ(Names(ds).join('|'), expected.takeFirst());
        EXPECT_EQ(Rows(ds), expected);
        EXPECT_EQ(ds.RecordCount(), expected.size());
    }
    // The name in any letter case; the sheet still by its listed name.
    EXPECT_EQ(TableRows(TKXXlsxReader(path), "CLIENTS").size(), 4);
    EXPECT_EQ(TableRows(TKXXlsxReader(path), "'Client List$'").first(), "id|x|y|z");
    // Sum is a defined name but not one area of a sheet, so opening it as a table throws.
    EXPECT_THROW(TKXXlsxReader(path).OpenSheet("Sum"), EKxError);

    // The wizard offers the range and shows its data.
    TKXCustomLab lab;
    lab.NewLabel();
    lab.SetExtFileName(path);
    lab.SetExtFileType(TKXExtFileType::efExcelXlsx);
    lab.SetExtTableDisplay("Clients");
    TFWizardExtFile w(lab);
    w.show();
    QStringList offered;
    for (int i = 0; i < w.CBHojaExcel->count(); ++i)
        offered << w.CBHojaExcel->itemText(i);
    // The wizard's sheet box offers exactly what ListExtTables lists, named ranges included.
    EXPECT_EQ(offered, listed);
    EXPECT_EQ(w.CBHojaExcel->currentText(), "Clients");
    w.next();
    w.next();
    ASSERT_EQ(w.currentId(), TFWizardExtFile::PageCamposId);
    EXPECT_EQ(w.ExtTableDisplay(), "Clients");
    // "Ann" is the first record of Clients, which shows the fields page opened the range and not a
    // sheet.
    EXPECT_EQ(w.DSData().DataSet()->FieldByName("Name").AsString(), "Ann");
    prompts.ExpectMessages(0);
}
