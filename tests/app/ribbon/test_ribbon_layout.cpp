// The ribbon as the window shows it: pages, groups and their items in order with their kind
// of button, the application menu, the right-hand column, the pop-up menus, the pictures,
// the commands that are not part of the program yet, and the edit shortcuts' scope.
#include "RibbonWindow.h"
#include "elements/KXShapes.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace kx;

namespace {

// One item as "Name:Kind": L large button, S small button with its caption, I picture only,
// C a control. A button is named by its action.
std::string ItemText(QWidget *W)
{
    // Only a tool button with a default action gets a kind letter; a tool button without one, and
    // any other widget, falls through to its own object name with ":C".
    if (auto *b = dynamic_cast<QToolButton *>(W)) {
        if (b->defaultAction()) {
            // The kind follows the button style: a button whose action is named "Print" in
            // text-under-icon style gives "Print:L". Any style outside the three gives '?', which
            // no expected list holds, so such a button fails the test.
            const char kind = b->toolButtonStyle() == Qt::ToolButtonTextUnderIcon  ? 'L'
                              : b->toolButtonStyle() == Qt::ToolButtonIconOnly      ? 'I'
                              : b->toolButtonStyle() == Qt::ToolButtonTextBesideIcon ? 'S'
                                                                                     : '?';
            return b->defaultAction()->objectName().toStdString() + ":" + kind;
        }
    }
    return W->objectName().toStdString() + ":C";
}

// Lists a menu's actions in order, each separator as "|" and every other action by its object
// name, so an unnamed action shows as an empty string.
std::vector<std::string> MenuText(const QMenu *Menu)
{
    std::vector<std::string> out;
    for (QAction *a : Menu->actions())
        out.push_back(a->isSeparator() ? "|" : a->objectName().toStdString());
    return out;
}

TEST(RibbonLayout, PagesGroupsAndItemsInOrder)
{
    zt::RibbonWindow w;
    using Items = std::vector<std::string>;
    // Each row is one group. Rows of the same page must stay in that page's group order, because
    // the expected group list of each page is built from this table.
    const struct {
        const char *page;
        const char *group;
        Items items;
    } cases[] = {
        {"RInsert", "RGTools",
         {"InsertSelection:L", "EditDelete:S", "EditBringToFront:S", "EditSendToBack:S", "LinesExtend:S", "LinesTrim:S",
          "LinesJoin:S"}},
        {"RInsert", "RGText",
         {"InsertText:S", "InsertCompoundText:S", "InsertAsk:S", "InsertSymbol:S", "InsertParagraph:S",
          "InsertPolytext:S", "InsertTable:S"}},
        {"RInsert", "RGFigures", {"InsertLine:S", "InsertRect:S", "InsertImage:S"}},
        {"RInsert", "RGBarcodes", {"InsertBarcode:S", "InsertPDF417:S", "InsertDataMatrix:S", "InsertQRCode:S"}},
        {"RInsert", "RGView",
         {"ZoomAction:S", "EditUndo:S", "EditRedo:S", "RotateLeft:I", "RotateRight:I"}},
        {"RData", "RGDataBase",
         {"CopyData:L", "Compact:L", "DataDef:L", "DataFill:L", "ExFile:L", "RecoverData:L"}},
        {"RData", "RGData", {"ConfData:L", "SelFiltro:L"}},
        {"RDesign", "RGSettings", {"ConfSize:L", "ConfBack:L", "ConfPrint:L", "ConfLista:L"}},
        {"RDesign", "RGEditor",
         {"ConfEditor:L", "SelUnits:L", "Grid:I", "OrtoLines:I", "RefLines:I", "ShowMarks:I"}},
        {"RDesign", "RGFont",
         {"RCFonts:C", "RCSizes:C", "FontBold:I", "FontItalic:I", "FontUnderline:I", "FontColor:I"}},
        {"RPrint", "RGPrint", {"Print:L", "Preview:L", "RCBPrinters:C", "RSECopies:C"}},
    };
    QTabWidget *pages = w.Ribbon->Pages();
    ASSERT_EQ(pages->count(), 4);
    const char *pageOrder[] = {"RInsert", "RData", "RDesign", "RPrint"};
    // Tab texts are checked apart from object names; the page named "RPrint" is shown as
    // "Printing".
    const char *tabs[] = {"Insert", "Data", "Design", "Printing"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(pages->widget(i)->objectName().toStdString(), pageOrder[i]);
        EXPECT_EQ(pages->tabText(i).toStdString(), tabs[i]);
    }
    // Every page's groups, in order, and nothing else.
    std::map<std::string, std::vector<std::string>> groupsOfPage;
    // Collects, per page, the groups in the order their rows appear above.
    for (const auto &c : cases)
        groupsOfPage[c.page].push_back(c.group);
    for (const char *page : pageOrder) {
        std::vector<std::string> groups;
        // The whole list from Groups() is compared, so an extra or reordered group on a page fails
        // as well as a missing one.
        for (TKXRibbonGroup *g : w.Ribbon->Groups(w.Ribbon->Page(page)))
            groups.push_back(g->objectName().toStdString());
        EXPECT_EQ(groups, groupsOfPage[page]) << page;
    }
    for (const auto &c : cases) {
        SCOPED_TRACE(c.group);
        // An ASSERT inside the loop returns from the whole test, so a missing group also skips the
        // remaining rows.
        TKXRibbonGroup *g = w.Ribbon->Group(c.group);
        ASSERT_NE(g, nullptr);
        Items items;
        for (QWidget *item : g->Items())
            items.push_back(ItemText(item));
        EXPECT_EQ(items, c.items);
        EXPECT_FALSE(g->Caption().isEmpty());
        // Only the current page's groups can be visible, so for groups on the other pages the
        // check holds through its second half.
        EXPECT_TRUE(g->isVisibleTo(w.Window.get()) || w.Ribbon->Pages()->currentWidget() != w.Ribbon->Page(c.page));
    }
    // The zoom button drops down the fifteen steps; the printer box one entry per printer.
    QMenu *zoom = w.Ribbon->ZoomButton()->menu();
    // The zoom menu holds thirteen steps from Zoom50 to Zoom500 plus ZoomWidth and ZoomFitAll,
    // fifteen entries with no separators.
    ASSERT_NE(zoom, nullptr);
    EXPECT_EQ(MenuText(zoom), (Items{"Zoom50", "Zoom75", "Zoom100", "Zoom125", "Zoom150", "Zoom175", "Zoom200",
                                     "Zoom250", "Zoom300", "Zoom350", "Zoom400", "Zoom450", "Zoom500", "ZoomWidth",
                                     "ZoomFitAll"}));
    // The printer box drops down the very menu object the ribbon returns from PrinterMenu.
    EXPECT_EQ(w.Ribbon->PrinterBox()->menu(), w.Ribbon->PrinterMenu());
    // The copies box accepts 1 to 10000 and starts at 1.
    EXPECT_EQ(w.Ribbon->CopiesBox()->minimum(), 1);
    EXPECT_EQ(w.Ribbon->CopiesBox()->maximum(), 10000);
    EXPECT_EQ(w.Ribbon->CopiesBox()->value(), 1);
    // The three boxes have fixed pixel widths: fonts 170, sizes 60, printers 320.
    EXPECT_EQ(w.Ribbon->FontBox()->width(), 170);
    EXPECT_EQ(w.Ribbon->SizeBox()->width(), 60);
    EXPECT_EQ(w.Ribbon->PrinterBox()->width(), 320);
}

TEST(RibbonLayout, MenusAndTheRightColumn)
{
    zt::RibbonWindow w;
    using Items = std::vector<std::string>;
    // The application button opens the ribbon's AppMenu itself; in the expected list each
    // separator is "|".
    EXPECT_EQ(w.Ribbon->AppButton()->menu(), w.Ribbon->AppMenu());
    EXPECT_EQ(MenuText(w.Ribbon->AppMenu()),
              (Items{"FileNew", "FileOpen", "FileSave", "FileSaveAs", "MenuTemplates", "|", "Preview", "Print", "|",
                     "Language", "ConfOptions", "|", "LinkYouTube", "About", "|", "ProgramSalir", "|",
                     "RecentDocumentsMenu"}));
    // The Language entry of the application menu carries the same submenu that the ribbon returns
    // from LanguageMenu.
    EXPECT_EQ(w.A("Language")->menu<QMenu *>(), w.Ribbon->LanguageMenu());
    EXPECT_EQ(w.Ribbon->RecentMenu()->title(), "Recent Labels");

    EXPECT_EQ(w.Ribbon->RightButtons()->objectName(), "BGRight");
    Items column;
    // Only direct children of BGRight are listed, in their child order, each by its default
    // action's object name.
    for (QToolButton *b : w.Ribbon->RightButtons()->findChildren<QToolButton *>(Qt::FindDirectChildrenOnly))
        column.push_back(b->defaultAction()->objectName().toStdString());
    EXPECT_EQ(column, (Items{"EditCopy", "EditCut", "EditPaste", "ActShowInfo", "SizeSameWidth", "SizeSameHeight",
                             "SizeSpaceHorz", "SizeSpaceVert", "EditAlignFirstLeft", "EditAlignFirstTop",
                             "EditAlignFirstRight", "EditAlignFirstBottom", "SizeCenterHorz", "SizeCenterVert",
                             "SelPrinter"}));
    // This search takes nested buttons too, so every tool button under the column, direct child or
    // not, must be 32 by 32 and have a tip.
    for (QToolButton *b : w.Ribbon->RightButtons()->findChildren<QToolButton *>()) {
        EXPECT_EQ(b->size(), QSize(32, 32));
        EXPECT_FALSE(b->toolTip().isEmpty());
    }

    // PopEditor holds only paste and empty copy; the selection pop-up groups delete, stacking
    // order, clipboard and the align entry, split by separators.
    EXPECT_EQ(MenuText(w.Ribbon->PopEditor()), (Items{"EditPaste", "EditEmptyCopy"}));
    EXPECT_EQ(MenuText(w.Ribbon->PopupMenuSelected()),
              (Items{"EditDelete", "|", "EditBringToFront", "EditSendToBack", "|", "EditCut", "EditCopy",
                     "EditEmptyCopy", "|", "MenuAlignItem"}));
    EXPECT_EQ(w.Ribbon->MenuAlign()->title(), "Align selection");
    EXPECT_EQ(MenuText(w.Ribbon->MenuAlign()),
              (Items{"EditAlignTop", "EditAlignLeft", "EditAlignRight", "EditAlignBottom"}));
    // Neither pop-up opens by itself.
    EXPECT_FALSE(w.Ribbon->PopEditor()->isVisible());
    EXPECT_FALSE(w.Ribbon->PopupMenuSelected()->isVisible());
}

TEST(RibbonLayout, EveryCommandHasItsPictureAndItsOwnTip)
{
    zt::RibbonWindow w;
    // Zoom steps such as "Zoom150" and every action whose name starts with "Units" are skipped;
    // ZoomAction, ZoomWidth and ZoomFitAll still need a picture.
    for (QAction *a : w.Actions->Actions()) {
        const QString name = a->objectName();
        // The zoom steps and the units are shown as words.
        if (name.startsWith("Zoom") && name != "ZoomAction" && name != "ZoomWidth" && name != "ZoomFitAll")
            continue;
        if (name.startsWith("Units"))
            continue;
        EXPECT_FALSE(a->icon().isNull()) << name.toStdString();
        // A set icon is not enough: it must also yield a 32 by 32 pixmap.
        EXPECT_FALSE(a->icon().pixmap(32, 32).isNull()) << name.toStdString();
    }
    // Every command is built: each one's tip is its hint or, without one, its caption, and
    // the commands that no selection governs are enabled from the start.
    auto *a = w.Lab->NewElement<TKXRect>();
    // Three rectangles are selected before the tips are read, so every command is checked while a
    // selection of several elements exists.
    auto *b = w.Lab->NewElement<TKXRect>();
    auto *c = w.Lab->NewElement<TKXRect>();
    w.Select({a, b, c});
    for (QAction *act : w.Actions->Actions()) {
        SCOPED_TRACE(act->objectName().toStdString());
        // A tip is the hint property when that is set, else the caption with every '&' removed, so
        // a caption "&Save" without a hint gives the tip "Save".
        const QString hint = act->property(HintProperty).toString();
        EXPECT_EQ(act->toolTip(), hint.isEmpty() ? QString(act->text()).remove('&') : hint);
    }
    // These commands must already be enabled with the three rectangles selected; having no hint,
    // each shows its caption as its tip.
    for (const char *name : {"ExFile", "FileNew", "FileOpen", "FileSave", "FileSaveAs", "ProgramSalir", "DataDef",
                             "DataFill", "CopyData", "RecoverData", "Compact", "ConfOptions"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(w.A(name)->isEnabled());
        EXPECT_EQ(w.A(name)->toolTip(), QString(w.A(name)->text()).remove('&'));
    }
    // Looking up an unknown command name throws.
    EXPECT_ANY_THROW(w.Actions->Action("NoSuchCommand"));
}

// Cut, copy, paste, undo and redo belong to the editor: in a line edit the keys do the line
// edit's own work and the label is left alone.
TEST(RibbonLayout, EditShortcutsWorkInTheEditorOnly)
{
    zt::RibbonWindow w;
    // The window must be active for key clicks to reach the focused widget and for its shortcuts
    // to be matched.
    w.Window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.Window.get()));
    auto *rect = w.Lab->NewElement<TKXRect>();
    // One placed and selected rectangle gives copy something to copy.
    rect->PlacePoints({500, 500}, {2000, 1500});
    w.Select({rect});
    // The spies count every firing of copy and undo, whether from a key or elsewhere.
    QSignalSpy copies(w.A("EditCopy"), &QAction::triggered);
    QSignalSpy undos(w.A("EditUndo"), &QAction::triggered);

    QLineEdit *line = w.Ribbon->FontBox()->lineEdit();
    // The font box sits on the Design page, which must be current for its line edit to be shown
    // and able to take focus.
    w.Ribbon->Pages()->setCurrentWidget(w.Ribbon->Page("RDesign"));
    line->setFocus();
    ASSERT_TRUE(line->hasFocus());
    // Selecting all first makes the typed "Abc" replace the box's text, so the later undo visibly
    // changes it.
    line->selectAll();
    QTest::keyClicks(line, "Abc");
    // Ctrl+C and Ctrl+Z go to the line edit, which copies and undoes within itself; neither
    // command's action may fire.
    QTest::keyClick(line, Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(line, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(copies.count(), 0);
    EXPECT_EQ(undos.count(), 0);
    EXPECT_FALSE(w.Editor->ElementsCopied());
    EXPECT_NE(line->text(), "Abc"); // the line edit undid its own typing
    // Nor do they reach the label from another part of the window.
    w.Inspector->setFocusPolicy(Qt::StrongFocus);
    w.Inspector->setFocus();
    ASSERT_TRUE(w.Inspector->hasFocus());
    QTest::keyClick(w.Inspector, Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(w.Inspector, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(copies.count(), 0);
    EXPECT_EQ(undos.count(), 0);

    // Only with the editor focused do the keys act on the label: copy fires once, paste adds a
    // second element, undo removes it and redo restores it, so the count goes 1, 2, 1, 2.
    w.Editor->setFocus();
    ASSERT_TRUE(w.Editor->hasFocus());
    QTest::keyClick(w.Editor, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(copies.count(), 1);
    EXPECT_TRUE(w.Editor->ElementsCopied());
    QTest::keyClick(w.Editor, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(w.Lab->ElementCount(), 2);
    QTest::keyClick(w.Editor, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(w.Lab->ElementCount(), 1);
    QTest::keyClick(w.Editor, Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(w.Lab->ElementCount(), 2);
}

} // namespace
