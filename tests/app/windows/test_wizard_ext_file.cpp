// The external-file wizard driven with real clicks and keys on the offscreen platform, over
// CSV files the tests write: every page, every refusal of Next, the preselection from a
// label linked before, and that the file linked is never written.
#include "EditorFixture.h"
#include "ScriptedPrompts.h"

#include "data/external/KXCsvDataSet.h"
#include "dialogs/KXRecordModel.h"
#include "document/KXBaseLab.h"
#include "document/KXSetup.h"
#include "windows/extfile/KXWizardExtFile.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <random>

using namespace kx;
using zt::TPromptKind;

namespace {

struct WizardTest : ::testing::Test {
    void SetUp() override
    {
        zt::RequireWidgetApp();
        ASSERT_TRUE(tmp.isValid());
        lab.NewLabel();
    }
    QString Write(const QString &Name, const QByteArray &Bytes)
    {
        const QString path = tmp.filePath(Name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Bytes);
        return path;
    }
    std::unique_ptr<TFWizardExtFile> Open()
    {
        auto w = std::make_unique<TFWizardExtFile>(lab);
        w->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        return w;
    }
    static void Next(TFWizardExtFile &W) { QTest::mouseClick(W.button(QWizard::NextButton), Qt::LeftButton); }
    // Types File into the file field and leaves it with Tab, as a person does.
    static void TypeFile(TFWizardExtFile &W, const QString &File)
    {
        W.EdExtFileName->setFocus();
        W.EdExtFileName->selectAll();
        QTest::keyClicks(W.EdExtFileName, File);
        QTest::keyClick(W.EdExtFileName, Qt::Key_Tab);
        QCoreApplication::processEvents(); // the page lays out the controls the file shows
    }
    static QStringList Items(const QListWidget &L, bool CheckedOnly)
    {
        QStringList r;
        for (int i = 0; i < L.count(); ++i)
            if (!CheckedOnly || L.item(i)->checkState() == Qt::Checked)
                r << L.item(i)->text();
        return r;
    }
    static void Toggle(QListWidget &L, const QString &Text)
    {
        for (int i = 0; i < L.count(); ++i)
            if (L.item(i)->text() == Text)
                L.item(i)->setCheckState(L.item(i)->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    }

    QTemporaryDir tmp;
    TKXCustomLab lab;
    zt::TKXScriptedPrompts prompts;
};

} // namespace

// A typed upper-case file name, the semicolon entry, a file without a header row: through
// every page to Finish, with the results the caller reads.
TEST_F(WizardTest, TypedFileWithoutHeaderThroughEveryPage)
{
    const QByteArray bytes = "1001;Ann;2\r\n1002;Bob;3\r\n";
    const QString file = Write("DATA.CSV", bytes);
    auto w = Open();
    EXPECT_EQ(w->currentId(), TFWizardExtFile::PaginaInicioId);
    EXPECT_EQ(w->button(QWizard::NextButton)->text(), "Start");
    Next(*w);
    ASSERT_EQ(w->currentId(), TFWizardExtFile::PaginaSelecArchivoId);
    TypeFile(*w, file);
    EXPECT_EQ(w->ExtFileType(), TKXExtFileType::efCsv);
    // The separator box and the header box are there for a text file.
    EXPECT_TRUE(w->CbSeparaCampos->isVisible());
    ASSERT_TRUE(w->CKIncludeHeader->isVisible());
    EXPECT_FALSE(w->CBHojaExcel->isVisible());
    w->CbSeparaCampos->setCurrentIndex(1);
    // On the box itself (the check box is as wide as its cell; its text is short).
    QTest::mouseClick(w->CKIncludeHeader, Qt::LeftButton, {}, QPoint(6, w->CKIncludeHeader->height() / 2));
    EXPECT_FALSE(w->CKIncludeHeader->isChecked());
    Next(*w);
    ASSERT_EQ(w->currentId(), TFWizardExtFile::PageCamposId);
    // A label without definitions: every field checked; "None" first in the repetition box.
    EXPECT_EQ(Items(*w->CkListCampos, true), QStringList({"F1", "F2", "F3"}));
    EXPECT_EQ(w->CBFiledRepe->itemText(0), "None");
    EXPECT_EQ(w->CBFiledRepe->currentIndex(), 0);
    Toggle(*w->CkListCampos, "F2");
    w->CBFiledRepe->setCurrentIndex(3);
    Next(*w);
    ASSERT_EQ(w->currentId(), TFWizardExtFile::PageVerDatosId);
    // The grid: the checked fields, the first record as data, nothing editable.
    auto &model = w->DSData();
    ASSERT_EQ(model.columnCount(), 2);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "F3");
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.data(model.index(0, 0)).toString(), "1001");
    EXPECT_EQ(model.data(model.index(1, 1)).toString(), "3");
    EXPECT_FALSE(model.flags(model.index(0, 1)) & Qt::ItemIsEditable);
    EXPECT_EQ(w->DBGrid->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(w->DBGrid->columnWidth(1), 70); // the repetition column
    QTest::mouseClick(w->button(QWizard::FinishButton), Qt::LeftButton);
    EXPECT_EQ(w->result(), QDialog::Accepted);

    EXPECT_EQ(w->ExtFileName(), file);
    EXPECT_EQ(w->ExtFileType(), TKXExtFileType::efCsv);
    EXPECT_EQ(w->ExtSeparator(), TKXExtSeparator::esPuntoyComa);
    EXPECT_EQ(w->Separator(), QLatin1Char(';'));
    EXPECT_FALSE(w->HasHeader());
    EXPECT_EQ(w->ExtTableDisplay(), "DATA.CSV");
    EXPECT_EQ(w->CheckedFields(), QStringList({"F1", "F3"}));
    EXPECT_EQ(w->FieldRepetition(), "F3");
    prompts.ExpectMessages(0);
    w.reset();
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), bytes); // never written
}

// Each refusal keeps the page and says why, once.
TEST_F(WizardTest, NextIsRefusedWithTheReason)
{
    const QString garbage = Write("book.xlsx", "not a workbook");
    const QString garbageReason = "The workbook cannot be read: " + garbage + " is not a workbook";
    // Typing "book.xlsx" passes through "book.xls": examined on each key, that name would be
    // read (and refused) too.
    Write("book.xls", "not a workbook either");
    // Random bytes under a CSV name: no garbage field names, no way to Finish.
    QByteArray noise(2048, '\0');
    std::mt19937 random(58);
    for (char &b : noise)
        b = char(random() & 0xFF);
    const QString binary = Write("picture.csv", noise);
    struct Case {
        const char *What;
        QString File;
        TPromptKind Kind;
        const char *Text;
    } cases[] = {
        {"no kind", tmp.filePath("data.ods"), TPromptKind::ShowInfo, "Select the file to extract the data"},
        {"empty field", "", TPromptKind::ShowInfo, "Select the file to extract the data"},
        {"missing CSV", tmp.filePath("gone.csv"), TPromptKind::ShowError, "The file does not exist"},
        {"binary file named .csv", binary, TPromptKind::ShowError, "The file does not hold text"},
        {"missing workbook: no sheet", tmp.filePath("gone.xlsx"), TPromptKind::ShowInfo,
         "Select Excel sheet to extract data"},
        {"missing Access file: no table", tmp.filePath("gone.mdb"), TPromptKind::ShowInfo,
         "Select table to extract data"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.What);
        auto w = Open();
        Next(*w);
        TypeFile(*w, c.File);
        Next(*w);
        EXPECT_EQ(w->currentId(), TFWizardExtFile::PaginaSelecArchivoId);
        ASSERT_EQ(prompts.Calls().size(), 1u);
        EXPECT_EQ(prompts.Calls()[0].Kind, c.Kind);
        EXPECT_TRUE(prompts.Calls()[0].Text.startsWith(c.Text)) << prompts.Calls()[0].Text.toStdString();
        if (c.Kind == TPromptKind::ShowError) { // an error names the file
            EXPECT_TRUE(prompts.Calls()[0].Text.endsWith(c.File)) << prompts.Calls()[0].Text.toStdString();
        }
        EXPECT_EQ(w->CkListCampos->count(), 0);
        prompts.ClearCalls();
    }

    // A workbook that cannot be read: said once, when the field is left; no sheet to choose.
    {
        auto w = Open();
        Next(*w);
        TypeFile(*w, garbage);
        EXPECT_TRUE(w->ErrorDatos());
        // The reader's reason follows the message, so a person learns why.
        ASSERT_EQ(prompts.Errors().size(), 1);
        EXPECT_EQ(prompts.Errors()[0], QStringLiteral("Error opening the Excel file: ") + garbageReason)
            << prompts.Errors()[0].toStdString();
        EXPECT_FALSE(w->CBHojaExcel->isVisible());
        Next(*w);
        EXPECT_EQ(w->currentId(), TFWizardExtFile::PaginaSelecArchivoId);
        EXPECT_EQ(prompts.Infos(), QStringList({"Select Excel sheet to extract data"}));
        prompts.ClearCalls();
    }

    // No field checked; then a repetition field a label file cannot name.
    {
        const QString odd = Write("odd.csv", QString::fromUtf8("Code,Кол-во\n1,2\n").toUtf8());
        auto w = Open();
        Next(*w);
        TypeFile(*w, odd);
        Next(*w);
        ASSERT_EQ(w->currentId(), TFWizardExtFile::PageCamposId);
        Toggle(*w->CkListCampos, "Code");
        Toggle(*w->CkListCampos, QString::fromUtf8("Кол-во"));
        Next(*w);
        EXPECT_EQ(w->currentId(), TFWizardExtFile::PageCamposId);
        EXPECT_EQ(prompts.Infos(), QStringList({"Select at least one field"}));
        Toggle(*w->CkListCampos, "Code");
        w->CBFiledRepe->setCurrentIndex(2);
        Next(*w);
        EXPECT_EQ(w->currentId(), TFWizardExtFile::PageCamposId);
        ASSERT_EQ(prompts.Errors().size(), 1);
        EXPECT_TRUE(prompts.Errors()[0].contains(QString::fromUtf8("\"Кол-во\""))) << prompts.Errors()[0].toStdString();
        w->CBFiledRepe->setCurrentIndex(1);
        Next(*w);
        EXPECT_EQ(w->currentId(), TFWizardExtFile::PageVerDatosId);
    }
}

// A label linked before opens the wizard on its file with its fields and repetition field.
TEST_F(WizardTest, LabelLinkedBeforePresetsThePages)
{
    const QString file = Write("stock.txt", "Code\tName\tQty\tCopies\nA1\tBolt\t3\t2\n");
    lab.SetExtFileName(file);
    lab.SetExtFileType(TKXExtFileType::efTxt);
    lab.SetExtSeparator(TKXExtSeparator::esTabulador);
    lab.SetExtTableDisplay("stock.txt");
    lab.PrintInfo()->SetFieldRepetition("Copies");
    TKXDatasetItem &item = lab.Datasets().Add();
    item.SetName("CsvDataSet");
    for (const char *name : {"Name", "Qty"}) {
        TKXFieldItem &f = item.Fields().Add();
        f.SetName(name);
        f.Caption = name;
    }
    auto w = Open();
    EXPECT_EQ(w->EdExtFileName->text(), file);
    EXPECT_EQ(w->CbSeparaCampos->currentText(), "by tabulator");
    EXPECT_TRUE(w->CKIncludeHeader->isChecked());
    Next(*w);
    Next(*w);
    ASSERT_EQ(w->currentId(), TFWizardExtFile::PageCamposId);
    EXPECT_EQ(Items(*w->CkListCampos, false), QStringList({"Code", "Name", "Qty", "Copies"}));
    EXPECT_EQ(Items(*w->CkListCampos, true), QStringList({"Name", "Qty"}));
    EXPECT_EQ(w->CBFiledRepe->currentText(), "Copies");
    // "None" stores no repetition field.
    w->CBFiledRepe->setCurrentIndex(0);
    EXPECT_EQ(w->FieldRepetition(), "");
    prompts.ExpectMessages(0);
}

// Another file empties the sheet box; Back and a new file read the new file's fields.
TEST_F(WizardTest, ChangingTheFileForgetsTheLastOne)
{
    const QString a = Write("a.csv", "One,Two\n1,2\n");
    const QString b = Write("b.csv", "Three\n3\n");
    auto w = Open();
    Next(*w);
    TypeFile(*w, a);
    Next(*w);
    EXPECT_EQ(Items(*w->CkListCampos, false), QStringList({"One", "Two"}));
    QTest::mouseClick(w->button(QWizard::BackButton), Qt::LeftButton);
    TypeFile(*w, b);
    Next(*w);
    EXPECT_EQ(Items(*w->CkListCampos, false), QStringList({"Three"}));
    EXPECT_EQ(w->ExtFileName(), b);
    prompts.ExpectMessages(0);
}
