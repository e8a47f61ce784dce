// The program's window from end to end, with the XDG folders in a temporary folder and the
// cups-pdf test queue: a text and a Code 128 barcode inserted from the ribbon, the text
// written in its dialog and changed in the inspector, the barcode's symbology and code set in
// the inspector, Save As and Exit from the ribbon; a second start lists the label among the
// recent ones and opens it from there, and prints on the queue chosen in the first run. The
// queue's PDF is read back: the barcode decodes, and it holds as many text lines as the
// program's own PDF of the label, where pdftotext reads the text.
#include "SavedEnvironment.h"
#include "CupsPdf.h"
#include "DialogEnds.h"
#include "EditorFixture.h"
#include "ScriptedPrompts.h"
#include "SymbolDecode.h"

#include "component/KXLab.h"
#include "controls/KXWideEdit.h"
#include "data/KXDataModule.h"
#include "dialogs/KXEdText.h"
#include "editor/KXEditor.h"
#include "elements/KXBarCode.h"
#include "elements/KXText.h"
#include "inspector/KXInspectorComponent.h"
#include "ribbon/KXMainCommands.h"
#include "ribbon/KXRibbon.h"
#include "settings/KXOpcions.h"
#include "surface/KXBackLab.h"
#include "window/KXMainWindow.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

using namespace kx;

namespace {

QStringList TextLines(const QString &Pdf)
{
    QStringList lines;
    for (const QString &l : zt::RunTool("pdftotext", {Pdf, "-"}).split('\n'))
        if (!l.trimmed().isEmpty())
            lines << l.trimmed();
    return lines;
}

struct ProgramCups : ::testing::Test {
    void SetUp() override
    {
        zt::RequireWidgetApp();
        ASSERT_FALSE(zt::CupsQueue.isEmpty()) << "the test queue's set-up has not run";
        ASSERT_TRUE(tmp.isValid());
        QDir().mkpath(tmp.filePath("program/Languages"));
        zt::UseTemporaryFolders(tmp.path());
        designer::RegisterTextDialog();
    }
    void TearDown() override
    {
        window.reset();
        dm.reset();
        designer::TKXLab::SetElementDialog(TKXEle::deText, nullptr);
        designer::TKxEdText::OnShowModal = [](designer::TKxEdText &D) { return D.exec(); };
    }

    TFMain &Start(const QStringList &Arguments = {})
    {
        window.reset();
        dm.reset();
        dm = std::make_unique<TDM>();
        window = std::make_unique<TFMain>(dm.get(), TKXStartOptions{Arguments, tmp.filePath("program")});
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return *window;
    }
    // A click of the left button on the design surface at (X, Y), label units.
    void ClickAt(int32_t X, int32_t Y)
    {
        designer::TKXEditor &ed = window->KXEditor();
        QTest::mouseClick(ed.BackLab(), Qt::LeftButton, {}, QPoint(ed.LabelToScreenX(X), ed.LabelToScreenY(Y)));
    }

    // A click on the value of the inspector's row Name; answers the editor it opened.
    QWidget *ClickRow(const QString &Name)
    {
        designer::TKXInspector &insp = window->KXInspector();
        const int i = insp.FindProp(Name);
        EXPECT_GE(i, 0) << Name.toStdString();
        if (i < 0)
            return nullptr;
        insp.SetTopProp(i);
        QTest::mouseClick(insp.viewport(), Qt::LeftButton, {}, insp.GetVisibleItemRect(i - insp.TopProp(), true).center());
        return insp.EditControl();
    }

    QTemporaryDir tmp;
    // Put back when the test ends, after TearDown.
    zt::SavedEnvironment saved{"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "ZANTOR_DATA"};
    std::unique_ptr<TDM> dm;
    std::unique_ptr<TFMain> window;
};

TEST_F(ProgramCups, DesignSaveStartAgainOpenAndPrint)
{
    const QString file = tmp.filePath("home/parcel.eti");
    {
        TFMain &w = Start();
        // The queue chosen on the ribbon, by its entry; stored by name at the close.
        QAction *queue = nullptr;
        for (QAction *a : w.Commands().PrinterActions())
            if (a->text() == zt::CupsQueue)
                queue = a;
        ASSERT_NE(queue, nullptr);
        queue->trigger();
        EXPECT_EQ(w.Ribbon().PrinterBox()->text(), zt::CupsQueue);

        // A text from the ribbon: its dialog opens after the click and is typed into.
        int dialogs = 0;
        designer::TKxEdText::OnShowModal = [&](designer::TKxEdText &D) {
            ++dialogs;
            D.EdText->selectAll();
            QTest::keyClicks(D.EdText, "Draft");
            return zt::EndDialog(D, zt::DialogEnd::OkButton);
        };
        w.Action("InsertText")->trigger();
        ClickAt(500, 500);
        EXPECT_EQ(dialogs, 1);
        ASSERT_EQ(w.KXLab().ElementCount(), 1);
        auto *text = dynamic_cast<TKXText *>(w.KXLab().GetElement(1));
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->Text(), "Draft");
        // The text changed in the inspector, one key at a time.
        QWidget *edit = ClickRow("Text");
        ASSERT_NE(edit, nullptr);
        QTest::keyClicks(edit, "Parcel 17");
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_EQ(text->Text(), "Parcel 17");

        // A barcode from the ribbon, made a Code 128 in the inspector's list and given its code.
        w.Action("InsertBarcode")->trigger();
        ClickAt(500, 1200);
        ASSERT_EQ(w.KXLab().ElementCount(), 2);
        TKXBarCode *bar = nullptr;
        for (int i = 1; i <= 2; ++i)
            if (auto *b = dynamic_cast<TKXBarCode *>(w.KXLab().GetElement(i)))
                bar = b;
        ASSERT_NE(bar, nullptr);
        ASSERT_EQ(w.KXEditor().GetSelect(), bar);
        auto *types = dynamic_cast<QComboBox *>(ClickRow("CodeType"));
        ASSERT_NE(types, nullptr);
        const int code128 = types->findText("CODE128B");
        ASSERT_GE(code128, 0);
        types->showPopup();
        QAbstractItemView *view = types->view();
        view->scrollTo(view->model()->index(code128, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->visualRect(view->model()->index(code128, 0)).center());
        EXPECT_EQ(bar->CodeType(), TKXBar::CODE128B);
        QWidget *code = ClickRow("BarCode");
        ASSERT_NE(code, nullptr);
        QTest::keyClicks(code, "ZW-2024-17");
        QTest::keyClick(code, Qt::Key_Return);
        EXPECT_EQ(bar->BarCode(), "ZW-2024-17");
        bar->SetBarWidth(0.4f); // wide bars for the page picture's decoder

        // Save As and Exit from the ribbon: saved, so the close asks nothing.
        zt::TKXScriptedPrompts prompts;
        prompts.AnswerSave(file);
        w.Action("FileSaveAs")->trigger();
        ASSERT_TRUE(QFileInfo::exists(file));
        EXPECT_EQ(w.FileName(), file);
        w.Action("ProgramSalir")->trigger();
        EXPECT_FALSE(w.isVisible());
        EXPECT_TRUE(w.SettingsWritten());
    }

    // The second start lists the label among the recent ones; its entry opens it.
    TFMain &w = Start();
    ASSERT_FALSE(w.RecentMenu()->actions().isEmpty());
    EXPECT_TRUE(w.Ribbon().AppMenu()->actions().contains(w.RecentMenu()->menuAction()));
    QAction *recent = w.RecentMenu()->actions().constFirst();
    EXPECT_EQ(recent->data().toString(), file);
    EXPECT_EQ(w.KXLab().ElementCount(), 0);
    recent->trigger();
    ASSERT_EQ(w.KXLab().ElementCount(), 2);
    EXPECT_EQ(w.FileName(), file);
    EXPECT_EQ(w.Ribbon().PrinterBox()->text(), zt::CupsQueue);

    // The program's own PDF of the label, for its text.
    const QString own = tmp.filePath("own.pdf");
    {
        designer::TKXLab copy;
        copy.LoadLabel(file, false);
        copy.Printer().SelectPdfFile(own);
        copy.PrintLabels(-1, TKXPrintKind::pkDriver);
    }
    const QStringList ownLines = TextLines(own);
    EXPECT_TRUE(ownLines.contains("Parcel 17")) << ownLines.join('|').toStdString();

    const QString folder = zt::CupsOutputFolder();
    QDir().mkpath(folder);
    const QDateTime since = QDateTime::currentDateTime().addSecs(-1);
    {
        zt::TKXScriptedPrompts prompts;
        w.Action("Print")->trigger();
        EXPECT_TRUE(prompts.Errors().isEmpty()) << prompts.Errors().join('\n').toStdString();
    }
    QString why;
    const QString pdf = zt::WaitForPdf(folder, since, 90000, &why);
    ASSERT_FALSE(pdf.isEmpty()) << why.toStdString();
    zt::DecodeOptions opt;
    opt.formats = "Code128";
    opt.pure = false;
    const zt::Decoded code = zt::Decode(zt::RenderPdfPage(pdf, 1, tmp.filePath("page")), opt);
    EXPECT_TRUE(code.ok);
    EXPECT_EQ(code.text, "ZW-2024-17");
    // The queue re-encodes the fonts (pdftotext reads one stand-in glyph per letter): the
    // same lines as the program's own PDF, the text's of the same length.
    const QStringList queued = TextLines(pdf);
    ASSERT_EQ(queued.size(), ownLines.size()) << queued.join('|').toStdString();
    if (!HasFailure())
        QFile::remove(pdf);
}

} // namespace
