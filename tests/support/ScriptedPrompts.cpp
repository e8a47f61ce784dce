/*
 * Serves a test's scripted answers to the program's prompts and records every question asked. Each
 * Answer call queues an answer tagged with its kind; each prompt method builds a TPromptCall, and
 * Next logs it, runs OnAsk, then takes the oldest queued answer of the same kind, so answers of
 * different kinds need not be queued in the order they are asked. A question with nothing queued,
 * or an answer still queued at destruction, becomes a gtest failure. ShowError and ShowInfo take
 * no answer and are only logged.
 */
#include "ScriptedPrompts.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace zt {

// Names a kind in failure messages; "?" comes back only for a value outside the enumeration.
const char *PromptKindName(TPromptKind Kind)
{
    switch (Kind) {
    case TPromptKind::Message: return "Message";
    case TPromptKind::InputText: return "InputText";
    case TPromptKind::InputInteger: return "InputInteger";
    case TPromptKind::OpenFile: return "OpenFile";
    case TPromptKind::SaveFile: return "SaveFile";
    case TPromptKind::ChooseColor: return "ChooseColor";
    case TPromptKind::ChooseItem: return "ChooseItem";
    case TPromptKind::ChoosePrinter: return "ChoosePrinter";
    case TPromptKind::ChooseFolder: return "ChooseFolder";
    case TPromptKind::ShowError: return "ShowError";
    case TPromptKind::ShowInfo: return "ShowInfo";
    }
    return "?";
}

// FScope is built with this object and, being a member, lasts exactly as long as it.
TKXScriptedPrompts::TKXScriptedPrompts() : FScope(*this) {}

TKXScriptedPrompts::~TKXScriptedPrompts()
{
    // Each leftover answer fails the test once, naming its kind, so a question the script expected
    // but that never came is reported.
    for (const auto &[kind, answer] : FAnswers)
        ADD_FAILURE() << "A scripted " << PromptKindName(kind) << " answer was never asked for";
}

// ---------------------------------------------------------------------------------------
// Answers

void TKXScriptedPrompts::AnswerMessage(int Result) { FAnswers.push_back({TPromptKind::Message, {{}, Result, 0}}); }

void TKXScriptedPrompts::AnswerText(std::optional<QString> Value)
{
    TAnswer a;
    a.Text = std::move(Value);
    // Number mirrors whether a text was given: 1 for a text, empty for Cancel.
    a.Number = a.Text ? std::optional<int>(1) : std::nullopt;
    FAnswers.push_back({TPromptKind::InputText, a});
}

void TKXScriptedPrompts::AnswerInteger(std::optional<int> Value)
{
    // A nullopt Value queues a Cancel; the range is checked only when the answer is used.
    FAnswers.push_back({TPromptKind::InputInteger, {{}, Value, 0}});
}

void TKXScriptedPrompts::AnswerOpen(std::optional<QString> FileName, int FilterIndex)
{
    TAnswer a;
    a.Text = std::move(FileName);
    a.Number = a.Text ? std::optional<int>(1) : std::nullopt;
    // A FilterIndex of 0 leaves the caller's index untouched when the answer is used.
    a.FilterIndex = FilterIndex;
    FAnswers.push_back({TPromptKind::OpenFile, a});
}

void TKXScriptedPrompts::AnswerSave(std::optional<QString> FileName, int FilterIndex)
{
    TAnswer a;
    a.Text = std::move(FileName);
    a.Number = a.Text ? std::optional<int>(1) : std::nullopt;
    a.FilterIndex = FilterIndex;
    FAnswers.push_back({TPromptKind::SaveFile, a});
}

void TKXScriptedPrompts::AnswerColor(std::optional<kx::TKXColor> Color)
{
    // The colour travels as its int value in Number; ChooseColor turns it back with TKXColor(int).
    FAnswers.push_back({TPromptKind::ChooseColor, {{}, Color ? std::optional<int>(int(*Color)) : std::nullopt, 0}});
}

void TKXScriptedPrompts::AnswerItem(std::optional<int> Index)
{
    FAnswers.push_back({TPromptKind::ChooseItem, {{}, Index, 0}});
}

void TKXScriptedPrompts::AnswerPrinter(std::optional<QString> Name)
{
    TAnswer a;
    a.Text = std::move(Name);
    a.Number = a.Text ? std::optional<int>(1) : std::nullopt;
    FAnswers.push_back({TPromptKind::ChoosePrinter, a});
}

void TKXScriptedPrompts::AnswerFolder(std::optional<QString> Folder)
{
    TAnswer a;
    a.Text = std::move(Folder);
    a.Number = a.Text ? std::optional<int>(1) : std::nullopt;
    FAnswers.push_back({TPromptKind::ChooseFolder, a});
}

// Counts queued answers of every kind together.
int TKXScriptedPrompts::Pending() const { return int(FAnswers.size()); }

std::optional<TKXScriptedPrompts::TAnswer> TKXScriptedPrompts::Next(TPromptKind Kind, const TPromptCall &Call)
{
    // The call is logged and OnAsk runs before the answer is looked up, so even an unexpected
    // question shows in Calls and reaches OnAsk.
    FCalls.push_back(Call);
    if (OnAsk)
        OnAsk(Call);
    // Takes the first answer of this kind, passing over others: with Save then Message queued, a
    // Message question takes the second and leaves Save queued.
    const auto it = std::find_if(FAnswers.begin(), FAnswers.end(), [&](const auto &a) { return a.first == Kind; });
    if (it == FAnswers.end()) {
        ADD_FAILURE() << "Unexpected " << PromptKindName(Kind) << " \"" << Call.Caption.toStdString()
                      << "\": " << Call.Text.toStdString();
        // An empty result makes every caller behave as if the dialog was cancelled.
        return std::nullopt;
    }
    // Copied before erasing, since erasing the element invalidates it.
    TAnswer answer = it->second;
    FAnswers.erase(it);
    return answer;
}

// ---------------------------------------------------------------------------------------
// What was asked

int TKXScriptedPrompts::Count(TPromptKind Kind) const
{
    // Counts recorded calls, which include shown errors and information and also questions that
    // found no answer.
    return int(std::count_if(FCalls.begin(), FCalls.end(), [&](const TPromptCall &c) { return c.Kind == Kind; }));
}

QStringList TKXScriptedPrompts::Errors() const
{
    QStringList texts;
    for (const TPromptCall &c : FCalls)
        if (c.Kind == TPromptKind::ShowError)
            texts << c.Text;
    return texts;
}

QStringList TKXScriptedPrompts::Infos() const
{
    QStringList texts;
    for (const TPromptCall &c : FCalls)
        if (c.Kind == TPromptKind::ShowInfo)
            texts << c.Text;
    return texts;
}

void TKXScriptedPrompts::ExpectMessages(int N) const
{
    // Message, ShowError and ShowInfo all count as shown messages: one Message and two errors make
    // 3.
    const int shown = Count(TPromptKind::Message) + Count(TPromptKind::ShowError) + Count(TPromptKind::ShowInfo);
    EXPECT_EQ(shown, N) << "messages shown";
}

// ---------------------------------------------------------------------------------------
// TKXPrompts

int TKXScriptedPrompts::Message(const QString &Text, const QString &Caption, kx::TKXMsgButtons Buttons,
                                kx::TKXMsgIcon Icon)
{
    // Plain messages go through MessageWorded with default button words, so both are logged and
    // answered as Message.
    return MessageWorded(Text, Caption, Buttons, Icon, kx::TKXButtonWords());
}

int TKXScriptedPrompts::MessageWorded(const QString &Text, const QString &Caption, kx::TKXMsgButtons Buttons,
                                      kx::TKXMsgIcon Icon, const kx::TKXButtonWords &Words)
{
    TPromptCall call{TPromptKind::Message, Caption, Text};
    call.Buttons = Buttons;
    call.Icon = Icon;
    call.Words = Words;
    const auto answer = Next(TPromptKind::Message, call);
    // With no answer the result is what closing the dialog would give: Cancel if offered, else No,
    // else OK; Yes and No buttons give idNo.
    if (!answer || !answer->Number)
        return (Buttons & kx::mbCancel) ? kx::idCancel : (Buttons & kx::mbNo) ? kx::idNo : kx::idOK;
    return *answer->Number;
}

bool TKXScriptedPrompts::InputText(const QString &Caption, const QString &Prompt, QString &Value)
{
    TPromptCall call{TPromptKind::InputText, Caption, Prompt};
    // The offered text is recorded; on Cancel Value stays as the caller gave it.
    call.Initial = Value;
    const auto answer = Next(TPromptKind::InputText, call);
    if (!answer || !answer->Text)
        return false;
    Value = *answer->Text;
    return true;
}

bool TKXScriptedPrompts::InputInteger(const QString &Caption, const QString &Prompt, int &Value, int Min, int Max)
{
    TPromptCall call{TPromptKind::InputInteger, Caption, Prompt};
    call.Min = Min;
    call.Max = Max;
    const auto answer = Next(TPromptKind::InputInteger, call);
    if (!answer || !answer->Number)
        return false;
    // The real dialog cannot give a number outside the range.
    EXPECT_TRUE(*answer->Number >= Min && *answer->Number <= Max)
        << "scripted number " << *answer->Number << " outside " << Min << ".." << Max;
    // A number outside Min..Max fails the check above but is still handed back, so the test goes
    // on with it.
    Value = *answer->Number;
    return true;
}

bool TKXScriptedPrompts::File(TPromptKind Kind, const QString &Caption, const std::vector<kx::TKXFileFilter> &Filters,
                              int &FilterIndex, QString &FileName)
{
    // The file name passed in is recorded as the text, so a test can check the suggested name.
    TPromptCall call{Kind, Caption, FileName};
    call.Filters = Filters;
    const auto answer = Next(Kind, call);
    if (!answer || !answer->Text)
        return false;
    FileName = *answer->Text;
    // Only a positive scripted index replaces the caller's: AnswerSave(name, 2) sets FilterIndex
    // to 2, AnswerSave(name) keeps it.
    if (answer->FilterIndex > 0)
        FilterIndex = answer->FilterIndex;
    return true;
}

bool TKXScriptedPrompts::OpenFile(const QString &Caption, const std::vector<kx::TKXFileFilter> &Filters,
                                  int &FilterIndex, QString &FileName)
{
    return File(TPromptKind::OpenFile, Caption, Filters, FilterIndex, FileName);
}

bool TKXScriptedPrompts::SaveFile(const QString &Caption, const std::vector<kx::TKXFileFilter> &Filters,
                                  int &FilterIndex, QString &FileName)
{
    return File(TPromptKind::SaveFile, Caption, Filters, FilterIndex, FileName);
}

bool TKXScriptedPrompts::ChooseColor(kx::TKXColor &Color)
{
    // A colour prompt has no caption or text to record.
    const auto answer = Next(TPromptKind::ChooseColor, {TPromptKind::ChooseColor, QString(), QString()});
    if (!answer || !answer->Number)
        return false;
    Color = kx::TKXColor(*answer->Number);
    return true;
}

bool TKXScriptedPrompts::ChooseItem(const QString &Caption, const QString &Prompt, const QStringList &Items, int &Index)
{
    TPromptCall call{TPromptKind::ChooseItem, Caption, Prompt};
    call.Items = Items;
    const auto answer = Next(TPromptKind::ChooseItem, call);
    if (!answer || !answer->Number)
        return false;
    // The index must lie in 0..Items.size()-1; one outside fails the check yet is still returned.
    EXPECT_TRUE(*answer->Number >= 0 && *answer->Number < Items.size())
        << "scripted item " << *answer->Number << " of " << Items.size();
    Index = *answer->Number;
    return true;
}

bool TKXScriptedPrompts::ChoosePrinter(QString &Name)
{
    // The printer name passed in is recorded as the text.
    const auto answer = Next(TPromptKind::ChoosePrinter, {TPromptKind::ChoosePrinter, QString(), Name});
    if (!answer || !answer->Text)
        return false;
    Name = *answer->Text;
    return true;
}

bool TKXScriptedPrompts::ChooseFolder(const QString &Caption, QString &Folder)
{
    const auto answer = Next(TPromptKind::ChooseFolder, {TPromptKind::ChooseFolder, Caption, Folder});
    if (!answer || !answer->Text)
        return false;
    Folder = *answer->Text;
    return true;
}

// Errors and information consume no answer and never fail for want of one; they are only logged.
void TKXScriptedPrompts::ShowError(const QString &Text) { FCalls.push_back({TPromptKind::ShowError, QString(), Text}); }

void TKXScriptedPrompts::ShowInfo(const QString &Text) { FCalls.push_back({TPromptKind::ShowInfo, QString(), Text}); }

} // namespace zt
