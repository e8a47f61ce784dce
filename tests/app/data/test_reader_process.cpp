// .xls workbooks (written here with python3-xlwt) and the Access database of the shared
// fixtures (judged against mdb-export, which reads it with the same library) through the
// reader process; and a reader that crashes or hangs, which costs an error, not the program.
#include "EditorFixture.h"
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

bool RunPython(const QString &Script, QString &Why)
{
    QProcess p;
    p.start("/usr/bin/python3", {"-c", Script});
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        Why = QString::fromUtf8(p.readAllStandardError()) + p.errorString();
        return false;
    }
    return true;
}

// Sets an environment variable for the scope of the object.
struct EnvScope {
    QByteArray Name;
    EnvScope(const char *N, const QByteArray &V) : Name(N) { qputenv(N, V); }
    ~EnvScope() { qunsetenv(Name.constData()); }
};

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
    const QString script = QStringLiteral(
        "import datetime, xlwt\n"
        "wb = xlwt.Workbook(encoding='utf-8')\n"
        "date = xlwt.easyxf(num_format_str='YYYY-MM-DD')\n"
        "s = wb.add_sheet('Sheet1')\n"
        "for c, h in enumerate(['Code', 'Born', 'Qty', '', 'Code']):\n"
        "    s.write(0, c, h)\n"
        "s.write(1, 0, 'A-1'); s.write(1, 1, datetime.date(2024, 3, 1), date); s.write(1, 2, 3); s.write(1, 4, 'x')\n"
        "s.write(3, 0, 'B-2'); s.write(3, 1, datetime.date(1999, 12, 31), date); s.write(3, 2, 2.5)\n"
        "t = wb.add_sheet('My Sheet')\n"
        "t.write(0, 0, 'Only'); t.write(1, 0, 'Niño')\n"
        "wb.save('%1')\n")
                               .arg(path);
    QString why;
    if (!RunPython(script, why))
        GTEST_SKIP() << "python3-xlwt is needed to write the workbook: " << why.toStdString();
    EXPECT_EQ(ListExtTables(TKXExtFileType::efExcelXls, path), QStringList({"Sheet1$", "'My Sheet$'"}));
    TKXAdoDataSet ds;
    ds.SetFile(TKXExtFileType::efExcelXls, path);
    ds.SetTableName("sheet1$"); // the providers ignore letter case
    ds.Open();
    QStringList names;
    for (int i = 0; i < ds.FieldCount(); ++i)
        names << ds.Fields(i).FieldName();
    EXPECT_EQ(names, QStringList({"Code", "Born", "Qty", "F4", "Code_2"}));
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

// In the wizard a crashing reader is the one message of a file that cannot be opened.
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
    EXPECT_EQ(prompts.Errors(), QStringList({"Error opening data file Access"}));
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
