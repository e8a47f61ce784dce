// The number field: typing rules as sequences of keys in an English and a German locale,
// reading (accounting notation, separators, text that does not parse), limits, steps, the
// whole-number mode, pastes that do not parse, leaving an emptied field, and Enter on a
// dialog with and without a default button.
#include "EditorFixture.h"

#include "controls/KXSpinEditFloat.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QLocale>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace kx::designer;

namespace {

// Counts the warning beeps instead of sounding them.
class SpinEdit : public TKxSpinEditFloat {
public:
    using TKxSpinEditFloat::TKxSpinEditFloat;
    // Raised by the overridden Beep, so a test can compare how many keys or actions the field
    // refused; each new field starts at zero.
    int Beeps = 0;

protected:
    // Counts instead of sounding; the tests depend on the base class calling this virtual for each
    // refusal.
    void Beep() override { ++Beeps; }
};

// Sets the default locale for the test's lifetime.
class LocaleScope {
public:
    // Saves the current default before installing L, so the destructor can put it back and one
    // case's locale cannot leak into the next.
    explicit LocaleScope(const QLocale &L) : FOld(QLocale()) { QLocale::setDefault(L); }
    ~LocaleScope() { QLocale::setDefault(FOld); }

private:
    QLocale FOld;
};

// At namespace scope because TypingCase keeps pointers to these; English uses '.' for decimals and
// ',' for thousands, German the reverse.
const QLocale English(QLocale::English, QLocale::UnitedStates);
const QLocale German(QLocale::German, QLocale::Germany);

// Keys: characters are typed, '<' is Left, '>' is Right, 'H' Home, 'E' End, 'B' Backspace,
// 'D' Delete, 'A' select all, '^' the up arrow (one step up), '_' the down arrow.
void Type(QWidget &W, const char *Keys)
{
    // One key click per character; a character not listed below, such as a digit, '.', '-' or 'x',
    // reaches the widget as its own key, so 'H', 'E', 'B', 'D' and 'A' cannot be typed as text.
    for (const char *k = Keys; *k; ++k) {
        switch (*k) {
        case '<': QTest::keyClick(&W, Qt::Key_Left); break;
        case '>': QTest::keyClick(&W, Qt::Key_Right); break;
        case 'H': QTest::keyClick(&W, Qt::Key_Home); break;
        case 'E': QTest::keyClick(&W, Qt::Key_End); break;
        case 'B': QTest::keyClick(&W, Qt::Key_Backspace); break;
        case 'D': QTest::keyClick(&W, Qt::Key_Delete); break;
        case 'A': QTest::keyClick(&W, Qt::Key_A, Qt::ControlModifier); break;
        case '^': QTest::keyClick(&W, Qt::Key_Up); break;
        case '_': QTest::keyClick(&W, Qt::Key_Down); break;
        default: QTest::keyClick(&W, *k); break;
        }
    }
}

// One row of the parameterised test: the field is built under Locale with Digits and Start, Keys
// are played through Type, and both the resulting Text and the Beeps count are checked.
struct TypingCase {
    const char *Name;
    const QLocale *Locale;
    const char *Start;  // text set first (empty: the new field's own)
    // Decimal places passed to SetDigits; 0 selects the whole-number mode.
    int Digits;
    const char *Keys;
    const char *Text;   // text afterwards
    // How many refusals the keys are expected to cause.
    int Beeps;
};

// Caret after setText is at the end; 'H' moves it to the start.
const TypingCase TypingCases[] = {
    {"new field, 5 replaces the leading zero", &English, "", 2, "H5", "5.00", 0},
    {"German new field", &German, "", 2, "H5", "5,00", 0},
    {"third decimal at the end beeps", &English, "1.25", 2, "E7", "1.25", 1},
    {"full stop jumps past the separator", &English, "12.50", 2, "H>.9", "12.90", 0},
    {"full stop is the German comma", &German, "12,50", 2, "H>.9", "12,90", 0},
    {"a decimal overwrites the next one", &English, "1.25", 2, "H>>3", "1.35", 0},
    {"digits before the separator insert", &English, "12.50", 2, "H>>7", "127.50", 0},
    {"Delete passes over the separator", &English, "1.25", 2, "H>D", "1.25", 0},
    {"Backspace passes over the separator", &English, "1.25", 2, "H>>B9", "19.25", 0},
    {"all selected: typing starts from zero", &English, "123.45", 2, "A7", "7.00", 0},
    {"letters are refused", &English, "1.00", 2, "Hx", "1.00", 1},
    {"whole numbers type freely", &English, "12", 0, "E34", "1234", 0},
    {"whole number leading zero replaced", &English, "0", 0, "H8", "8", 0},
    {"German: Backspace passes over the comma", &German, "1,25", 2, "H>>B9", "19,25", 0},
    {"German: a third decimal beeps", &German, "1,25", 2, "E7", "1,25", 1},
    {"German: steps keep the comma", &German, "1,50", 2, "^^_", "2,00", 0},
    {"German: thousands separators on a step", &German, "999,75", 2, "^", "1.000,25", 0},
    {"a minus passes to the edit", &English, "5.00", 2, "H-", "-5.00", 0},
    {"a step from a text that does not parse starts at the minimum", &English, "-", 2, "^", "0.50", 0},
    {"whole numbers step by whole steps", &English, "7", 0, "^^", "9", 0},
};

} // namespace

// GetParam hands each row of TypingCases to the test in turn.
class SpinEditTyping : public ::testing::TestWithParam<TypingCase> {};

TEST_P(SpinEditTyping, KeysGiveTheText)
{
    zt::RequireWidgetApp();
    const TypingCase &c = GetParam();
    // Created before the field, so the field is built under the case's locale, and destroyed after
    // it, since locals go in reverse order.
    LocaleScope locale(*c.Locale);
    SpinEdit e;
    // Auto-select is turned off so that the focus does not select the whole text, which would
    // change what the first key does (compare the "A7" case).
    e.SetAutoSelect(false);
    e.SetDigits(c.Digits);
    // An empty Start keeps the new field's own text, which the first rows expect to be zero with
    // Digits decimals.
    if (*c.Start)
        e.setText(QString::fromUtf8(c.Start));
    e.show();
    e.setFocus();
    // Puts the caret at the end explicitly, so every Keys string starts from the same place
    // whatever setFocus did.
    e.setCursorPosition(e.text().size());
    Type(e, c.Keys);
    EXPECT_EQ(e.text(), QString::fromUtf8(c.Text)) << c.Name;
    EXPECT_EQ(e.Beeps, c.Beeps) << c.Name;
}

INSTANTIATE_TEST_SUITE_P(Cases, SpinEditTyping, ::testing::ValuesIn(TypingCases));

// The separator is compared as the whole character: in a locale whose separator is U+066B
// (ARABIC DECIMAL SEPARATOR), "k" (0x6B, the separator's low byte) is no separator.
TEST(SpinEdit, TheDecimalSeparatorIsComparedAsAWholeCharacter)
{
    zt::RequireWidgetApp();
    LocaleScope locale(QLocale(QLocale::Arabic, QLocale::Egypt));
    const QChar separator = QLocale().decimalPoint().at(0);
    // Stops the test rather than letting it pass with nothing proved if the locale data gives a
    // separator inside Latin-1.
    ASSERT_EQ(separator.unicode(), 0x066B) << "the test needs a separator beyond Latin-1";
    SpinEdit e;
    EXPECT_TRUE(e.IsValidChar(separator));
    EXPECT_FALSE(e.IsValidChar(QLatin1Char('k')));
    e.show();
    e.setFocus();
    e.setText(QStringLiteral("12"));
    e.setCursorPosition(2);
    // 'k' is refused outright: the text stays "12" and one beep is counted.
    QTest::keyClick(&e, 'k');
    EXPECT_EQ(e.text(), "12");
    EXPECT_EQ(e.Beeps, 1);
    // A character outside Latin-1 cannot go through keyClick, so it is sent as the event's text
    // with an unknown key code.
    QTest::sendKeyEvent(QTest::Click, &e, Qt::Key_unknown, QString(separator), Qt::NoModifier);
    EXPECT_EQ(e.text(), QStringLiteral("12") + separator);
}

TEST(SpinEdit, ReadsAccountingSeparatorsAndBadText)
{
    zt::RequireWidgetApp();
    struct Case {
        const QLocale *Locale;
        const char *Text;
        bool Parses;
        double Value;
    } cases[] = {
        {&English, "(1,234.50)", true, -1234.5},
        {&English, "12 345", true, 12345},
        {&English, "$7.25", true, 7.25},
        {&German, "1.234,5", true, 1234.5},
        {&German, "(2,5)", true, -2.5},
        {&English, "abc", false, 0},
        {&English, "", false, 0},
        {&English, "-", false, 0},
        {&English, "12a", false, 0},
    };
    for (const Case &c : cases) {
        LocaleScope locale(*c.Locale);
        SpinEdit e;
        // The minimum is moved to -99999 so the negative cases fit the limits and a failed parse
        // is recognisable: Value() then reads this minimum instead of the default 0.
        e.SetMinValue(-99999);
        e.setText(QString::fromUtf8(c.Text));
        long double v = 0;
        // Parentheses read as a minus, and grouping characters, a space or a currency sign are
        // accepted, while empty text, a lone "-" and trailing letters fail.
        EXPECT_EQ(e.TryValue(v), c.Parses) << c.Text;
        if (c.Parses)
            EXPECT_DOUBLE_EQ(static_cast<double>(v), c.Value) << c.Text;
        else
            EXPECT_DOUBLE_EQ(static_cast<double>(e.Value()), -99999) << "unparsable text reads as the minimum: " << c.Text;
    }
}

TEST(SpinEdit, LimitsStepsAndModes)
{
    zt::RequireWidgetApp();
    LocaleScope locale(English);
    SpinEdit e;
    e.SetValue(-3); // limits 0 and 0: the lower one holds
    EXPECT_EQ(e.text(), QStringLiteral("0.00"));
    e.SetMinValue(-10);
    e.SetMaxValue(-10);
    e.SetValue(5); // equal limits: no upper limit
    EXPECT_EQ(e.text(), QStringLiteral("5.00"));
    e.SetMinValue(0);
    e.SetMaxValue(100);
    // With limits 0 and 100, 1234.5 is clamped to the upper limit.
    e.SetValue(1234.5);
    EXPECT_EQ(e.text(), QStringLiteral("100.00"));
    e.SetValue(12.5);
    // 12.5 is rounded up to 13, not truncated to 12.
    EXPECT_EQ(e.AsInteger(), 13) << "AsInteger reads a decimal text too";
    // The default step of 0.5 takes 12.5 to 13.00; the down arrow below takes it back to 12.50.
    e.UpClick();
    EXPECT_EQ(e.text(), QStringLiteral("13.00"));
    QTest::keyClick(&e, Qt::Key_Down);
    EXPECT_EQ(e.text(), QStringLiteral("12.50"));

    // Decimal places are capped at 12.
    e.SetDigits(20);
    EXPECT_EQ(e.Digits(), 12);
    e.SetDigits(0);
    EXPECT_EQ(static_cast<double>(e.Increment()), 1.0) << "whole-number mode raises a step below 1";
    // Switching modes reformats the 12.50 shown as "13", rounding as AsInteger does.
    EXPECT_EQ(e.text(), QStringLiteral("13"));
    EXPECT_DOUBLE_EQ(static_cast<double>(e.Value()), 13) << "Value reads a whole-number text too";
    e.SetIncrement(1.9);
    // With the step truncated to 1, 13 goes to 14 rather than 14.9 or 15.
    QTest::keyClick(&e, Qt::Key_Up);
    EXPECT_EQ(e.text(), QStringLiteral("14")) << "the step is truncated to 1";

    // A read-only field refuses the step with one beep and keeps its text.
    e.setReadOnly(true);
    e.UpClick();
    EXPECT_EQ(e.text(), QStringLiteral("14"));
    EXPECT_EQ(e.Beeps, 1);
}

TEST(SpinEdit, PrecisionAndThousandsSeparators)
{
    zt::RequireWidgetApp();
    LocaleScope locale(English);
    SpinEdit e;
    // Default two decimals with English grouping: 1234567.891 shows as 1,234,567.89.
    e.SetValue(1234567.891);
    EXPECT_EQ(e.text(), QStringLiteral("1,234,567.89"));
    // Four significant digits: 1234567.891 becomes 1235000, still shown with two decimals.
    e.SetPrecision(4);
    EXPECT_EQ(e.text(), QStringLiteral("1,235,000.00"));
}

// A paste that would not read as a number changes nothing; one that does replaces the
// selection. Leaving an emptied field or a lone "-" puts the last number back.
TEST(SpinEdit, BadPastesAndEmptiedTextsNeverBecomeNumbers)
{
    zt::RequireWidgetApp();
    LocaleScope locale(English);
    // Both fields sit in one shown, active window, so moving the focus to other is a real
    // focus-out for e; host owns both.
    QWidget host;
    auto *e = new SpinEdit(&host);
    auto *other = new QLineEdit(&host);
    host.show();
    host.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    e->SetValue(42);
    int changes = 0;
    // Counts changes so the refused paste can be shown to report none.
    e->OnChange = [&] { ++changes; };

    e->setFocus();
    e->selectAll();
    QApplication::clipboard()->setText(QStringLiteral("letters"));
    QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(e->text(), QStringLiteral("42.00"));
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(e->Beeps, 1);

    // The surrounding spaces are dropped and the pasted text is not reformatted to two decimals.
    QApplication::clipboard()->setText(QStringLiteral(" 7.5 "));
    e->selectAll();
    QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(e->text(), QStringLiteral("7.5"));

    e->SetEditorEnabled(false);
    QApplication::clipboard()->setText(QStringLiteral("9"));
    e->selectAll();
    QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(e->text(), QStringLiteral("7.5")) << "no paste with the editor disabled";
    e->SetEditorEnabled(true);

    // After the field is emptied or left with "-", processEvents lets the focus-out be handled,
    // which puts back 7.5 in two-decimal form.
    for (const char *typed : {"", "-"}) {
        e->setFocus();
        e->setText(QString::fromUtf8(typed));
        other->setFocus();
        QApplication::processEvents();
        EXPECT_EQ(e->text(), QStringLiteral("7.50")) << "left with \"" << typed << "\"";
    }
}

TEST(SpinEdit, EnterClicksTheDialogsDefaultButtonOrBeeps)
{
    zt::RequireWidgetApp();
    LocaleScope locale(English);
    QDialog dialog;
    auto *e = new SpinEdit(&dialog);
    auto *ok = new QPushButton(QStringLiteral("OK"), &dialog);
    // The dialog's default button is the one that Enter in the field must click.
    ok->setDefault(true);
    int clicks = 0;
    QObject::connect(ok, &QPushButton::clicked, [&] { ++clicks; });
    dialog.show();
    dialog.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    e->setFocus();
    QTest::keyClick(e, Qt::Key_Return);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(e->Beeps, 0);
    // The field keeps the focus after the click.
    EXPECT_TRUE(e->hasFocus()) << "the field takes the focus back";

    ok->setDefault(false);
    // Without a default button, Enter clicks nothing and beeps once.
    QTest::keyClick(e, Qt::Key_Return);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(e->Beeps, 1);
}
