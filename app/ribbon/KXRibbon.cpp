/*
 * Builds the main window's ribbon from actions looked up by name: a tab widget whose pages are
 * sideways-scrolling areas of captioned groups, the application menu in the top-left corner, the
 * document name and help button in the top-right corner, a right-hand button column that the
 * window places itself, and the editor's pop-up menus. A group lays out its buttons in three ways:
 * large buttons three rows high, stacks of small buttons three to a column, or rows of given
 * widgets. The constructor builds the pages one after another and then gives every page the height
 * of the tallest one. FGroups maps each page to its groups in insertion order, and Groups() and
 * Group() answer from it. The printer list gets type-ahead through an event filter that the menu
 * owns.
 */
#include "ribbon/KXRibbon.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <map>

namespace kx {

namespace {

// Pixel sizes of the pictures on large group buttons and on small group buttons.
constexpr int LargeIcon = 32;
constexpr int SmallIcon = 16;

// The printer list as a person types into it: the letters typed within the keyboard's input
// interval highlight the first queue whose name begins with them (in any letter case);
// Return chooses the highlighted queue, and closes the list when none is.
class TTypeAheadMenu final : public QObject {
public:
    // The filter is parented to the menu, so it is deleted with the menu. It installs itself, so
    // creating it is all a caller does.
    explicit TTypeAheadMenu(QMenu &Menu) : QObject(&Menu), FMenu(Menu) { Menu.installEventFilter(this); }

protected:
    bool eventFilter(QObject *, QEvent *Event) override
    {
        // Closing the list forgets the typed letters, so the next opening starts a new search.
        // Hide is not a key press, so the event still goes on to the menu.
        if (Event->type() == QEvent::Hide)
            FTyped.clear();
        if (Event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(Event);
        // Return or Enter with an active entry is passed on (false), so the menu triggers it. With
        // no active entry the key is consumed and the list closes without a choice.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            FTyped.clear();
            if (FMenu.activeAction())
                return false; // the menu triggers it and closes
            FMenu.close();
            return true;
        }
        const QString text = key->text();
        // Only one printable character, with no modifier but Shift, extends the search. Arrows,
        // Escape and Ctrl or Alt combinations go to the menu unchanged.
        if (text.size() != 1 || !text.at(0).isPrint() || (key->modifiers() & ~Qt::ShiftModifier))
            return false;
        // A pause longer than the keyboard input interval starts a new prefix. Typing H then P
        // quickly searches "HP"; pausing before P searches "P" alone.
        if (!FClock.isValid() || FClock.elapsed() > QApplication::keyboardInputInterval())
            FTyped.clear();
        FClock.start();
        FTyped += text;
        // Ampersands are removed so that mnemonic markers do not break the match. The first
        // visible, enabled, non-separator entry wins. With no match the active entry stays, but
        // the key is still consumed (true), so the menu's own letter handling never sees it.
        for (QAction *a : FMenu.actions())
            if (a->isVisible() && a->isEnabled() && !a->isSeparator() &&
                QString(a->text()).remove(QLatin1Char('&')).startsWith(FTyped, Qt::CaseInsensitive)) {
                FMenu.setActiveAction(a);
                break;
            }
        return true;
    }

private:
    QMenu &FMenu;
    QString FTyped;
    QElapsedTimer FClock;
};
// Sizes of the right-hand column: 22-pixel pictures on 32-pixel square buttons.
constexpr int ColumnIcon = 22;   // pictures of the right-hand column
constexpr int ColumnButton = 32; // its buttons
// Large buttons are 3 * 24 = 72 pixels high, and small buttons 24 - 2 = 22. Three stacked small
// buttons plus spacing therefore roughly match one large button.
constexpr int RowHeight = 24;    // one row of small buttons; a group is three rows high

// A sunken vertical line that AddGroup puts between neighbouring groups.
QFrame *Separator(QWidget *Parent)
{
    auto *line = new QFrame(Parent);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Groups

TKXRibbonGroup::TKXRibbonGroup(const QString &Name, const QString &Caption, QWidget *Parent) : QFrame(Parent)
{
    // The buttons sit in FBlocks above the caption. FBlocks takes the stretch (factor 1), so the
    // caption stays at the bottom of the group.
    setObjectName(Name);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(4, 2, 4, 1);
    outer->setSpacing(1);
    FBlocks = new QHBoxLayout;
    FBlocks->setSpacing(2);
    outer->addLayout(FBlocks, 1);
    FCaption = new QLabel(Caption, this);
    FCaption->setObjectName(Name + QStringLiteral("Caption"));
    FCaption->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    QPalette pal = FCaption->palette();
    // The caption is drawn in a fixed dark grey, independent of the style's text colour.
    pal.setColor(QPalette::WindowText, QColor(0x50, 0x50, 0x60));
    FCaption->setPalette(pal);
    outer->addWidget(FCaption);
    // The window title mirrors the caption, so that changeEvent can keep the two in step.
    setWindowTitle(Caption);
}

QString TKXRibbonGroup::Caption() const { return FCaption->text(); }

void TKXRibbonGroup::SetCaption(const QString &Value)
{
    FCaption->setText(Value);
    // Setting the title only when it differs keeps changeEvent from setting the caption again.
    // After this line both already hold Value, so changeEvent does nothing.
    if (windowTitle() != Value)
        setWindowTitle(Value);
}

// A caption set as the group's window title (as generic code sets a widget's text) shows too.
void TKXRibbonGroup::changeEvent(QEvent *Event)
{
    // The FCaption check covers title changes that arrive before the caption label exists. The
    // text comparison stops a caption set through SetCaption from being rewritten.
    if (Event->type() == QEvent::WindowTitleChange && FCaption && FCaption->text() != windowTitle())
        FCaption->setText(windowTitle());
    QFrame::changeEvent(Event);
}

QToolButton *TKXRibbonGroup::AddLarge(QAction *Action)
{
    auto *b = new QToolButton(this);
    b->setDefaultAction(Action);
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setIconSize(QSize(LargeIcon, LargeIcon));
    b->setAutoRaise(true);
    // Fixed at three rows (72 pixels), so a large button spans the full height of a stack of small
    // ones.
    b->setFixedHeight(3 * RowHeight);
    // Never narrower than its caption.
    b->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    // Top alignment keeps large buttons level with the first row of stacks and rows in the same
    // group.
    FBlocks->addWidget(b, 0, Qt::AlignTop);
    // FItems collects every button or widget the group places, in order of addition.
    FItems.push_back(b);
    return b;
}

QToolButton *TKXRibbonGroup::SmallButton(QAction *Action, bool IconOnly)
{
    auto *b = new QToolButton(this);
    b->setDefaultAction(Action);
    b->setToolButtonStyle(IconOnly ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
    b->setIconSize(QSize(SmallIcon, SmallIcon));
    b->setAutoRaise(true);
    // 22 pixels: one row less the spacing, so three fit in a 72-pixel column.
    b->setFixedHeight(RowHeight - 2);
    return b;
}

void TKXRibbonGroup::AddStack(std::initializer_list<QAction *> Actions)
{
    QVBoxLayout *column = nullptr;
    int n = 0;
    for (QAction *a : Actions) {
        // A new column starts at every third action. The six Tools actions make two full columns.
        // The seven Text actions make three columns, the last holding one button.
        if (n % 3 == 0) {
            column = new QVBoxLayout;
            column->setSpacing(2);
            FBlocks->addLayout(column);
        }
        QToolButton *b = SmallButton(a, false);
        // MinimumExpanding lets the buttons of one column take the width of its widest caption.
        b->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
        column->addWidget(b);
        FItems.push_back(b);
        ++n;
    }
    // The stretch pushes a short last column's buttons to the top. With no actions, column stays
    // null and nothing is added.
    if (column)
        column->addStretch(1);
}

void TKXRibbonGroup::AddRows(const std::vector<TRow> &Rows)
{
    auto *column = new QVBoxLayout;
    column->setSpacing(2);
    for (const TRow &row : Rows) {
        auto *line = new QHBoxLayout;
        line->setSpacing(2);
        for (QWidget *w : row.Items) {
            // Each widget becomes a child of the group, so it is deleted with it, even if it was
            // created under another parent.
            w->setParent(this);
            line->addWidget(w);
            FItems.push_back(w);
        }
        // The trailing stretch keeps a row's widgets at its left end.
        line->addStretch(1);
        column->addLayout(line);
    }
    // The final stretch keeps the rows at the top of the group when a neighbouring block is
    // taller.
    column->addStretch(1);
    FBlocks->addLayout(column);
}

// ---------------------------------------------------------------------------------------
// The ribbon

TKXRibbon::TKXRibbon(TKXActionList &Actions, QWidget *Parent) : QWidget(Parent), FActions(Actions)
{
    setObjectName(QStringLiteral("Ribbon"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    FPages = new QTabWidget(this);
    FPages->setObjectName(QStringLiteral("RibbonPages"));
    FPages->setDocumentMode(true);
    // Tab scroll buttons let a narrow window still reach every page tab.
    FPages->setUsesScrollButtons(true);
    layout->addWidget(FPages);

    // BuildAppMenu must come first: it creates FAppMenu, which the File button drops down below.
    BuildAppMenu();
    FAppButton = new QToolButton(this);
    FAppButton->setObjectName(QStringLiteral("AppMenuButton"));
    FAppButton->setText(QStringLiteral("File"));
    FAppButton->setIcon(TKXActionList::Picture(QStringLiteral("AppMenu")));
    FAppButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    FAppButton->setToolTip(QStringLiteral("New, open, save, print, options"));
    FAppButton->setMenu(FAppMenu);
    FAppButton->setPopupMode(QToolButton::InstantPopup);
    FAppButton->setAutoRaise(true);
    // The File button sits in the tab bar's top-left corner, before the page tabs.
    FPages->setCornerWidget(FAppButton, Qt::TopLeftCorner);

    auto *right = new QWidget(this);
    auto *rightLayout = new QHBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 4, 0);
    FDocName = new QLabel(right);
    FDocName->setObjectName(QStringLiteral("RibbonDocName"));
    rightLayout->addWidget(FDocName);
    FHelpButton = new QToolButton(right);
    FHelpButton->setObjectName(QStringLiteral("RibbonHelpButton"));
    FHelpButton->setDefaultAction(Action(QStringLiteral("RibbonHelp")));
    FHelpButton->setAutoRaise(true);
    rightLayout->addWidget(FHelpButton);
    // The document name and the help button share the top-right corner in one small widget.
    FPages->setCornerWidget(right, Qt::TopRightCorner);

    // Pages appear as tabs in the order they are built: Insert, Data, Design, Printing.
    BuildInsertPage();
    BuildDataPage();
    BuildDesignPage();
    BuildPrintPage();
    BuildRightColumn();
    BuildPopups();
    // Every page as high as the highest one's groups and a scroll bar under them, so that a
    // scroll bar never covers the captions.
    int high = 0;
    // Every page comes from AddPage, so each is a QScrollArea with its group row as content. The
    // tallest content's size hint sets the common height.
    for (int i = 0; i < FPages->count(); ++i)
        high = std::max(high, static_cast<QScrollArea *>(FPages->widget(i))->widget()->sizeHint().height());
    for (int i = 0; i < FPages->count(); ++i) {
        auto *scroll = static_cast<QScrollArea *>(FPages->widget(i));
        // Each page gets the tallest content plus the horizontal scroll bar's height. With content
        // 100 and a scroll bar of 12, every page is 112 pixels high, so switching tabs never
        // changes the ribbon's height.
        scroll->setFixedHeight(high + scroll->horizontalScrollBar()->sizeHint().height());
    }
}

QWidget *TKXRibbon::AddPage(const QString &Name, const QString &Caption)
{
    // The page scrolls sideways in a narrow window; it never scrolls down.
    auto *scroll = new QScrollArea(FPages);
    scroll->setObjectName(Name);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    auto *content = new QWidget(scroll);
    content->setObjectName(Name + QStringLiteral("Groups"));
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(2, 2, 2, 0);
    row->setSpacing(2);
    // A leading stretch, before which AddGroup inserts every group, keeps the groups packed at the
    // left.
    row->addStretch(1);
    // Groups never shrink below their size: a narrow window scrolls instead of cutting
    // captions.
    row->setSizeConstraint(QLayout::SetMinimumSize);
    scroll->setWidget(content);
    FPages->addTab(scroll, Caption);
    // Creates an empty group list for the page, so Groups() finds the page even before its first
    // group.
    FGroups[scroll];
    return scroll;
}

TKXRibbonGroup *TKXRibbon::AddGroup(QWidget *Page, const QString &Name, const QString &Caption)
{
    // Page must be a widget returned by AddPage: it is cast to its scroll area, and the content's
    // layout to a horizontal box.
    auto *scroll = static_cast<QScrollArea *>(Page);
    QWidget *content = scroll->widget();
    auto *row = static_cast<QHBoxLayout *>(content->layout());
    auto &groups = FGroups[Page];
    // Before the closing stretch; a line between groups.
    if (!groups.empty())
        row->insertWidget(row->count() - 1, Separator(content));
    // Inserting at count() - 1 places the group before the closing stretch. The first group gets
    // no separator; each later one gets a line first, then the group.
    auto *g = new TKXRibbonGroup(Name, Caption, content);
    row->insertWidget(row->count() - 1, g);
    groups.push_back(g);
    return g;
}

void TKXRibbon::SetRecentMenu(QMenu *Menu)
{
    // A null menu or the current one changes nothing.
    if (!Menu || Menu == FRecentMenu)
        return;
    // The new menu takes the old one's place in the application menu before the old one is removed
    // and deleted, so the entry keeps its position at the end.
    FAppMenu->insertMenu(FRecentMenu->menuAction(), Menu);
    FAppMenu->removeAction(FRecentMenu->menuAction());
    delete FRecentMenu;
    FRecentMenu = Menu;
}

QWidget *TKXRibbon::Page(const QString &Name) const
{
    // Matches the object name given to AddPage, not the tab caption; null when no page has it.
    for (int i = 0; i < FPages->count(); ++i)
        if (FPages->widget(i)->objectName() == Name)
            return FPages->widget(i);
    return nullptr;
}

std::vector<TKXRibbonGroup *> TKXRibbon::Groups(const QWidget *Page) const
{
    const auto it = FGroups.find(Page);
    // Returns a copy of the list; an unknown page gives an empty list.
    return it == FGroups.end() ? std::vector<TKXRibbonGroup *>{} : it->second;
}

TKXRibbonGroup *TKXRibbon::Group(const QString &Name) const
{
    // Searches the pages in tab order and returns the first group with that object name, or null.
    for (int i = 0; i < FPages->count(); ++i)
        for (TKXRibbonGroup *g : Groups(FPages->widget(i)))
            if (g->objectName() == Name)
                return g;
    return nullptr;
}

void TKXRibbon::SetPageCaption(const QString &Name, const QString &Caption)
{
    // An unknown page name is ignored.
    if (QWidget *p = Page(Name))
        FPages->setTabText(FPages->indexOf(p), Caption);
}

void TKXRibbon::SetDocumentName(const QString &Value) { FDocName->setText(Value); }

QString TKXRibbon::DocumentName() const { return FDocName->text(); }

void TKXRibbon::BuildAppMenu()
{
    FAppMenu = new QMenu(this);
    FAppMenu->setObjectName(QStringLiteral("AppMenu"));
    auto add = [this](const char *Name) { FAppMenu->addAction(Action(QString::fromLatin1(Name))); };
    add("FileNew");
    add("FileOpen");
    add("FileSave");
    add("FileSaveAs");
    add("MenuTemplates");
    FAppMenu->addSeparator();
    add("Preview");
    add("Print");
    FAppMenu->addSeparator();
    // The language submenu is created empty here and hangs under the Language action.
    FLanguageMenu = new QMenu(QStringLiteral("Language"), FAppMenu);
    FLanguageMenu->setObjectName(QStringLiteral("LanguageMenu"));
    QAction *language = Action(QStringLiteral("Language"));
    language->setMenu(FLanguageMenu);
    FAppMenu->addAction(language);
    add("ConfOptions");
    FAppMenu->addSeparator();
    add("LinkYouTube");
    add("About");
    FAppMenu->addSeparator();
    add("ProgramSalir");
    FAppMenu->addSeparator();
    // A placeholder recent-labels submenu at the end of the application menu, replaced in place by
    // SetRecentMenu.
    FRecentMenu = new QMenu(QStringLiteral("Recent Labels"), FAppMenu);
    FRecentMenu->setObjectName(QStringLiteral("RecentDocuments"));
    FRecentMenu->menuAction()->setObjectName(QStringLiteral("RecentDocumentsMenu"));
    FAppMenu->addMenu(FRecentMenu);
}

void TKXRibbon::BuildInsertPage()
{
    auto A = [this](const char *Name) { return Action(QString::fromLatin1(Name)); };
    QWidget *page = AddPage(QStringLiteral("RInsert"), QStringLiteral("Insert"));

    TKXRibbonGroup *tools = AddGroup(page, QStringLiteral("RGTools"), QStringLiteral("Tools"));
    tools->AddLarge(A("InsertSelection"));
    tools->AddStack({A("EditDelete"), A("EditBringToFront"), A("EditSendToBack"), A("LinesExtend"), A("LinesTrim"),
                     A("LinesJoin")});

    TKXRibbonGroup *text = AddGroup(page, QStringLiteral("RGText"), QStringLiteral("Text"));
    text->AddStack({A("InsertText"), A("InsertCompoundText"), A("InsertAsk"), A("InsertSymbol"), A("InsertParagraph"),
                    A("InsertPolytext"), A("InsertTable")});

    TKXRibbonGroup *figures = AddGroup(page, QStringLiteral("RGFigures"), QStringLiteral("Drawing"));
    figures->AddStack({A("InsertLine"), A("InsertRect"), A("InsertImage")});

    TKXRibbonGroup *codes = AddGroup(page, QStringLiteral("RGBarcodes"), QStringLiteral("Barcodes"));
    codes->AddStack({A("InsertBarcode"), A("InsertPDF417"), A("InsertDataMatrix"), A("InsertQRCode")});

    TKXRibbonGroup *view = AddGroup(page, QStringLiteral("RGView"), QStringLiteral("View"));
    // The zoom button shows the current step and drops down the steps.
    FZoomButton = view->SmallButton(A("ZoomAction"), false);
    FZoomButton->setObjectName(QStringLiteral("ZoomButton"));
    auto *zoomMenu = new QMenu(FZoomButton);
    zoomMenu->setObjectName(QStringLiteral("ZoomMenu"));
    for (QAction *z : FActions.ZoomActions())
        zoomMenu->addAction(z);
    FZoomButton->setMenu(zoomMenu);
    FZoomButton->setPopupMode(QToolButton::InstantPopup);
    // A minimum width keeps the button from changing size as the zoom step's caption changes
    // length.
    FZoomButton->setMinimumWidth(96);
    // Three rows: zoom; undo and redo with captions; the rotations as pictures only.
    view->AddRows({{{FZoomButton}},
                   {{view->SmallButton(A("EditUndo"), false), view->SmallButton(A("EditRedo"), false)}},
                   {{view->SmallButton(A("RotateLeft"), true), view->SmallButton(A("RotateRight"), true)}}});
}

void TKXRibbon::BuildDataPage()
{
    auto A = [this](const char *Name) { return Action(QString::fromLatin1(Name)); };
    QWidget *page = AddPage(QStringLiteral("RData"), QStringLiteral("Data"));
    TKXRibbonGroup *base = AddGroup(page, QStringLiteral("RGDataBase"), QStringLiteral("Database"));
    // Each database command gets a large button, in this order.
    for (const char *name : {"CopyData", "Compact", "DataDef", "DataFill", "ExFile", "RecoverData"})
        base->AddLarge(A(name));
    TKXRibbonGroup *data = AddGroup(page, QStringLiteral("RGData"), QStringLiteral("Edit Data"));
    data->AddLarge(A("ConfData"));
    data->AddLarge(A("SelFiltro"));
}

void TKXRibbon::BuildDesignPage()
{
    auto A = [this](const char *Name) { return Action(QString::fromLatin1(Name)); };
    QWidget *page = AddPage(QStringLiteral("RDesign"), QStringLiteral("Design"));
    TKXRibbonGroup *settings = AddGroup(page, QStringLiteral("RGSettings"), QStringLiteral("Label settings"));
    for (const char *name : {"ConfSize", "ConfBack", "ConfPrint", "ConfLista"})
        settings->AddLarge(A(name));

    TKXRibbonGroup *editor = AddGroup(page, QStringLiteral("RGEditor"), QStringLiteral("Editor"));
    editor->AddLarge(A("ConfEditor"));
    editor->AddLarge(A("SelUnits"));
    // Two rows of picture-only toggles beside the two large editor buttons.
    editor->AddRows({{{editor->SmallButton(A("Grid"), true), editor->SmallButton(A("OrtoLines"), true)}},
                     {{editor->SmallButton(A("RefLines"), true), editor->SmallButton(A("ShowMarks"), true)}}});

    TKXRibbonGroup *font = AddGroup(page, QStringLiteral("RGFont"), QStringLiteral("Font"));
    FRCFonts = new QComboBox(font);
    FRCFonts->setObjectName(QStringLiteral("RCFonts"));
    // Editable so that a font can be typed, but NoInsert, so typed text never adds an entry to the
    // list.
    FRCFonts->setEditable(true);
    FRCFonts->setInsertPolicy(QComboBox::NoInsert);
    FRCFonts->setFixedWidth(170);
    FRCFonts->setToolTip(QStringLiteral("Font of new texts and of the selected texts"));
    FRCSizes = new QComboBox(font);
    FRCSizes->setObjectName(QStringLiteral("RCSizes"));
    FRCSizes->setEditable(true);
    FRCSizes->setInsertPolicy(QComboBox::NoInsert);
    FRCSizes->setFixedWidth(60);
    FRCSizes->setToolTip(QStringLiteral("Height of the text in the label's units"));
    // First row: font and size boxes; second row: style toggles and the colour button.
    font->AddRows({{{FRCFonts, FRCSizes}},
                   {{font->SmallButton(A("FontBold"), true), font->SmallButton(A("FontItalic"), true),
                     font->SmallButton(A("FontUnderline"), true), font->SmallButton(A("FontColor"), true)}}});
}

void TKXRibbon::BuildPrintPage()
{
    auto A = [this](const char *Name) { return Action(QString::fromLatin1(Name)); };
    QWidget *page = AddPage(QStringLiteral("RPrint"), QStringLiteral("Printing"));
    TKXRibbonGroup *print = AddGroup(page, QStringLiteral("RGPrint"), QStringLiteral("Printing"));
    print->AddLarge(A("Print"));
    print->AddLarge(A("Preview"));
    // The printer box is a tool button rather than a combo box: its text shows the chosen queue,
    // and its menu is filled from outside the ribbon.
    FRCBPrinters = new QToolButton(print);
    FRCBPrinters->setObjectName(QStringLiteral("RCBPrinters"));
    FRCBPrinters->setFixedWidth(320);
    FRCBPrinters->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    FRCBPrinters->setIcon(TKXActionList::Picture(QStringLiteral("Printer")));
    FRCBPrinters->setIconSize(QSize(SmallIcon, SmallIcon));
    FRCBPrinters->setPopupMode(QToolButton::InstantPopup);
    FRCBPrinters->setToolTip(QStringLiteral("Printer"));
    FPrinterMenu = new QMenu(FRCBPrinters);
    FPrinterMenu->setObjectName(QStringLiteral("PrinterMenu"));
    FRCBPrinters->setMenu(FPrinterMenu);
    // Gives the printer list type-ahead; the filter object is owned by the menu.
    new TTypeAheadMenu(*FPrinterMenu);
    FRSECopies = new QSpinBox(print);
    FRSECopies->setObjectName(QStringLiteral("RSECopies"));
    // Copies range from 1 to 10000; the box starts at 1.
    FRSECopies->setRange(1, 10000);
    FRSECopies->setValue(1);
    FRSECopies->setFixedWidth(70);
    FRSECopies->setToolTip(QStringLiteral("Copies number to print"));
    // The copies box carries no caption of its own: it shows what it counts.
    FRSECopies->setSuffix(QStringLiteral(" \u00D7"));
    print->AddRows({{{FRCBPrinters}}, {{FRSECopies}}});
}

void TKXRibbon::BuildRightColumn()
{
    // The buttons scroll in a window too short for all of them rather than holding the
    // window's height.
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("BGRightScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // With a fixed horizontal policy and AdjustToContents, the column's width follows its buttons.
    scroll->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    scroll->setWidgetResizable(true);
    scroll->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    // Hidden until the window places it beside the design area.
    scroll->hide(); // the window places it beside the design area
    FRightButtons = new QWidget(scroll);
    FRightButtons->setObjectName(QStringLiteral("BGRight"));
    auto *column = new QVBoxLayout(FRightButtons);
    column->setContentsMargins(2, 2, 2, 2);
    column->setSpacing(1);
    for (const char *name : {"EditCopy", "EditCut", "EditPaste", "ActShowInfo", "SizeSameWidth", "SizeSameHeight",
                             "SizeSpaceHorz", "SizeSpaceVert", "EditAlignFirstLeft", "EditAlignFirstTop",
                             "EditAlignFirstRight", "EditAlignFirstBottom", "SizeCenterHorz", "SizeCenterVert",
                             "SelPrinter"}) {
        auto *b = new QToolButton(FRightButtons);
        b->setDefaultAction(Action(QString::fromLatin1(name)));
        b->setIconSize(QSize(ColumnIcon, ColumnIcon));
        // Fixed 32-pixel squares around 22-pixel pictures, one button per action, top to bottom in
        // this order.
        b->setFixedSize(ColumnButton, ColumnButton);
        b->setAutoRaise(true);
        column->addWidget(b);
    }
    // The stretch keeps the buttons at the top when the column is taller than they need.
    column->addStretch(1);
    scroll->setWidget(FRightButtons);
    FRight = scroll;
}

void TKXRibbon::BuildPopups()
{
    auto A = [this](const char *Name) { return Action(QString::fromLatin1(Name)); };
    // The menu for a right click on empty design space: paste and empty copy.
    FPopEditor = new QMenu(this);
    FPopEditor->setObjectName(QStringLiteral("PopEditor"));
    FPopEditor->addAction(A("EditPaste"));
    FPopEditor->addAction(A("EditEmptyCopy"));

    // The menu for a right click on a selection. Separators divide delete, stacking order,
    // clipboard and alignment.
    FPopSelected = new QMenu(this);
    FPopSelected->setObjectName(QStringLiteral("PopupMenuSelected"));
    FPopSelected->addAction(A("EditDelete"));
    FPopSelected->addSeparator();
    FPopSelected->addAction(A("EditBringToFront"));
    FPopSelected->addAction(A("EditSendToBack"));
    FPopSelected->addSeparator();
    FPopSelected->addAction(A("EditCut"));
    FPopSelected->addAction(A("EditCopy"));
    FPopSelected->addAction(A("EditEmptyCopy"));
    FPopSelected->addSeparator();
    // The alignment submenu's own action gets an object name, so it can be found like any other
    // entry.
    FMenuAlign = new QMenu(QStringLiteral("Align selection"), FPopSelected);
    FMenuAlign->setObjectName(QStringLiteral("MenuAlign"));
    FMenuAlign->menuAction()->setObjectName(QStringLiteral("MenuAlignItem"));
    for (const char *name : {"EditAlignTop", "EditAlignLeft", "EditAlignRight", "EditAlignBottom"})
        FMenuAlign->addAction(A(name));
    FPopSelected->addMenu(FMenuAlign);
}

void TKXRibbon::ScopeShortcuts(QWidget *Widget)
{
    // Adds the clipboard and undo/redo actions to Widget, so their shortcuts can fire while it has
    // focus, as each action's shortcut context allows.
    for (const char *name : {"EditCut", "EditCopy", "EditPaste", "EditUndo", "EditRedo"})
        Widget->addAction(Action(QString::fromLatin1(name)));
}

} // namespace kx
