// The property inspector: a self-drawn grid of two columns beside the design surface, the
// name of a published property of the selected elements on the left and its value on the
// right.
//
// TKXCustomInspector lists the rows, keeps their geometry (row height from the font, the
// split between the columns, the first visible row) and moves through them with the
// scroll bar, the wheel, the mouse and the keys. It lists through the published tables
// only (document/KXProperties.h): one selected element lists its own class, several the
// nearest class in the chain that all of them share; the values are those of the first
// selected element. TKXInspector (KXInspectorComponent.h), the one the program shows,
// gives the rows their texts and draws them.
//
// Editing (KXInspectorEdit.cpp). The active row opens an in-place editor over its value
// cell (KXInplace.h): a text edit, a number field or a list by the row's kind; Booleans,
// colours, alignments and the rows with a dialog act on a double-click (a click in imClick
// mode). A new value goes to every selected element through its own setter, inside the
// editor's update bracket, so each element records its prior state and one repaint follows.
// A value is parsed and checked before anything is announced or written: a text that does
// not read as the row's kind changes no element.
//
// Undo: the first edit typed into a text edit or a number field records one step for all
// selected elements and opens a window of 2,500 ms (FTimerUnRe) in which further typed
// edits record nothing, so a burst of keystrokes is undone at once, back to the value before
// its first key. The window ends early when the selection or the active row changes or
// anything else records an undo step (another command, an undo). Lists, toggles, colours
// and pickers record one step each, whatever the number of elements.
//
// Repaint delay (TimeRefresh, 0..2000 ms): with a delay, the design editor stays without
// painting after an edit until FTimer fires, so a burst of keystrokes shares one repaint.
//
// Tests drive both timers through UndoWindowElapsed and RefreshDelayElapsed.
//
// Geometry is in pixels of the viewport (the client area left of the scroll bar).
#pragma once

#include "core/KXTypes.h"
#include "document/KXDesignerServices.h"
#include "document/KXProperties.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QStringList>
#include <QTimer>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <vector>

namespace kx {
class TKXElement;
class TKXCustomLab;
} // namespace kx

namespace kx::designer {

class TKXInplaceEdit;
class TKXInplaceFloat;
class TKXInplaceList;
class TKXInplaceWEdit;

// One listed property.
struct TKxProp {
    int32_t IdProp = 0;     // index of Name among the caption keys, 0 when absent
    bool Enabled = true;    // every built row
    QVariant Valor;         // int, bool, double or QString by Kind (a character as its code)
    QString Name;           // the published name
    const TKXPropInfo *TypeInfo = nullptr; // the entry of the listed class's table
    TKXElementProp Kind = TKXElementProp::epString;
};

class TKXCustomInspector : public QAbstractScrollArea, public TKXBaseInspector, public TObject {
public:
    // --- Lifecycle -----------------------------------------------------------------------
    explicit TKXCustomInspector(QWidget *Parent = nullptr);
    ~TKXCustomInspector() override;

    // --- What the document and the editor call -------------------------------------------
    // Lists the editor's selection again. The rows are built aside and swapped in whole: a
    // value that cannot be read leaves the previous list as it was and is reported through
    // the label's UI services.
    void Inspect() override;
    // Reads the row named PropName (ignoring case) again from the first selected element
    // and repaints; nothing else changes. No selection, no rows or no such row: nothing.
    void RefreshProperty(const QString &PropName) override;
    // Every row's value read again from the first selected element, the rows, the active
    // row and its editor kept; repaints.
    void RefreshValues();
    void Invalidate() override;

    // --- Exclusions: names never listed (compared ignoring case) -------------------------
    void AddExcludePropety(const QString &PropName);
    void ClearExcludeList();
    const QStringList &ExcludeList() const { return FExcludeProp; }

    // --- Rows ----------------------------------------------------------------------------
    const std::vector<TKxProp> &Props() const { return FPropArray; }
    int PropCount() const { return int(FPropArray.size()); }
    // Index of the first row named Name (ignoring case); -1 when none.
    int FindProp(const QString &Name) const;
    // The caption keys; a row's IdProp is its name's index here.
    const QStringList &PropertyNames() const { return FPropertyNames; }

    // The class listed for a selection: the first element's class, narrowed for each further
    // element of another class to the nearest class both descend from. Null for none.
    static const TKXClassInfo *GetCommonClass(const std::vector<const TKXElement *> &Selection);
    // The row kind of a published entry of the listed class; false when it is not listed
    // (its kind is not one of the listed value kinds).
    static bool RowKind(const TKXPropInfo &Info, const TKXClassInfo &Listed, TKXElementProp &Kind);

    // --- Geometry ------------------------------------------------------------------------
    // Row height: the font's text height + 3, at least 26 pixels.
    int GetItemHeight() const;
    int VisibleRows() const;
    // The last first row: one empty row can be scrolled into view after the last.
    int MaxTopRow() const;
    // The cell of visible row VIndex (from the first visible row): the value cell when
    // EsData, else the name cell.
    QRect GetVisibleItemRect(int VIndex, bool EsData) const;
    int SplitPos() const { return FSplit; }
    // At least 30, and at most the client width - 30 (which wins); repaints.
    void SetSplitPos(int Value);
    int TopProp() const { return FTopProp; }
    // Makes Value the first visible row (limited to 0 .. MaxTopRow) and repaints.
    void SetTopProp(int Value);
    int ActiveProp() const { return FActiveProp; }
    // Makes row Index (limited to the rows) the active one; nothing without rows.
    void SetActiveProp(int Index);
    // Scrolls so that the active row shows.
    void ScrollInView();
    // Range 0 .. MaxTopRow, page = the visible rows, position FTopProp (clamped first).
    void UpdateScrollBar();
    // The row under a viewport point, -1 when none.
    int RowAt(QPoint Pos) const;
    // The hint over a viewport point: the value of text-like rows, empty otherwise.
    QString HintAt(QPoint Pos) const;

    // --- Appearance ----------------------------------------------------------------------
    TKXLanguage Language() const { return FLanguage; }
    void SetLanguage(TKXLanguage Value);
    const QString &IniTranslate() const { return FIniTranslate; }
    // Stores the file name, reads the captions from it and repaints.
    void SetIniTranslate(const QString &Value);
    QColor NamesColor() const { return FNamesColor; }
    void SetNamesColor(const QColor &Value);
    QColor ValuesColor() const { return FValuesColor; }
    void SetValuesColor(const QColor &Value);
    TAlignment NamesAlign() const { return FNamesAlign; }
    void SetNamesAlign(TAlignment Value);
    // The font of the last FontName row built ("Arial" before any).
    const QString &FontName() const { return FFontName; }
    bool ShowUnicodeEditor() const { return FShowUnicodeEditor; }
    void SetShowUnicodeEditor(bool Value) { FShowUnicodeEditor = Value; }
    bool DropDownOnSelect() const { return FDropDownSelect; }
    void SetDropDownOnSelect(bool Value) { FDropDownSelect = Value; }
    TKXInspectMode InspectMode() const { return FInspectMode; }
    void SetInspectMode(TKXInspectMode Value) { FInspectMode = Value; }

    // The label of the linked editor, null without one.
    TKXCustomLab *Label() const;
    // The first selected element, null without one.
    TKXElement *Select() const;

    // --- Editing (KXInspectorEdit.cpp) ----------------------------------------------------
    // The in-place editor of the active row, null when none.
    QWidget *EditControl() const { return FEditControl; }
    // Applies a text to the active row's property of every selected element (the rows Text,
    // Question, Answer, Before and After; any other row only shows it); nothing when it
    // equals the row's value, letter case counting. Joins the undo window of typed edits.
    void ChangeText(const QString &Value);
    // The text dialog over a text row of the selection (TKXInspector shows it).
    virtual void EditUnicodeText(const QString &PropName, const QString &Text) = 0;
    // What a double-click on the active row's value does (also a click in imClick mode):
    // toggles a Boolean, asks for a colour, opens an alignment picker or the element's
    // dialog.
    void DblClick();
    // The text dialog for the active text row, when the list holds more than one row.
    void EditActiveText();
    // The pickers over the active row's value cell, each applied to every selected element
    // as one undo step.
    void EditEleAlign();
    void EditTextAlign();
    void EditTextFormat();

    // Delay of the design editor's repaint after an edit, 0..2000 ms; 0 repaints at once.
    // A repaint that is waiting happens at once when the delay changes.
    int TimeRefresh() const { return FTimeRefresh; }
    void SetTimeRefresh(int Value);
    // Asked whenever a number field opens, with the row's property name and the field's step
    // and limits; what it leaves in them becomes the field's.
    TKXFloatEditEvent OnFloatEdit;

    // --- Timers, for tests -----------------------------------------------------------------
    // The next typed edit records an undo step (no window is open).
    bool AllowUndo() const { return FAllowUndo; }
    // The undo window's timer runs / the repaint waits for its timer.
    bool UndoWindowOpen() const { return FTimerUnRe.isActive(); }
    bool RefreshPending() const { return FRefreshPending; }
    int UndoWindowInterval() const { return FTimerUnRe.interval(); }
    // What each timer does when it fires.
    void UndoWindowElapsed();
    void RefreshDelayElapsed();

protected:
    // --- Editing -------------------------------------------------------------------------
    // Opens the in-place editor that the active row's kind calls for, if any.
    void ShowActiveEditor();
    // Frees the in-place editor, if any (its handlers are cut first, so freeing applies
    // nothing).
    void FreeActiveEditor();
    QWidget *ActiveEditor() const { return FEditControl; }
    // The in-place editor follows its row's value cell (hidden while the row is scrolled
    // out of view).
    void PlaceEditor();

    // --- Qt events -----------------------------------------------------------------------
    bool event(QEvent *Event) override;
    bool viewportEvent(QEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;
    void changeEvent(QEvent *Event) override;
    void wheelEvent(QWheelEvent *Event) override;
    void keyPressEvent(QKeyEvent *Event) override;
    void mousePressEvent(QMouseEvent *Event) override;
    void mouseMoveEvent(QMouseEvent *Event) override;
    void mouseReleaseEvent(QMouseEvent *Event) override;
    void mouseDoubleClickEvent(QMouseEvent *Event) override;
    void scrollContentsBy(int dx, int dy) override;

    QStringList FPropertyNames; // the caption keys (filled by TKXInspector)

private:
    friend class TKXEditScope; // the update bracket of one edit (KXInspectorEdit.cpp)
    // Builds the rows of the current selection into Rows; throws what a getter throws.
    void BuildRows(std::vector<TKxProp> &Rows);
    bool UnicodeTextRow(int Row) const;
    void UpdateCursor(QPoint Pos);

    // --- Editing (KXInspectorEdit.cpp) ------------------------------------------------------
    void ShowTextEditor();
    void ShowListEditor(TKXElementProp Kind);
    void ShowFloatEditor(TKXElementProp Kind, bool Whole);
    void FillList(TKXInplaceList &List, TKXElementProp Kind);
    // The handlers of the editors: each checks its text and applies it.
    void EditChange();
    void WEditChange();
    void FloatChange();
    void ListChange();
    // A text edit's text that was not applied goes back to the row's value (Enter, focus out).
    void EditFinished();
    // Tab in an editor: the inspector takes the focus.
    bool EditorKeyDown(QKeyEvent *Key);
    // Writes Value to the active row's property of every selected element inside the update
    // bracket; Typed edits join the undo window, the others record one step. The row then
    // shows the first element's value.
    void ApplyToSelection(const QVariant &Value, bool Typed);
    void ApplyToSelection(const std::function<void(TKXElement &)> &Write, bool Typed);
    // The typed-edit window ends (the next typed edit records a step).
    void EndUndoWindow();
    // Whether the window is still the one the last typed edit opened: same selection, no
    // other step recorded since.
    bool UndoWindowStillOurs() const;
    // The repaint after an edit: at once, or when FTimer fires.
    void EndChange();
    // The design editor paints again now: always, or only when a repaint waits for FTimer.
    void FlushRefresh(bool Always);
    // The value of row Index read again from the first selected element.
    void RereadRow(int Index);
    void ChooseColor();
    // Where a picker opens: screen coordinates of the active value cell, 2 pixels wider to
    // the left.
    QRect PickerRect() const;
    // Opens a picker over the active value cell, started from the first selected element's
    // value (Default when it names no item); a kept choice goes to every selected element.
    template <class Picker, class Enum>
    void RunPicker(Enum Default, void (Picker::*Ini)(int, int, int, Enum), Enum (Picker::*Chosen)() const);
    uint64_t UndoGeneration() const;
    std::vector<uint64_t> SelectionSerials() const;

    std::vector<TKxProp> FPropArray;
    QStringList FExcludeProp;
    int FTopProp = 0;
    mutable int FItemHeight = -1; // -1: measure again
    int FActiveProp = -1;
    int FSplit = 100;
    bool FSplitMove = false;
    TKXLanguage FLanguage = TKXLanguage::kxEnglish;
    QColor FNamesColor = Qt::black;
    QColor FValuesColor = Qt::black;
    TAlignment FNamesAlign = TAlignment::taLeftJustify;
    bool FDropDownSelect = false;
    TKXInspectMode FInspectMode = TKXInspectMode::imDblClick;
    QString FIniTranslate;
    QString FFontName = QStringLiteral("Arial");
    int FClickX = -1;
    bool FShowUnicodeEditor = true;
    int FWheelRest = 0;        // wheel delta (pixels) not yet turned into whole rows
    bool FSettingScroll = false; // UpdateScrollBar is writing the scroll bar

    // Editing
    QWidget *FEditControl = nullptr; // child of the viewport; at most one
    bool Deleting = false;           // the in-place editor is being freed
    bool FIgnoreChange = false;      // an editor's text is being set, not typed
    int FTimeRefresh = 0;            // ms, 0..2000
    QTimer FTimer;                   // the delayed repaint
    bool FRefreshPending = false;    // the editor paints again when FTimer fires
    QTimer FTimerUnRe;               // 2,500 ms from the first typed edit of a burst
    bool FAllowUndo = true;          // the next typed edit records a step
    uint64_t FUndoGeneration = 0;    // the history's generation after the window's step
    std::vector<uint64_t> FUndoSelection; // the serials the window's step covered
    int FApplying = 0;               // an edit is writing to the elements
    bool FInspectAsked = false;      // Inspect was called meanwhile
};

} // namespace kx::designer
