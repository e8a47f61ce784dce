// A label linked to a CSV file from end to end on the real main window: three of the file's
// columns and its copies column linked through the wizard, the label saved, the program
// started again, the label opened and printed on the cups-pdf test queue; the barcodes of
// the printed pages are exactly the records, each as many times as its copies column says.
#include "SavedEnvironment.h"
#include "CupsPdf.h"
#include "EditorFixture.h"
#include "ScriptedPrompts.h"
#include "SymbolDecode.h"

#include "component/KXLab.h"
#include "data/KXDataModule.h"
#include "dialogs/KXModal.h"
#include "document/KXSetup.h"
#include "elements/KXBarCode.h"
#include "elements/KXText.h"
#include "preview/KXPreviewWindow.h"
#include "ribbon/KXMainCommands.h"
#include "ribbon/KXRibbon.h"
#include "window/KXMainWindow.h"
#include "windows/extfile/KXWizardExtFile.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

using namespace kx;

namespace {

// Copies a W by H window of Page, starting at X, Y, into a new image. Pixels that fall outside the
// page stay 255 (white), so a window that runs past the page's edge still has its full size.
zt::GreyImage Crop(const zt::GreyImage &Page, int X, int Y, int W, int H)
{
    zt::GreyImage out;
    out.width = W;
    out.height = H;
    out.pixels.assign(size_t(W) * size_t(H), 255);
    for (int y = 0; y < H && Y + y < Page.height; ++y)
        for (int x = 0; x < W && X + x < Page.width; ++x)
            out.pixels[size_t(y) * W + x] = Page.pixels[size_t(Y + y) * Page.width + X + x];
    return out;
}

struct ExtFileCups : ::testing::Test {
    void SetUp() override
    {
        zt::RequireWidgetApp();
        // The queue's name comes from the shared test set-up; while it is empty there is no
        // printer to select, so the test stops here.
        ASSERT_FALSE(zt::CupsQueue.isEmpty()) << "the test queue's set-up has not run";
        ASSERT_TRUE(tmp.isValid());
        // The window is given this folder as its program folder through TKXStartOptions in Start.
        QDir().mkpath(tmp.filePath("program/Languages"));
        zt::UseTemporaryFolders(tmp.path());
    }
    void TearDown() override
    {
        // The modified flag is cleared before the window goes, so no save question can come up
        // while it is destroyed.
        if (window)
            window->KXLab().SetModified(false);
        // The window goes before the data module because it was built with dm.get() and holds that
        // pointer.
        window.reset();
        dm.reset();
    }
    // Each call closes any earlier window the same way TearDown does, then builds a new data
    // module and window, as a program started again would.
    TFMain &Start()
    {
        if (window)
            window->KXLab().SetModified(false);
        window.reset();
        dm.reset();
        dm = std::make_unique<TDM>();
        window = std::make_unique<TFMain>(dm.get(), TKXStartOptions{{}, tmp.filePath("program")});
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return *window;
    }

    // Links Csv (";"-separated, with a header) to the window's label through the wizard,
    // every field checked.
    void LinkCsv(TFMain &W, const QString &Csv)
    {
        // While run lives, the wizard that the ExFile action opens is handed to this runner, and
        // the runner's return value is the dialog's result.
        designer::TKXModalScope run([&](QDialog &D) {
            auto &wz = dynamic_cast<TFWizardExtFile &>(D);
            wz.show();
            QTest::mouseClick(wz.button(QWizard::NextButton), Qt::LeftButton);
            wz.EdExtFileName->setFocus();
            QTest::keyClicks(wz.EdExtFileName, Csv);
            QTest::keyClick(wz.EdExtFileName, Qt::Key_Tab);
            // The separator is chosen on the file page, before the Next that moves on to the list
            // of fields.
            wz.CbSeparaCampos->setCurrentIndex(1);
            QTest::mouseClick(wz.button(QWizard::NextButton), Qt::LeftButton);
            for (int i = 0; i < wz.CkListCampos->count(); ++i)
                wz.CkListCampos->item(i)->setCheckState(Qt::Checked);
            QTest::mouseClick(wz.button(QWizard::NextButton), Qt::LeftButton);
            QTest::mouseClick(wz.button(QWizard::FinishButton), Qt::LeftButton);
            return wz.result();
        });
        W.Action("ExFile")->trigger();
    }

    QTemporaryDir tmp;
    // Put back when the test ends, after TearDown.
    zt::SavedEnvironment saved{"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "ZANTOR_DATA"};
    std::unique_ptr<TDM> dm;
    std::unique_ptr<TFMain> window;
};

} // namespace

// 2 + 1 + 3 copies make six labels. At five labels to a page, the first page holds A1, A1, B2, C3,
// C3 and the second holds the last C3, so the PDF has two pages.
TEST_F(ExtFileCups, LinkCsvSaveStartAgainOpenAndPrintEveryCopy)
{
    const QString csv = tmp.filePath("home/parcels.csv");
    {
        QFile f(csv);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Code;Name;Note;Copies\r\nPK-A1;Ann;x;2\r\nPK-B2;Bob;y;1\r\nPK-C3;Cid;z;3\r\n");
    }
    const QString label = tmp.filePath("home/parcels.eti");
    zt::TKXScriptedPrompts prompts;
    {
        TFMain &w = Start();
        // The cups-pdf queue is chosen by the text of its printer action; the next assertion
        // confirms the ribbon shows it.
        for (QAction *a : w.Commands().PrinterActions())
            if (a->text() == zt::CupsQueue)
                a->trigger();
        ASSERT_EQ(w.Ribbon().PrinterBox()->text(), zt::CupsQueue);

        // One column of five 80 x 40 mm labels from the page's top-left corner.
        TKXCustomLab &lab = w.KXLab();
        TKXMeasure &m = *lab.Measure();
        // Margins and gaps of zero put the first label at the page's top-left corner, where the
        // crops below start at x = 0.
        m.SetLabelSizeMM(80, 40);
        m.SetNuVer(1);
        m.SetNuHor(5);
        m.SetMarLeft(0);
        m.SetMarTop(0);
        m.SetDiHor(0);
        m.SetDiVer(0);

        // Linked through the wizard: Code, Name and Copies; Copies gives the copies.
        designer::TKXModalScope run([&](QDialog &D) {
            auto &wz = dynamic_cast<TFWizardExtFile &>(D);
            wz.show();
            QTest::mouseClick(wz.button(QWizard::NextButton), Qt::LeftButton);
            wz.EdExtFileName->setFocus();
            QTest::keyClicks(wz.EdExtFileName, csv);
            QTest::keyClick(wz.EdExtFileName, Qt::Key_Tab);
            wz.CbSeparaCampos->setCurrentIndex(1);
            QTest::mouseClick(wz.button(QWizard::NextButton), Qt::LeftButton);
            for (int i = 0; i < wz.CkListCampos->count(); ++i)
                wz.CkListCampos->item(i)->setCheckState(wz.CkListCampos->item(i)->text() == "Note" ? Qt::Unchecked
                                                                                                     : Qt::Checked);
            wz.CBFiledRepe->setCurrentIndex(wz.CBFiledRepe->findText("Copies"));
            QTest::mouseClick(wz.button(QWizard::NextButton), Qt::LeftButton);
            QTest::mouseClick(wz.button(QWizard::FinishButton), Qt::LeftButton);
            return wz.result();
        });
        w.Action("ExFile")->trigger();
        ASSERT_TRUE(prompts.Errors().isEmpty()) << prompts.Errors().join('\n').toStdString();
        ASSERT_EQ(lab.Datasets().Items(0)->Fields().Count(), 3);

        // The barcode is bound to the Code field and takes its value from the data, so each
        // decoded text is a record's Code.
        auto *bar = lab.NewElement<TKXBarCode>();
        bar->SetP1(1000, 1000);
        bar->SetBarWidth(0.3f);
        bar->SetCodeType(TKXBar::CODE128B);
        bar->SetFieldName("Code");
        bar->SetData(true);
        // The label is saved inside this block, so the Start below reads it from disk in a new
        // window and data module.
        lab.SaveLabel(label);
    }

    TFMain &w = Start();
    w.RibbonRecentItemClick(label);
    ASSERT_TRUE(prompts.Errors().isEmpty()) << prompts.Errors().join('\n').toStdString();
    ASSERT_NE(w.KXLab().DataSet(), nullptr);
    EXPECT_EQ(w.KXLab().PrintInfo()->FieldRepetition(), "Copies");
    EXPECT_EQ(w.Ribbon().PrinterBox()->text(), zt::CupsQueue);

    const QString folder = zt::CupsOutputFolder();
    QDir().mkpath(folder);
    // One second is taken off so that a PDF written in the same second as the print still counts
    // as new.
    const QDateTime since = QDateTime::currentDateTime().addSecs(-1);
    w.Action("Print")->trigger();
    EXPECT_TRUE(prompts.Errors().isEmpty()) << prompts.Errors().join('\n').toStdString();
    const QString pdf = zt::WaitForPdf(folder, since, 90000);
    ASSERT_FALSE(pdf.isEmpty()) << "no PDF appeared in " << folder.toStdString();
    // Two pages: six labels at five to a page.
    EXPECT_EQ(zt::RunTool("pdfinfo", {pdf}).contains(QRegularExpression("Pages:\\s+2\\b")), true);

    zt::DecodeOptions opt;
    opt.formats = "Code128";
    opt.pure = false;
    std::vector<std::string> read;
    // Each page is cut into five crops stepped 400 pixel rows apart, one for each label position
    // in the column.
    for (int p = 1; p <= 2; ++p) {
        const zt::GreyImage page = zt::RenderPdfPage(pdf, p, tmp.filePath(QStringLiteral("page%1").arg(p)), false);
        ASSERT_GT(page.height, 0);
        for (int i = 0; i < 5; ++i) {
            const zt::Decoded d = zt::Decode(Crop(page, 0, i * 400, 800, 400), opt);
            // Empty positions, such as four of the five on page two, decode to nothing and are
            // skipped, so read lists only the printed labels, in page order.
            if (d.ok)
                read.push_back(d.text);
        }
    }
    EXPECT_EQ(read, (std::vector<std::string>{"PK-A1", "PK-A1", "PK-B2", "PK-C3", "PK-C3", "PK-C3"}));
    // On failure the PDF is kept in the output folder so that it can be looked at.
    if (!HasFailure())
        QFile::remove(pdf);
}

// The label's data file is gone when the label is opened again: the opening says so, and
// then neither Print nor Preview starts a run: the message names the file, no job reaches
// the queue and no preview of empty pages is shown.
TEST_F(ExtFileCups, ALabelWhoseDataFileIsGonePrintsNothing)
{
    const QString csv = tmp.filePath("home/people.csv");
    {
        QFile f(csv);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Code;Name\r\nA1;Ann\r\nB2;Bob\r\n");
    }
    const QString label = tmp.filePath("home/people.eti");
    zt::TKXScriptedPrompts prompts;
    {
        TFMain &w = Start();
        for (QAction *a : w.Commands().PrinterActions())
            if (a->text() == zt::CupsQueue)
                a->trigger();
        LinkCsv(w, csv);
        ASSERT_TRUE(prompts.Errors().isEmpty()) << prompts.Errors().join('\n').toStdString();
        auto *text = w.KXLab().NewElement<TKXText>();
        text->SetP1(1000, 1000);
        text->SetFieldName("Name");
        text->SetData(true);
        w.KXLab().SaveLabel(label);
    }
    // The CSV is removed only after the label was saved, so the saved label still names it.
    ASSERT_TRUE(QFile::remove(csv));

    TFMain &w = Start();
    w.RibbonRecentItemClick(label);
    // Opening the label gives exactly one message about the missing data file.
    ASSERT_EQ(prompts.Errors().size(), 1);
    EXPECT_TRUE(prompts.Errors()[0].startsWith("Error reading file data")) << prompts.Errors()[0].toStdString();
    ASSERT_EQ(w.Ribbon().PrinterBox()->text(), zt::CupsQueue);
    // Cleared so that the Print and Preview messages below are counted on their own.
    prompts.ClearCalls();

    const QString folder = zt::CupsOutputFolder();
    QDir().mkpath(folder);
    // The queue's jobs are noted before Print, so that any job Print adds shows up in the
    // comparison at the end.
    const QStringList jobs = zt::QueueJobs(zt::CupsQueue);
    const QDateTime since = QDateTime::currentDateTime().addSecs(-1);
    w.Action("Print")->trigger();
    ASSERT_EQ(prompts.Errors().size(), 1);
    EXPECT_EQ(prompts.Errors()[0], "The label's data file could not be read: " + csv);
    prompts.ClearCalls();

    bool shown = false;
    // The hook captures the local shown by reference, so it is cleared again right after the
    // Preview action.
    w.KXLab().OnShowPreview = [&](designer::TKxPrw &) { shown = true; };
    w.Action("Preview")->trigger();
    w.KXLab().OnShowPreview = nullptr;
    ASSERT_EQ(prompts.Errors().size(), 1);
    EXPECT_EQ(prompts.Errors()[0], "The label's data file could not be read: " + csv);
    EXPECT_FALSE(shown);
    EXPECT_TRUE(w.KXLab().PreviewPages().empty());

    EXPECT_EQ(zt::QueueJobs(zt::CupsQueue), jobs) << "a job reached the queue";
    // A shorter wait than the print test uses: here the wait only gives a stray job the time to
    // appear.
    EXPECT_TRUE(zt::WaitForPdf(folder, since, 3000).isEmpty()) << "a page was printed";
}
