// The design commands of the ribbon on a label in the test window: insert tools, zoom,
// units, the editor's aids, arrangement with undo and redo, deleting, rotating, and the font
// of new and selected texts.
#include "DialogEnds.h"
#include "EditorFixture.h"
#include "MemoryDataset.h"
#include "RibbonWindow.h"
#include "ScriptedPrompts.h"

#include "data/KXDataModule.h"
#include "data/KXSqlite.h"
#include "dialogs/KXModal.h"
#include "dialogs/KXSelUnits.h"
#include "elements/KXBarCode.h"
#include "elements/KXShapes.h"
#include "elements/KXText.h"
#include "settings/KXOpcions.h"
#include "surface/KXBackLab.h"
#include "windows/KXOpProgram.h"

#include <QActionGroup>
#include <QComboBox>
#include <QMenu>
#include <QToolButton>
#include <QFontDatabase>
#include <QLineEdit>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace kx;

namespace {

// The checked actions of a group, by name.
std::vector<std::string> Checked(const QActionGroup *Group)
{
    // Collects the object names of the group's checked actions in the group's own order. The tests
    // compare the result with a one-name vector, so no checked action and two checked actions both
    // fail.
    std::vector<std::string> out;
    for (QAction *a : Group->actions())
        if (a->isChecked())
            out.push_back(a->objectName().toStdString());
    return out;
}

// Creates a rectangle through the label's NewElement and places its corners in label units from
// the rectangle's Left/Top and Right/Bottom. For example, {500, 400, 1500, 900} gives P1 (500,
// 400) and P2 (1500, 900). The returned pointer lets a test select the rectangle and read its
// points.
TKXRect *AddRect(TKXCustomLab &Lab, TRect R)
{
    auto *r = Lab.NewElement<TKXRect>();
    r->PlacePoints({R.Left, R.Top}, {R.Right, R.Bottom});
    return r;
}

// Every test starts and ends with default program options. After each test the default locale also
// goes back to C, so a German locale or a stored font index set by one test cannot change the
// number texts or the font choice of the next.
class DesignCommands : public ::testing::Test {
protected:
    void SetUp() override { Opcions() = TOpcions(); }
    void TearDown() override
    {
        // SizeStepsFollowTheUnitsAndTheLocale switches the default locale to German. Without this
        // reset, later tests that expect texts such as "0.5" would read "0,5".
        QLocale::setDefault(QLocale::c());
        Opcions() = TOpcions();
    }
};

// The cases end on InsertSelection, so the loop leaves the editor on the selection tool. That is
// the state the right-click check below starts from, once it has picked the barcode tool.
TEST_F(DesignCommands, EachInsertToolSetsItsDrawToolAndIsTheOnlyOneChecked)
{
    zt::RibbonWindow w;
    const struct {
        const char *action;
        TKXDrawTool tool;
    } cases[] = {
        {"InsertText", TKXDrawTool::dwText},         {"InsertCompoundText", TKXDrawTool::dwAddText},
        {"InsertAsk", TKXDrawTool::dwAskText},       {"InsertSymbol", TKXDrawTool::dwSymbol},
        {"InsertParagraph", TKXDrawTool::dwParagraph}, {"InsertPolytext", TKXDrawTool::dwPolyText},
        {"InsertLine", TKXDrawTool::dwLine},         {"InsertRect", TKXDrawTool::dwRect},
        {"InsertImage", TKXDrawTool::dwImage},       {"InsertBarcode", TKXDrawTool::dwBarCode},
        {"InsertPDF417", TKXDrawTool::dwPdf417},     {"InsertDataMatrix", TKXDrawTool::dwDataMatrix},
        {"InsertQRCode", TKXDrawTool::dwQRCode},     {"InsertLayout", TKXDrawTool::dwLayout},
        {"LinesExtend", TKXDrawTool::dwExtendLine},  {"LinesTrim", TKXDrawTool::dwTrimLine},
        {"LinesJoin", TKXDrawTool::dwJoinLines},     {"InsertSelection", TKXDrawTool::dwSelection},
    };
    // Before any trigger, the selection tool is the single checked tool.
    EXPECT_EQ(Checked(w.Actions->ToolGroup()), std::vector<std::string>{"InsertSelection"});
    for (const auto &c : cases) {
        SCOPED_TRACE(c.action);
        // Each trigger must move the previous Cur_Action into Old_Action. Taking it before the
        // trigger lets every case check that hand-over. On the first pass it is whatever action
        // the commands start with.
        QAction *previous = w.Commands->Cur_Action;
        w.A(c.action)->trigger();
        EXPECT_EQ(w.Editor->DrawTool(), c.tool);
        EXPECT_EQ(Checked(w.Actions->ToolGroup()), std::vector<std::string>{c.action});
        EXPECT_EQ(w.Commands->Cur_Action, w.A(c.action));
        EXPECT_EQ(w.Commands->Old_Action, previous);
    }
    // The editor going back to the selection tool by itself (a right click beside the
    // selection) moves the mark too.
    w.A("InsertBarcode")->trigger();
    // With the barcode tool active, a right click at (20, 20) makes the editor return to the
    // selection tool itself. The checked mark must follow, so the commands have to react to the
    // editor's change of tool and not only to their own actions.
    QTest::mouseClick(w.Editor->BackLab(), Qt::RightButton, {}, QPoint(20, 20));
    EXPECT_EQ(w.Editor->DrawTool(), TKXDrawTool::dwSelection);
    EXPECT_EQ(Checked(w.Actions->ToolGroup()), std::vector<std::string>{"InsertSelection"});
}

TEST_F(DesignCommands, TheTableToolNeedsALinkedTable)
{
    zt::RibbonWindow w;
    // The line tool is chosen first, so a refused table tool can be seen to leave it in place.
    w.A("InsertLine")->trigger();
    {
        // The scripted prompts capture messages only inside this block. Exactly one information
        // message must come from the refused table tool.
        zt::TKXScriptedPrompts prompts;
        w.A("InsertTable")->trigger();
        ASSERT_EQ(prompts.Infos().size(), 1);
        EXPECT_TRUE(prompts.Infos()[0].startsWith("Before insert a table"));
    }
    // Refused: the current tool stays, and stays the only one checked.
    EXPECT_EQ(w.Editor->DrawTool(), TKXDrawTool::dwLine);
    EXPECT_EQ(Checked(w.Actions->ToolGroup()), std::vector<std::string>{"InsertLine"});
    EXPECT_EQ(w.Commands->Cur_Action, w.A("InsertLine"));

    // Once the label has a detail dataset, the same trigger is accepted. The detail is declared
    // after the window and so is destroyed before it. Clearing the link at the end keeps the label
    // from pointing at a dead dataset while the window is torn down.
    MemoryDataset detail("Lines");
    w.Lab->SetDetail(&detail);
    w.A("InsertTable")->trigger();
    EXPECT_EQ(w.Editor->DrawTool(), TKXDrawTool::dwTable);
    EXPECT_EQ(Checked(w.Actions->ToolGroup()), std::vector<std::string>{"InsertTable"});
    w.Lab->SetDetail(nullptr);
}

TEST_F(DesignCommands, ZoomStepsAreOneGroupAndNameTheZoomButton)
{
    zt::RibbonWindow w;
    // The window starts at 100 %, with Zoom100 as the one checked step and the button captioned to
    // match.
    EXPECT_EQ(Checked(w.Actions->ZoomGroup()), std::vector<std::string>{"Zoom100"});
    EXPECT_EQ(w.Ribbon->ZoomButton()->text(), "100 %");
    const struct {
        const char *action;
        TKXZoom zoom;
        const char *caption;
    } cases[] = {
        // 150 % first and then another step: both used to show as checked.
        {"Zoom150", TKXZoom::zm150, "150 %"},       {"Zoom200", TKXZoom::zm200, "200 %"},
        {"Zoom50", TKXZoom::zm50, "50 %"},          {"Zoom75", TKXZoom::zm75, "75 %"},
        {"Zoom125", TKXZoom::zm125, "125 %"},       {"Zoom175", TKXZoom::zm175, "175 %"},
        {"Zoom250", TKXZoom::zm250, "250 %"},       {"Zoom300", TKXZoom::zm300, "300 %"},
        {"Zoom350", TKXZoom::zm350, "350 %"},       {"Zoom400", TKXZoom::zm400, "400 %"},
        {"Zoom450", TKXZoom::zm450, "450 %"},       {"Zoom500", TKXZoom::zm500, "500 %"},
        {"ZoomWidth", TKXZoom::zmWidth, "Fit width"}, {"ZoomFitAll", TKXZoom::zmFitAll, "Fit all"},
        {"Zoom150", TKXZoom::zm150, "150 %"},       {"Zoom100", TKXZoom::zm100, "100 %"},
    };
    // The case list revisits Zoom150 and ends on Zoom100. The last case therefore also checks that
    // returning to a step already used leaves only that step checked.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.action);
        w.A(c.action)->trigger();
        EXPECT_EQ(w.Editor->Zoom(), c.zoom);
        EXPECT_EQ(Checked(w.Actions->ZoomGroup()), std::vector<std::string>{c.action});
        EXPECT_EQ(w.Ribbon->ZoomButton()->text().toStdString(), c.caption);
    }
    // A step chosen from the drop-down runs the same command.
    w.Ribbon->ZoomButton()->menu()->actions().at(6)->trigger();
    EXPECT_EQ(w.Editor->Zoom(), TKXZoom::zm200);
    EXPECT_EQ(w.Ribbon->ZoomButton()->text(), "200 %");
}

TEST_F(DesignCommands, UnitsChangeTheLabelTheStatusBarAndTheSizes)
{
    zt::RibbonWindow w;
    // At 60 x 35 mm, inches read 60 / 25.4 = 2.362 and 35 / 25.4 = 1.378, shown as "2.36 x 1.38".
    // Centimetres read 6.00 x 3.50. The size box's shown step also changes with the units.
    w.Lab->Measure()->SetLabelSizeMM(60, 35);
    const struct {
        const char *action;
        TKXUnits units;
        const char *size;
        const char *sizeBox;
    } cases[] = {
        {"UnitsINCH", TKXUnits::unINCH, "2.36 x 1.38 inch", "0.2"},
        {"UnitsCM", TKXUnits::unCM, "6.00 x 3.50 cm", "0.5"},
        {"UnitsMM", TKXUnits::unMM, "60.00 x 35.00 mm", "5"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.action);
        w.A(c.action)->trigger();
        EXPECT_EQ(w.Lab->Units(), c.units);
        EXPECT_EQ(Checked(w.Actions->UnitsGroup()), std::vector<std::string>{c.action});
        EXPECT_EQ(w.StatBar->PanelText(3).toStdString(), c.size);
        EXPECT_EQ(w.Ribbon->SizeBox()->currentText().toStdString(), c.sizeBox);
    }

    // The units dialog opens on the label's units and sets the chosen ones.
    w.A("UnitsINCH")->trigger();
    int shown = -1;
    // The modal scope runs this handler instead of the dialog's own loop. The handler records the
    // combo's index, picks index 1 and ends the dialog with OK.
    designer::TKXModalScope modal([&](QDialog &d) {
        auto &units = dynamic_cast<designer::TFSelUnits &>(d);
        shown = units.CBoxFilters->currentIndex();
        units.CBoxFilters->setCurrentIndex(1); // centimetres
        return zt::EndDialog(d, zt::DialogEnd::OkButton);
    });
    w.A("SelUnits")->trigger();
    // After OK, all of these must follow the chosen centimetres at once: the label, the status
    // bar's size panel, the size box and the units group.
    EXPECT_EQ(shown, 2); // inches are the third entry
    EXPECT_EQ(w.Lab->Units(), TKXUnits::unCM);
    EXPECT_EQ(w.StatBar->PanelText(3), "6.00 x 3.50 cm");
    EXPECT_EQ(w.Ribbon->SizeBox()->currentText(), "0.5");
    EXPECT_EQ(Checked(w.Actions->UnitsGroup()), std::vector<std::string>{"UnitsCM"});
}

// Each case's step is (last - first) / (count - 1): mm 15 / 30 = 0.5, inch 4 / 20 = 0.2, cm 3.75 /
// 15 = 0.25. The loop below checks each step against that value.
TEST_F(DesignCommands, SizeStepsFollowTheUnitsAndTheLocale)
{
    const struct {
        TKXUnits units;
        double first, last;
        size_t count;
        const char *shown;
    } cases[] = {
        {TKXUnits::unMM, 2, 17, 31, "5"},
        {TKXUnits::unINCH, 0.1, 4.1, 21, "0.2"},
        {TKXUnits::unCM, 0.25, 4, 16, "0.5"},
    };
    zt::RibbonWindow w;
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.units));
        // SetUnits goes past the units actions, so the test refills the size box explicitly with
        // FillFontSizes.
        w.Lab->SetUnits(c.units);
        w.Commands->FillFontSizes();
        QComboBox *box = w.Ribbon->SizeBox();
        // The count is asserted because the lines below index the last item and derive the step
        // from the count.
        ASSERT_EQ(size_t(box->count()), c.count);
        EXPECT_EQ(box->itemText(0).toDouble(), c.first);
        EXPECT_EQ(box->itemText(box->count() - 1).toDouble(), c.last);
        EXPECT_EQ(box->currentText().toStdString(), c.shown);
        // Exact decimal steps: every item reads back as first + i * step.
        for (int i = 1; i < box->count(); ++i)
            EXPECT_NEAR(box->itemText(i).toDouble() - box->itemText(i - 1).toDouble(),
                        (c.last - c.first) / double(c.count - 1), 1e-12);
    }
    // Under a German default locale the items use a decimal comma. The second millimetre item is 2
    // + 0.5, shown "2,5", and the inch default reads "0,2". TearDown restores the C locale.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    w.Lab->SetUnits(TKXUnits::unMM);
    w.Commands->FillFontSizes();
    EXPECT_EQ(w.Ribbon->SizeBox()->itemText(1), "2,5");
    w.Lab->SetUnits(TKXUnits::unINCH);
    w.Commands->FillFontSizes();
    EXPECT_EQ(w.Ribbon->SizeBox()->currentText(), "0,2");
}

TEST_F(DesignCommands, EditorAidsFollowTheirToggles)
{
    // The editor's grid, reference lines and marks are set before Commands->Start() is called
    // here. The checked states below can therefore only have come from reading the editor at
    // start.
    zt::RibbonWindow w(nullptr, false);
    w.Editor->GridSettings().SetShow(true);
    w.Editor->SetShowLines(true);
    w.Editor->SetShowMarks(false);
    w.Commands->Start();
    // The toggles start from the editor.
    EXPECT_TRUE(w.A("Grid")->isChecked());
    EXPECT_TRUE(w.A("RefLines")->isChecked());
    EXPECT_FALSE(w.A("ShowMarks")->isChecked());
    EXPECT_FALSE(w.A("OrtoLines")->isChecked());

    // Each trigger flips one aid in the editor. OrtoLines is triggered twice to show it switches
    // between lmOrto and lmNone and back. ShowMarks is read as a field, not a method.
    w.A("Grid")->trigger();
    EXPECT_FALSE(w.Editor->GridSettings().Show());
    w.A("OrtoLines")->trigger();
    EXPECT_EQ(w.Editor->LineMove(), TKXLineMove::lmOrto);
    w.A("OrtoLines")->trigger();
    EXPECT_EQ(w.Editor->LineMove(), TKXLineMove::lmNone);
    w.A("RefLines")->trigger();
    EXPECT_FALSE(w.Editor->ShowLines());
    w.A("ShowMarks")->trigger();
    EXPECT_TRUE(w.Editor->ShowMarks);
}

// Each arrangement command on two (or three) rectangles, then Undo and Redo through the
// ribbon: one step each.
TEST_F(DesignCommands, ArrangementCommandsAreOneUndoStepEach)
{
    // With the rectangles below, every check is false before the command. The left edges are 500
    // vs 2200, the widths 1000 vs 800 and the heights 500 vs 800. The centre sums are 2000 vs
    // 5200, horizontal gaps 700 vs 1000 and vertical gaps 400 vs 500.
    const struct {
        const char *action;
        int count;
        // What must hold after the command: second's coordinate == first's (or a value).
        std::function<bool(const std::vector<TKXRect *> &)> check;
    } cases[] = {
        {"EditAlignFirstLeft", 2, [](auto &r) { return r[1]->P1().x == r[0]->P1().x; }},
        {"EditAlignFirstTop", 2, [](auto &r) { return r[1]->P1().y == r[0]->P1().y; }},
        {"EditAlignFirstRight", 2, [](auto &r) { return r[1]->P2().x == r[0]->P2().x; }},
        {"EditAlignFirstBottom", 2, [](auto &r) { return r[1]->P2().y == r[0]->P2().y; }},
        {"SizeSameWidth", 2,
         [](auto &r) { return r[1]->P2().x - r[1]->P1().x == r[0]->P2().x - r[0]->P1().x; }},
        {"SizeSameHeight", 2,
         [](auto &r) { return r[1]->P2().y - r[1]->P1().y == r[0]->P2().y - r[0]->P1().y; }},
        // Two or more: each centred on the mean of their centres.
        {"SizeCenterHorz", 2,
         [](auto &r) { return std::abs(r[0]->P1().x + r[0]->P2().x - r[1]->P1().x - r[1]->P2().x) <= 1; }},
        {"SizeCenterVert", 2,
         [](auto &r) { return std::abs(r[0]->P1().y + r[0]->P2().y - r[1]->P1().y - r[1]->P2().y) <= 1; }},
        {"SizeSpaceHorz", 3,
         [](auto &r) { return r[1]->P1().x - r[0]->P2().x == r[2]->P1().x - r[1]->P2().x; }},
        {"SizeSpaceVert", 3,
         [](auto &r) { return r[1]->P1().y - r[0]->P2().y == r[2]->P1().y - r[1]->P2().y; }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.action);
        // A fresh window per case makes the undo count start at zero. Undo is then disabled before
        // the command, and exactly one step can be counted after it.
        zt::RibbonWindow w;
        w.Lab->Measure()->SetLabelSizeMM(60, 35);
        std::vector<TKXRect *> r = {AddRect(*w.Lab, {500, 400, 1500, 900}), AddRect(*w.Lab, {2200, 1300, 3000, 2100}),
                                    AddRect(*w.Lab, {4000, 2600, 5200, 3300})};
        // Only the first count rectangles are selected. For the two-element cases the third one
        // stays unselected and plays no part.
        std::vector<TKXElement *> sel(r.begin(), r.begin() + c.count);
        w.Editor->ClearSelection();
        for (TKXElement *e : sel)
            w.Editor->AddToSelection(e);
        // Both r[1] and r[0] are recorded, since centring moves both. Undo must restore each of
        // them exactly.
        const TRect before{r[1]->P1().x, r[1]->P1().y, r[1]->P2().x, r[1]->P2().y};
        const TRect before0{r[0]->P1().x, r[0]->P1().y, r[0]->P2().x, r[0]->P2().y};
        ASSERT_TRUE(w.A(c.action)->isEnabled());
        EXPECT_FALSE(w.A("EditUndo")->isEnabled());
        w.A(c.action)->trigger();
        EXPECT_TRUE(c.check(r));
        // A command that moves several elements still adds a single undo step.
        EXPECT_EQ(w.Lab->UndoCount(), 1);
        ASSERT_TRUE(w.A("EditUndo")->isEnabled());
        w.A("EditUndo")->trigger();
        EXPECT_EQ((TRect{r[1]->P1().x, r[1]->P1().y, r[1]->P2().x, r[1]->P2().y}), before);
        EXPECT_EQ((TRect{r[0]->P1().x, r[0]->P1().y, r[0]->P2().x, r[0]->P2().y}), before0);
        EXPECT_FALSE(w.A("EditUndo")->isEnabled());
        ASSERT_TRUE(w.A("EditRedo")->isEnabled());
        w.A("EditRedo")->trigger();
        EXPECT_TRUE(c.check(r));
        // After Redo the one recorded step has been replayed, so nothing is left to redo.
        EXPECT_FALSE(w.A("EditRedo")->isEnabled());
    }
}

TEST_F(DesignCommands, PlainAlignmentAndStackingOrder)
{
    zt::RibbonWindow w;
    auto *a = AddRect(*w.Lab, {500, 400, 1500, 900});
    auto *b = AddRect(*w.Lab, {2200, 1300, 3000, 2100});
    w.Select({b});
    w.A("EditBringToFront")->trigger();
    // Index 0 is the front of the stacking order. With two elements, sending b to the back puts it
    // at index 1.
    EXPECT_EQ(w.Lab->IndexOf(b), 0);
    w.A("EditSendToBack")->trigger();
    EXPECT_EQ(w.Lab->IndexOf(b), 1);
    // Aligned to the label's guide lines: both land on the same edge.
    w.Select({a, b});
    // Unlike the EditAlignFirst commands, these take no reference element from the selection. The
    // test asks only that both rectangles share the edge afterwards.
    w.A("EditAlignLeft")->trigger();
    EXPECT_EQ(a->P1().x, b->P1().x);
    w.A("EditAlignBottom")->trigger();
    EXPECT_EQ(a->P2().y, b->P2().y);
}

TEST_F(DesignCommands, DeleteAsksFirst)
{
    zt::RibbonWindow w;
    auto *a = AddRect(*w.Lab, {500, 400, 1500, 900});
    {
        zt::TKXScriptedPrompts prompts; // nothing selected: nothing asked
        // The command is called directly because the action is disabled with nothing selected. It
        // must return without asking anything.
        w.Commands->EditDeleteExecute();
        EXPECT_EQ(prompts.Calls().size(), 0u);
    }
    w.Select({a});
    {
        zt::TKXScriptedPrompts prompts;
        // A No answer leaves the element on the label and still selected. A Yes then deletes it,
        // disables Delete as the selection empties, and one Undo brings it back.
        prompts.AnswerMessage(idNo);
        w.A("EditDelete")->trigger();
        ASSERT_EQ(prompts.Count(zt::TPromptKind::Message), 1);
        EXPECT_EQ(prompts.Calls()[0].Text, "DELETE SELECTED ELEMENTS?");
        EXPECT_EQ(prompts.Calls()[0].Buttons, mbYesNo);
    }
    EXPECT_EQ(w.Lab->ElementCount(), 1);
    EXPECT_EQ(w.Editor->GetSelectedCount(), 1);
    {
        zt::TKXScriptedPrompts prompts;
        prompts.AnswerMessage(idYes);
        w.A("EditDelete")->trigger();
    }
    EXPECT_EQ(w.Lab->ElementCount(), 0);
    EXPECT_FALSE(w.A("EditDelete")->isEnabled());
    w.A("EditUndo")->trigger();
    EXPECT_EQ(w.Lab->ElementCount(), 1);
}

TEST_F(DesignCommands, RotationTurnsTheLabelAndTheStatusBarSaysSo)
{
    zt::RibbonWindow w;
    w.Lab->Measure()->SetLabelSizeMM(60, 35);
    w.Commands->UpdateStatusBar();
    EXPECT_EQ(w.StatBar->PanelText(3), "60.00 x 35.00 mm");
    // Rotating left swaps the shown width and height. Rotating right swaps them back.
    w.A("RotateLeft")->trigger();
    EXPECT_EQ(w.StatBar->PanelText(3), "35.00 x 60.00 mm");
    w.A("RotateRight")->trigger();
    EXPECT_EQ(w.StatBar->PanelText(3), "60.00 x 35.00 mm");
}

// ---------------------------------------------------------------------------------------
// Fonts

class FontCommands : public DesignCommands {
protected:
    void SetUp() override
    {
        // Each font test gets its own SQLite catalogue in a temporary directory, with DEF_FONTS
        // emptied. The test aborts in SetUp when the DejaVu families are not installed, since the
        // checks name them.
        DesignCommands::SetUp();
        zt::RequireWidgetApp();
        ASSERT_TRUE(dir.isValid());
        dm = std::make_unique<TDM>(dir.filePath("data.db"));
        ASSERT_TRUE(dm->ConectaDatosSqlite());
        // Each test offers its own fonts, not the ones a new catalogue starts with.
        TKXStatement(dm->Handle(), "DELETE FROM DEF_FONTS").Exec();
        const QStringList families = QFontDatabase::families();
        ASSERT_TRUE(families.contains("DejaVu Sans") && families.contains("DejaVu Serif"))
            << "the tests need the DejaVu fonts";
    }
    // AddFont inserts the name and takes MAX(ID_FONT) as the new font's identifier. An empty name
    // still makes a row, and the box must leave that row out.
    int32_t AddFont(const QString &Name)
    {
        TKXStatement(dm->Handle(), "INSERT INTO DEF_FONTS(NAME) VALUES (?)").Bind(1, Name).Exec();
        return int32_t(TKXStatement(dm->Handle(), "SELECT MAX(ID_FONT) FROM DEF_FONTS").ScalarInt(0));
    }
    // Returns the box's item texts in their shown order.
    QStringList Items(const QComboBox *Box)
    {
        QStringList out;
        for (int i = 0; i < Box->count(); ++i)
            out << Box->itemText(i);
        return out;
    }

    QTemporaryDir dir;
    // Members are destroyed in reverse order of declaration, so dm goes before the temporary
    // directory that holds its file.
    std::unique_ptr<TDM> dm;
};

TEST_F(FontCommands, TheFontBoxOffersTheInstalledCatalogueFonts)
{
    // The serif font is added before the sans one yet is listed second below. It keeps the letter
    // case stored in the catalogue, not the installed family's case.
    const int32_t serif = AddFont("dejavu serif"); // installed, in other letter case
    AddFont("Zz No Such Font");
    const int32_t sans = AddFont("DejaVu Sans");
    AddFont("");
    {
        // The stored font is set before the window is built, so the window selects it in the box
        // when it fills it.
        Opcions().FontIndex = serif;
        zt::RibbonWindow w(dm.get());
        EXPECT_EQ(Items(w.Ribbon->FontBox()), (QStringList{"DejaVu Sans", "dejavu serif"}));
        EXPECT_EQ(w.Ribbon->FontBox()->currentText(), "dejavu serif");
        // FontIDOf maps a box index back to the catalogue identifier, not to the insertion order.
        EXPECT_EQ(w.Commands->FontIDOf(0).ID, sans);
        EXPECT_EQ(w.Commands->FontIDOf(1).ID, serif);
        EXPECT_EQ(Opcions().FontIndex, serif);
        // The label's text dialogs offer the same fonts.
        TStringList list;
        w.Lab->OnGetFontListEvent(w.Lab.get(), list);
        EXPECT_EQ(list, (TStringList{u"DejaVu Sans", u"dejavu serif"}));
    }
    {
        // A stored font that is not installed: the first installed one, and its identifier.
        Opcions().FontIndex = serif + 1;
        // When the stored font is not offered, the window selects the first item and writes that
        // item's identifier back into the options.
        zt::RibbonWindow w(dm.get());
        EXPECT_EQ(w.Ribbon->FontBox()->currentText(), "DejaVu Sans");
        EXPECT_EQ(Opcions().FontIndex, sans);
    }
    {
        // No database: an empty box, the stored font kept.
        Opcions().FontIndex = 77;
        // Without a database the box stays empty and the stored index is left untouched.
        zt::RibbonWindow w(nullptr);
        EXPECT_EQ(w.Ribbon->FontBox()->count(), 0);
        EXPECT_EQ(Opcions().FontIndex, 77);
    }
}

TEST_F(FontCommands, NewTextsTakeTheRibbonsFontOtherElementsDoNot)
{
    AddFont("DejaVu Serif");
    zt::RibbonWindow w(dm.get());
    // The bold option is set after the window exists, so SyncFontActions is needed to bring the
    // ribbon's bold toggle into line. The size box's edit text is then what a new text takes as
    // its height.
    Opcions().FontBold = true;
    w.Commands->SyncFontActions();
    w.Ribbon->SizeBox()->setEditText("7.5");
    w.Editor->ShowEditorAfterInsert = false;

    w.A("InsertText")->trigger();
    const QPoint at = w.Editor->BackLab()->rect().center();
    QTest::mouseClick(w.Editor->BackLab(), Qt::LeftButton, {}, at);
    ASSERT_EQ(w.Lab->ElementCount(), 1);
    // With one element on the label, GetElement(1) is that element.
    auto *text = dynamic_cast<TKXText *>(w.Lab->GetElement(1));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->FontName(), "DejaVu Serif");
    EXPECT_FLOAT_EQ(text->FontHeight(), 7.5f);
    EXPECT_TRUE(text->Bold());
    EXPECT_FALSE(text->Italic());
    // The insertion is one step that takes the text away again.
    EXPECT_EQ(w.Lab->UndoCount(), 1);

    w.A("InsertBarcode")->trigger();
    QTest::mouseClick(w.Editor->BackLab(), Qt::LeftButton, {}, at + QPoint(0, 60));
    ASSERT_EQ(w.Lab->ElementCount(), 2);
    // Whichever of the two indices does not hold the text is the barcode, so the check does not
    // depend on where insertion puts it.
    auto *bar = dynamic_cast<TKXBarCode *>(w.Lab->GetElement(1) == text ? w.Lab->GetElement(2) : w.Lab->GetElement(1));
    ASSERT_NE(bar, nullptr);
    // A freshly built barcode gives the defaults to compare with. The inserted barcode must keep
    // them rather than take the ribbon's font.
    TKXBarCode fresh(w.Lab.get());
    EXPECT_EQ(bar->FontName(), fresh.FontName());
    EXPECT_EQ(bar->FontHeight(), fresh.FontHeight());
}

TEST_F(FontCommands, FontOfTheSelectionIsOneStepAndOnlyForTexts)
{
    AddFont("DejaVu Sans");
    AddFont("DejaVu Serif");
    zt::RibbonWindow w(dm.get());
    auto *rect = AddRect(*w.Lab, {500, 400, 1500, 900});
    auto *text = w.Lab->NewElement<TKXText>();
    text->PlaceP1({2000, 2000});
    text->SetFontName("DejaVu Sans");
    const TColor rectColour = rect->Color();
    // The text edit is its own undo step, recorded before stepsBefore is counted. The last Undo
    // must stop short of it.
    text->SetText("Earlier edit"); // a step of its own, before the font change
    const int stepsBefore = w.Lab->UndoCount();
    w.Select({rect, text});

    QComboBox *fonts = w.Ribbon->FontBox();
    fonts->setCurrentIndex(fonts->findText("DejaVu Serif"));
    // setCurrentIndex alone does not emit activated, which Qt sends only for user choices.
    // Emitting it here is what applies the font to the selection.
    emit fonts->activated(fonts->currentIndex());
    EXPECT_EQ(text->FontName(), "DejaVu Serif");
    // The rectangle is selected as well but is left unchanged, because the font is applied only to
    // texts.
    EXPECT_EQ(rect->Color(), rectColour);
    EXPECT_EQ(w.Lab->UndoCount(), stepsBefore + 1);

    // Bold and a colour: a step each; Undo takes back only the last one.
    w.A("FontBold")->trigger();
    EXPECT_TRUE(text->Bold());
    {
        zt::TKXScriptedPrompts prompts;
        // The scripted colour answer stands in for the colour dialog. The choice goes to the text
        // and is also stored in the options for new texts.
        prompts.AnswerColor(TColor(0x0000C0));
        w.A("FontColor")->trigger();
    }
    EXPECT_EQ(text->Color(), TColor(0x0000C0));
    EXPECT_EQ(Opcions().FontColor, TColor(0x0000C0));
    // Font, bold and colour make three steps. The Undos below take them back newest first, and the
    // earlier text edit survives all three.
    EXPECT_EQ(w.Lab->UndoCount(), stepsBefore + 3);
    w.A("EditUndo")->trigger();
    EXPECT_NE(text->Color(), TColor(0x0000C0));
    EXPECT_TRUE(text->Bold());
    w.A("EditUndo")->trigger();
    EXPECT_FALSE(text->Bold());
    w.A("EditUndo")->trigger();
    EXPECT_EQ(text->FontName(), "DejaVu Sans");
    EXPECT_EQ(text->Text(), "Earlier edit"); // the earlier edit is still there
}

TEST_F(FontCommands, TheFontNameIsLeftAloneUnlessTheBoxShowsAnOfferedFont)
{
    AddFont("DejaVu Sans");
    zt::RibbonWindow w(dm.get());
    auto *text = w.Lab->NewElement<TKXText>();
    text->SetFontName("Liberation Mono");
    w.Select({text});

    // A typed name that is no item: ignored, the box goes back to the font in use.
    QLineEdit *line = w.Ribbon->FontBox()->lineEdit();
    // The typed name matches no item, so the text keeps its font. The box goes back to its only
    // item, even though the text uses a font the box does not offer.
    line->setText("Typed Nonsense");
    emit line->editingFinished();
    EXPECT_EQ(text->FontName(), "Liberation Mono");
    EXPECT_EQ(w.Ribbon->FontBox()->currentText(), "DejaVu Sans");
    // The count is taken after the ignored edit, so the case-insensitive match must add exactly
    // one step.
    const int steps = w.Lab->UndoCount();

    // An item typed in other letter case is that item.
    line->setText("dejavu sans");
    emit line->editingFinished();
    EXPECT_EQ(text->FontName(), "DejaVu Sans");
    EXPECT_EQ(w.Lab->UndoCount(), steps + 1);

    // An empty box (no catalogue font installed): the style applies, the name stays.
    text->SetFontName("Liberation Mono");
    // With an empty font box and a size that is not a number, italic still applies. The font name
    // and height stay as they were.
    w.Ribbon->FontBox()->clear();
    w.Ribbon->SizeBox()->setEditText("not a number");
    const float height = text->FontHeight();
    w.A("FontItalic")->trigger();
    EXPECT_TRUE(text->Italic());
    EXPECT_EQ(text->FontName(), "Liberation Mono");
    EXPECT_EQ(text->FontHeight(), height);

    // Family names keep every character.
    const QString unicode = QString::fromUtf8("Schrift \xce\xa9 \xe6\x98\x8e\xe6\x9c\x9d");
    // The family is added with identifier 99 and applied through ApplyFontToSelection directly.
    // Its name must reach the text unchanged.
    w.Ribbon->FontBox()->addItem(unicode, 99);
    w.Ribbon->FontBox()->setCurrentIndex(0);
    w.Commands->ApplyFontToSelection();
    EXPECT_EQ(text->FontName(), unicode);
}

} // namespace

namespace {

// The label settings open the label's properties dialog on their page and the status bar
// shows what the dialog changed; the editor properties set the toggles they share.
TEST_F(DesignCommands, SettingsDialogsOpenOnTheirPagesAndTheWindowFollows)
{
    zt::RibbonWindow w;
    std::vector<int> pages;
    designer::TKXLab::SetLabelPropertiesDialog([&](designer::TKXLab &Lab, int Page) {
        pages.push_back(Page);
        Lab.Measure()->SetLabelName("Changed");
        Lab.Measure()->SetLabelSizeMM(50, 20);
        Lab.SetUnits(TKXUnits::unCM);
    });
    for (const char *name : {"ConfSize", "ConfPrint", "ConfBack", "ConfData"})
        w.A(name)->trigger();
    designer::TKXLab::SetLabelPropertiesDialog(nullptr);
    // The four settings actions open pages 0 to 3 in trigger order.
    EXPECT_EQ(pages, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(w.StatBar->PanelText(2), "Changed");
    // 50 x 20 mm read in centimetres is 5.00 x 2.00. The size box and the units group follow the
    // units set in the dialog too.
    EXPECT_EQ(w.StatBar->PanelText(3), "5.00 x 2.00 cm");
    EXPECT_EQ(w.Ribbon->SizeBox()->currentText(), "0.5");
    EXPECT_EQ(Checked(w.Actions->UnitsGroup()), std::vector<std::string>{"UnitsCM"});

    // The handler turns the grid on as the dialog would, then ends with OK. The Grid toggle must
    // reflect the editor after the dialog closes.
    designer::TKXModalScope modal([&](QDialog &d) {
        w.Editor->GridSettings().SetShow(true); // as the dialog's grid box does
        return zt::EndDialog(d, zt::DialogEnd::OkButton);
    });
    ASSERT_FALSE(w.A("Grid")->isChecked());
    w.A("ConfEditor")->trigger();
    EXPECT_TRUE(w.A("Grid")->isChecked());
}

} // namespace

namespace {

// The program options: a font chosen there is offered by the font box at once; without a
// change of the fonts the box is left as it was.
TEST_F(FontCommands, TheOptionsDialogsFontChoiceReachesTheFontBox)
{
    AddFont("DejaVu Sans");
    zt::RibbonWindow w(dm.get());
    ASSERT_TRUE(w.A("ConfOptions")->isEnabled());
    EXPECT_EQ(Items(w.Ribbon->FontBox()), QStringList{"DejaVu Sans"});
    // check builds a handler that ticks the named family in the options dialog's font list. It
    // expects exactly one exact match, then ends the dialog with OK.
    auto check = [](const char *Family) {
        return [Family](QDialog &d) {
            auto &options = dynamic_cast<TFOpProgram &>(d);
            const auto found = options.CkListFonts->findItems(Family, Qt::MatchExactly);
            EXPECT_EQ(found.size(), 1) << Family;
            if (!found.isEmpty())
                found.first()->setCheckState(Qt::Checked);
            return zt::EndDialog(d, zt::DialogEnd::OkButton);
        };
    };
    {
        designer::TKXModalScope modal(check("DejaVu Serif"));
        w.A("ConfOptions")->trigger();
    }
    EXPECT_EQ(Items(w.Ribbon->FontBox()), (QStringList{"DejaVu Sans", "DejaVu Serif"}));
    // Cancelled: nothing is written, the box stays.
    w.Ribbon->FontBox()->setCurrentIndex(1);
    {
        designer::TKXModalScope modal([](QDialog &d) { return zt::EndDialog(d, zt::DialogEnd::CancelButton); });
        w.A("ConfOptions")->trigger();
    }
    EXPECT_EQ(w.Ribbon->FontBox()->currentText(), "DejaVu Serif");
    EXPECT_EQ(Items(w.Ribbon->FontBox()), (QStringList{"DejaVu Sans", "DejaVu Serif"}));
}

} // namespace
