// The counters of the label properties dialog's Printing page: sequences of what a person
// does (add, select, edit, save, delete; bad numbers, clashing names, nothing selected),
// after each step of which the list and the label's counters match one to one; the edits'
// character filters; and the print-run fields.
#include "PropLabFixture.h"

#include <QApplication>
#include <QClipboard>
#include <QListWidget>
#include <QPushButton>

#include <optional>

using namespace kx;
using namespace kx::designer;
using zt::Type;

namespace {

// Add answers the name prompt, AddAtLimit answers a message with OK, and Delete answers the
// confirmation. Select sets the current row directly, Set types into one edit, and Save clicks the
// save button.
enum class Do { Add, AddAtLimit, Select, Set, Save, Delete };

// One step of a case. Only the members that its kind reads matter, and Row also carries Delete's
// Yes or No answer.
struct Step {
    Do What;
    const char *Field = nullptr;            // Set: name from to before after format step
    std::optional<QString> Text = {};       // Add: the name answered (none: cancelled); Set: the text
    int Row = 0;                            // Select: the row; Delete: 1 answers Yes, 0 No
};

Step Add(std::optional<QString> Name) { return {Do::Add, nullptr, std::move(Name)}; }
// The text is read as UTF-8, so "Ω" reaches the edit as one character and not as two bytes.
Step Set(const char *Field, const char *Text) { return {Do::Set, Field, QString::fromUtf8(Text)}; }
Step Select(int Row) { return {Do::Select, nullptr, {}, Row}; }
Step Save() { return {Do::Save}; }
Step Delete(bool Yes) { return {Do::Delete, nullptr, {}, Yes ? 1 : 0}; }

// The values a counter should hold at the end. An added counter starts at From 1, To 10, Step 1,
// and -1 in Before and After, which the dialog shows as an empty edit.
struct Counter {
    const char *Name;
    int64_t From, To;
    int32_t Step, Before, After;
};

// Errors counts every refusal over all steps. In the 32-bit case it is 2: the Save is refused, and
// then the Add of B is refused while the bad value is still shown, so only A exists.
struct Case {
    const char *Title;
    std::vector<Step> Steps;
    std::vector<Counter> Expected;
    int Errors; // messages refusing a step
};

class PropLabCounters : public zt::PropLabTest {
protected:
    // Any name not listed, "step" included, falls through to the step spin edit.
    QLineEdit *Edit(TFPropLab &Dlg, const char *Field)
    {
        const std::string f = Field;
        if (f == "name") return Dlg.EdCounterName;
        if (f == "from") return Dlg.EdNumFrom;
        if (f == "to") return Dlg.EdNumTo;
        if (f == "before") return Dlg.EdNumBefore;
        if (f == "after") return Dlg.EdNumAfter;
        if (f == "format") return Dlg.EdFormat;
        return Dlg.SpinEdStep;
    }

    // Each answer is queued before its click, so the prompt the click raises finds its answer
    // waiting.
    void Run(TFPropLab &Dlg, const Step &S)
    {
        switch (S.What) {
        case Do::Add:
            prompts.AnswerText(S.Text);
            QTest::mouseClick(Dlg.ButAddCounter, Qt::LeftButton);
            break;
        case Do::AddAtLimit:
            prompts.AnswerMessage(idOK);
            QTest::mouseClick(Dlg.ButAddCounter, Qt::LeftButton);
            break;
        case Do::Select:
            Dlg.ListBoxCounters->setCurrentRow(S.Row);
            break;
        case Do::Set:
            // Set steps always carry a text, so the dereference holds for them.
            Type(Edit(Dlg, S.Field), *S.Text);
            break;
        case Do::Save:
            QTest::mouseClick(Dlg.ButSaveCounter, Qt::LeftButton);
            break;
        case Do::Delete:
            prompts.AnswerMessage(S.Row ? idYes : idNo);
            QTest::mouseClick(Dlg.ButDeleteCounter, Qt::LeftButton);
            break;
        }
    }

    // The list shows the label's counters, by position.
    void ExpectInStep(const TFPropLab &Dlg, const std::string &Where)
    {
        // An assertion here stops the row loop when the counts differ, so item(i) is never read
        // past the end of a shorter list. GetCounter counts from 1, while rows count from 0.
        ASSERT_EQ(Dlg.ListBoxCounters->count(), lab.CounterCount()) << Where;
        for (int i = 0; i < lab.CounterCount(); ++i)
            EXPECT_EQ(Dlg.ListBoxCounters->item(i)->text(), lab.GetCounter(i + 1)->Name) << Where << " row " << i;
    }
};

TEST_F(PropLabCounters, AfterEveryStepTheListMatchesTheLabelsCounters)
{
    // In "two adds", step 5 and before 7 are typed while A is shown but are never saved. A keeps
    // its defaults, and B, added next, takes the values the edits show.
    const Case cases[] = {
        {"two adds", {Add("A"), Set("step", "5"), Set("before", "7"), Add("B")}, {{"A", 1, 10, 1, -1, -1}, {"B", 1, 10, 5, 7, -1}}, 0},
        {"a name another counter has, in any case", {Add("Lot"), Add("LOT")}, {{"Lot", 1, 10, 1, -1, -1}}, 1},
        {"an empty or cancelled name adds nothing", {Add(""), Add(std::nullopt)}, {}, 0},
        {"an empty From", {Add("A"), Set("from", ""), Save()}, {{"A", 1, 10, 1, -1, -1}}, 1},
        {"From and To as 64-bit numbers", {Add("A"), Set("from", "3000000000"), Set("to", "9000000000000000000"), Save()},
         {{"A", 3000000000LL, 9000000000000000000LL, 1, -1, -1}}, 0},
        {"a To beyond 64 bits", {Add("A"), Set("to", "99999999999999999999"), Save()}, {{"A", 1, 10, 1, -1, -1}}, 1},
        {"a number before beyond 32 bits, then an Add with it shown",
         {Add("A"), Set("before", "3000000000"), Save(), Add("B")}, {{"A", 1, 10, 1, -1, -1}}, 2},
        {"an emptied number after is none again", {Add("A"), Set("after", "4"), Save(), Set("after", ""), Save()},
         {{"A", 1, 10, 1, -1, -1}}, 0},
        {"Save with nothing selected", {Save(), Add("A"), Delete(true), Save()}, {}, 0},
        {"the second of three deleted", {Add("A"), Add("B"), Add("C"), Select(1), Delete(true)},
         {{"A", 1, 10, 1, -1, -1}, {"C", 1, 10, 1, -1, -1}}, 0},
        {"a deletion answered No", {Add("A"), Delete(false)}, {{"A", 1, 10, 1, -1, -1}}, 0},
        {"renamed to another counter's name", {Add("A"), Add("B"), Select(1), Set("name", "a"), Save()},
         {{"A", 1, 10, 1, -1, -1}, {"B", 1, 10, 1, -1, -1}}, 1},
        {"renamed", {Add("A"), Add("B"), Select(0), Set("name", "Z"), Save()},
         {{"Z", 1, 10, 1, -1, -1}, {"B", 1, 10, 1, -1, -1}}, 0},
        {"a step of 0", {Add("A"), Set("step", "0"), Save()}, {{"A", 1, 10, 1, -1, -1}}, 1},
        {"counting down", {Add("A"), Set("from", "10"), Set("to", "1"), Set("step", "-2"), Save()},
         {{"A", 10, 1, -2, -1, -1}}, 0},
        {"an emptied name", {Add("A"), Set("name", ""), Save()}, {{"A", 1, 10, 1, -1, -1}}, 1},
        {"a name Windows-1252 cannot hold", {Add("Ω")}, {}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.Title);
        // The fixture's label and prompt log last across cases, so each case first empties both
        // and then opens a fresh dialog on page 1.
        lab.ClearCounters();
        prompts.ClearCalls();
        TFPropLab dlg;
        dlg.Ini(&lab, 1);
        dlg.open();
        for (size_t i = 0; i < c.Steps.size(); ++i) {
            Run(dlg, c.Steps[i]);
            ExpectInStep(dlg, std::string(c.Title) + ", step " + std::to_string(i + 1));
        }
        // The count is asserted first so that the loop below never reads a counter that does not
        // exist.
        ASSERT_EQ(lab.CounterCount(), int(c.Expected.size()));
        for (size_t i = 0; i < c.Expected.size(); ++i) {
            const TKXCounter &got = *lab.GetCounter(int32_t(i) + 1);
            const Counter &want = c.Expected[i];
            EXPECT_EQ(got.Name, want.Name);
            EXPECT_EQ(got.NumFrom, want.From) << want.Name;
            EXPECT_EQ(got.NumTo, want.To) << want.Name;
            EXPECT_EQ(got.Step, want.Step) << want.Name;
            EXPECT_EQ(got.NumBefore, want.Before) << want.Name;
            EXPECT_EQ(got.NumAfter, want.After) << want.Name;
        }
        // On a mismatch, the refusal texts are joined into the failure message to show which steps
        // were refused.
        EXPECT_EQ(prompts.Errors().size(), c.Errors) << prompts.Errors().join(" | ").toStdString();
        dlg.accept();
    }
}

// Ten counters with distinct names already fill the label, so Add only shows the limit message and
// never asks for a name.
TEST_F(PropLabCounters, TheEleventhAddWarnsWithoutAskingAName)
{
    for (int i = 0; i < 10; ++i)
        lab.NewCounter()->Name = QStringLiteral("C%1").arg(i);
    TFPropLab dlg;
    dlg.Ini(&lab, 1);
    dlg.open();
    prompts.AnswerMessage(idOK);
    QTest::mouseClick(dlg.ButAddCounter, Qt::LeftButton);
    EXPECT_EQ(prompts.Count(zt::TPromptKind::InputText), 0);
    ASSERT_EQ(prompts.Count(zt::TPromptKind::Message), 1);
    EXPECT_EQ(prompts.Calls().back().Text, "Only 10 counters can be defined");
    dlg.reject();
}

TEST_F(PropLabCounters, ACounterShowsItsFieldsAndNoneAsEmpty)
{
    TKXCounter &c = *lab.NewCounter();
    c.Name = QStringLiteral("Box");
    c.NumFrom = 5;
    c.NumTo = 5000000000LL;
    // Save must keep 2500 unchanged, even though the spin edit would not let a person enter it.
    c.Step = 2500; // beyond the field's usual range: shown and kept as it is
    c.NumBefore = -1;
    c.NumAfter = 42;
    c.Format = QStringLiteral("0000");
    TFPropLab dlg;
    dlg.Ini(&lab, 1);
    dlg.open();
    EXPECT_EQ(dlg.EdCounterName->text(), "Box");
    EXPECT_EQ(dlg.EdNumTo->text(), "5000000000");
    // A NumBefore of -1 shows as an empty edit, and saving the empty edit writes -1 back.
    EXPECT_EQ(dlg.EdNumBefore->text(), "");
    EXPECT_EQ(dlg.EdNumAfter->text(), "42");
    EXPECT_EQ(dlg.SpinEdStep->text(), "2500");
    QTest::mouseClick(dlg.ButSaveCounter, Qt::LeftButton);
    EXPECT_EQ(c.Step, 2500);
    EXPECT_EQ(c.NumBefore, -1);
    EXPECT_EQ(c.NumTo, 5000000000LL);
    dlg.reject();
}

TEST_F(PropLabCounters, TheEditsTakeOnlyTheirCharactersTypedOrPasted)
{
    lab.NewCounter()->Name = QStringLiteral("Box");
    TFPropLab dlg;
    dlg.Ini(&lab, 1);
    dlg.open();
    // In this edit only digits survive typing: "1-2a3" loses the sign and the letter and becomes
    // "123".
    Type(dlg.EdNumBefore, QStringLiteral("1-2a3"));
    EXPECT_EQ(dlg.EdNumBefore->text(), "123") << "no sign, no letter";
    QTest::keyClick(dlg.EdNumBefore, Qt::Key_Backspace);
    EXPECT_EQ(dlg.EdNumBefore->text(), "12") << "editing keys pass";
    // Typing "#,##0.90x" keeps only the comma, the digits 0 and 9 and the point, which leaves
    // ",0.90".
    Type(dlg.EdFormat, QStringLiteral("#,##0.90x"));
    EXPECT_EQ(dlg.EdFormat->text(), ",0.90");
    QTest::keyClick(dlg.EdFormat, Qt::Key_Backspace);
    EXPECT_EQ(dlg.EdFormat->text(), ",0.9");
    // A paste is held to the same characters.
    QApplication::clipboard()->setText(QStringLiteral("#0"));
    dlg.EdFormat->selectAll();
    dlg.EdFormat->paste();
    EXPECT_EQ(dlg.EdFormat->text(), ",0.9");
    QApplication::clipboard()->setText(QStringLiteral("-5"));
    dlg.EdNumFrom->selectAll();
    dlg.EdNumFrom->paste();
    // The edit still shows Box's From of 1, because the pasted "-5" was refused as a whole.
    EXPECT_EQ(dlg.EdNumFrom->text(), "1") << "the counter's number, untouched";
    dlg.reject();
}

// ---------------------------------------------------------------------------------------
// The print run

TEST_F(PropLabCounters, TheRecordRangeKeepsFromAtMostTo)
{
    // The run starts at 5 to 20. Typing From 30 drags To up to 30, and typing To 12 then drags
    // From down to 12, so From never exceeds To.
    lab.PrintInfo()->SetLastLab(20);
    lab.PrintInfo()->SetFirstLab(5);
    TFPropLab dlg;
    dlg.Ini(&lab, 1);
    dlg.open();
    Type(dlg.SpinEdFrom, QStringLiteral("30"));
    EXPECT_EQ(lab.PrintInfo()->FirstLab(), 30);
    EXPECT_EQ(lab.PrintInfo()->LastLab(), 30);
    EXPECT_EQ(dlg.SpinEdTo->text(), "30");
    Type(dlg.SpinEdTo, QStringLiteral("12"));
    EXPECT_EQ(lab.PrintInfo()->LastLab(), 12);
    EXPECT_EQ(lab.PrintInfo()->FirstLab(), 12);
    EXPECT_EQ(dlg.SpinEdFrom->text(), "12");
    dlg.reject();
}

TEST_F(PropLabCounters, AFirstColumnBeyondTheSheetIsTheLastOne)
{
    // With SetNuVer(4), a first column of 9 is cut to 4, both in the edit and in PrintInfo.
    lab.Measure()->SetNuVer(4);
    TFPropLab dlg;
    dlg.Ini(&lab, 1);
    dlg.open();
    Type(dlg.SpEdFirstCol, QStringLiteral("9"));
    EXPECT_EQ(dlg.SpEdFirstCol->text(), "4");
    EXPECT_EQ(lab.PrintInfo()->FirstCol(), 4);
    // Repetition and the number of labels go straight to PrintInfo as typed.
    Type(dlg.SpEdRepe, QStringLiteral("3"));
    EXPECT_EQ(lab.PrintInfo()->Repetition(), 3);
    Type(dlg.SpEdNuLabs, QStringLiteral("250"));
    EXPECT_EQ(lab.PrintInfo()->NumLabs(), 250);
    dlg.reject();
}

} // namespace
