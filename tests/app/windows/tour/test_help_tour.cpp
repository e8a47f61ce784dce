// The guided tour over the real main window on the offscreen platform: every step forward
// and back with its hot area over the real widgets and its text, Close; the label's
// elements, undo steps, selection and modified flag as before; "showinfo=0" in program.ini
// afterwards; a person's own element with the ID "demotext" kept; the window's keys held
// while the tour is up; the tour at the first activation only while the option is on.
#include "SavedEnvironment.h"
#include "EditorFixture.h"
#include "ScriptedPrompts.h"

#include "component/KXLab.h"
#include "core/KXIniFile.h"
#include "data/KXDataModule.h"
#include "editor/KXEditor.h"
#include "elements/KXShapes.h"
#include "elements/KXText.h"
#include "ribbon/KXRibbon.h"
#include "settings/KXMessages.h"
#include "settings/KXOpcions.h"
#include "window/KXMainWindow.h"
#include "windows/tour/KXHelpTour.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include <unistd.h>

using namespace kx;

namespace {

// Makes the parent folders first, so program.ini can be written into a fresh temporary tree, and
// truncates any earlier content. An ASSERT_TRUE failure here returns only from this helper, not
// from the calling test.
void WriteAll(const QString &File, const QByteArray &Bytes)
{
    QDir().mkpath(QFileInfo(File).absolutePath());
    QFile f(File);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(Bytes);
}

// Each test gets its own temporary tree holding a program folder with the language files and an
// empty working folder. The data folders are pointed into the same tree, so program.ini and the
// window it configures exist only for the test's life.
struct TourTest : ::testing::Test {
    void SetUp() override
    {
        // Widgets need a QApplication, so every test first makes sure one exists.
        zt::RequireWidgetApp();
        ASSERT_TRUE(tmp.isValid());
        program = tmp.filePath(QStringLiteral("program"));
        QDir().mkpath(tmp.filePath(QStringLiteral("cwd")));
        // Data and config folders are pointed under tmp; this is why Ini() resolves inside the
        // temporary tree.
        zt::UseTemporaryFolders(tmp.path());
        oldCwd = QDir::currentPath();
        // The working folder moves into the empty "cwd" folder, and TearDown moves it back to
        // oldCwd.
        ASSERT_EQ(::chdir(qPrintable(tmp.filePath(QStringLiteral("cwd")))), 0);
        // Both language files are copied into program/Languages, where the
        // "language=zantor-es.ini" option in the Spanish test finds its texts.
        for (const char *file : {"zantor-en.ini", "zantor-es.ini"}) {
            const QString target = program + QStringLiteral("/Languages/") + QString::fromLatin1(file);
            QDir().mkpath(QFileInfo(target).absolutePath());
            ASSERT_TRUE(QFile::copy(QStringLiteral(ZANTOR_LANGUAGES "/") + QString::fromLatin1(file), target));
        }
    }
    void TearDown() override
    {
        // The window was built with dm.get(), so it is destroyed before the data module it points
        // at.
        window.reset();
        dm.reset();
        // The global message set is put back to default texts, so a language loaded by one test
        // does not carry into the next.
        SetMsgs(TKXMessages());
        EXPECT_EQ(::chdir(qPrintable(oldCwd)), 0);
    }

    QString Ini() const { return tmp.filePath(QStringLiteral("xdg-data/zantor/Data/program.ini")); }
    // Any earlier window and data module go first, window before dm. Options are written only when
    // given, so Start() with none reads whatever program.ini an earlier window left, as the last
    // test relies on. The window is made active and exposed because the first activation is what
    // can bring up the tour.
    TFMain &Start(const QByteArray &Options = {}, bool ShowTour = false)
    {
        window.reset();
        dm.reset();
        if (!Options.isEmpty())
            WriteAll(Ini(), "[options]\n" + Options);
        dm = std::make_unique<TDM>();
        TKXStartOptions start{{}, program};
        start.ShowTour = ShowTour;
        window = std::make_unique<TFMain>(dm.get(), start);
        window->show();
        QApplication::setActiveWindow(window.get());
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return *window;
    }
    // Runs the ActShowInfo command and returns the tour the window then holds.
    TFHelp &OpenTour()
    {
        window->Action(QStringLiteral("ActShowInfo"))->trigger();
        TFHelp *tour = window->Tour();
        EXPECT_NE(tour, nullptr);
        return *tour;
    }
    // The rectangle Widget covers in the window.
    QRect Over(const QWidget *Widget) const { return QRect(Widget->mapTo(window.get(), QPoint()), Widget->size()); }
    // Looks through the tool buttons of the ribbon's right-hand buttons for the one bound to the
    // ActShowInfo action. Returns null when no button carries it.
    QWidget *ShowInfoButton() const
    {
        for (auto *b : window->Ribbon().RightButtons()->findChildren<QToolButton *>())
            if (b->defaultAction() && b->defaultAction()->objectName() == QLatin1String("ActShowInfo"))
                return b;
        return nullptr;
    }

    QTemporaryDir tmp;
    QString program, oldCwd;
    // Put back when the test ends, after TearDown.
    zt::SavedEnvironment saved{"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "ZANTOR_DATA"};
    // Scripted prompts: tests supply answers with AnswerMessage and count the messages shown with
    // ExpectMessages.
    zt::TKXScriptedPrompts prompts;
    std::unique_ptr<TDM> dm;
    std::unique_ptr<TFMain> window;
};

// What each step shows: its hot area (over which widget, as a circle or not), its text and
// the ribbon page it makes current.
struct TStepView {
    THelpSteps Step;
    const char *Over;       // "buttons", "appmenu", "editor", "ribbon", a page's name, "inspector", "right", "showinfo", ""
    // Whether the hot area is round; this is checked only when Over is not empty.
    bool Circle;
    QString TKXMessages::*Text; // null: no text
    bool Demo;              // the demonstration element is on the label
};

// The steps in the order Next shows them. A null Text means the info label is hidden, as at
// ssShowMainMenu, ssInspec1, ssInspec3 and ssLast. Only ssInspec3 puts the demonstration element
// on the label. ssLast, with an empty Over, marks the end; no step with a hot area matches it.
const TStepView Forward[] = {
    {THelpSteps::ssShowMainMenu, "appmenu", true, nullptr, false},
    {THelpSteps::ssInfoMainMenu, "appmenu", true, &TKXMessages::hlpMenuApp, false},
    {THelpSteps::ssEditor, "editor", false, &TKXMessages::hlpEditor, false},
    {THelpSteps::ssRibbon, "ribbon", false, &TKXMessages::hlpTopBar, false},
    {THelpSteps::ssRibbon1, "RInsert", false, &TKXMessages::hlpElements, false},
    {THelpSteps::ssRibbon2, "RData", false, &TKXMessages::hlpData, false},
    {THelpSteps::ssRibbon3, "RDesign", false, &TKXMessages::hlpDesign, false},
    {THelpSteps::ssRibbon4, "RPrint", false, &TKXMessages::hlpPrint, false},
    {THelpSteps::ssInspec1, "inspector", false, nullptr, false},
    {THelpSteps::ssInspec2, "inspector", false, &TKXMessages::hlpInspec, false},
    {THelpSteps::ssInspec3, "inspector", false, nullptr, true},
    {THelpSteps::ssRigth, "right", false, &TKXMessages::hlpRigth, false},
    {THelpSteps::ssInfoHelp, "showinfo", false, &TKXMessages::hlInfoHelp, false},
    {THelpSteps::ssLast, "", false, nullptr, false},
};

// The shown step against its description.
void ExpectStep(TourTest &T, TFHelp &Tour, const TStepView &V)
{
    // The step's number goes into every failure message, so a failing check names its step.
    SCOPED_TRACE(int(V.Step));
    TFMain &w = *T.window;
    EXPECT_EQ(Tour.Shown(), V.Step);
    const QString over = QString::fromLatin1(V.Over);
    // A hot area is shown exactly when the step names something to be over.
    EXPECT_EQ(Tour.HotAreaVisible(), !over.isEmpty());
    if (!over.isEmpty()) {
        EXPECT_EQ(Tour.HotAreaCircle(), V.Circle);
    }
    const QRect hot = Tour.HotArea();
    // The app menu's hot area is a circle, so it only has to enclose the button rather than equal
    // its rectangle.
    if (over == QLatin1String("appmenu")) {
        EXPECT_TRUE(hot.contains(T.Over(w.Ribbon().AppButton())));
    } else if (over == QLatin1String("editor")) {
        EXPECT_EQ(hot, T.Over(&w.KXEditor()));
    } else if (over == QLatin1String("ribbon")) {
        EXPECT_EQ(hot, T.Over(&w.Ribbon()));
    } else if (over.startsWith(QLatin1Char('R'))) {
        QWidget *page = w.Ribbon().Page(over);
        EXPECT_EQ(w.Ribbon().Pages()->currentWidget(), page);
        EXPECT_EQ(hot, T.Over(page));
    } else if (over == QLatin1String("inspector")) {
        EXPECT_EQ(hot, T.Over(w.PanInspector()));
    } else if (over == QLatin1String("right")) {
        // The right column's area reaches 2 pixels further left and up than the column itself.
        EXPECT_EQ(hot, T.Over(w.Ribbon().RightColumn()).adjusted(-2, -2, 0, 0));
    } else if (over == QLatin1String("showinfo")) {
        // The hot area round the show-info button is square, with equal width and height, and
        // encloses the button.
        EXPECT_TRUE(hot.contains(T.Over(T.ShowInfoButton())));
        EXPECT_EQ(hot.width(), hot.height());
    }
    if (!over.isEmpty()) {
        EXPECT_TRUE(QRect(QPoint(), w.size()).contains(hot)) << "inside the window";
    }
    EXPECT_EQ(Tour.LabInfo->isVisible(), V.Text != nullptr);
    if (V.Text) {
        EXPECT_EQ(Tour.LabInfo->text(), Msgs().*V.Text);
        EXPECT_TRUE(QRect(QPoint(), w.size()).contains(Tour.LabInfo->geometry()));
        // The 4-pixel slack allows rounding between the label's height and the height its wrapped
        // text needs at that width.
        EXPECT_GE(Tour.LabInfo->height(), Tour.LabInfo->heightForWidth(Tour.LabInfo->width()) - 4)
            << "the box holds the wrapped text";
    }
    EXPECT_EQ(Tour.DemoText() != nullptr, V.Demo);
}

// The whole round runs twice, with the label unmodified and then modified, to show the tour
// restores whichever flag it found.
TEST_F(TourTest, EveryStepForwardAndBackThenCloseLeavesTheLabelAsItWas)
{
    for (const bool modifiedBefore : {false, true}) {
        SCOPED_TRACE(modifiedBefore ? "a modified label" : "an unmodified label");
        TFMain &w = Start("showinfo=1\n");
        ASSERT_TRUE(Opcions().ShowInfoHelp);
        designer::TKXLab &lab = w.KXLab();
        auto *a = lab.NewElement<TKXRect>();
        a->SetP1(500, 500);
        a->SetP2(2500, 1500);
        auto *b = lab.NewElement<TKXRect>();
        b->SetP1(3000, 500);
        b->SetP2(4000, 1500);
        // The person's undo step. The undo near the end brings X1 back to 5, which proves that
        // step was still the one on top.
        a->SetX1(8); // one undo step of the person's
        ASSERT_EQ(lab.UndoCount(), 1);
        w.KXEditor().SetSelect(a);
        w.KXEditor().AddToSelection(b);
        lab.SetModified(modifiedBefore);
        const int32_t elements = lab.ElementCount();

        // The introduction shows first while Steps already names ssShowMainMenu. Steps holds the
        // step Next will show, and Shown holds the one on screen.
        TFHelp &tour = OpenTour();
        EXPECT_TRUE(tour.isVisible());
        EXPECT_EQ(tour.geometry(), w.rect());
        EXPECT_EQ(tour.Steps(), THelpSteps::ssShowMainMenu);
        EXPECT_EQ(tour.LabInfo->text(), Msgs().hlpIntro);
        EXPECT_TRUE(tour.LabInfo->text().startsWith(QStringLiteral("This tour"))) << "English in English";
        // Prior, Next and Close all lie inside the introduction's hot area.
        for (QPushButton *button : {tour.ButPrior, tour.ButNext, tour.ButClose})
            EXPECT_TRUE(tour.HotArea().contains(button->geometry()));
        EXPECT_EQ(tour.ButNext->text(), Msgs().bNext);
        EXPECT_EQ(tour.ButClose->text(), Msgs().KXTfoclose);
        // The window under the tour gets no click: the overlay is what lies at every point.
        const QPoint editorCentre = Over(&w.KXEditor()).center();
        // childAt at the editor's centre must find the overlay or one of its children, so clicks
        // there never reach the editor.
        QWidget *hit = w.childAt(editorCentre);
        EXPECT_TRUE(hit == &tour || tour.isAncestorOf(hit));

        // Next shows every step up to ssInfoHelp; Steps is then ssLast, where Next stops.
        for (const TStepView &v : Forward) {
            // ssLast is the end marker; no click shows it.
            if (v.Step == THelpSteps::ssLast)
                break;
            ASSERT_TRUE(tour.ButNext->isEnabled());
            QTest::mouseClick(tour.ButNext, Qt::LeftButton);
            ExpectStep(*this, tour, v);
            EXPECT_EQ(lab.UndoCount(), 1) << "the tour records no undo step";
            // At ssInspec3 the demonstration element is added and selected alone, so the inspector
            // shows it. At every other step the element count is unchanged.
            if (v.Demo) {
                EXPECT_EQ(lab.ElementCount(), elements + 1);
                EXPECT_EQ(lab.Selected(), tour.DemoText()) << "the inspector shows it";
                EXPECT_EQ(w.KXEditor().ElementsSelected.size(), 1u);
            } else {
                EXPECT_EQ(lab.ElementCount(), elements);
            }
        }
        EXPECT_EQ(tour.Steps(), THelpSteps::ssLast);
        EXPECT_FALSE(tour.ButNext->isEnabled());

        // Prior shows the step Steps names, then steps back; from the end it shows the step
        // before the one on screen, never the empty end.
        const THelpSteps backward[] = {THelpSteps::ssRigth,
                                       THelpSteps::ssInspec3,  THelpSteps::ssInspec2,  THelpSteps::ssInspec1,
                                       THelpSteps::ssRibbon4,  THelpSteps::ssRibbon3,  THelpSteps::ssRibbon2,
                                       THelpSteps::ssRibbon1,  THelpSteps::ssRibbon,   THelpSteps::ssEditor,
                                       THelpSteps::ssInfoMainMenu, THelpSteps::ssShowMainMenu};
        for (const THelpSteps step : backward) {
            ASSERT_TRUE(tour.ButPrior->isEnabled());
            QTest::mouseClick(tour.ButPrior, Qt::LeftButton);
            EXPECT_EQ(tour.Shown(), step);
            // Each step shown going back must look the same as it did going forward.
            for (const TStepView &v : Forward)
                if (v.Step == step)
                    ExpectStep(*this, tour, v);
        }
        // After the last Prior, Steps is ssIni and Prior is disabled. Next then shows the
        // introduction once more.
        EXPECT_EQ(tour.Steps(), THelpSteps::ssIni);
        EXPECT_FALSE(tour.ButPrior->isEnabled());
        QTest::mouseClick(tour.ButNext, Qt::LeftButton); // the introduction again
        EXPECT_EQ(tour.Shown(), THelpSteps::ssIni);
        EXPECT_EQ(tour.LabInfo->text(), Msgs().hlpIntro);

        // On to the step that adds the element, and close there.
        while (tour.Shown() != THelpSteps::ssInspec3)
            QTest::mouseClick(tour.ButNext, Qt::LeftButton);
        ASSERT_NE(tour.DemoText(), nullptr);
        // The QPointer goes null once the closed tour is deleted. The deletion may come later from
        // the event loop, hence the wait of up to 2000 ms.
        QPointer<TFHelp> gone = &tour;
        QTest::mouseClick(tour.ButClose, Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return gone.isNull(); }, 2000)) << "the tour goes";
        EXPECT_EQ(w.Tour(), nullptr);
        // Closing at ssInspec3 takes the demonstration element away without adding an undo or redo
        // step. It also restores the modified flag and the two-element selection in order, turns
        // the option off and leaves RInsert as the current page.
        EXPECT_EQ(lab.ElementCount(), elements);
        EXPECT_EQ(lab.UndoCount(), 1);
        EXPECT_EQ(lab.RedoCount(), 0);
        EXPECT_EQ(lab.Modified(), modifiedBefore);
        EXPECT_EQ(w.KXEditor().ElementsSelected, (std::vector<TKXElement *>{a, b}));
        EXPECT_FALSE(Opcions().ShowInfoHelp);
        EXPECT_EQ(w.Ribbon().Pages()->currentWidget(), w.Ribbon().Page(QStringLiteral("RInsert")));

        // Undo acts on the person's own step, on an element that is there.
        w.Action(QStringLiteral("EditUndo"))->trigger();
        EXPECT_EQ(lab.UndoCount(), 0);
        EXPECT_FLOAT_EQ(a->X1(), 5);
        // No message box came up anywhere in the round.
        prompts.ExpectMessages(0);

        // The close writes "showinfo=0".
        lab.SetModified(false);
        w.close();
        TKXIniFile ini;
        ini.Load(QFile::encodeName(Ini()).toStdString());
        // The "?" default tells a missing key apart from the "0" the close writes.
        EXPECT_EQ(ini.ReadString("options", "showinfo", "?"), "0");
    }
}

// The tour must tell its own demonstration element from a person's element that only shares the ID
// "demotext".
TEST_F(TourTest, APersonsOwnDemotextElementStays)
{
    TFMain &w = Start();
    designer::TKXLab &lab = w.KXLab();
    auto *own = lab.NewElement<TKXText>();
    own->SetID(QStringLiteral("demotext"));
    own->SetText(QStringLiteral("mine"));
    // The serial shows afterwards that the same object survived, not a copy.
    const uint64_t serial = own->Serial();
    lab.SetModified(false);
    TFHelp &tour = OpenTour();
    while (tour.Shown() != THelpSteps::ssInspec3)
        QTest::mouseClick(tour.ButNext, Qt::LeftButton);
    ASSERT_NE(tour.DemoText(), nullptr);
    // The tour adds a second element rather than taking over the person's one, so the label
    // briefly holds 2.
    EXPECT_NE(tour.DemoText(), own);
    EXPECT_EQ(lab.ElementCount(), 2);
    QTest::mouseClick(tour.ButNext, Qt::LeftButton); // ssRigth takes the tour's element away
    EXPECT_EQ(tour.DemoText(), nullptr);
    EXPECT_EQ(lab.ElementCount(), 1);
    ASSERT_EQ(lab.GetElement(1), own);
    EXPECT_EQ(own->Serial(), serial);
    EXPECT_EQ(own->ID(), QStringLiteral("demotext"));
    QTest::mouseClick(tour.ButClose, Qt::LeftButton);
    EXPECT_EQ(lab.ElementCount(), 1);
    EXPECT_EQ(lab.GetElement(1), own);
    // The label was marked unmodified before the tour, and it stays so after adding and removing
    // the tour's element.
    EXPECT_FALSE(lab.Modified());
}

TEST_F(TourTest, TheWindowsKeysAreHeldWhileTheTourIsUp)
{
    TFMain &w = Start();
    designer::TKXLab &lab = w.KXLab();
    auto *r = lab.NewElement<TKXRect>();
    r->SetP1(500, 500);
    r->SetP2(2500, 1500);
    r->SetX1(8);
    w.KXEditor().SetSelect(r);
    TFHelp &tour = OpenTour();
    // Delete in the editor and the window's Ctrl+Z reach nothing under the tour.
    QTest::keyClick(&w.KXEditor(), Qt::Key_Delete);
    QTest::keyClick(tour.ButNext, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(lab.ElementCount(), 1);
    EXPECT_EQ(lab.UndoCount(), 1);
    prompts.ExpectMessages(0);
    // The tour's own buttons still take their keys.
    tour.ButNext->setFocus();
    // Space on the focused Next button still advances: from the introduction it shows
    // ssShowMainMenu.
    QTest::keyClick(tour.ButNext, Qt::Key_Space);
    EXPECT_EQ(tour.Shown(), THelpSteps::ssShowMainMenu);
    tour.close();
    // Afterwards the Delete key asks again.
    w.KXEditor().setFocus();
    // The scripted "No" declines the Delete prompt. The single expected message shows the key
    // reaches the editor again once the tour is closed.
    prompts.AnswerMessage(idNo);
    QTest::keyClick(&w.KXEditor(), Qt::Key_Delete);
    prompts.ExpectMessages(1);
}

TEST_F(TourTest, AResizedWindowKeepsTheTourOverItsParts)
{
    TFMain &w = Start();
    TFHelp &tour = OpenTour();
    // Three Next clicks lead to ssShowMainMenu, then ssInfoMainMenu, then ssEditor.
    for (int i = 0; i < 3; ++i)
        QTest::mouseClick(tour.ButNext, Qt::LeftButton);
    ASSERT_EQ(tour.Shown(), THelpSteps::ssEditor);
    w.resize(w.width() + 120, w.height() + 60);
    // The overlay follows the window's new size, and after the layout settles the hot area still
    // equals the editor's rectangle.
    ASSERT_TRUE(QTest::qWaitFor([&] { return tour.geometry() == w.rect(); }, 2000));
    QTest::qWait(20); // the layout of the window settles
    EXPECT_EQ(tour.geometry(), w.rect());
    EXPECT_EQ(tour.HotArea(), Over(&w.KXEditor()));
    // The Close button's right edge sits 16 pixels in from the window's. For a width W, right() is
    // W - 1 - 16.
    EXPECT_EQ(tour.ButClose->geometry().right(), w.width() - 1 - 16);
}

TEST_F(TourTest, TheTourTakesTheTextsOfTheLanguage)
{
    // Only the language option is written; the tour's texts and button captions must come from the
    // Spanish file.
    Start("language=zantor-es.ini\n");
    TFHelp &tour = OpenTour();
    EXPECT_TRUE(tour.LabInfo->text().startsWith(QStringLiteral("A continuación"))) << tour.LabInfo->text().toStdString();
    EXPECT_EQ(tour.ButNext->text(), QStringLiteral("Siguiente"));
    EXPECT_EQ(tour.ButPrior->text(), QStringLiteral("Anterior"));
    EXPECT_EQ(tour.ButClose->text(), QStringLiteral("CERRAR"));
}

TEST_F(TourTest, TheFirstActivationRunsTheTourWhileTheOptionIsOn)
{
    TFMain &w = Start({}, true);
    // With ShowTour set and no program.ini, the tour appears once the window has been activated.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.Tour() != nullptr; }, 2000)) << "a first start shows the tour";
    EXPECT_TRUE(w.Tour()->isVisible());
    w.Tour()->close();
    QTest::qWait(10);
    // Another activation: the option is off now.
    QApplication::setActiveWindow(nullptr);
    QApplication::setActiveWindow(&w);
    QTest::qWait(50);
    EXPECT_EQ(w.Tour(), nullptr);
    w.close();

    // No options are written, so this window reads the "showinfo=0" that the previous window's
    // close left behind, and ShowTour alone brings up no tour.
    TFMain &again = Start({}, true); // program.ini says "showinfo=0" now
    QTest::qWait(50);
    EXPECT_EQ(again.Tour(), nullptr);
    // The command still runs it.
    again.Action(QStringLiteral("ActShowInfo"))->trigger();
    EXPECT_NE(again.Tour(), nullptr);
}

} // namespace
