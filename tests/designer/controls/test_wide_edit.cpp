// The Unicode line edit: Text and OnChange, AddChar at the caret, selection replaced by typing
// and pasting, whole surrogate pairs for the caret and Backspace, input-method text, the
// clipboard, and the keys that do nothing.
#include "EditorFixture.h"

#include "controls/KXWideEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace kx::designer;

namespace {

// Each test starts with a shown, active host window whose one TKXWideEdit has the focus, and with
// OnChange calls counted in changes.
struct WideEditFixture : ::testing::Test {
    void SetUp() override
    {
        zt::RequireWidgetApp();
        // The fixture owns the host, so the host and the edit it parents are destroyed after each
        // test; edit is a non-owning pointer.
        hostOwner = std::make_unique<QWidget>();
        QWidget &host = *hostOwner;
        host.resize(300, 60);
        edit = new TKXWideEdit(&host);
        host.show();
        host.activateWindow();
        // A fatal failure here skips the test body, since the key and focus checks need an active
        // window.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
        edit->setFocus();
        // Attached last, so nothing done during setup is counted.
        edit->OnChange = [this] { ++changes; };
    }
    std::unique_ptr<QWidget> hostOwner;
    TKXWideEdit *edit = nullptr;
    int changes = 0;
};

// size() is 2, which is why caret positions jump by two around it.
const QString Astral = QString::fromUcs4(U"\U0001F600"); // an emoji: one surrogate pair

} // namespace

TEST_F(WideEditFixture, SettingTextPutsTheCaretAtTheEndAndTellsOnce)
{
    edit->SetText(QStringLiteral("Grüße €"));
    EXPECT_EQ(edit->Text(), QStringLiteral("Grüße €"));
    // "Grüße €" is seven UTF-16 units long, so 7 is the end.
    EXPECT_EQ(edit->cursorPosition(), 7);
    EXPECT_EQ(changes, 1);
    edit->SetText(QStringLiteral("Grüße €"));
    EXPECT_EQ(changes, 2) << "the same text set again is still a change for the dialog";
}

TEST_F(WideEditFixture, AddCharTypesAtTheCaretOverTheSelection)
{
    edit->SetText(QStringLiteral("abcd"));
    edit->setCursorPosition(2);
    edit->AddChar(U'Ж');
    EXPECT_EQ(edit->Text(), QStringLiteral("abЖcd"));
    // Selects "ab", so the emoji replaces those two characters.
    edit->setSelection(0, 2);
    edit->AddChar(U'\U0001F600');
    EXPECT_EQ(edit->Text(), Astral + QStringLiteral("Жcd"));
    edit->AddChar(0xD800); // a lone surrogate is no character
    EXPECT_EQ(edit->Text(), Astral + QStringLiteral("Жcd"));
}

TEST_F(WideEditFixture, TypingAndPastingReplaceTheSelection)
{
    edit->SetText(QStringLiteral("hello"));
    // Selects "el"; typing "a" replaces it to give "halo".
    edit->setSelection(1, 2);
    QTest::keyClicks(edit, QStringLiteral("a"));
    EXPECT_EQ(edit->Text(), QStringLiteral("halo"));

    QApplication::clipboard()->setText(QStringLiteral("ΩΩ"));
    edit->setSelection(0, 2);
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(edit->Text(), QStringLiteral("ΩΩlo"));
    EXPECT_EQ(edit->cursorPosition(), 2) << "the caret after the pasted text";
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->Text(), QStringLiteral("Ωlo")) << "no stale selection deletes other characters";
}

TEST_F(WideEditFixture, SurrogatePairsMoveAndDeleteAsOneCharacter)
{
    // "a", two units of the pair, then "b": four units, caret at the end.
    edit->SetText(QStringLiteral("a") + Astral + QStringLiteral("b"));
    ASSERT_EQ(edit->cursorPosition(), 4);
    QTest::keyClick(edit, Qt::Key_Left);
    // The first Left passes "b" to 3, the second passes the whole pair to 1.
    QTest::keyClick(edit, Qt::Key_Left);
    EXPECT_EQ(edit->cursorPosition(), 1) << "Left passes the pair whole";
    QTest::keyClick(edit, Qt::Key_Right);
    EXPECT_EQ(edit->cursorPosition(), 3);
    // At 3, Backspace removes both units of the pair.
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(edit->Text(), QStringLiteral("ab"));
}

TEST_F(WideEditFixture, InputMethodAndNonLatinKeysArriveIntact)
{
    edit->SetText(QString());
    // Keys of a non-Latin layout carry their text (QTest's key clicks take Latin-1 only).
    for (const QString &ch : {QStringLiteral("日"), QStringLiteral("本")}) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, ch);
        QApplication::sendEvent(edit, &press);
    }
    QInputMethodEvent commit;
    commit.setCommitString(Astral + QStringLiteral("ю"));
    QApplication::sendEvent(edit, &commit);
    EXPECT_EQ(edit->Text(), QStringLiteral("日本") + Astral + QStringLiteral("ю"));
    // At least one change for the keys and one for the commit; the exact count is left open.
    EXPECT_GE(changes, 2);
}

TEST_F(WideEditFixture, DoubleClickSelectsAllAndBackspaceEmpties)
{
    edit->SetText(QStringLiteral("two words"));
    changes = 0;
    // A point inside the text, at the field's vertical middle.
    QTest::mouseDClick(edit, Qt::LeftButton, Qt::NoModifier, QPoint(10, edit->height() / 2));
    EXPECT_EQ(edit->selectedText(), QStringLiteral("two words"));
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_TRUE(edit->Text().isEmpty());
    // The counter was reset after SetText, so only the Backspace is counted.
    EXPECT_EQ(changes, 1);
}

TEST_F(WideEditFixture, CopyWithoutSelectionKeepsTheClipboardAndSomeKeysDoNothing)
{
    QApplication::clipboard()->setText(QStringLiteral("kept"));
    edit->SetText(QStringLiteral("abc"));
    edit->setCursorPosition(1);
    QTest::keyClick(edit, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("kept"));
    changes = 0;
    // After these keys the text and caret are unchanged and no change is reported.
    for (Qt::Key k : {Qt::Key_Delete, Qt::Key_Home, Qt::Key_End, Qt::Key_Up, Qt::Key_PageDown})
        QTest::keyClick(edit, k);
    EXPECT_EQ(edit->Text(), QStringLiteral("abc"));
    EXPECT_EQ(edit->cursorPosition(), 1);
    EXPECT_EQ(changes, 0);
}

TEST_F(WideEditFixture, GainingTheFocusSelectsAll)
{
    auto *other = new QLineEdit(hostOwner.get());
    other->show();
    edit->SetText(QStringLiteral("focus"));
    other->setFocus();
    // A tab-focus reason is used, as when a person tabs into the field.
    edit->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(edit->selectedText(), QStringLiteral("focus"));
}

// A text beyond a line edit's default limit of 32,767 characters is held and edited whole.
TEST_F(WideEditFixture, LongTextsAreHeldWhole)
{
    QString text;
    // 40000 letters cycling through a to z.
    for (int i = 0; i < 40000; ++i)
        text += QChar(u'a' + i % 26);
    edit->SetText(text);
    EXPECT_EQ(edit->Text().size(), 40000);
    // The caret is at the end after SetText, so Backspace removes the last letter before "Z" is
    // appended.
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, "Z");
    EXPECT_EQ(edit->Text(), text.chopped(1) + u'Z');
}
