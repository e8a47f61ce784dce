// Date serials of workbooks read as the spreadsheet shows them, by the .xlsx reader and by
// the reader process (.xls through FreeXL) alike, through the program's one conversion:
// the 1900 date system's phantom 29 February (serials 1 to 59 are a day later than the
// plain count), a time that rounds to midnight carried into the next day. Workbooks written
// by python3-openpyxl and python3-xlwt; what the dates are, by openpyxl's own conversion of
// the same serials.
#include "EditorFixture.h"
#include "PythonScript.h"

#include "core/KXFormat.h"
#include "data/external/KXAdoDataSet.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

using namespace kx;

namespace {

// The serials, and openpyxl's date of each as ISO text (a time alone on 1899-12-30).
const char *const Serials = "[15, 59, 60, 61, 45292.999999999993, 45292.5, 45293.25, 1.5]";
const char *const Judge = "import datetime\n"
                          "from openpyxl.utils.datetime import from_excel\n"
                          "def iso(v):\n"
                          "    d = from_excel(v)\n"
                          "    if isinstance(d, datetime.time):\n"
                          "        d = datetime.datetime.combine(datetime.date(1899, 12, 30), d)\n"
                          "    return d.strftime('%Y-%m-%d' if d.time() == datetime.time() else '%Y-%m-%d %H:%M:%S')\n";

// Reads the sheet "Dates": a column "Day" of date cells only and a column "Text" whose
// first cell is text, so the dates in it read as text. Gives each row's two texts.
QStringList ReadDates(TKXExtFileType Kind, const QString &Path)
{
    TKXAdoDataSet ds;
    ds.SetFile(Kind, Path);
    ds.SetTableName("Dates$");
    ds.Open();
    EXPECT_EQ(ds.FieldByName("Day").DataType(), TKXFieldType::ftDateTime);
    EXPECT_EQ(ds.FieldByName("Text").DataType(), TKXFieldType::ftWideString);
    QStringList rows;
    for (ds.First(); !ds.Eof(); ds.Next()) {
        if (ds.FieldByName("Day").IsNull())
            continue; // the row of the text cell
        rows << QString::fromStdString(DayNumberIsoText(ds.FieldByName("Day").AsDateTime())) + "|" +
                    ds.FieldByName("Text").AsString();
    }
    return rows;
}

} // namespace

TEST(WorkbookDates, XlsxSerialsReadAsOpenpyxlDatesThem)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("dates.xlsx");
    const QString script = QString::fromLatin1(Judge) +
                           QStringLiteral("import openpyxl\n"
                                          "wb = openpyxl.Workbook()\n"
                                          "ws = wb.active\n"
                                          "ws.title = 'Dates'\n"
                                          "ws.append(['Day', 'Text'])\n"
                                          "ws.append([None, 'n/a'])\n"
                                          "for v in %2:\n"
                                          "    ws.append([v, v])\n"
                                          "    for c in ws[ws.max_row]:\n"
                                          "        c.number_format = 'yyyy-mm-dd hh:mm:ss'\n"
                                          "    print(iso(v) + '|' + iso(v))\n"
                                          "wb.save('%1')\n")
                               .arg(path, QString::fromLatin1(Serials));
    QString why;
    QByteArray printed;
    if (!zt::RunPython(script, why, &printed))
        GTEST_SKIP() << "python3-openpyxl is needed to write the workbook: " << why.toStdString();
    const QStringList expected = QString::fromUtf8(printed).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(expected.size(), 8);
    EXPECT_EQ(expected[0], "1900-01-15|1900-01-15");
    EXPECT_EQ(expected[4], "2024-01-02|2024-01-02");
    EXPECT_EQ(ReadDates(TKXExtFileType::efExcelXlsx, path), expected);
}

TEST(WorkbookDates, XlsSerialsReadAsOpenpyxlDatesThem)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("dates.xls");
    const QString script = QString::fromLatin1(Judge) +
                           QStringLiteral("import xlwt\n"
                                          "wb = xlwt.Workbook()\n"
                                          "ws = wb.add_sheet('Dates')\n"
                                          "style = xlwt.easyxf(num_format_str='yyyy-mm-dd hh:mm:ss')\n"
                                          "ws.write(0, 0, 'Day')\n"
                                          "ws.write(0, 1, 'Text')\n"
                                          "ws.write(1, 1, 'n/a')\n"
                                          "for i, v in enumerate(%2):\n"
                                          "    ws.write(i + 2, 0, v, style)\n"
                                          "    ws.write(i + 2, 1, v, style)\n"
                                          "    print(iso(v) + '|' + iso(v))\n"
                                          "wb.save('%1')\n")
                               .arg(path, QString::fromLatin1(Serials));
    QString why;
    QByteArray printed;
    if (!zt::RunPython(script, why, &printed))
        GTEST_SKIP() << "python3-xlwt and python3-openpyxl are needed: " << why.toStdString();
    const QStringList expected = QString::fromUtf8(printed).split('\n', Qt::SkipEmptyParts);
    EXPECT_EQ(ReadDates(TKXExtFileType::efExcelXls, path), expected);
}
