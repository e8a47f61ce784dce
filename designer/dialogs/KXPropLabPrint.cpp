// The label properties dialog's Printing page: the print run (number of labels, repetitions,
// the first cell on the sheet, the record range, the printable area on the picture) and the
// label's numbering counters.
#include "dialogs/KXPropLab.h"

#include "component/KXLab.h"
#include "controls/KXSpinEditFloat.h"
#include "data/KXDataset.h"
#include "dialogs/KXDialogEdit.h"
#include "dialogs/KXPropLabInternal.h"
#include "document/KXBaseLab.h"
#include "prompts/KXPrompts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <limits>

namespace kx::designer {

using namespace proplab;

// Paper-independent limits of the counter fields.
namespace {
// SpinEdStep is built with the range -MaxStep..MaxStep, and ShowCounter widens that range only to
// show a step stored beyond it.
constexpr int MaxStep = 1000; // either way: a counter may count down
}

// Holds one counter's values after ReadCounterFields has checked them, so WriteCounterFields can
// copy them into a TKXCounter in one go; -1 in NumBefore or NumAfter stands for an optional edit
// left empty, which ShowCounter shows again as empty text.
struct TFPropLab::TCounterFields {
    QString Name;
    int64_t NumFrom = 0, NumTo = 0;
    int32_t Step = 1;
    int32_t NumBefore = -1, NumAfter = -1;
    QString Format;
};

// Creates the Printing page's widgets, parented to TabPrint or to the counters group, names them
// and lays them out; it connects no handler, and ConnectPrintPage dereferences these pointers, so
// it can only run after this.
void TFPropLab::BuildPrintPage()
{
    QWidget *p = TabPrint;
    SpEdNuLabs = NumberField(p, "SpEdNuLabs", 1, MaxNumLabs, true);
    SpEdRepe = NumberField(p, "SpEdRepe", 1, 3000, true);
    CBFieldRepe = new QComboBox(p);
    CBFieldRepe->setObjectName(QStringLiteral("CBFieldRepe"));
    SpEdFirstCol = NumberField(p, "SpEdFirstCol", 1, 50, true);
    SpEdFirstRow = NumberField(p, "SpEdFirstRow", 1, 50, true);
    // From and To are built with Min equal to Max, which NumberField takes as no upper limit; the
    // record count limit is applied by their OnChange handlers instead.
    SpinEdFrom = NumberField(p, "SpinEdFrom", 1, 1, true);
    SpinEdTo = NumberField(p, "SpinEdTo", 1, 1, true);
    CheckShow = new QCheckBox(p);
    CheckShow->setObjectName(QStringLiteral("CheckShow"));
    LabNuLabs = Caption(p, SpEdNuLabs, "LabNuLabs");
    LabRepe = Caption(p, SpEdRepe, "LabRepe");
    LabField = Caption(p, CBFieldRepe, "LabField");
    LabFirstCol = Caption(p, SpEdFirstCol, "LabFirstCol");
    LabFirstRow = Caption(p, SpEdFirstRow, "LabFirstRow");
    LabPrintFrom = Caption(p, SpinEdFrom, "LabPrintFrom");
    LabPrintTo = Caption(p, SpinEdTo, "LabPrintTo");

    GBCounters = new QGroupBox(p);
    GBCounters->setObjectName(QStringLiteral("GBCounters"));
    ListBoxCounters = new QListWidget(GBCounters);
    ListBoxCounters->setObjectName(QStringLiteral("ListBoxCounters"));
    ListBoxCounters->setFocusPolicy(Qt::ClickFocus);
    {
        QFont f = ListBoxCounters->font();
        f.setPointSize(10);
        ListBoxCounters->setFont(f);
    }
    ButAddCounter = new QPushButton(GBCounters);
    ButAddCounter->setObjectName(QStringLiteral("ButAddCounter"));
    ButSaveCounter = new QPushButton(GBCounters);
    ButSaveCounter->setObjectName(QStringLiteral("ButSaveCounter"));
    ButDeleteCounter = new QPushButton(GBCounters);
    ButDeleteCounter->setObjectName(QStringLiteral("ButDeleteCounter"));
    // Auto-default is off so that, in the dialog, a counter button does not become the default
    // button that Enter would press.
    for (QPushButton *b : {ButAddCounter, ButSaveCounter, ButDeleteCounter})
        b->setAutoDefault(false);
    const auto edit = [this](const char *Name) {
        auto *e = new QLineEdit(GBCounters);
        e->setObjectName(QLatin1String(Name));
        return e;
    };
    EdCounterName = edit("EdCounterName");
    EdNumFrom = edit("EdNumFrom");
    EdNumTo = edit("EdNumTo");
    EdNumBefore = edit("EdNumBefore");
    EdNumAfter = edit("EdNumAfter");
    EdFormat = edit("EdFormat");
    // Typed or pasted, the number edits take digits only and the format edit the characters
    // of a number pattern; editing keys always pass.
    const QRegularExpression digits(QStringLiteral("[0-9]*"));
    // The pattern also matches empty text, so NumBefore and NumAfter can be left blank;
    // ReadCounterFields still checks the range of whatever was typed.
    for (QLineEdit *e : {EdNumFrom, EdNumTo, EdNumBefore, EdNumAfter})
        e->setValidator(new QRegularExpressionValidator(digits, e));
    // Only spaces, commas, periods, 0 and 9 can be entered in the format.
    EdFormat->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[ ,.09]*")), EdFormat));
    SpinEdStep = NumberField(GBCounters, "SpinEdStep", -MaxStep, MaxStep, true);
    // A new page starts with a step of 1, since 0 would be refused on Save.
    SpinEdStep->SetAsInteger(1);
    LabCounterName = Caption(GBCounters, EdCounterName, "LabCounterName");
    LabNumFrom = Caption(GBCounters, EdNumFrom, "LabNumFrom");
    LabNumTo = Caption(GBCounters, EdNumTo, "LabNumTo");
    LabNumBefore = Caption(GBCounters, EdNumBefore, "LabNumBefore");
    LabNumAfter = Caption(GBCounters, EdNumAfter, "LabNumAfter");
    LabFormat = Caption(GBCounters, EdFormat, "LabFormat");
    LabStep = Caption(GBCounters, SpinEdStep, "LabStep");
    {
        auto *g = new QGridLayout(GBCounters);
        // The list spans all five rows of column 0 and takes the stretch, so the label and edit
        // pairs in columns 1 to 4 keep their width.
        g->addWidget(ListBoxCounters, 0, 0, 5, 1);
        g->addWidget(LabCounterName, 0, 1);
        g->addWidget(EdCounterName, 0, 2, 1, 3);
        g->addWidget(LabNumFrom, 1, 1);
        g->addWidget(EdNumFrom, 1, 2);
        g->addWidget(LabNumTo, 1, 3);
        g->addWidget(EdNumTo, 1, 4);
        g->addWidget(LabNumBefore, 2, 1);
        g->addWidget(EdNumBefore, 2, 2);
        g->addWidget(LabNumAfter, 2, 3);
        g->addWidget(EdNumAfter, 2, 4);
        g->addWidget(LabFormat, 3, 1);
        g->addWidget(EdFormat, 3, 2);
        g->addWidget(LabStep, 3, 3);
        g->addWidget(SpinEdStep, 3, 4);
        auto *buttons = new QHBoxLayout;
        buttons->addWidget(ButAddCounter);
        buttons->addWidget(ButSaveCounter);
        buttons->addWidget(ButDeleteCounter);
        g->addLayout(buttons, 4, 1, 1, 4);
        g->setColumnStretch(0, 1);
    }

    auto *run = new QGridLayout;
    run->addWidget(LabNuLabs, 0, 0);
    run->addWidget(SpEdNuLabs, 0, 1);
    run->addWidget(LabRepe, 0, 2);
    run->addWidget(SpEdRepe, 0, 3);
    run->addWidget(LabField, 1, 2);
    run->addWidget(CBFieldRepe, 1, 3);
    run->addWidget(LabFirstCol, 2, 0);
    run->addWidget(SpEdFirstCol, 2, 1);
    run->addWidget(LabFirstRow, 2, 2);
    run->addWidget(SpEdFirstRow, 2, 3);
    run->addWidget(LabPrintFrom, 3, 0);
    run->addWidget(SpinEdFrom, 3, 1);
    run->addWidget(LabPrintTo, 3, 2);
    run->addWidget(SpinEdTo, 3, 3);
    run->addWidget(CheckShow, 4, 0, 1, 2);
    // The empty fifth column takes the spare width, keeping the run fields packed to the left.
    run->setColumnStretch(4, 1);
    auto *page = new QVBoxLayout(p);
    page->addLayout(run);
    // The counters group gets stretch 1, so it takes the page's spare height.
    page->addWidget(GBCounters, 1);
}

// Every handler does nothing while FIntro is set, and the Show functions hold a TIntro on FIntro
// while they fill the fields, so showing a label's values never writes them back into it.
void TFPropLab::ConnectPrintPage()
{
    SpEdNuLabs->OnChange = [this] {
        long double v;
        // Half-typed text does not read as a number and is ignored; a number is stored rounded, as
        // a whole number.
        if (!FIntro && FieldNumber(SpEdNuLabs, v))
            FKxLab->PrintInfo()->SetNumLabs(WholeNumber(v));
    };
    SpEdRepe->OnChange = [this] {
        long double v;
        if (!FIntro && FieldNumber(SpEdRepe, v))
            FKxLab->PrintInfo()->SetRepetition(WholeNumber(v));
    };
    // The record range: From never passes To (the other end moves with it), and with the
    // record count known neither passes it. Each change counts from the range as it was when
    // the person began on this field, so typing "12" into To over a From of 30 gives 12 to
    // 12, not the 1 to 12 its first keystroke would leave.
    const auto range = [this](TKxSpinEditFloat *Edit, bool From) {
        Edit->OnChange = [this, Edit, From] {
            long double v;
            if (FIntro || !FieldNumber(Edit, v))
                return;
            // Since n is at least 1, the range never starts at 0.
            int32_t n = std::max(1, WholeNumber(v));
            // The guard keeps the SetAsInteger calls below from running this handler or the other
            // end's handler again.
            TIntro intro(FIntro);
            // The starting range is taken only on the first change after the other end was edited
            // or ShowPrintRun reset FRangeField, so every keystroke in one field counts from the
            // same start.
            if (FRangeField != Edit) {
                FRangeField = Edit;
                FRangeStart = {FKxLab->PrintInfo()->FirstLab(), FKxLab->PrintInfo()->LastLab()};
            }
            // The clamp applies only to a label linked to data whose record count is known; for
            // example, with 50 records, typing 75 shows and stores 50.
            if (FKxLab->LinkData() && FRecordCount > 0 && n > FRecordCount) {
                n = FRecordCount;
                Edit->SetAsInteger(n);
            }
            TKXPrintInfo &pi = *FKxLab->PrintInfo();
            // For example, with a range of 5 to 8, typing 20 into From stores Last as max(8, 20) =
            // 20 and First as 20, and To shows 20.
            if (From) {
                pi.SetLastLab(std::max(FRangeStart.second, n));
                pi.SetFirstLab(n);
                SpinEdTo->SetAsInteger(pi.LastLab());
            } else {
                pi.SetFirstLab(std::min(FRangeStart.first, n));
                pi.SetLastLab(n);
                SpinEdFrom->SetAsInteger(pi.FirstLab());
            }
        };
    };
    range(SpinEdFrom, true);
    range(SpinEdTo, false);
    // The first cell stays on the sheet: a number beyond the last column (row) shows and
    // stores the last one.
    const auto firstCell = [this](TKxSpinEditFloat *Edit, bool Column) {
        Edit->OnChange = [this, Edit, Column] {
            long double v;
            if (FIntro || !FieldNumber(Edit, v))
                return;
            const TKXMeasure &m = *FKxLab->Measure();
            // The column limit comes from the measure's NuVer and the row limit from NuHor; the
            // lower limit of 1 is already kept by the field.
            const int32_t last = Column ? m.NuVer() : m.NuHor();
            int32_t n = WholeNumber(v);
            // For example, on a sheet of 3 columns, typing 5 shows and stores 3.
            if (n > last) {
                n = last;
                TIntro intro(FIntro);
                Edit->SetAsInteger(n);
            }
            if (Column)
                FKxLab->PrintInfo()->SetFirstCol(n);
            else
                FKxLab->PrintInfo()->SetFirstRow(n);
            // Redraw so the picture shows the new first cell.
            Redraw();
        };
    };
    firstCell(SpEdFirstCol, true);
    firstCell(SpEdFirstRow, false);
    connect(CheckShow, &QCheckBox::toggled, this, [this](bool On) {
        if (FIntro)
            return;
        FKxLab->SetShowMargins(On);
        Redraw();
    });
    connect(CBFieldRepe, &QComboBox::currentIndexChanged, this, [this](int Index) {
        if (FIntro)
            return;
        const QString text = CBFieldRepe->itemText(Index);
        // Item 0 is the none entry that AdjustRepetition puts first; it, an index of -1 from a
        // cleared box, and empty text all store an empty field name.
        FKxLab->PrintInfo()->SetFieldRepetition(CBFieldRepe->count() > 0 && Index > 0 && !text.isEmpty() ? text
                                                                                                         : QString());
    });

    // UpdateCounter is false while rows are added or removed from code, so ShowCounter does not
    // refill the edits partway through.
    connect(ListBoxCounters, &QListWidget::currentRowChanged, this, [this](int) {
        if (UpdateCounter)
            ShowCounter();
    });
    connect(ButAddCounter, &QPushButton::clicked, this, [this] { ButAddCounterClick(); });
    connect(ButSaveCounter, &QPushButton::clicked, this, [this] { ButSaveCounterClick(); });
    connect(ButDeleteCounter, &QPushButton::clicked, this, [this] { ButDeleteCounterClick(); });
}

// Fills the run fields from the label's print info under the guard; FRangeField is reset so the
// next range edit takes the range shown here as its start.
void TFPropLab::ShowPrintRun()
{
    TIntro intro(FIntro);
    const TKXPrintInfo &pi = *FKxLab->PrintInfo();
    ShowFirstCell();
    SpinEdFrom->SetAsInteger(pi.FirstLab());
    SpinEdTo->SetAsInteger(pi.LastLab());
    FRangeField = nullptr;
    ShowNumLabs(pi.NumLabs());
    SpEdRepe->SetAsInteger(pi.Repetition());
    CheckShow->setChecked(FKxLab->ShowMargins());
}

// The number of labels takes at most MaxNumLabs by typing, but shows a larger count as it
// is (a table's record count): showing never changes the label.
void TFPropLab::ShowNumLabs(int32_t Value)
{
    TIntro intro(FIntro);
    // A count above MaxNumLabs raises the field's maximum to that count before it is set, so the
    // field does not hold it down to MaxNumLabs.
    SpEdNuLabs->SetMaxValue(std::max<long double>(MaxNumLabs, Value));
    SpEdNuLabs->SetAsInteger(Value);
}

void TFPropLab::ShowFirstCell()
{
    TIntro intro(FIntro);
    const TKXPrintInfo &pi = *FKxLab->PrintInfo();
    SpEdFirstCol->SetAsInteger(pi.FirstCol());
    SpEdFirstRow->SetAsInteger(pi.FirstRow());
}

// Rebuilds the repetition field list; with CheckData unchecked, the box stays empty and the stored
// field is left untouched.
void TFPropLab::AdjustRepetition()
{
    TIntro intro(FIntro);
    CBFieldRepe->clear();
    if (!CheckData->isChecked())
        return;
    TKXPrintInfo &pi = *FKxLab->PrintInfo();
    QStringList fields;
    try {
        FKxLab->GetDataFields(fields, false, false, false, true);
    } catch (const std::exception &) {
        fields.clear(); // a definition naming a field its dataset lacks: no field to offer
    }
    // The none entry always sits at index 0, ahead of the dataset's fields.
    fields.insert(0, FNoneFld);
    CBFieldRepe->addItems(fields);
    const QString stored = pi.FieldRepetition();
    int index = 0;
    if (!stored.isEmpty()) {
        // The search starts at 1, so a stored name can never match the none entry.
        index = int(fields.indexOf(stored, 1));
        if (index < 1) {
            index = 0;
            pi.SetFieldRepetition(QString()); // a field no longer there
        }
    }
    CBFieldRepe->setCurrentIndex(index);
}

// ---------------------------------------------------------------------------------------
// Counters

void TFPropLab::FillCounterList()
{
    // Label counters are numbered from 1 and list rows from 0, so row i holds counter i + 1.
    UpdateCounter = false;
    ListBoxCounters->clear();
    for (int32_t i = 1; i <= FKxLab->CounterCount(); ++i)
        ListBoxCounters->addItem(FKxLab->GetCounter(i)->Name);
    UpdateCounter = true;
    if (ListBoxCounters->count() > 0)
        ListBoxCounters->setCurrentRow(0);
    // The explicit call also covers an empty list, where setCurrentRow is never reached.
    ShowCounter();
}

void TFPropLab::ShowCounter()
{
    const int row = ListBoxCounters->currentRow();
    const TKXCounter *c = row >= 0 ? FKxLab->GetCounter(row + 1) : nullptr;
    const auto optional = [](int32_t n) { return n == -1 ? QString() : QString::number(n); };
    // With nothing selected, the edits are cleared and From and To show 0; the step field keeps
    // its last value.
    if (!c) {
        EdCounterName->clear();
        EdNumBefore->clear();
        EdNumAfter->clear();
        EdFormat->clear();
        EdNumFrom->setText(QStringLiteral("0"));
        EdNumTo->setText(QStringLiteral("0"));
        return;
    }
    EdCounterName->setText(c->Name);
    EdNumFrom->setText(QString::number(c->NumFrom));
    EdNumTo->setText(QString::number(c->NumTo));
    EdFormat->setText(c->Format);
    // A step beyond the field's usual range (from a label file) is shown as it is.
    SpinEdStep->SetMinValue(std::min<long double>(-MaxStep, c->Step));
    SpinEdStep->SetMaxValue(std::max<long double>(MaxStep, c->Step));
    SpinEdStep->SetAsInteger(c->Step);
    EdNumBefore->setText(optional(c->NumBefore));
    EdNumAfter->setText(optional(c->NumAfter));
}

// Every field is checked before anything is created or written, so a refused Save leaves
// the list and the label's counters as they were.
bool TFPropLab::ReadCounterFields(TCounterFields &Fields, const TKXCounter *Editing)
{
    // Shows the error and returns false, so "return refuse(...)" ends the read with no field
    // stored yet.
    const auto refuse = [](const QString &Text) {
        Prompts().ShowError(Text);
        return false;
    };
    Fields.Name = EdCounterName->text();
    if (Fields.Name.trimmed().isEmpty())
        return refuse(Text("KxCounterNoName", QStringLiteral("The counter needs a name.")));
    if (!CheckAnsi(Fields.Name, LabCounterName->text()))
        return false;
    // The counter being edited is skipped, so saving a counter under its own name passes; SameName
    // decides whether two names match.
    for (int32_t i = 1; i <= FKxLab->CounterCount(); ++i) {
        const TKXCounter *c = FKxLab->GetCounter(i);
        if (c != Editing && SameName(c->Name, Fields.Name))
            return refuse(Text("KxCounterNameUsed", QStringLiteral("There is already a counter called \"%1\"."))
                              .arg(c->Name));
    }
    // An empty optional edit gives -1. Any other text must parse as a whole number from 0 to Max;
    // for example, "3000000000" in NumBefore exceeds the int32_t maximum and is refused with the
    // field's caption in the message.
    const auto wholeNumber = [&](QLineEdit *Edit, QLabel *Label, bool Optional, int64_t Max, int64_t &Value) {
        const QString text = Edit->text().trimmed();
        if (text.isEmpty() && Optional) {
            Value = -1;
            return true;
        }
        bool ok = false;
        const qlonglong n = text.toLongLong(&ok);
        if (ok && n >= 0 && n <= Max) {
            Value = n;
            return true;
        }
        return refuse(Text("KxCounterBadNumber", QStringLiteral("%1: \"%2\" is not a whole number from 0 to %3."))
                          .arg(Label->text(), text)
                          .arg(Max));
    };
    int64_t before = 0, after = 0;
    if (!wholeNumber(EdNumFrom, LabNumFrom, false, std::numeric_limits<int64_t>::max(), Fields.NumFrom) ||
        !wholeNumber(EdNumTo, LabNumTo, false, std::numeric_limits<int64_t>::max(), Fields.NumTo) ||
        !wholeNumber(EdNumBefore, LabNumBefore, true, std::numeric_limits<int32_t>::max(), before) ||
        !wholeNumber(EdNumAfter, LabNumAfter, true, std::numeric_limits<int32_t>::max(), after))
        return false;
    // The int32_t maximum passed above keeps before and after, -1 included, within int32_t.
    Fields.NumBefore = int32_t(before);
    Fields.NumAfter = int32_t(after);
    long double step;
    // Half-typed text such as "-" fails FieldNumber and gets the same zero-step message.
    if (!FieldNumber(SpinEdStep, step) || SpinEdStep->AsInteger() == 0)
        return refuse(Text("KxCounterZeroStep", QStringLiteral("The increment of a counter cannot be 0.")));
    Fields.Step = SpinEdStep->AsInteger();
    Fields.Format = EdFormat->text();
    return CheckAnsi(Fields.Format, LabFormat->text());
}

// Copies every checked field into the counter without checking anything itself; callers pass only
// fields that ReadCounterFields accepted.
void TFPropLab::WriteCounterFields(TKXCounter &Counter, const TCounterFields &Fields)
{
    Counter.Name = Fields.Name;
    Counter.NumFrom = Fields.NumFrom;
    Counter.NumTo = Fields.NumTo;
    Counter.Step = Fields.Step;
    Counter.Format = Fields.Format;
    Counter.NumBefore = Fields.NumBefore;
    Counter.NumAfter = Fields.NumAfter;
    FKxLab->SetModified(true); // label files keep the counters
}

// Fills in the name, a range of 1 to 10 and then goes through the Save path with NewCounter set.
// Before, After, Format and Step are saved as the edits show them, which may be the selected
// counter's values.
void TFPropLab::ButAddCounterClick()
{
    if (!FKxLab)
        return;
    if (FKxLab->CounterCount() >= MaxCounters) {
        Prompts().Message(FWarningMaxCounters, QString(), mbOK, TKXMsgIcon::Warning);
        return;
    }
    QString name;
    if (!Prompts().InputText(FAddCounterName, FCounterNamePrompt, name) || name.isEmpty())
        return;
    NewCounter = true;
    EdCounterName->setText(name);
    EdNumFrom->setText(QStringLiteral("1"));
    EdNumTo->setText(QStringLiteral("10"));
    SpinEdStep->setFocus();
    ButSaveCounterClick();
    // ButSaveCounterClick clears NewCounter only after it creates the counter, so NewCounter still
    // being set means the save was refused.
    if (NewCounter) {
        // Refused: nothing was created, and the edits show the selected counter again.
        NewCounter = false;
        ShowCounter();
    }
}

// Writes the edits to the selected counter, or, while NewCounter is set, to a counter newly
// created in the label and appended to the list.
void TFPropLab::ButSaveCounterClick()
{
    if (!FKxLab)
        return;
    TKXCounter *editing = nullptr;
    const int row = ListBoxCounters->currentRow();
    if (!NewCounter) {
        editing = row >= 0 ? FKxLab->GetCounter(row + 1) : nullptr;
        if (!editing)
            return; // nothing selected, nothing being added: no counter to write
    }
    TCounterFields fields;
    if (!ReadCounterFields(fields, editing))
        return;
    if (NewCounter) {
        // Selecting the new row must not run ShowCounter while NewCounter is still set.
        UpdateCounter = false;
        WriteCounterFields(*FKxLab->NewCounter(), fields);
        ListBoxCounters->addItem(fields.Name);
        ListBoxCounters->setCurrentRow(ListBoxCounters->count() - 1);
        UpdateCounter = true;
        NewCounter = false;
    } else {
        WriteCounterFields(*editing, fields);
        // The row names the same counter that was edited, since row i holds counter i + 1.
        ListBoxCounters->item(row)->setText(fields.Name);
    }
}

void TFPropLab::ButDeleteCounterClick()
{
    if (!FKxLab)
        return;
    const int row = ListBoxCounters->currentRow();
    if (row < 0)
        return;
    // Nothing is removed unless the person answers Yes.
    if (Prompts().Message(FAskDeleteCounter, QString(), mbYesNo, TKXMsgIcon::Question) != idYes)
        return;
    if (TKXCounter *c = FKxLab->GetCounter(row + 1)) {
        FKxLab->RemoveCounter(c);
        FKxLab->SetModified(true);
        UpdateCounter = false;
        // takeItem hands the row over, so it is deleted here; the guard keeps the row change from
        // running ShowCounter in between.
        delete ListBoxCounters->takeItem(row);
        UpdateCounter = true;
        if (ListBoxCounters->count() > 0)
            ListBoxCounters->setCurrentRow(0);
        // The editor is updated so it no longer shows the removed counter.
        if (TKXCustomEditor *ed = FKxLab->Editor())
            ed->UpdateEditor(true);
    }
    // Refreshes the edits for whatever row is now current, clearing them when the list is empty.
    ShowCounter();
}

} // namespace kx::designer
