// The editing half of the inspector: the in-place editors, the changes they apply to the
// selection, the undo window of typed edits, the delayed repaint and the double-click
// actions (toggles, colours, pickers, dialogs).
#include "inspector/KXInspector.h"

#include "controls/KXAlignPickers.h"
#include "dialogs/KXDialogEdit.h"
#include "dialogs/KXModal.h"
#include "document/KXBaseLab.h"
#include "document/KXElement.h"
#include "elements/KXImage.h"
#include "elements/KXSymbol.h"
#include "inspector/KXInplace.h"
#include "prompts/KXCommandRunner.h"
#include "prompts/KXPrompts.h"

#include <QApplication>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>
#include <cmath>
#include <limits>

namespace kx::designer {

namespace {

constexpr int UndoWindowMs = 2500; // typed edits within this time of the first are one step
constexpr int MaxTimeRefresh = 2000;

// A whole number as an integer row takes it: optional sign and digits, blanks around
// allowed, within 32 bits.
bool ParseWhole(const QString &Text, int &Value)
{
    bool ok = false;
    const int v = Text.trimmed().toInt(&ok, 10);
    if (ok)
        Value = v;
    return ok;
}

int32_t ClampToInt(long double Value)
{
    if (!(Value == Value))
        return 0;
    if (Value >= static_cast<long double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (Value <= static_cast<long double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(std::llround(static_cast<double>(Value)));
}

// The row names whose texts ChangeText writes; any other row only shows the text.
bool ChangeTextRow(const QString &Name)
{
    for (const char *n : {"Text", "Question", "Answer", "Before", "After"})
        if (Name == QLatin1String(n))
            return true;
    return false;
}

// The value as its in-place editor shows it.
QString ValueAsText(const TKxProp &Row)
{
    return Row.Valor.toString();
}

// Runs an edit started by a person (a key, a click, a choice): an error is shown once and
// goes no further.
void Run(const std::function<void()> &Edit)
{
    RunCommand(Edit);
}

} // namespace

// ---------------------------------------------------------------------------------------
// The update bracket of one edit: painting off and the announced undo count from the
// constructor; recording back to one change per step when it ends, and painting back on at
// once unless the edit hands the repaint on (Done).
class TKXEditScope {
public:
    TKXEditScope(TKXCustomInspector &Inspector, kx::TKXCustomEditor &Editor, TKXCustomLab *Lab, int32_t Count)
        : FInspector(Inspector), FEditor(Editor), FLab(Lab)
    {
        ++FInspector.FApplying;
        FEditor.BeginUpdate();
        if (FLab)
            FLab->SetUnReIni(Count);
    }
    ~TKXEditScope()
    {
        if (FLab)
            FLab->SetUnReIni(1);
        --FInspector.FApplying;
        if (!FDone)
            FEditor.EndUpdate(false);
    }
    TKXEditScope(const TKXEditScope &) = delete;
    TKXEditScope &operator=(const TKXEditScope &) = delete;
    void Done() { FDone = true; }

private:
    TKXCustomInspector &FInspector;
    kx::TKXCustomEditor &FEditor;
    TKXCustomLab *FLab;
    bool FDone = false;
};

// ---------------------------------------------------------------------------------------
// In-place editors

void TKXCustomInspector::ShowActiveEditor()
{
    if (FActiveProp < 0 || FActiveProp >= PropCount())
        return;
    using E = TKXElementProp;
    const TKXElementProp kind = FPropArray[size_t(FActiveProp)].Kind;
    switch (kind) {
    case E::epString:
    case E::epInteger:
    case E::epText:
        ShowTextEditor();
        break;
    case E::epFloat:
    case E::epRatio:
    case E::epFactor:
        ShowFloatEditor(kind, false);
        break;
    case E::epNumber:
        ShowFloatEditor(kind, true);
        break;
    case E::epEnum:
    case E::epFontName:
    case E::epFieldName:
    case E::epAngle:
        ShowListEditor(kind);
        break;
    default:
        break; // Booleans and the kinds from epChar on act on a double-click
    }
}

void TKXCustomInspector::FreeActiveEditor()
{
    if (!FEditControl)
        return;
    Deleting = true;
    QWidget *editor = FEditControl;
    FEditControl = nullptr;
    // Nothing the editor does from here on (losing the focus, being freed) is an edit.
    editor->blockSignals(true);
    if (auto *e = dynamic_cast<TKXInplaceEdit *>(editor))
        e->OnKeyDown = nullptr;
    else if (auto *w = dynamic_cast<TKXInplaceWEdit *>(editor)) {
        w->OnKeyDown = nullptr;
        w->OnChange = nullptr;
    } else if (auto *f = dynamic_cast<TKXInplaceFloat *>(editor)) {
        f->OnKeyDown = nullptr;
        f->OnChange = nullptr;
    } else if (auto *l = dynamic_cast<TKXInplaceList *>(editor)) {
        if (l->lineEdit())
            l->lineEdit()->blockSignals(true);
    }
    if (editor->isAncestorOf(QApplication::focusWidget()) || editor->hasFocus())
        setFocus(Qt::OtherFocusReason);
    editor->hide();
    // Freed once control is back in the event loop: the editor may be the sender of the
    // signal that led here.
    editor->deleteLater();
    Deleting = false;
}

void TKXCustomInspector::PlaceEditor()
{
    if (!FEditControl)
        return;
    const int v = FActiveProp - FTopProp;
    if (FActiveProp < 0 || v < 0 || v > VisibleRows()) {
        FEditControl->hide();
        return;
    }
    QRect cell = GetVisibleItemRect(v, true);
    // The edits leave the row's bottom line in view; the list covers the whole cell.
    if (!dynamic_cast<TKXInplaceList *>(FEditControl))
        cell.adjust(0, 0, 0, -1);
    FEditControl->setGeometry(cell);
    FEditControl->show();
}

void TKXCustomInspector::ShowTextEditor()
{
    const TKxProp &row = FPropArray[size_t(FActiveProp)];
    QFont f = font();
    // In the element's own font, so the text shows as it prints.
    f.setFamily(FFontName);
    const TKXCustomLab *lab = Label();
    if (row.Kind == TKXElementProp::epText && lab && lab->UseUnicodeEditor()) {
        auto *w = new TKXInplaceWEdit(*this);
        w->OnKeyDown = [this](QKeyEvent *Key) { return EditorKeyDown(Key); };
        w->setFont(f);
        w->setText(row.Valor.toString());
        w->OnChange = [this] { WEditChange(); };
        FEditControl = w;
    } else {
        auto *e = new TKXInplaceEdit(*this);
        e->OnKeyDown = [this](QKeyEvent *Key) { return EditorKeyDown(Key); };
        e->setFont(f);
        e->setText(ValueAsText(row));
        // Filling the edit applies nothing: the handlers come after.
        connect(e, &QLineEdit::textChanged, this, [this] { EditChange(); });
        connect(e, &QLineEdit::editingFinished, this, [this] { EditFinished(); });
        FEditControl = e;
    }
    PlaceEditor();
    FEditControl->setFocus(Qt::OtherFocusReason);
    if (auto *line = dynamic_cast<QLineEdit *>(FEditControl))
        line->selectAll();
}

void TKXCustomInspector::FillList(TKXInplaceList &List, TKXElementProp Kind)
{
    using E = TKXElementProp;
    const TKxProp &row = FPropArray[size_t(FActiveProp)];
    TKXCustomLab *lab = Label();
    QStringList items;
    switch (Kind) {
    case E::epEnum:
        items = row.TypeInfo->EnumNames;
        break;
    case E::epFontName:
        if (lab && lab->OnGetFontListEvent) {
            TStringList list;
            lab->OnGetFontListEvent(this, list);
            for (const WideString &s : list)
                items << QString::fromStdU16String(s);
        } else {
            items = QFontDatabase::families();
        }
        break;
    case E::epFieldName:
        if (lab) {
            const TKXElement *first = Select();
            const bool image = dynamic_cast<const TKXImage *>(first) != nullptr;
            const bool symbol = dynamic_cast<const TKXSymbol *>(first) != nullptr;
            lab->GetDataFields(items, true, image, symbol, !image);
        }
        break;
    case E::epAngle:
        items = {QStringLiteral("0"), QStringLiteral("90"), QStringLiteral("180"), QStringLiteral("270")};
        break;
    default:
        break;
    }
    List.addItems(items);
}

void TKXCustomInspector::ShowListEditor(TKXElementProp Kind)
{
    using E = TKXElementProp;
    const TKxProp &row = FPropArray[size_t(FActiveProp)];
    auto *l = new TKXInplaceList(*this);
    // Enumerations and angles take only their items; fonts and fields may be typed, unless
    // the inspector wants the items only.
    const bool editable = !FDropDownSelect && (Kind == E::epFontName || Kind == E::epFieldName);
    l->setEditable(editable);
    FillList(*l, Kind);
    if (Kind == E::epEnum) {
        l->setCurrentIndex(row.Valor.toInt() < l->count() ? row.Valor.toInt() : -1);
    } else {
        const QString value = ValueAsText(row);
        l->setCurrentIndex(l->findText(value, Qt::MatchExactly | Qt::MatchCaseSensitive));
        if (editable)
            l->setEditText(value);
    }
    // An item chosen (click, keys, Enter) applies it; a typed text applies when the person
    // commits it (Enter, leaving the list), never on each key.
    connect(l, &QComboBox::activated, this, [this] { ListChange(); });
    if (editable)
        connect(l->lineEdit(), &QLineEdit::editingFinished, this, [this] { ListChange(); });
    FEditControl = l;
    PlaceEditor();
    l->setFocus(Qt::OtherFocusReason);
}

void TKXCustomInspector::ShowFloatEditor(TKXElementProp Kind, bool Whole)
{
    const TKxProp &row = FPropArray[size_t(FActiveProp)];
    auto *f = new TKXInplaceFloat(*this);
    f->OnKeyDown = [this](QKeyEvent *Key) { return EditorKeyDown(Key); };
    QFont font(QStringLiteral("Verdana"));
    font.setPointSize(9);
    f->setFont(font);
    if (Whole) {
        f->SetDigits(0);
        f->SetIncrement(1);
        f->SetAsInteger(row.Valor.toInt());
    } else {
        long double increment = f->Increment(), minValue = f->MinValue(), maxValue = f->MaxValue();
        // Fixed ranges of the rows that have one.
        if (Kind == TKXElementProp::epRatio) {
            increment = 0.01L;
            minValue = 0;
            maxValue = 6;
        } else if (Kind == TKXElementProp::epFactor) {
            increment = 0.05L;
            minValue = 1;
            maxValue = 4;
        }
        f->SetValue(row.Valor.toDouble());
        f->SetIncrement(increment);
        f->SetMinValue(minValue);
        f->SetMaxValue(maxValue);
    }
    if (OnFloatEdit) {
        long double increment = f->Increment(), minValue = f->MinValue(), maxValue = f->MaxValue();
        OnFloatEdit(this, row.Name.toStdString(), increment, minValue, maxValue);
        f->SetIncrement(increment);
        f->SetMinValue(minValue);
        f->SetMaxValue(maxValue);
    }
    f->OnChange = [this] { FloatChange(); };
    FEditControl = f;
    PlaceEditor();
    f->setFocus(Qt::OtherFocusReason);
    // Opened by a press, the field gets the focus with the button still down, when it does
    // not select by itself: the first key replaces the number, as on entering the field.
    if (f->AutoSelect())
        f->selectAll();
}

bool TKXCustomInspector::EditorKeyDown(QKeyEvent *Key)
{
    if (Key->key() != Qt::Key_Tab || Key->modifiers() != Qt::NoModifier)
        return false;
    setFocus(Qt::TabFocusReason);
    viewport()->update();
    return true;
}

// ---------------------------------------------------------------------------------------
// Changes from the editors

void TKXCustomInspector::EditChange()
{
    auto *e = dynamic_cast<TKXInplaceEdit *>(FEditControl);
    if (FIgnoreChange || !e || FActiveProp < 0)
        return;
    const TKxProp &row = FPropArray[size_t(FActiveProp)];
    const QString text = e->text();
    QVariant value;
    if (row.Kind == TKXElementProp::epInteger) {
        int v = 0;
        if (!ParseWhole(text, v) || QVariant(v) == row.Valor)
            return; // "12a", "-", an emptied edit: nothing is written
        value = v;
    } else {
        // Letter case counts: "abc" over "ABC" is a change.
        if (text == row.Valor.toString())
            return;
        if (row.TypeInfo && row.TypeInfo->TypeName == QLatin1String("AnsiString") && !CheckAnsi(text, row.Name)) {
            // Told once; the edit goes back to what the elements hold.
            FIgnoreChange = true;
            e->setText(ValueAsText(row));
            FIgnoreChange = false;
            return;
        }
        value = text;
    }
    Run([&] { ApplyToSelection(value, true); });
}

void TKXCustomInspector::EditFinished()
{
    auto *e = dynamic_cast<TKXInplaceEdit *>(FEditControl);
    if (!e || FActiveProp < 0)
        return;
    // A text that was not taken (it does not read as the row's kind) gives way to the value
    // the elements hold.
    const QString shown = ValueAsText(FPropArray[size_t(FActiveProp)]);
    int v = 0;
    const bool taken = FPropArray[size_t(FActiveProp)].Kind == TKXElementProp::epInteger
                           ? ParseWhole(e->text(), v) && QString::number(v) == shown
                           : e->text() == shown;
    if (taken)
        return;
    FIgnoreChange = true;
    e->setText(shown);
    FIgnoreChange = false;
}

void TKXCustomInspector::WEditChange()
{
    auto *w = dynamic_cast<TKXInplaceWEdit *>(FEditControl);
    if (FIgnoreChange || !w)
        return;
    const QString text = w->text();
    Run([&] { ChangeText(text); });
}

void TKXCustomInspector::ChangeText(const QString &Value)
{
    if (!Editor() || FActiveProp < 0 || FActiveProp >= PropCount())
        return;
    TKxProp &row = FPropArray[size_t(FActiveProp)];
    if (row.Valor.toString() == Value)
        return;
    // The in-place edit shows the text too, without taking it as typed.
    if (auto *line = dynamic_cast<QLineEdit *>(FEditControl); line && line->text() != Value) {
        FIgnoreChange = true;
        line->setText(Value);
        FIgnoreChange = false;
    }
    if (!ChangeTextRow(row.Name)) {
        row.Valor = Value;
        viewport()->update();
        return;
    }
    ApplyToSelection(QVariant(Value), true);
}

void TKXCustomInspector::FloatChange()
{
    auto *f = dynamic_cast<TKXInplaceFloat *>(FEditControl);
    if (FIgnoreChange || !f || FActiveProp < 0)
        return;
    const TKxProp &row = FPropArray[size_t(FActiveProp)];
    // An emptied field, a lone "-" or a text that does not read as a number is no value:
    // the elements keep theirs until the field holds one again.
    long double v = 0;
    if (!f->TryValue(v))
        return;
    QVariant value;
    if (f->Digits() != 0) {
        const float x = static_cast<float>(f->CheckValue(v));
        if (!std::isfinite(x) || x == row.Valor.toFloat())
            return;
        value = x;
    } else {
        const int32_t n = ClampToInt(f->CheckValue(ClampToInt(v)));
        if (n == row.Valor.toInt())
            return;
        value = n;
    }
    Run([&] { ApplyToSelection(value, true); });
}

void TKXCustomInspector::ListChange()
{
    auto *l = dynamic_cast<TKXInplaceList *>(FEditControl);
    if (Deleting || !l || FActiveProp < 0)
        return;
    using E = TKXElementProp;
    const TKxProp &row = FPropArray[size_t(FActiveProp)];
    const QString text = l->currentText();
    QVariant value;
    switch (row.Kind) {
    case E::epEnum: {
        const int i = row.TypeInfo->EnumNames.indexOf(text);
        if (i < 0 || i == row.Valor.toInt())
            return; // not a value of the enumeration
        value = i;
        break;
    }
    case E::epAngle: {
        int a = 0;
        if (!ParseWhole(text, a) || a == row.Valor.toInt())
            return;
        value = a;
        break;
    }
    default: {
        if (text == row.Valor.toString())
            return;
        // A font needs a name; a field name may be emptied (the element is then unbound).
        const bool refused = (row.Kind == E::epFontName && text.trimmed().isEmpty()) ||
                             (row.TypeInfo && row.TypeInfo->TypeName == QLatin1String("AnsiString") &&
                              !CheckAnsi(text, row.Name));
        if (refused) {
            if (l->isEditable())
                l->setEditText(ValueAsText(row));
            return;
        }
        value = text;
        break;
    }
    }
    Run([&] { ApplyToSelection(value, false); });
}

// ---------------------------------------------------------------------------------------
// Applying a value

void TKXCustomInspector::ApplyToSelection(const QVariant &Value, bool Typed)
{
    if (FActiveProp < 0 || FActiveProp >= PropCount())
        return;
    const QString name = FPropArray[size_t(FActiveProp)].Name;
    ApplyToSelection([&](TKXElement &Element) { SetPublishedProp(Element, name, Value); }, Typed);
}

void TKXCustomInspector::ApplyToSelection(const std::function<void(TKXElement &)> &Write, bool Typed)
{
    kx::TKXCustomEditor *ed = Editor();
    if (!ed || FActiveProp < 0)
        return;
    const int32_t n = ed->GetSelectedCount();
    if (n <= 0)
        return;
    TKXCustomLab *lab = Label();
    if (Typed && !FAllowUndo && !UndoWindowStillOurs())
        EndUndoWindow();
    const bool record = !Typed || FAllowUndo;
    const uint64_t before = UndoGeneration();
    FInspectAsked = false;
    {
        TKXEditScope scope(*this, *ed, lab, record ? n : 0);
        for (int32_t i = 1; i <= n; ++i)
            if (TKXElement *e = ed->GetSelected(i))
                Write(*e);
        scope.Done();
    }
    // The window opens only on a step that was recorded, so no typed change is ever left
    // without one.
    if (Typed && record && UndoGeneration() != before) {
        FAllowUndo = false;
        FTimerUnRe.start();
        FUndoGeneration = UndoGeneration();
        FUndoSelection = SelectionSerials();
    }
    // What the elements hold now (a setter may have limited the value).
    if (FInspectAsked) {
        RefreshValues();
    } else {
        RereadRow(FActiveProp);
        // The field name shows only while Data is on: a field chosen before Data was ticked
        // is kept by the elements and shows once it is.
        if (FPropArray[size_t(FActiveProp)].Name.compare(QLatin1String("Data"), Qt::CaseInsensitive) == 0)
            if (const int field = FindProp(QStringLiteral("FieldName")); field >= 0)
                RereadRow(field);
    }
    FInspectAsked = false;
    if (Typed)
        EndChange();
    else
        FlushRefresh(true);
    viewport()->update();
}

uint64_t TKXCustomInspector::UndoGeneration() const
{
    const TKXCustomLab *lab = Label();
    return lab && lab->UndoRecorder() ? lab->UndoRecorder()->Generation() : 0;
}

std::vector<uint64_t> TKXCustomInspector::SelectionSerials() const
{
    std::vector<uint64_t> serials;
    if (const kx::TKXCustomEditor *ed = Editor()) {
        serials.reserve(size_t(std::max(ed->GetSelectedCount(), 0)));
        for (int32_t i = 1; i <= ed->GetSelectedCount(); ++i)
            if (const TKXElement *e = ed->GetSelected(i))
                serials.push_back(e->Serial());
    }
    return serials;
}

bool TKXCustomInspector::UndoWindowStillOurs() const
{
    return UndoGeneration() == FUndoGeneration && SelectionSerials() == FUndoSelection;
}

void TKXCustomInspector::EndUndoWindow()
{
    FAllowUndo = true;
    FTimerUnRe.stop();
}

void TKXCustomInspector::UndoWindowElapsed()
{
    EndUndoWindow();
}

// ---------------------------------------------------------------------------------------
// Repaint after an edit

void TKXCustomInspector::SetTimeRefresh(int Value)
{
    if (Value == FTimeRefresh)
        return;
    FTimeRefresh = std::clamp(Value, 0, MaxTimeRefresh);
    FTimer.stop();
    FTimer.setInterval(FTimeRefresh);
    // A repaint that was waiting for the stopped timer is not lost.
    FlushRefresh(false);
}

void TKXCustomInspector::EndChange()
{
    if (!Editor())
        return;
    if (FTimeRefresh <= 0) {
        FlushRefresh(true);
        return;
    }
    FRefreshPending = true;
    if (!FTimer.isActive())
        FTimer.start();
}

void TKXCustomInspector::FlushRefresh(bool Always)
{
    const bool pending = FRefreshPending;
    FRefreshPending = false;
    FTimer.stop();
    kx::TKXCustomEditor *ed = Editor();
    if (!ed || (!pending && !Always))
        return;
    // The bracket's recording state was put back when the edit ended; only painting waits,
    // so nothing here touches undo recording (a dialog may have switched it off meanwhile).
    ed->FDraw = true;
    ed->UpdateEditor(false);
}

void TKXCustomInspector::RefreshDelayElapsed()
{
    FlushRefresh(false);
}

// ---------------------------------------------------------------------------------------
// Double-click actions

void TKXCustomInspector::DblClick()
{
    if (FPropArray.empty())
        return;
    TKXCustomLab *lab = Label();
    if (FClickX > FSplit + 2) {
        if (FActiveProp < 0 || FActiveProp >= PropCount())
            return;
        using E = TKXElementProp;
        const TKxProp &row = FPropArray[size_t(FActiveProp)];
        switch (row.Kind) {
        case E::epBoolean:
            ApplyToSelection(QVariant(!row.Valor.toBool()), false);
            break;
        case E::epColor:
            ChooseColor();
            break;
        case E::epAlignText:
            EditTextAlign();
            break;
        case E::epAlignEle:
            EditEleAlign();
            break;
        case E::epAlignPara:
            EditTextFormat();
            break;
        case E::epChar:
        case E::epParaText:
        case E::epFileImage:
        case E::epTable:
        case E::epDataPoly:
        case E::epCode:
            if (lab && Select()) {
                // The dialog runs its own event loop: a repaint waiting for its timer is
                // done first.
                EndUndoWindow();
                FlushRefresh(false);
                lab->ShowElementProp();
            }
            break;
        default:
            break;
        }
        viewport()->update();
        return;
    }
    if (lab && lab->UseUnicodeEditor() && FShowUnicodeEditor)
        EditActiveText();
}

void TKXCustomInspector::EditActiveText()
{
    if (PropCount() <= 1 || FActiveProp < 0 || FActiveProp >= PropCount())
        return;
    const TKxProp &row = FPropArray[size_t(FActiveProp)];
    // Only text rows: the dialog edits one line of text.
    if (row.Kind != TKXElementProp::epText)
        return;
    EndUndoWindow();
    FlushRefresh(false);
    const QString name = row.Name, text = row.Valor.toString();
    EditUnicodeText(name, text);
}

void TKXCustomInspector::ChooseColor()
{
    const TKxProp &row = FPropArray[size_t(FActiveProp)];
    TKXColor color = TKXColor(row.Valor.toUInt());
    FlushRefresh(false);
    if (!Prompts().ChooseColor(color))
        return;
    ApplyToSelection(QVariant(uint(color)), false);
}

QRect TKXCustomInspector::PickerRect() const
{
    // Over the value cell, 2 pixels further left and as much wider; screen coordinates.
    const QRect cell = GetVisibleItemRect(FActiveProp - FTopProp, true);
    return QRect(viewport()->mapToGlobal(QPoint(cell.left() - 2, cell.top())), QSize(cell.width() + 2, cell.height()));
}

template <class Picker, class Enum>
void TKXCustomInspector::RunPicker(Enum Default, void (Picker::*Ini)(int, int, int, Enum), Enum (Picker::*Chosen)() const)
{
    const TKXElement *first = Select();
    if (!first || FActiveProp < 0 || FActiveProp >= PropCount())
        return;
    const QString name = FPropArray[size_t(FActiveProp)].Name;
    const QRect at = PickerRect();
    FlushRefresh(false);
    Picker picker(this);
    (picker.*Ini)(at.x(), at.y(), at.width(),
                  EnumFromOrdinal<Enum>(GetPublishedProp(*first, name).toInt()).value_or(Default));
    if (RunModal(picker) != QDialog::Accepted)
        return;
    ApplyToSelection(QVariant(int(Ord((picker.*Chosen)()))), false);
}

void TKXCustomInspector::EditEleAlign()
{
    RunPicker(TKXEleAlign::eaNone, &TFAlignEle::IniEleAlign, &TFAlignEle::AlignEle);
}

void TKXCustomInspector::EditTextAlign()
{
    RunPicker(TTextAlign::taLeBo, &TFAlignEle::IniTxtAlign, &TFAlignEle::AlignTxt);
}

void TKXCustomInspector::EditTextFormat()
{
    RunPicker(TKXTextFormat::tfLeftTop, &TFJustText::IniTxtJusty, &TFJustText::JustyTxt);
}

} // namespace kx::designer
