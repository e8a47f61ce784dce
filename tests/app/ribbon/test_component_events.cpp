// The window's answers to the editor, the inspector and the label: enabled commands by the
// selection, the pointer position, the pop-up menus of a right click, the inspector's number
// ranges, and the status bar's panels and clicks.
#include "MemoryDataset.h"
#include "RibbonWindow.h"
#include "ScriptedPrompts.h"

#include "catalogue/KXLabelDefs.h"
#include "dialogs/KXModal.h"
#include "document/KXSetup.h"
#include "elements/KXBarCode.h"
#include "elements/KXShapes.h"
#include "inspector/KXInplace.h"
#include "surface/KXBackLab.h"
#include "windows/about/KXAbout.h"

#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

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
    EXPECT_EQ(w.StatBar->PanelText(0), "ZANTOR " + ProgramVersion());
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

    // Without a chooser (no database to hold saved filters) the command neither asks nor
    // says anything.
    w.Commands->FilterChooser = nullptr;
    zt::TKXScriptedPrompts prompts;
    QTest::mouseClick(w.StatBar, Qt::LeftButton, {}, QPoint(dataX, 10));
    EXPECT_TRUE(prompts.Infos().empty());
    EXPECT_TRUE(prompts.Errors().empty());
    EXPECT_EQ(asked, 2);
    w.Lab->SetDataSet(nullptr);
}

// One version, the build's, in the status bar and in the about box.
TEST(ComponentEvents, TheStatusBarAndTheAboutBoxShowTheBuildsVersion)
{
    zt::RibbonWindow w;
    TAboutBox about;
    const QString shown = about.LabVersion->text();
    ASSERT_TRUE(shown.startsWith("v. "));
    EXPECT_EQ(w.StatBar->PanelText(0), "ZANTOR " + shown.mid(3));
}

// "Set as current" in the open label-stock list: the status bar, the design surface and the
// list's own line show the new sheet at once, before the list is closed.
TEST(ComponentEvents, TheLabelStockListShowsAnAssignedSheetAtOnce)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString list = tmp.filePath("labels.dls");
    {
        QFile f(list);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Small|0|A4|0|210|297|40|20|0|0|0|0|4|12\r\nWide|1|Letter|0|1|1|4|1|0|0|0,25|0,5|2|10\r\n");
    }
    zt::RibbonWindow w;
    w.Window->resize(1000, 700);
    w.Lab->SetLabelDefs(list);
    w.Lab->Measure()->SetLabelSizeMM(60, 35);
    w.Commands->UpdateStatusBar();
    ASSERT_EQ(w.StatBar->PanelText(3), "60.00 x 35.00 mm");
    struct Seen {
        QString Status, Line;
        QSize Surface;
    };
    std::vector<Seen> seen;
    designer::TKXModalScope scope([&](QDialog &D) {
        auto *dlg = dynamic_cast<designer::TFLabelDefs *>(&D);
        EXPECT_NE(dlg, nullptr);
        if (!dlg)
            return int(QDialog::Rejected);
        dlg->show();
        seen.push_back({w.StatBar->PanelText(3), dlg->LabCurrent->text(), w.Editor->BackLab()->size()});
        for (int row : {0, 1}) {
            dlg->TV->setCurrentItem(dlg->StockNode(row));
            QTest::mouseClick(dlg->ButSetCurrent, Qt::LeftButton);
            QCoreApplication::processEvents();
            seen.push_back({w.StatBar->PanelText(3), dlg->LabCurrent->text(), w.Editor->BackLab()->size()});
        }
        return int(QDialog::Rejected);
    });
    w.A("ConfLista")->trigger();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_TRUE(seen[0].Line.startsWith("Current label: 60.00 x 35.00 mm, ")) << seen[0].Line.toStdString();
    EXPECT_EQ(seen[1].Status, "40.00 x 20.00 mm");
    EXPECT_EQ(seen[1].Line, "Current label: 40.00 x 20.00 mm, 4 x 12");
    EXPECT_EQ(seen[2].Status, "4.00 x 1.00 inch");
    EXPECT_EQ(seen[2].Line, "Current label: 4.00 x 1.00 inches, 2 x 10");
    // The surface keeps the label's proportions: 2 to 1, then 4 to 1.
    for (size_t i = 1; i < 3; ++i) {
        const double ratio = double(seen[i].Surface.width()) / seen[i].Surface.height();
        EXPECT_NEAR(ratio, i == 1 ? 2.0 : 4.0, 0.05) << i;
    }
    EXPECT_EQ(w.StatBar->PanelText(3), "4.00 x 1.00 inch");
}

} // namespace
