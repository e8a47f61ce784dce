/*
 * Lists the properties of the selected elements as a two-column grid of names and values, and
 * picks the active row whose in-place editor covers the value cell. Inspect builds the rows into a
 * separate vector from the property table of the selection's common class, sorting each property
 * into an editor kind with RowKind. It reads every value from the first selected element and then
 * swaps the new rows in. The rows, the active row, the top row and the split are shared by the
 * geometry, scrolling, key and mouse handlers, and UpdateScrollBar is the one place that clamps
 * the top row and moves the editor after any of them changes. While an edit is being written
 * (FApplying above zero), Inspect only records that it was asked and returns.
 */
#include "inspector/KXInspector.h"

#include "document/KXBaseLab.h"
#include "document/KXElement.h"
#include "elements/KXParagraph.h"
#include "prompts/KXCommandRunner.h"

#include <QFontMetrics>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <exception>

namespace kx::designer {

namespace {

// Floor for the row height; since it is positive, GetItemHeight also reads a cached -1 as "not
// computed yet".
constexpr int MinItemHeight = 26;
constexpr int MinSplit = 30; // the split keeps this much of either column

// Every match of property names and type names goes through this, so "fontname" finds "FontName".
bool Same(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The row's value as the grid holds it: Booleans as bool, enumerations as their ordinal,
// characters as their code, lengths and factors as double, texts as QString.
QVariant ReadValue(const TKXPropInfo &Info, TKXElementProp Kind, const TKXElement &Element)
{
    // The value as the element publishes it; the switch below only converts it to the type the
    // grid keeps.
    const QVariant v = Info.Get(Element);
    switch (Info.Kind) {
    case TKXPropKind::pkEnumeration:
        if (Kind == TKXElementProp::epBoolean)
            return v.toBool();
        return v.toInt();
    case TKXPropKind::pkChar:
        // A character that arrives as a string keeps the code of its first character, e.g. "A"
        // gives 65, and an empty string gives 0.
        if (v.typeId() == QMetaType::QString) {
            const QString s = v.toString();
            return s.isEmpty() ? 0 : int(s.at(0).unicode());
        }
        return v.toInt();
    case TKXPropKind::pkFloat:
        return v.toDouble();
    case TKXPropKind::pkString:
        return v.toString();
    default:
        return v; // integers and colours as published (int, uint)
    }
}

} // namespace

// ---------------------------------------------------------------------------------------
// Lifecycle

TKXCustomInspector::TKXCustomInspector(QWidget *Parent) : QAbstractScrollArea(Parent)
{
    resize(225, 200);
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    // The grid paints every pixel of the viewport itself.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setMouseTracking(true);
    // The scroll bar counts rows, not pixels: its value is the top row index, so one arrow click
    // moves one row.
    verticalScrollBar()->setSingleStep(1);
    // Single-shot timer: UndoWindowElapsed runs 2.5 s after the timer is last started.
    FTimerUnRe.setInterval(2500);
    FTimerUnRe.setSingleShot(true);
    connect(&FTimerUnRe, &QTimer::timeout, this, [this] { UndoWindowElapsed(); });
    // A zero interval runs RefreshDelayElapsed on the next pass of the event loop, so several
    // requests made in one pass lead to one call.
    FTimer.setInterval(0);
    FTimer.setSingleShot(true);
    connect(&FTimer, &QTimer::timeout, this, [this] { RefreshDelayElapsed(); });
    // With no rows MaxTopRow is 0, so the scroll bar starts with an empty range.
    UpdateScrollBar();
}

TKXCustomInspector::~TKXCustomInspector()
{
    // The editor's handlers must not reach a half-destroyed inspector, and a repaint that
    // waits for the timer must not be lost with it.
    FreeActiveEditor();
    FlushRefresh(false);
    // The editor must not call an inspector that is gone.
    if (kx::TKXCustomEditor *ed = Editor(); ed && ed->Inspector == this)
        ed->Inspector = nullptr;
}

TKXCustomLab *TKXCustomInspector::Label() const
{
    // Null when no editor is attached; Select below behaves the same way.
    return Editor() ? Editor()->Label() : nullptr;
}

TKXElement *TKXCustomInspector::Select() const
{
    return Editor() ? Editor()->GetSelect() : nullptr;
}

// ---------------------------------------------------------------------------------------
// Exclusions

void TKXCustomInspector::AddExcludePropety(const QString &PropName)
{
    // Duplicates are checked case-insensitively, like the lookup in BuildRows, so "Text" and
    // "text" are stored once.
    if (!FExcludeProp.contains(PropName, Qt::CaseInsensitive))
        FExcludeProp << PropName;
}

void TKXCustomInspector::ClearExcludeList()
{
    FExcludeProp.clear();
}

// ---------------------------------------------------------------------------------------
// Rows of the selection

const TKXClassInfo *TKXCustomInspector::GetCommonClass(const std::vector<const TKXElement *> &Selection)
{
    // BuildRows never passes an empty selection, because it returns first when the selected count
    // is zero or below.
    if (Selection.empty())
        return nullptr;
    // The result starts as the first element's class, and each following element may only narrow
    // it toward a common ancestor.
    const TKXClassInfo *result = &Selection.front()->ClassType();
    for (size_t i = 1; i < Selection.size(); ++i) {
        const TKXClassInfo *c = &Selection[i]->ClassType();
        if (c == result)
            continue;
        // The nearest class of this element's chain that the result descends from; the
        // element's own class counts too, so an element of an ancestor class narrows the
        // result to that class and no further.
        for (const TKXClassInfo *p = c; p; p = p->ClassParent())
            if (result->InheritsFrom(*p)) {
                // E.g. with the result at class B and an element of sibling class C that shares
                // parent P, C fails the test and P passes, so the result becomes P; an element of
                // B's ancestor A stops at A. If no class in the chain passes, the result is left
                // unchanged.
                result = p;
                break;
            }
    }
    return result;
}

// Returns false to drop the property. The checks run in order, so a TColor property named Angle is
// still a colour, and a FontName string is a font row before any text test is tried.
bool TKXCustomInspector::RowKind(const TKXPropInfo &Info, const TKXClassInfo &Listed, TKXElementProp &Kind)
{
    using E = TKXElementProp;
    const QString &n = Info.Name;
    const QString &t = Info.TypeName;
    switch (Info.Kind) {
    case TKXPropKind::pkInteger:
        if (Same(t, QStringLiteral("TColor")))
            Kind = E::epColor;
        else if (Same(n, QStringLiteral("Angle")))
            Kind = E::epAngle;
        else if (Same(n, QStringLiteral("RowCount")) || Same(n, QStringLiteral("ColCount")))
            Kind = E::epNumber;
        else
            Kind = E::epInteger;
        return true;
    case TKXPropKind::pkChar:
        Kind = E::epChar;
        return true;
    case TKXPropKind::pkEnumeration:
        if (Same(t, QStringLiteral("Boolean")))
            Kind = E::epBoolean;
        else if (Same(t, QStringLiteral("TKXTextFormat")))
            Kind = E::epAlignPara;
        else if (Same(t, QStringLiteral("TTextAlign")))
            Kind = E::epAlignText;
        else if (Same(t, QStringLiteral("TKXEleAlign")))
            Kind = E::epAlignEle;
        else
            Kind = E::epEnum;
        return true;
    case TKXPropKind::pkFloat:
        if (Same(n, QStringLiteral("Factor")))
            Kind = E::epFactor;
        else if (Same(n, QStringLiteral("Ratio")))
            Kind = E::epRatio;
        else
            Kind = E::epFloat;
        return true;
    case TKXPropKind::pkString: {
        // Only the Text property depends on the class: in paragraph classes it becomes a paragraph
        // text row, elsewhere a plain text row.
        const bool paragraph = Listed.InheritsFrom(TKXParagraph::ClassInfo());
        if (Same(n, QStringLiteral("FontName")))
            Kind = E::epFontName;
        else if (Same(n, QStringLiteral("FieldName")))
            Kind = E::epFieldName;
        else if (Same(n, QStringLiteral("EditTable")))
            Kind = E::epTable;
        else if (Same(n, QStringLiteral("EditPoly")))
            Kind = E::epDataPoly;
        else if (Same(n, QStringLiteral("FileImage")))
            Kind = E::epFileImage;
        else if (Same(n, QStringLiteral("Code")))
            Kind = E::epCode;
        else if (Same(n, QStringLiteral("Question")) || Same(n, QStringLiteral("Answer")) ||
                 Same(n, QStringLiteral("Before")) || Same(n, QStringLiteral("After")) ||
                 (Same(n, QStringLiteral("Text")) && !paragraph))
            Kind = E::epText;
        else if (Same(n, QStringLiteral("Text")))
            Kind = E::epParaText;
        else
            Kind = E::epString;
        return true;
    }
    default:
        return false; // sets, objects and events are never listed
    }
}

void TKXCustomInspector::BuildRows(std::vector<TKxProp> &Rows)
{
    kx::TKXCustomEditor *ed = Editor();
    // With nothing selected, Rows is left empty.
    if (!ed || ed->GetSelectedCount() <= 0)
        return;
    const TKXElement *first = ed->GetSelect();
    const TKXClassInfo *listed = nullptr;
    // One element lists its own class; several elements list the class common to all of them, read
    // from the editor's 1-based GetSelected.
    if (ed->GetSelectedCount() == 1) {
        listed = &first->ClassType();
    } else {
        std::vector<const TKXElement *> sel;
        sel.reserve(size_t(ed->GetSelectedCount()));
        for (int32_t i = 1; i <= ed->GetSelectedCount(); ++i)
            sel.push_back(ed->GetSelected(i));
        listed = GetCommonClass(sel);
    }
    // The data binding rows show only where there is something to bind to.
    const TKXCustomLab *lab = ed->Label();
    // Without a data link or counters, FieldName rows and an enumeration named Data are skipped
    // below.
    const bool dataRows = lab && (lab->LinkData() || lab->CounterCount() > 0);
    // Starts from the current font, so a selection without a FontName row keeps the previous font.
    QString fontName = FFontName;

    // Never null here: the selection is not empty, so GetCommonClass returns at least the first
    // element's class.
    const TKXPropTable &table = listed->Props();
    Rows.reserve(size_t(table.Count()));
    for (const TKXPropInfo &p : table) {
        if (FExcludeProp.contains(p.Name, Qt::CaseInsensitive))
            continue;
        TKXElementProp kind;
        if (!RowKind(p, *listed, kind))
            continue;
        if (!dataRows && (kind == TKXElementProp::epFieldName ||
                          (p.Kind == TKXPropKind::pkEnumeration && Same(p.Name, QStringLiteral("Data")))))
            continue;
        TKxProp row;
        // IdProp is the position of the name in FPropertyNames; if the name is not found, the row
        // keeps its default.
        for (int k = 0; k < FPropertyNames.size(); ++k)
            if (Same(FPropertyNames[k], p.Name)) {
                row.IdProp = k;
                break;
            }
        // With several elements selected, the value still comes from the first element only.
        row.Valor = ReadValue(p, kind, *first);
        row.Name = p.Name;
        row.TypeInfo = &p;
        row.Kind = kind;
        if (kind == TKXElementProp::epFontName)
            fontName = row.Valor.toString();
        Rows.push_back(std::move(row));
    }
    FFontName = fontName;
}

void TKXCustomInspector::Inspect()
{
    if (FApplying > 0) {
        // An element's setter asks for it while an edit writes: the rows are read again
        // once the edit is through, and the row being edited keeps its editor.
        FInspectAsked = true;
        return;
    }
    // Another selection, or another command's result: typed edits from here on are a new
    // step, and a repaint that waits happens now.
    EndUndoWindow();
    FlushRefresh(false);
    std::vector<TKxProp> rows;
    // The rows are built aside and swapped in only after success, so an exception leaves
    // FPropArray and the active row as they were.
    try {
        BuildRows(rows);
    } catch (const std::exception &e) {
        // Nothing half-built is shown: the list stays as it was.
        if (TKXCustomLab *lab = Label())
            lab->UIServices().ShowMessage(QString::fromStdString(e.what()));
        viewport()->update();
        return;
    }
    // The old editor goes before the swap. FActiveProp -1 then means no row is active, so any
    // later SetActiveProp sees a new index.
    FreeActiveEditor();
    FPropArray.swap(rows);
    FClickX = -1;
    FActiveProp = -1;
    UpdateScrollBar();
    viewport()->update();
}

// Returns the first case-insensitive match, or -1 when no row has that name.
int TKXCustomInspector::FindProp(const QString &Name) const
{
    for (size_t i = 0; i < FPropArray.size(); ++i)
        if (Same(FPropArray[i].Name, Name))
            return int(i);
    return -1;
}

// Rereads one row from the first selected element and repaints even when the read throws. Unlike
// RereadRow, it does not update FFontName.
void TKXCustomInspector::RefreshProperty(const QString &PropName)
{
    const TKXElement *first = Select();
    if (!first || FPropArray.empty())
        return;
    const int i = FindProp(PropName);
    if (i < 0)
        return;
    TKxProp &row = FPropArray[size_t(i)];
    try {
        row.Valor = ReadValue(*row.TypeInfo, row.Kind, *first);
    } catch (const std::exception &e) {
        if (TKXCustomLab *lab = Label())
            lab->UIServices().ShowMessage(QString::fromStdString(e.what()));
    }
    viewport()->update();
}

void TKXCustomInspector::Invalidate()
{
    viewport()->update();
}

// Does not repaint, so RefreshValues can reread every row and repaint once at the end.
void TKXCustomInspector::RereadRow(int Index)
{
    const TKXElement *first = Select();
    if (!first || Index < 0 || Index >= PropCount())
        return;
    TKxProp &row = FPropArray[size_t(Index)];
    try {
        row.Valor = ReadValue(*row.TypeInfo, row.Kind, *first);
        // Text editors show their text in the elements' font.
        if (row.Kind == TKXElementProp::epFontName)
            FFontName = row.Valor.toString();
    } catch (const std::exception &e) {
        if (TKXCustomLab *lab = Label())
            lab->UIServices().ShowMessage(QString::fromStdString(e.what()));
    }
}

void TKXCustomInspector::RefreshValues()
{
    for (int i = 0; i < PropCount(); ++i)
        RereadRow(i);
    viewport()->update();
}

// ---------------------------------------------------------------------------------------
// Geometry

int TKXCustomInspector::GetItemHeight() const
{
    if (FItemHeight >= MinItemHeight)
        return FItemHeight;
    // Cached in FItemHeight. E.g. a font 16 px high gives max(19, 26) = 26, and one 30 px high
    // gives 33.
    FItemHeight = std::max(QFontMetrics(font()).height() + 3, MinItemHeight);
    return FItemHeight;
}

int TKXCustomInspector::VisibleRows() const
{
    // Counts whole rows only; e.g. a 200 px viewport with 26 px rows shows 7.
    return viewport()->height() / GetItemHeight();
}

int TKXCustomInspector::MaxTopRow() const
{
    const int v = VisibleRows();
    // E.g. 20 rows and 7 visible give a maximum top of 14, leaving the bottom slot empty when
    // scrolled to the end; 5 rows give 0.
    return PropCount() < v ? 0 : PropCount() - v + 1;
}

// VIndex counts from the first visible row, not from row 0. The value cell starts 2 px right of
// the split and is 1 px shorter than the row; the name cell ends 2 px before the split.
QRect TKXCustomInspector::GetVisibleItemRect(int VIndex, bool EsData) const
{
    const int h = GetItemHeight();
    const int top = VIndex * h;
    if (EsData)
        return QRect(FSplit + 2, top, viewport()->width() - (FSplit + 2), h - 1);
    return QRect(0, top, FSplit - 2, h);
}

void TKXCustomInspector::SetSplitPos(int Value)
{
    // Clamped to [30, width - 30]. The upper bound is applied last, so in a viewport narrower than
    // 60 px it wins, e.g. width 50 gives 20.
    int v = std::max(Value, MinSplit);
    if (v > viewport()->width() - MinSplit)
        v = viewport()->width() - MinSplit;
    FSplit = v;
    PlaceEditor();
    viewport()->update();
}

void TKXCustomInspector::SetTopProp(int Value)
{
    // Any value is stored here, including a negative one from the wheel, because UpdateScrollBar
    // clamps it straight after.
    FTopProp = Value;
    UpdateScrollBar();
    viewport()->update();
}

void TKXCustomInspector::UpdateScrollBar()
{
    const int maxTop = MaxTopRow();
    FTopProp = std::clamp(FTopProp, 0, std::max(maxTop, 0));
    QScrollBar *sb = verticalScrollBar();
    // While the flag is set, scrollContentsBy ignores the scroll that setValue triggers, so this
    // update does not free the editor.
    FSettingScroll = true;
    sb->setRange(0, std::max(maxTop, 0));
    // One page is what the viewport shows.
    sb->setPageStep(std::max(VisibleRows(), 1));
    sb->setValue(FTopProp);
    FSettingScroll = false;
    // Reads back the value the scroll bar accepted, so FTopProp and the bar agree.
    FTopProp = sb->value();
    PlaceEditor();
}

void TKXCustomInspector::SetActiveProp(int Index)
{
    // The same index does nothing, so reopening the current row's editor needs FreeActiveEditor
    // and ShowActiveEditor, as Key_Down does on the last row.
    if (FPropArray.empty() || Index == FActiveProp)
        return;
    FreeActiveEditor();
    // Typed edits of another row are another step.
    EndUndoWindow();
    // Out-of-range indexes land on the first or last row.
    FActiveProp = std::clamp(Index, 0, PropCount() - 1);
    ShowActiveEditor();
    viewport()->update();
}

void TKXCustomInspector::ScrollInView()
{
    const int v = VisibleRows();
    // Keeps the active row between the top and the second-to-last whole visible row; e.g. with 7
    // visible rows, top 0 and active 6, the top becomes 1.
    if (FActiveProp > FTopProp && FActiveProp > FTopProp + v - 2)
        FTopProp = FActiveProp - v + 2;
    if (FActiveProp < FTopProp)
        FTopProp = FActiveProp;
    // An active row of -1, as left by Inspect, would push the top below 0; the top then returns to
    // 0 and row 0 becomes active.
    if (FTopProp < 0) {
        FTopProp = 0;
        SetActiveProp(0);
    }
}

int TKXCustomInspector::RowAt(QPoint Pos) const
{
    // Pos is in viewport coordinates; -1 means above the grid or past its last row.
    if (Pos.y() < 0)
        return -1;
    const int row = Pos.y() / GetItemHeight() + FTopProp;
    return row < PropCount() ? row : -1;
}

QString TKXCustomInspector::HintAt(QPoint Pos) const
{
    const int row = RowAt(Pos);
    if (row < 0)
        return {};
    using E = TKXElementProp;
    const TKxProp &p = FPropArray[size_t(row)];
    // Only text-like rows get a hint: their full value, which the value cell may cut off.
    switch (p.Kind) {
    case E::epString:
    case E::epFontName:
    case E::epText:
    case E::epFieldName:
    case E::epFileImage:
        return p.Valor.toString();
    default:
        return {};
    }
}

// ---------------------------------------------------------------------------------------
// Appearance

void TKXCustomInspector::SetLanguage(TKXLanguage Value)
{
    FLanguage = Value;
    viewport()->update();
}

void TKXCustomInspector::SetIniTranslate(const QString &Value)
{
    FIniTranslate = Value;
    LoadTranslation();
    viewport()->update();
}

void TKXCustomInspector::SetNamesColor(const QColor &Value)
{
    FNamesColor = Value;
    viewport()->update();
}

void TKXCustomInspector::SetValuesColor(const QColor &Value)
{
    FValuesColor = Value;
    viewport()->update();
}

void TKXCustomInspector::SetNamesAlign(TAlignment Value)
{
    FNamesAlign = Value;
    viewport()->update();
}

// ---------------------------------------------------------------------------------------
// Events

bool TKXCustomInspector::event(QEvent *Event)
{
    // Tab moves into the in-place editor rather than to the next widget.
    if (Event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(Event);
        if (k->key() == Qt::Key_Tab && k->modifiers() == Qt::NoModifier) {
            // Handled here because the base event() would use a plain Tab to move the focus to the
            // next widget before keyPressEvent sees it.
            keyPressEvent(k);
            return true;
        }
    }
    return QAbstractScrollArea::event(Event);
}

bool TKXCustomInspector::viewportEvent(QEvent *Event)
{
    if (Event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(Event);
        const QString hint = HintAt(help->pos());
        // An empty hint hides any tip that is showing; the event is taken either way.
        if (hint.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), hint, viewport());
        return true;
    }
    return QAbstractScrollArea::viewportEvent(Event);
}

void TKXCustomInspector::resizeEvent(QResizeEvent *Event)
{
    // The base class runs first so the viewport has its new size before the scroll range and the
    // split are clamped against it.
    QAbstractScrollArea::resizeEvent(Event);
    UpdateScrollBar();
    SetSplitPos(FSplit);
}

void TKXCustomInspector::changeEvent(QEvent *Event)
{
    if (Event->type() == QEvent::FontChange) {
        // -1 fails the MinItemHeight test, so GetItemHeight measures the new font.
        FItemHeight = -1;
        UpdateScrollBar(); // places the in-place editor too
        viewport()->update();
    }
    QAbstractScrollArea::changeEvent(Event);
}

void TKXCustomInspector::scrollContentsBy(int, int)
{
    // Ignores the scroll that UpdateScrollBar itself causes.
    if (FSettingScroll)
        return;
    // The scroll bar moved: the in-place editor goes, the active row stays.
    FTopProp = verticalScrollBar()->value();
    FreeActiveEditor();
    UpdateScrollBar();
    viewport()->update();
}

void TKXCustomInspector::wheelEvent(QWheelEvent *Event)
{
    // Accepted even when it carries no vertical delta, so the wheel never reaches a parent widget.
    Event->accept();
    const int delta = Event->angleDelta().y();
    if (delta == 0)
        return;
    // Partial steps (touchpads send small deltas) add up until they make a whole row; a
    // turn the other way drops what was left of the previous direction.
    if (FWheelRest != 0 && (FWheelRest > 0) != (delta > 0))
        FWheelRest = 0;
    FWheelRest += delta;
    const int h = GetItemHeight();
    // E.g. rows 26 px high and a delta of 120 give 4 rows with 16 left over; the next 120 makes
    // 136, giving 5 rows with 6 left. Division truncates toward zero, so -120 gives -4 with -16
    // left.
    const int rows = FWheelRest / h;
    FWheelRest -= rows * h;
    // Turned away from the user (positive) the list moves toward its first row.
    if (rows != 0)
        SetTopProp(FTopProp - rows);
}

void TKXCustomInspector::keyPressEvent(QKeyEvent *Event)
{
    // Any key with Shift, Ctrl or Alt goes to the base class, so Shift+Tab and shortcuts never
    // move the active row.
    if (Event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) {
        QAbstractScrollArea::keyPressEvent(Event);
        return;
    }
    if (FPropArray.empty()) {
        // With no rows the key is ignored, so a parent widget can handle it.
        Event->ignore();
        return;
    }
    switch (Event->key()) {
    case Qt::Key_Tab:
        if (QWidget *editor = ActiveEditor())
            editor->setFocus(Qt::TabFocusReason);
        break;
    case Qt::Key_PageUp:
        // A page moves one row less than the visible count; e.g. active 10 with 7 visible rows
        // becomes 4.
        SetActiveProp(std::max(FActiveProp - VisibleRows() + 1, 0));
        break;
    case Qt::Key_PageDown:
        SetActiveProp(std::min(FActiveProp + VisibleRows() - 1, PropCount() - 1));
        break;
    case Qt::Key_Up:
        if (FActiveProp > 0)
            SetActiveProp(FActiveProp - 1);
        break;
    case Qt::Key_Down:
        if (FActiveProp >= PropCount() - 1) {
            // The last row stays active and its editor opens anew.
            FreeActiveEditor();
            ShowActiveEditor();
        } else {
            SetActiveProp(FActiveProp + 1);
        }
        break;
    default:
        // Other keys return before the scroll-into-view and repaint steps below.
        QAbstractScrollArea::keyPressEvent(Event);
        return;
    }
    Event->accept();
    // Every key handled above ends here: the active row is brought into view and the scroll bar
    // and editor follow it.
    ScrollInView();
    UpdateScrollBar();
    viewport()->update();
}

bool TKXCustomInspector::UnicodeTextRow(int Row) const
{
    const TKXCustomLab *lab = Label();
    // True only when there is more than one row, the row is a plain text row, the label uses the
    // Unicode editor and FShowUnicodeEditor is set.
    return PropCount() > 1 && Row >= 0 && Row < PropCount() &&
           FPropArray[size_t(Row)].Kind == TKXElementProp::epText && lab && lab->UseUnicodeEditor() &&
           FShowUnicodeEditor;
}

void TKXCustomInspector::mousePressEvent(QMouseEvent *Event)
{
    if (Event->button() != Qt::LeftButton)
        return;
    const QPoint pos = Event->position().toPoint();
    // Inspect resets this to -1.
    FClickX = pos.x();
    setFocus(Qt::MouseFocusReason);
    // A press within 1 px of the split starts a drag; mouseMoveEvent moves the split until
    // mouseReleaseEvent clears the flag.
    if (std::abs(pos.x() - FSplit) <= 1) {
        FSplitMove = true;
        return;
    }
    const int row = pos.y() / GetItemHeight() + FTopProp;
    if (row >= PropCount())
        return;
    // A press on the name of a text row that opens the text dialog opens no in-place
    // editor; the one of the previous row goes, since it no longer edits the active row.
    if (UnicodeTextRow(row) && pos.x() < FSplit - 2) {
        if (row != FActiveProp) {
            FreeActiveEditor();
            EndUndoWindow();
        }
        FActiveProp = row;
        viewport()->update();
    } else {
        SetActiveProp(row);
    }
    ScrollInView();
    UpdateScrollBar();
    // In click mode a single press acts like a double-click: on the value cell it runs DblClick,
    // and on the name it opens the text dialog when the Unicode editor is in use.
    if (FInspectMode == TKXInspectMode::imClick) {
        if (pos.x() > FSplit + 2) {
            RunCommand([this] { DblClick(); });
        } else {
            const TKXCustomLab *lab = Label();
            if (lab && lab->UseUnicodeEditor() && FShowUnicodeEditor)
                RunCommand([this] { EditActiveText(); });
        }
        viewport()->update();
    }
}

void TKXCustomInspector::mouseDoubleClickEvent(QMouseEvent *Event)
{
    // The second press of a double-click comes as this event: it is a press first.
    mousePressEvent(Event);
    // A press that started a split drag, or click mode where the press already ran the action,
    // runs no second command.
    if (Event->button() != Qt::LeftButton || FSplitMove || FInspectMode == TKXInspectMode::imClick)
        return;
    RunCommand([this] { DblClick(); });
    viewport()->update();
}

void TKXCustomInspector::mouseMoveEvent(QMouseEvent *Event)
{
    const QPoint pos = Event->position().toPoint();
    if (FSplitMove) {
        if (pos.x() != FSplit) {
            SetSplitPos(pos.x());
            // Repaints at once so the split line keeps up with the drag.
            viewport()->repaint();
        }
        return;
    }
    const int row = RowAt(pos);
    // Dragging with only the left button held moves the active row along with the pointer.
    if (row >= 0 && hasFocus() && Event->buttons() == Qt::LeftButton) {
        SetActiveProp(row);
        ScrollInView();
        UpdateScrollBar();
        viewport()->update();
    }
    UpdateCursor(pos);
}

void TKXCustomInspector::mouseReleaseEvent(QMouseEvent *)
{
    FSplitMove = false;
}

void TKXCustomInspector::UpdateCursor(QPoint Pos)
{
    Qt::CursorShape shape = Qt::ArrowCursor;
    const int row = RowAt(Pos);
    // With a single row the cursor stays an arrow. The pointing hand appears over value cells
    // whose kind comes at or after epChar in TKXElementProp.
    if (PropCount() > 1 && row >= 0) {
        if (std::abs(Pos.x() - FSplit) <= 1)
            shape = Qt::SplitHCursor;
        else if (Pos.x() < FSplit - 1 && UnicodeTextRow(row))
            shape = Qt::DragMoveCursor;
        else if (Pos.x() > FSplit + 1 && FPropArray[size_t(row)].Kind >= TKXElementProp::epChar)
            shape = Qt::PointingHandCursor;
    }
    viewport()->setCursor(shape);
}

} // namespace kx::designer
