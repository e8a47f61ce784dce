// The ribbon of the main window: the application menu button, four pages of captioned
// groups of tool buttons (Insert, Data, Design, Print) and the help button, all bound to the
// actions of TKXActionList; beside it, built here too, the column of buttons at the right
// of the design area (BGRight) and the two pop-up menus of the design surface.
//
// Buttons come in three kinds: large (32-pixel picture, caption under it), small (16-pixel
// picture, caption beside it, stacked three high) and picture only. Every page, group,
// menu and control carries its name as objectName, so the translation and the tests find it.
// A narrow window scrolls a page sideways rather than cutting its captions.
#pragma once

#include "ribbon/KXActionList.h"

#include <QFrame>
#include <QWidget>

#include <initializer_list>
#include <map>
#include <vector>

class QComboBox;
class QLabel;
class QMenu;
class QSpinBox;
class QTabWidget;
class QToolButton;
class QGridLayout;
class QHBoxLayout;

namespace kx {

// One captioned group of a page: its items in a row of blocks, the caption under them.
class TKXRibbonGroup : public QFrame {
public:
    TKXRibbonGroup(const QString &Name, const QString &Caption, QWidget *Parent);

    QString Caption() const;
    void SetCaption(const QString &Value);

    // A large button.
    QToolButton *AddLarge(QAction *Action);
    // Small buttons with their captions, stacked three high (a new column every third).
    void AddStack(std::initializer_list<QAction *> Actions);
    // Rows of items (buttons or controls) stacked in one block; IconsOnly drops the captions.
    struct TRow {
        std::vector<QWidget *> Items;
    };
    void AddRows(const std::vector<TRow> &Rows);
    QToolButton *SmallButton(QAction *Action, bool IconOnly);

    // The items in the order they were added (buttons and controls).
    const std::vector<QWidget *> &Items() const { return FItems; }

protected:
    void changeEvent(QEvent *Event) override;

private:
    QHBoxLayout *FBlocks = nullptr;
    QLabel *FCaption = nullptr;
    std::vector<QWidget *> FItems;
};

class TKXRibbon : public QWidget {
public:
    explicit TKXRibbon(TKXActionList &Actions, QWidget *Parent = nullptr);

    TKXActionList &Actions() const { return FActions; }
    QAction *Action(const QString &Name) const { return FActions.Action(Name); }

    // --- Pages and groups --------------------------------------------------------------------
    QTabWidget *Pages() const { return FPages; }
    // The page of that name (RInsert, RData, RDesign, RPrint); null when none.
    QWidget *Page(const QString &Name) const;
    // The groups of a page, in order.
    std::vector<TKXRibbonGroup *> Groups(const QWidget *Page) const;
    TKXRibbonGroup *Group(const QString &Name) const;
    // Sets a page's tab caption.
    void SetPageCaption(const QString &Name, const QString &Caption);

    // --- Application menu --------------------------------------------------------------------
    QToolButton *AppButton() const { return FAppButton; }
    QMenu *AppMenu() const { return FAppMenu; }
    // The "Language" entry's sub-menu (the language files) and the recent labels.
    QMenu *LanguageMenu() const { return FLanguageMenu; }
    QMenu *RecentMenu() const { return FRecentMenu; }
    // Shows Menu (the window's recent labels) in the application menu in place of the
    // ribbon's own, at the same place.
    void SetRecentMenu(QMenu *Menu);
    QToolButton *HelpButton() const { return FHelpButton; }
    // The document name shown at the ribbon's right ("LABEL - Untitled.eti").
    void SetDocumentName(const QString &Value);
    QString DocumentName() const;

    // --- Controls ------------------------------------------------------------------------------
    QToolButton *ZoomButton() const { return FZoomButton; }
    QComboBox *FontBox() const { return FRCFonts; }
    QComboBox *SizeBox() const { return FRCSizes; }
    // The printer box: its drop-down lists one action per printer.
    QToolButton *PrinterBox() const { return FRCBPrinters; }
    QMenu *PrinterMenu() const { return FPrinterMenu; }
    QSpinBox *CopiesBox() const { return FRSECopies; }

    // --- Beside the ribbon ---------------------------------------------------------------------
    // The column of buttons for the right edge of the design area (scrolling when the window
    // is short); the window places it. RightButtons is the column itself (BGRight).
    QWidget *RightColumn() const { return FRight; }
    QWidget *RightButtons() const { return FRightButtons; }
    QMenu *PopEditor() const { return FPopEditor; }
    QMenu *PopupMenuSelected() const { return FPopSelected; }
    QMenu *MenuAlign() const { return FMenuAlign; }

    // The edit shortcuts (cut, copy, paste, undo, redo) work while the focus is in Widget
    // and its children (the design editor) and nowhere else.
    void ScopeShortcuts(QWidget *Widget);

private:
    QWidget *AddPage(const QString &Name, const QString &Caption);
    TKXRibbonGroup *AddGroup(QWidget *Page, const QString &Name, const QString &Caption);
    void BuildAppMenu();
    void BuildInsertPage();
    void BuildDataPage();
    void BuildDesignPage();
    void BuildPrintPage();
    void BuildRightColumn();
    void BuildPopups();

    TKXActionList &FActions;
    // The groups of each page, in order (TKXRibbonGroup has no meta-object of its own, so
    // findChildren cannot tell it from other frames).
    std::map<const QWidget *, std::vector<TKXRibbonGroup *>> FGroups;
    QTabWidget *FPages = nullptr;
    QToolButton *FAppButton = nullptr;
    QMenu *FAppMenu = nullptr;
    QMenu *FLanguageMenu = nullptr;
    QMenu *FRecentMenu = nullptr;
    QToolButton *FHelpButton = nullptr;
    QLabel *FDocName = nullptr;
    QToolButton *FZoomButton = nullptr;
    QComboBox *FRCFonts = nullptr;
    QComboBox *FRCSizes = nullptr;
    QToolButton *FRCBPrinters = nullptr;
    QMenu *FPrinterMenu = nullptr;
    QSpinBox *FRSECopies = nullptr;
    QWidget *FRight = nullptr;
    QWidget *FRightButtons = nullptr;
    QMenu *FPopEditor = nullptr;
    QMenu *FPopSelected = nullptr;
    QMenu *FMenuAlign = nullptr;
};

} // namespace kx
