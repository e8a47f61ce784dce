// The main window's "Link file" command and the reopening of a linked file while a label is
// read, on the real window with its data module, over CSV files the tests write.
#include "SavedEnvironment.h"
#include "EditorFixture.h"
#include "PythonScript.h"
#include "ScriptedPrompts.h"

#include "component/KXLab.h"
#include "data/KXDataModule.h"
#include "data/external/KXCsvDataSet.h"
#include "dialogs/KXModal.h"
#include "document/KXSetup.h"
#include "ribbon/KXActionList.h"
#include "window/KXMainWindow.h"
#include "windows/extfile/KXWizardExtFile.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <optional>

#include <unistd.h>

using namespace kx;

namespace {

struct ExtFileCommands : ::testing::Test {
    void SetUp() override
    {
        zt::RequireWidgetApp();
        ASSERT_TRUE(tmp.isValid());
        program = tmp.filePath("program");
        QDir().mkpath(program);
        zt::UseTemporaryFolders(tmp.path());
    }
    void TearDown() override
    {
        Stop();
    }
    TFMain &Start()
    {
        Stop();
        dm = std::make_unique<TDM>();
        window = std::make_unique<TFMain>(dm.get(), TKXStartOptions{{}, program});
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return *window;
    }
    void Stop()
    {
        if (window)
            window->KXLab().SetModified(false);
        window.reset();
        dm.reset();
    }
    QString Write(const QString &Name, const QByteArray &Bytes)
    {
        const QString path = tmp.filePath(Name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Bytes);
        return path;
    }
    // Runs the wizard as a person does: File typed, every field but those of Unchecked checked,
    // Repetition chosen (empty: None), Finish. BeforeFinish runs just before Finish.
    designer::TKXModalRunner Wizard(const QString &File, const QStringList &Unchecked, const QString &Repetition,
                                    std::function<void()> BeforeFinish = {})
    {
        return [=](QDialog &D) {
            auto &w = dynamic_cast<TFWizardExtFile &>(D);
            w.show();
            QTest::mouseClick(w.button(QWizard::NextButton), Qt::LeftButton);
            w.EdExtFileName->setFocus();
            w.EdExtFileName->selectAll();
            QTest::keyClicks(w.EdExtFileName, File);
            QTest::keyClick(w.EdExtFileName, Qt::Key_Tab);
            QTest::mouseClick(w.button(QWizard::NextButton), Qt::LeftButton);
            for (int i = 0; i < w.CkListCampos->count(); ++i)
                w.CkListCampos->item(i)->setCheckState(Unchecked.contains(w.CkListCampos->item(i)->text())
                                                           ? Qt::Unchecked
                                                           : Qt::Checked);
            if (!Repetition.isEmpty())
                w.CBFiledRepe->setCurrentIndex(w.CBFiledRepe->findText(Repetition));
            QTest::mouseClick(w.button(QWizard::NextButton), Qt::LeftButton);
            if (w.currentId() != TFWizardExtFile::PageVerDatosId)
                return int(QDialog::Rejected);
            if (BeforeFinish)
                BeforeFinish();
            QTest::mouseClick(w.button(QWizard::FinishButton), Qt::LeftButton);
            return w.result();
        };
    }
    // Every record of the label's dataset, fields joined by '|'.
    static QStringList Records(TKXDataSet &Ds)
    {
        QStringList rows;
        for (Ds.First(); !Ds.Eof(); Ds.Next()) {
            QStringList f;
            for (int i = 0; i < Ds.FieldCount(); ++i)
                f << Ds.Fields(i).AsString();
            rows << f.join('|');
        }
        return rows;
    }

    QTemporaryDir tmp;
    QString program;
    // Put back when the test ends, after TearDown.
    zt::SavedEnvironment saved{"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "ZANTOR_DATA"};
    zt::TKXScriptedPrompts prompts;
    std::unique_ptr<TDM> dm;
    std::unique_ptr<TFMain> window;
};

} // namespace

// Three of four columns and a repetition column: the label's first dataset definition, its
// binding, its link fields; saved and read again by a new window, the file opens again.
TEST_F(ExtFileCommands, LinkThreeColumnsSaveAndReopen)
{
    const QString csv = Write("data/items.csv", "Code,Name,Note,Copies\nA1,Bolt,x,2\nA2,Nut,y,1\n");
    TFMain &w = Start();
    QAction *link = w.Action("ExFile");
    ASSERT_NE(link, nullptr);
    EXPECT_TRUE(link->isEnabled());
    {
        designer::TKXModalScope run(Wizard(csv, {"Note"}, "Copies"));
        link->trigger();
    }
    prompts.ExpectMessages(0);
    TKXCustomLab &lab = w.KXLab();
    ASSERT_GE(lab.Datasets().Count(), 1);
    const TKXDatasetItem &item = *lab.Datasets().Items(0);
    EXPECT_EQ(item.Name(), "CsvDataSet");
    EXPECT_EQ(item.Caption, "items.csv");
    EXPECT_EQ(item.ExtFileType, TKXExtFileType::efCsv);
    QStringList fields;
    for (int i = 0; i < item.Fields().Count(); ++i)
        fields << item.Fields().Items(i)->Name();
    EXPECT_EQ(fields, QStringList({"Code", "Name", "Copies"}));
    EXPECT_EQ(lab.ExtFileName(), csv);
    EXPECT_EQ(lab.ExtFileType(), TKXExtFileType::efCsv);
    EXPECT_EQ(lab.ExtTableName(), "CsvDataSet");
    EXPECT_EQ(lab.ExtTableDisplay(), "items.csv");
    EXPECT_TRUE(lab.ExtSaveFileds());
    EXPECT_TRUE(lab.LinkData());
    EXPECT_EQ(lab.PrintInfo()->FieldRepetition(), "Copies");
    ASSERT_NE(lab.DataSet(), nullptr);
    EXPECT_EQ(lab.DataSet(), dm->CsvDataSet());
    EXPECT_EQ(Records(*lab.DataSet()), QStringList({"A1|Bolt|x|2", "A2|Nut|y|1"}));

    const QString label = tmp.filePath("data/items.eti");
    lab.SaveLabel(label);
    TFMain &again = Start();
    again.RibbonRecentItemClick(label);
    prompts.ExpectMessages(0);
    TKXCustomLab &back = again.KXLab();
    ASSERT_NE(back.DataSet(), nullptr);
    EXPECT_TRUE(back.DataSet()->Active());
    EXPECT_EQ(back.ExtFileName(), csv);
    EXPECT_EQ(back.PrintInfo()->FieldRepetition(), "Copies");
    EXPECT_EQ(Records(*back.DataSet()), QStringList({"A1|Bolt|x|2", "A2|Nut|y|1"}));
}

// A file that cannot be opened once the wizard finished (here removed just before Finish)
// leaves the label exactly as it was: its earlier link, definition and binding.
TEST_F(ExtFileCommands, AFileThatFailsToOpenLeavesTheLabelAsItWas)
{
    const QString first = Write("first.csv", "Code\nA1\n");
    const QString second = Write("second.csv", "Other\nB1\n");
    TFMain &w = Start();
    {
        designer::TKXModalScope run(Wizard(first, {}, {}));
        w.Action("ExFile")->trigger();
    }
    TKXCustomLab &lab = w.KXLab();
    TKXDataSet *bound = lab.DataSet();
    ASSERT_NE(bound, nullptr);
    lab.SetModified(false);
    {
        designer::TKXModalScope run(Wizard(second, {}, {}, [&] { QFile::remove(second); }));
        w.Action("ExFile")->trigger();
    }
    ASSERT_EQ(prompts.Errors().size(), 1);
    EXPECT_TRUE(prompts.Errors()[0].startsWith("Error reading file data: " + second)) << prompts.Errors()[0].toStdString();
    EXPECT_EQ(lab.ExtFileName(), first);
    EXPECT_EQ(lab.Datasets().Count(), 1);
    EXPECT_EQ(lab.Datasets().Items(0)->Fields().Items(0)->Name(), "Code");
    EXPECT_EQ(lab.DataSet(), bound);
    EXPECT_TRUE(bound->Active());
    EXPECT_EQ(Records(*bound), QStringList({"A1"}));
    EXPECT_FALSE(lab.Modified());
}

// The linked file deleted: one message naming it; the label loads, without data, and keeps
// its link for the next time. A preview read opens nothing and says nothing.
TEST_F(ExtFileCommands, DeletedFileLoadsWithOneMessageAndNoData)
{
    const QString csv = Write("gone.csv", "Code\nA1\n");
    TFMain &w = Start();
    {
        designer::TKXModalScope run(Wizard(csv, {}, {}));
        w.Action("ExFile")->trigger();
    }
    const QString label = tmp.filePath("gone.eti");
    w.KXLab().SaveLabel(label);
    QFile::remove(csv);

    TFMain &again = Start();
    again.RibbonRecentItemClick(label);
    EXPECT_EQ(prompts.Errors(), QStringList({"Error reading file data: " + csv}));
    prompts.ExpectMessages(1);
    TKXCustomLab &lab = again.KXLab();
    EXPECT_EQ(lab.ExtFileName(), csv);
    EXPECT_TRUE(lab.DataSet() == nullptr || !lab.DataSet()->Active());

    prompts.ClearCalls();
    TKXCustomLab preview;
    preview.LoadLabel(label, true);
    again.KXLab().LoadLabel(label, true);
    prompts.ExpectMessages(0);
}

// A label written on Windows names its file by a Windows path; a folder that moved with its
// labels: the file of that name beside the label is read.
TEST_F(ExtFileCommands, LinkedFileIsLookedForBesideTheLabel)
{
    const QString label = tmp.filePath("moved/stock.eti");
    Write("moved/List.CSV", "x");
    struct Case {
        QString Linked;
        QString Found;
    } cases[] = {
        {"C:\\Users\\ana\\Etiquetas\\List.CSV", tmp.filePath("moved/List.CSV")},
        {"C:\\Users\\ana\\Etiquetas\\list.csv", tmp.filePath("moved/List.CSV")},
        {"/home/ana/old/List.CSV", tmp.filePath("moved/List.CSV")},
        {"/home/ana/old/other.csv", "/home/ana/old/other.csv"},
        {tmp.filePath("moved/List.CSV"), tmp.filePath("moved/List.CSV")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TFMain::LocateExtFile(c.Linked, label), c.Found) << c.Linked.toStdString();
    EXPECT_EQ(TFMain::LocateExtFile("C:\\x\\List.CSV", ""), "C:\\x\\List.CSV");
}

// A label linked on Windows to a workbook's named range ("Clients", as the providers list
// it) opens with the range's data.
TEST_F(ExtFileCommands, LabelLinkedToANamedRangeOpensWithItsData)
{
    const QString xlsx = tmp.filePath("clients.xlsx");
    QString why;
    if (!zt::RunPython(QStringLiteral("import openpyxl\n"
                                       "from openpyxl.workbook.defined_name import DefinedName\n"
                                       "wb = openpyxl.Workbook()\n"
                                       "ws = wb.active\n"
                                       "for r in (['Title'], [None, 'Code', 'Name'], [None, 'C-1', 'Ann'], [None, 'C-2', 'Bob'], ['x', 'y', 'z']):\n"
                                       "    ws.append(r)\n"
                                       "wb.defined_names.append(DefinedName('Clients', attr_text='Sheet!$B$2:$C$4'))\n"
                                       "wb.save('%1')\n")
                               .arg(xlsx), why))
        GTEST_SKIP() << "python3-openpyxl is needed to write the workbook: " << why.toStdString();
    TFMain &w = Start();
    TKXCustomLab &lab = w.KXLab();
    lab.SetExtFileName(xlsx);
    lab.SetExtFileType(TKXExtFileType::efExcelXlsx);
    lab.SetExtTableName("ADODataSet");
    lab.SetExtTableDisplay("Clients");
    const QString label = tmp.filePath("clients.eti");
    lab.SaveLabel(label);

    TFMain &again = Start();
    again.RibbonRecentItemClick(label);
    prompts.ExpectMessages(0);
    TKXCustomLab &back = again.KXLab();
    ASSERT_NE(back.DataSet(), nullptr);
    EXPECT_TRUE(back.DataSet()->Active());
    EXPECT_EQ(back.DataSet()->FieldByName("Code").AsString(), "C-1");
    EXPECT_EQ(Records(*back.DataSet()), QStringList({"C-1|Ann", "C-2|Bob"}));
}
