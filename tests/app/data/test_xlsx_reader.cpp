// The .xlsx reader over workbooks written by independent writers: libxlsxwriter (with shared
// strings, and in its constant-memory mode with inline strings) and python3-openpyxl; and a
// zip bomb made with Python's zipfile.
#include "EditorFixture.h"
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

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

using namespace kx;

namespace {

// Runs Script with the system's Python; false (with the reason) when it cannot.
bool RunPython(const QString &Script, QString &Why)
{
    if (!QFileInfo::exists("/usr/bin/python3")) {
        Why = "no /usr/bin/python3";
        return false;
    }
    QProcess p;
    p.start("/usr/bin/python3", {"-c", Script});
    if (!p.waitForFinished(120000) || p.exitCode() != 0) {
        Why = QString::fromUtf8(p.readAllStandardError());
        return false;
    }
    return true;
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
    lxw_workbook_options options = {};
    options.constant_memory = ConstantMemory ? LXW_TRUE : LXW_FALSE;
    lxw_workbook *wb = workbook_new_opt(Path.toUtf8().constData(), &options);
    ASSERT_NE(wb, nullptr);
    lxw_format *date = workbook_add_format(wb);
    format_set_num_format(date, "dd/mm/yyyy");
    lxw_worksheet *ws = workbook_add_worksheet(wb, "Sheet1");
    const char *header[] = {"Code", "Qty", "", "Born", "Qty", "Paid", "Twice"};
    for (int c = 0; c < 7; ++c)
        if (*header[c])
            worksheet_write_string(ws, 0, lxw_col_t(c), header[c], nullptr);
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
        const lxw_row_t row = lxw_row_t(r + 1);
        worksheet_write_string(ws, row, 0, x.Code, nullptr);
        worksheet_write_number(ws, row, 1, x.Qty, nullptr);
        if (*x.Note)
            worksheet_write_string(ws, row, 2, x.Note, nullptr);
        worksheet_write_datetime(ws, row, 3, const_cast<lxw_datetime *>(&x.Born), date);
        worksheet_write_number(ws, row, 4, x.Qty2, nullptr);
        worksheet_write_boolean(ws, row, 5, x.Paid, nullptr);
        const std::string formula = "=B" + std::to_string(r + 2) + "*2";
        worksheet_write_formula_num(ws, row, 6, formula.c_str(), nullptr, x.Qty * 2);
    }
    lxw_worksheet *other = workbook_add_worksheet(wb, "My Sheet");
    worksheet_write_string(other, 0, 0, "Only", nullptr);
    worksheet_write_string(other, 1, 0, "one", nullptr);
    ASSERT_EQ(workbook_close(wb), LXW_NO_ERROR);
}

} // namespace

TEST(XlsxReader, LibxlsxwriterWorkbooksInBothStringModes)
{
    QTemporaryDir dir;
    for (bool constantMemory : {false, true}) {
        SCOPED_TRACE(constantMemory ? "inline strings" : "shared strings");
        const QString path = dir.filePath(constantMemory ? "inline.xlsx" : "shared.xlsx");
        WriteWithLibxlsxwriter(path, constantMemory);
        EXPECT_EQ(ListExtTables(TKXExtFileType::efExcelXlsx, path), QStringList({"Sheet1$", "'My Sheet$'"}));

        TKXAdoDataSet ds;
        ds.SetFile(TKXExtFileType::efExcelXlsx, path);
        ds.SetTableName("Sheet1$");
        ds.Open();
        EXPECT_EQ(Names(ds), QStringList({"Code", "Qty", "F3", "Born", "Qty_2", "Paid", "Twice"}));
        EXPECT_EQ(ds.FieldByName("Qty").DataType(), TKXFieldType::ftFloat);
        EXPECT_EQ(ds.FieldByName("Born").DataType(), TKXFieldType::ftDateTime);
        EXPECT_EQ(ds.FieldByName("Paid").DataType(), TKXFieldType::ftBoolean);
        EXPECT_EQ(ds.FieldByName("Code").DataType(), TKXFieldType::ftWideString);
        EXPECT_EQ(Rows(ds).size(), 2);
        ds.First();
        EXPECT_EQ(ds.FieldByName("Code").AsString(), "A-1");
        EXPECT_EQ(ds.FieldByName("Qty").AsInteger(), 3);
        EXPECT_EQ(ds.FieldByName("F3").AsString(), QString::fromUtf8("Köln"));
        EXPECT_DOUBLE_EQ(ds.FieldByName("Born").AsDateTime(), 45352.0); // 2024-03-01
        EXPECT_DOUBLE_EQ(ds.FieldByName("Qty_2").AsFloat(), 1.5);
        EXPECT_TRUE(ds.FieldByName("Paid").AsBoolean());
        EXPECT_EQ(ds.FieldByName("Twice").AsInteger(), 6); // the formula's cached value
        ds.Next();
        EXPECT_TRUE(ds.FieldByName("F3").IsNull());
        EXPECT_DOUBLE_EQ(ds.FieldByName("Born").AsDateTime(), 36525.0); // 1999-12-31
        EXPECT_FALSE(ds.FieldByName("Paid").AsBoolean());
        EXPECT_EQ(ds.RecordCount(), 2);
        ds.Close();

        // The second sheet by its listed name, spaces and all.
        ds.SetTableName("'My Sheet$'");
        ds.Open();
        EXPECT_EQ(Rows(ds), QStringList({"one"}));
        ds.Close();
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
    if (!RunPython(script, why))
        GTEST_SKIP() << "python3-openpyxl is needed to write the workbook: " << why.toStdString();
    EXPECT_EQ(ListExtTables(TKXExtFileType::efExcelXlsx, path), QStringList({"'Ventas 2024$'", "Extra$"}));
    TKXAdoDataSet ds;
    ds.SetFile(TKXExtFileType::efExcelXlsx, path);
    ds.SetTableName("'Ventas 2024$'");
    ds.Open();
    EXPECT_EQ(Names(ds), QStringList({"Item", "When", "Mixed", "Copies"}));
    EXPECT_EQ(ds.FieldByName("Mixed").DataType(), TKXFieldType::ftWideString);
    // The empty row holds no record.
    EXPECT_EQ(ds.RecordCount(), 2);
    ds.First();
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
    EXPECT_THROW(ds.Open(), EKxError);
}

// A sheet part that inflates far beyond the cap stops with an error, not the machine.
TEST(XlsxReader, ZipBombStopsAtTheInflateCap)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("bomb.xlsx");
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
    if (!RunPython(script, why))
        GTEST_SKIP() << "Python is needed to write the archive: " << why.toStdString();
    EXPECT_LT(QFileInfo(path).size(), 2 << 20);
    TKXXlsxReader book(path);
    try {
        book.OpenSheet("S$");
        FAIL() << "the bomb was read";
    } catch (const EKxError &e) {
        EXPECT_NE(std::string(e.what()).find("inflates beyond"), std::string::npos) << e.what();
    }
}

TEST(XlsxReader, DamagedFilesRaise)
{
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
    zt::TKXScriptedPrompts prompts;
    QTemporaryDir dir;
    const QString path = dir.filePath("two.xlsx");
    lxw_workbook *wb = workbook_new(path.toUtf8().constData());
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
    ASSERT_EQ(w.CBHojaExcel->count(), 2);
    EXPECT_EQ(w.CBHojaExcel->currentText(), "Sheet2$");
    w.next();
    w.next();
    ASSERT_EQ(w.currentId(), TFWizardExtFile::PageCamposId);
    EXPECT_EQ(w.ExtTableDisplay(), "Sheet2$");
    EXPECT_EQ(w.DSData().DataSet()->FieldByName("Code").AsString(), "Sheet2");
    w.back();
    w.EdExtFileName->setText(dir.filePath("other.xlsx"));
    w.CheckExtFile();
    EXPECT_EQ(w.CBHojaExcel->count(), 0);
    prompts.ExpectMessages(0);
}
