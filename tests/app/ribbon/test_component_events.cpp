// The window's answers to the editor, the inspector and the label: enabled commands by the
// selection, the pointer position, the pop-up menus of a right click, the inspector's number
// ranges, and the status bar's panels and clicks.
#include "MemoryDataset.h"
#include "RibbonWindow.h"
#include "ScriptedPrompts.h"

#include "elements/KXBarCode.h"
#include "elements/KXShapes.h"
#include "inspector/KXInplace.h"
#include "surface/KXBackLab.h"

#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include <set>

using namespace kx;

namespace {

TKXRect *AddRect(TKXCustomLab &Lab, TRect R)
{
    auto *r = Lab.NewElement<TKXRect>();
    r->PlacePoints({R.Left, R.Top}, {R.Right, R.Bottom});
    return r;
}

// The selection-dependent commands that are enabled, by name.
std::set<std::string> Enabled(const zt::RibbonWindow &W)
{
    std::set<std::string> out;
    for (const char *name : {"EditDelete", "EditBringToFront", "EditSendToBack", "EditCut", "EditCopy",
                             "EditAlignLeft", "EditAlignRight", "EditAlignTop", "EditAlignBottom",
                             "EditAlignFirstLeft", "EditAlignFirstRight", "EditAlignFirstTop", "EditAlignFirstBottom",
                             "SizeSameWidth", "SizeSameHeight", "SizeCenterHorz", "SizeCenterVert", "SizeSpaceHorz",
                             "SizeSpaceVert"})
        if (W.A(name)->isEnabled())
            out.insert(name);
    return out;
}

const std::set<std::string> One = {"EditDelete",    "EditBringToFront", "EditSendToBack", "EditCut",
                                   "EditCopy",      "EditAlignLeft",    "EditAlignRight", "EditAlignTop",
                                   "EditAlignBottom"};
std::set<std::string> Union(std::set<std::string> A, const std::set<std::string> &B)
{
    A.insert(B.begin(), B.end());
    return A;
}
const std::set<std::string> Two =
    Union(One, {"EditAlignFirstLeft", "EditAlignFirstRight", "EditAlignFirstTop", "EditAlignFirstBottom",
                "SizeSameWidth", "SizeSameHeight", "SizeCenterHorz", "SizeCenterVert"});
const std::set<std::string> Three = Union(Two, {"SizeSpaceHorz", "SizeSpaceVert"});

TEST(ComponentEvents, TheSelectionEnablesItsCommands)
{
    zt::RibbonWindow w;
    // Right from the start, before any selection event.
    EXPECT_EQ(Enabled(w), std::set<std::string>{});
    EXPECT_FALSE(w.A("EditUndo")->isEnabled());
    EXPECT_FALSE(w.A("EditRedo")->isEnabled());
    auto *a = AddRect(*w.Lab, {500, 400, 1500, 900});
    auto *b = AddRect(*w.Lab, {2200, 1300, 3000, 2100});
    auto *c = AddRect(*w.Lab, {4000, 2600, 5200, 3300});
    const struct {
        std::vector<TKXElement *> selected;
        const std::set<std::string> &enabled;
    } cases[] = {
        {{a}, One}, {{a, b}, Two}, {{a, b, c}, Three}, {{}, {}}, {{c, a}, Two},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.selected.size());
        w.Editor->ClearSelection();
        for (TKXElement *e : k.selected)
            w.Editor->AddToSelection(e);
        EXPECT_EQ(Enabled(w), k.enabled);
    }
    // Paste and empty-copy are not the selection's business.
    EXPECT_TRUE(w.A("EditPaste")->isEnabled());
    EXPECT_TRUE(w.A("EditEmptyCopy")->isEnabled());

    // Another label on the editor (New, Open): nothing selected, nothing to undo.
    w.Select({a, b, c});
    b->PlacePoints({2300, 1300}, {3000, 2100});
    a->SetColor(0x123456); // recorded: Undo is enabled
    ASSERT_TRUE(w.A("EditUndo")->isEnabled());
    w.Editor->ClearSelection();
    w.Lab->NewLabel();
    w.Commands->LabelReplaced();
    EXPECT_EQ(Enabled(w), std::set<std::string>{});
    EXPECT_FALSE(w.A("EditUndo")->isEnabled());
}

TEST(ComponentEvents, PositionsAndSizesReadInTheLabelsUnits)
{
    const struct {
        long double x, y;
        TKXUnits units;
        QLocale::Language language;
        const char *text;
    } cases[] = {
        {12.5L, 3, TKXUnits::unMM, QLocale::English, "12.50 x 3.00 mm"},
        {12.5L, 3, TKXUnits::unMM, QLocale::German, "12,50 x 3,00 mm"},
        {0.125L, 1.0L / 3, TKXUnits::unINCH, QLocale::English, "0.13 x 0.33 inch"},
        {0.125L, 1.0L / 3, TKXUnits::unINCH, QLocale::German, "0,13 x 0,33 inch"},
        {1234.5L, 0, TKXUnits::unCM, QLocale::English, "1,234.50 x 0.00 cm"},
        {1234.5L, 0, TKXUnits::unCM, QLocale::German, "1.234,50 x 0,00 cm"},
        {-2.5L, 7.005L, TKXUnits::unMM, QLocale::English, "-2.50 x 7.01 mm"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TKXMainCommands::SizeText(c.x, c.y, c.units, QLocale(c.language)).toStdString(), c.text);

    // The pointer over the surface: panel 4, in the label's units.
    zt::RibbonWindow w;
    w.A("UnitsINCH")->trigger();
    QTest::mouseMove(w.Editor->BackLab(), QPoint(96, 48)); // one inch across, half down at 100 %
    EXPECT_EQ(w.StatBar->PanelText(4), "1.00 x 0.50 inch");
}

TEST(ComponentEvents, RightClickOpensTheMenuThatFits)
{
    zt::RibbonWindow w;
    auto *a = AddRect(*w.Lab, {1000, 1000, 3000, 2500});
    a->SetTransparent(false); // filled: a click inside hits it
    QWidget *surface = w.Editor->BackLab();
    const QPoint empty(surface->width() - 5, surface->height() - 5);

    // Nothing copied, nothing hit: no menu.
    w.Commands->KXEditorRightMouse(w.Editor, false, 0, 0, 10, 10);
    EXPECT_FALSE(w.Ribbon->PopEditor()->isVisible());
    EXPECT_FALSE(w.Ribbon->PopupMenuSelected()->isVisible());

    // On the selection: its menu, Empty copy only when something was copied.
    w.Select({a});
    const QPoint inside(w.Editor->LabelToScreenX(2000), w.Editor->LabelToScreenY(1800));
    QTest::mouseClick(surface, Qt::RightButton, {}, inside);
    EXPECT_TRUE(w.Ribbon->PopupMenuSelected()->isVisible());
    EXPECT_FALSE(w.A("EditEmptyCopy")->isEnabled());
    w.Ribbon->PopupMenuSelected()->hide();

    w.Select({a});
    w.A("EditCopy")->trigger();
    QTest::mouseClick(surface, Qt::RightButton, {}, inside);
    EXPECT_TRUE(w.Ribbon->PopupMenuSelected()->isVisible());
    EXPECT_TRUE(w.A("EditEmptyCopy")->isEnabled());
    w.Ribbon->PopupMenuSelected()->hide();

    // Beside it with something copied: the paste menu, and Paste pastes.
    QTest::mouseClick(surface, Qt::RightButton, {}, empty);
    EXPECT_FALSE(w.Ribbon->PopupMenuSelected()->isVisible());
    EXPECT_TRUE(w.Ribbon->PopEditor()->isVisible());
    EXPECT_TRUE(w.A("EditPaste")->isEnabled());
    w.A("EditPaste")->trigger();
    EXPECT_EQ(w.Lab->ElementCount(), 2);
    w.Ribbon->PopEditor()->hide();
}

TEST(ComponentEvents, InspectorNumberRanges)
{
    const struct {
        const char *property;
        long double inc, min, max;
    } cases[] = {
        {"PenWidth", 0.01L, 0.01L, 10}, {"Distance", 0.01L, 0, 8}, {"BarWidth", 0.01L, 0.2L, 4},
        {"BHeight", 0.01L, 0.2L, 200},  {"Ratio", 0.05L, 1, 6},
        // Any other property, or one in other letter case, keeps what the inspector proposed.
        {"FontHeight", 0.5L, -1, 99},   {"barwidth", 0.5L, -1, 99},
    };
    for (const auto &c : cases) {
        long double inc = 0.5L, min = -1, max = 99;
        TKXMainCommands::KXInspectorFloatEdit(nullptr, c.property, inc, min, max);
        EXPECT_EQ(inc, c.inc) << c.property;
        EXPECT_EQ(min, c.min) << c.property;
        EXPECT_EQ(max, c.max) << c.property;
    }
}

// The window's ranges reach the inspector's number field of the real window.
TEST(ComponentEvents, TheInspectorsBarWidthFieldStopsAtItsRange)
{
    zt::RibbonWindow w;
    auto *bar = w.Lab->NewElement<TKXBarCode>();
    bar->SetP1(500, 500);
    w.Select({bar});
    w.Inspector->Inspect();
    const int row = w.Inspector->FindProp("BarWidth");
    ASSERT_GE(row, 0);
    w.Inspector->SetTopProp(row);
    QTest::mouseClick(w.Inspector->viewport(), Qt::LeftButton, {},
                      w.Inspector->GetVisibleItemRect(row - w.Inspector->TopProp(), true).center());
    auto *field = dynamic_cast<designer::TKXInplaceFloat *>(w.Inspector->EditControl());
    ASSERT_NE(field, nullptr);
    EXPECT_DOUBLE_EQ(double(field->Increment()), 0.01);
    EXPECT_DOUBLE_EQ(double(field->MinValue()), 0.2);
    EXPECT_DOUBLE_EQ(double(field->MaxValue()), 4);
}

TEST(ComponentEvents, StatusBarPanels)
{
    zt::RibbonWindow w;
    w.Lab->Measure()->SetLabelName("Parcels");
    w.Lab->Measure()->SetLabelSizeMM(60, 35);
    w.Commands->UpdateStatusBar();
    EXPECT_EQ(w.StatBar->PanelText(0), "ZANTOR 2.81");
    EXPECT_EQ(w.StatBar->PanelText(2), "Parcels");
    EXPECT_EQ(w.StatBar->PanelText(3), "60.00 x 35.00 mm");
    EXPECT_EQ(w.Commands->FCurFilterName, "Not filtered");
    // Panels at their widths, the last one to the end.
    EXPECT_EQ(w.StatBar->height(), 22);
    EXPECT_EQ(w.StatBar->PanelRect(0), QRect(0, 0, 100, 22));
    EXPECT_EQ(w.StatBar->PanelRect(4), QRect(520, 0, 130, 22));
    EXPECT_EQ(w.StatBar->PanelRect(5).left(), 650);
    EXPECT_EQ(w.StatBar->PanelRect(5).right(), w.StatBar->width() - 1);
    const struct {
        int x, panel;
    } clicks[] = {{0, 0}, {99, 0}, {100, 1}, {519, 3}, {649, 4}, {650, 5}, {1000, 5}};
    for (const auto &c : clicks)
        EXPECT_EQ(w.StatBar->PanelAt(c.x), c.panel) << c.x;

    // Painting the panel draws, it changes nothing.
    w.StatBar->grab();
    EXPECT_EQ(w.Commands->FCurFilterName, "Not filtered");
}

TEST(ComponentEvents, AClickOnTheDataPanelRunsTheFilterCommand)
{
    zt::RibbonWindow w;
    int asked = 0;
    w.Commands->FilterChooser = [&](int32_t, int32_t &) {
        ++asked;
        return false;
    };
    const int dataX = w.StatBar->PanelRect(5).left() + 30;
    // No data: the command does nothing and is disabled.
    QTest::mouseClick(w.StatBar, Qt::LeftButton, {}, QPoint(dataX, 10));
    EXPECT_EQ(asked, 0);
    EXPECT_FALSE(w.A("SelFiltro")->isEnabled());

    MemoryDataset ds("Parcels");
    w.Lab->SetLinkData(true);
    w.Lab->SetDataSet(&ds);
    w.Commands->UpdateStatusBar();
    EXPECT_TRUE(w.A("SelFiltro")->isEnabled());
    // A click on another panel does not reach the data panel; any button on it does.
    QTest::mouseClick(w.StatBar, Qt::LeftButton, {}, QPoint(w.StatBar->PanelRect(4).center().x(), 10));
    EXPECT_EQ(asked, 0);
    QTest::mouseClick(w.StatBar, Qt::RightButton, {}, QPoint(dataX, 10));
    EXPECT_EQ(asked, 1);
    w.A("SelFiltro")->trigger();
    EXPECT_EQ(asked, 2);

    // A linked external file has no saved filters.
    w.Lab->SetExtFileType(TKXExtFileType::efCsv);
    w.Commands->UpdateStatusBar();
    EXPECT_FALSE(w.A("SelFiltro")->isEnabled());
    w.Commands->SelFiltroExecute();
    EXPECT_EQ(asked, 2);
    w.Lab->SetExtFileType(TKXExtFileType::efNone);

    // Until the chooser is part of the program the command says so.
    w.Commands->FilterChooser = nullptr;
    zt::TKXScriptedPrompts prompts;
    QTest::mouseClick(w.StatBar, Qt::LeftButton, {}, QPoint(dataX, 10));
    ASSERT_EQ(prompts.Infos().size(), 1);
    EXPECT_TRUE(prompts.Infos()[0].contains("not available yet"));
    w.Lab->SetDataSet(nullptr);
}

} // namespace
