// Editing through the inspector on the real widgets: the in-place editor each row opens,
// typed edits gathered into one undo step within the window (and the window's end on
// another selection, row or recorded command), texts that do not read as the row's kind,
// lists that apply on a choice or a commit, choices made once for every selected element,
// the delayed repaint, the number field's step and range, the text dialog, single-click
// mode, and the editor following its row.
#include "DialogEnds.h"
#include "EditorFixture.h"
#include "MemoryDataset.h"
#include "ScriptedPrompts.h"

#include "component/KXLab.h"
#include "controls/KXAlignPickers.h"
#include "dialogs/KXEdText.h"
#include "dialogs/KXModal.h"
#include "document/KXUndo.h"
#include "elements/KXBarCode.h"
#include "elements/KXMatrixCodes.h"
#include "elements/KXParagraph.h"
#include "elements/KXPdf417.h"
#include "elements/KXText.h"
#include "inspector/KXInplace.h"
#include "inspector/KXInspectorComponent.h"

#include <QApplication>
#include <QClipboard>
#include <QListView>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

using namespace kx;
using namespace kx::designer;

namespace {

// A box of the test kinds with two properties of its own: a whole number (an epInteger row;
// no real kind publishes one) and a text whose setter refuses any "!".
class Counted : public zt::TestBox {
public:
    using zt::TestBox::TestBox;

    int32_t Copies() const { return FCopies; }
    void SetCopies(int32_t Value)
    {
        FCopies = Value;
        ++Writes;
    }
    QString Fragile() const { return FFragile; }
    void SetFragile(const QString &Value)
    {
        if (Value.contains(QLatin1Char('!')))
            throw EKxError("\"!\" is not allowed here");
        FFragile = Value;
    }

    static void AddPublished(TKXPropTable &t)
    {
        for (const TKXPropInfo &p : TKXBaseEx2D::ClassInfo().Props())
            t.Add(p);
        t.Add(PublishProp("Copies", "Integer", &Counted::Copies, &Counted::SetCopies));
        t.Add(PublishProp("Fragile", "WideString", &Counted::Fragile, &Counted::SetFragile));
    }
    static const TKXClassInfo &ClassInfo()
    {
        return PublishedClass<&Counted::AddPublished>("TCounted", &TKXBaseEx2D::ClassInfo());
    }
    const TKXClassInfo &ClassType() const override { return ClassInfo(); }
    const TKXPropTable &Published() const override { return PublishedTable<&Counted::AddPublished>(); }

    int Writes = 0;

private:
    int32_t FCopies = 3;
    QString FFragile = QStringLiteral("ok");
};

// The label component, the real editor and the inspector beside it, in an active window.
struct Inspecting {
    Inspecting()
    {
        Lab.NewLabel();
        Lab.Measure()->SetLabelSizeMM(100, 60);
        Editor.SetScreenDpi(96, 96);
        Editor.resize(500, 400);
        Editor.show();
        Editor.SetZantor(&Lab);
        Editor.RecalcZoom(true);
        QFont f = Insp.font();
        f.setPixelSize(12); // rows of 26 pixels
        Insp.setFont(f);
        Insp.resize(280, 26 * 12 + 10);
        Insp.show();
        Insp.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&Insp));
        Editor.SetInspector(&Insp);
    }
    ~Inspecting() { Editor.SetInspector(nullptr); }

    TKXText *AddText(const QString &Text, float X)
    {
        auto *t = Lab.NewElement<TKXText>();
        t->SetText(Text);
        t->SetX1(X);
        t->SetY1(10);
        return t;
    }
    // Selects the elements in order and lists them; the history starts empty.
    void Select(const std::vector<TKXElement *> &Elements)
    {
        Editor.SetSelect(Elements.front());
        for (size_t i = 1; i < Elements.size(); ++i)
            Editor.AddToSelection(Elements[i]);
        Insp.Inspect();
    }
    // A point in the value (or name) cell of the row called Name, scrolled into view.
    QPoint Cell(const QString &Name, bool Value = true)
    {
        const int i = Insp.FindProp(Name);
        EXPECT_GE(i, 0) << Name.toStdString();
        Insp.SetTopProp(i);
        return Insp.GetVisibleItemRect(i - Insp.TopProp(), Value).center();
    }
    void Click(const QString &Name, bool Value = true)
    {
        QTest::mouseClick(Insp.viewport(), Qt::LeftButton, {}, Cell(Name, Value));
    }
    void DoubleClick(const QString &Name, bool Value = true)
    {
        const QPoint at = Cell(Name, Value);
        QTest::mouseClick(Insp.viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(Insp.viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(Insp.viewport(), Qt::LeftButton, {}, at);
    }
    // Replaces the whole text of the open editor with Text in one change, as a paste does.
    void PasteOver(const QString &Text)
    {
        auto *line = dynamic_cast<QLineEdit *>(Insp.EditControl());
        ASSERT_NE(line, nullptr);
        QApplication::clipboard()->setText(Text);
        line->selectAll();
        QTest::keyClick(line, Qt::Key_V, Qt::ControlModifier);
    }
    void Type(const char *Keys) { QTest::keyClicks(Insp.EditControl(), Keys); }
    // Recording back to one change per step and painting on: the bracket is closed.
    void ExpectBracketClosed()
    {
        EXPECT_TRUE(Editor.FDraw);
        EXPECT_EQ(Lab.ElementsAfected(), 1);
    }
    int SelRenders()
    {
        const int now = Editor.LayerRenders().Sel;
        const int d = now - FSel;
        FSel = now;
        return d;
    }

    bool App = (zt::RequireWidgetApp(), true); // before any widget
    TKXLab Lab;
    TKXEditor Editor;
    TKXInspector Insp;

private:
    int FSel = 0;
};

template <class T>
T *EditorAs(const TKXInspector &I)
{
    return dynamic_cast<T *>(I.EditControl());
}

} // namespace

// --- Typed edits and the undo window ----------------------------------------------------

// Both text editors: the Unicode one (through ChangeText) and the plain one.
class TypedText : public ::testing::TestWithParam<bool> {};

TEST_P(TypedText, KeystrokesWithinTheWindowAreOneStepAndTheNextWindowAnother)
{
    Inspecting f;
    f.Lab.SetUseUnicodeEditor(GetParam());
    TKXText *a = f.AddText(QStringLiteral("Hello"), 5);
    TKXText *b = f.AddText(QStringLiteral("World"), 30);
    f.Lab.ClearUndoRedo();
    f.Select({a, b});
    f.SelRenders();
    f.Click(QStringLiteral("Text"));
    if (GetParam())
        ASSERT_NE(EditorAs<TKXInplaceWEdit>(f.Insp), nullptr);
    else
        ASSERT_NE(EditorAs<TKXInplaceEdit>(f.Insp), nullptr);
    EXPECT_EQ(f.Lab.UndoCount(), 0) << "opening the editor writes nothing";

    f.Type("abc"); // the editor opens with its text selected: the first key replaces it
    EXPECT_EQ(a->Text(), "abc");
    EXPECT_EQ(b->Text(), "abc");
    EXPECT_EQ(f.Lab.UndoCount(), 1);
    EXPECT_EQ(f.SelRenders(), 3) << "one repaint per keystroke";
    EXPECT_TRUE(f.Insp.UndoWindowOpen());
    EXPECT_EQ(f.Insp.UndoWindowInterval(), 2500);
    f.ExpectBracketClosed();

    f.Insp.UndoWindowElapsed();
    f.Type("d");
    EXPECT_EQ(a->Text(), "abcd");
    EXPECT_EQ(f.Lab.UndoCount(), 2) << "a key after the window is a step of its own";

    f.Lab.UndoRedo(TKXURAction::urUndo);
    EXPECT_EQ(a->Text(), "abc");
    EXPECT_EQ(b->Text(), "abc");
    f.Lab.UndoRedo(TKXURAction::urUndo);
    EXPECT_EQ(a->Text(), "Hello") << "undo goes back to the text before the first key";
    EXPECT_EQ(b->Text(), "World");
}

// Replacing "abc" by "ABC" in one change is a change.
TEST_P(TypedText, ALetterCaseChangeIsWritten)
{
    Inspecting f;
    f.Lab.SetUseUnicodeEditor(GetParam());
    TKXText *a = f.AddText(QStringLiteral("abc"), 5);
    TKXText *b = f.AddText(QStringLiteral("xyz"), 30);
    f.Lab.ClearUndoRedo();
    f.Select({a, b});
    f.Click(QStringLiteral("Text"));
    f.PasteOver(QStringLiteral("ABC"));
    EXPECT_EQ(a->Text(), "ABC");
    EXPECT_EQ(b->Text(), "ABC");
    EXPECT_EQ(f.Lab.UndoCount(), 1);
}

// A text beyond a line edit's default limit of 32,767 characters is edited whole.
TEST_P(TypedText, LongTextsAreEditedWhole)
{
    Inspecting f;
    f.Lab.SetUseUnicodeEditor(GetParam());
    QString text;
    for (int i = 0; i < 40000; ++i)
        text += QChar(u'a' + i % 26);
    TKXText *a = f.AddText(text, 5);
    f.Lab.ClearUndoRedo();
    f.Select({a});
    f.Click(QStringLiteral("Text"));
    auto *line = dynamic_cast<QLineEdit *>(f.Insp.EditControl());
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->text(), text);
    line->deselect();
    line->setCursorPosition(int(line->text().size()));
    QTest::keyClick(line, Qt::Key_Backspace);
    f.Type("Z");
    EXPECT_EQ(a->Text(), text.chopped(1) + u'Z');
}

INSTANTIATE_TEST_SUITE_P(Editors, TypedText, ::testing::Values(true, false),
                         [](const auto &Info) { return Info.param ? "Unicode" : "Plain"; });

TEST(DesignerInspectorEdit, TheUndoWindowEndsOnAnotherSelectionRowOrRecordedCommand)
{
    Inspecting f;
    TKXText *a = f.AddText(QStringLiteral("A"), 5);
    TKXText *b = f.AddText(QStringLiteral("B"), 30);
    f.Lab.ClearUndoRedo();

    // Another selection: the edit of b is its own step.
    f.Select({a});
    f.Click(QStringLiteral("Text"));
    f.Type("1");
    f.Select({b});
    f.Click(QStringLiteral("Text"));
    f.Type("2");
    EXPECT_EQ(f.Lab.UndoCount(), 2);
    f.Lab.UndoRedo(TKXURAction::urUndo);
    EXPECT_EQ(b->Text(), "B");
    EXPECT_EQ(a->Text(), "1");

    // Another row: DisplayFormat typed after Text is a step of its own.
    f.Lab.ClearUndoRedo();
    f.Click(QStringLiteral("Text"));
    f.Type("x");
    f.Click(QStringLiteral("DisplayFormat"));
    f.Type("0");
    EXPECT_EQ(f.Lab.UndoCount(), 2);
    f.Lab.UndoRedo(TKXURAction::urUndo);
    EXPECT_EQ(b->DisplayFormat(), "");
    EXPECT_EQ(b->Text(), "x");

    // Another command records a step meanwhile: the next key is a step again, so undo takes
    // back that key alone.
    f.Lab.ClearUndoRedo();
    f.Click(QStringLiteral("Text"));
    f.Type("y");
    b->SetX1(40);
    f.Type("z");
    EXPECT_EQ(f.Lab.UndoCount(), 3);
    f.Lab.UndoRedo(TKXURAction::urUndo);
    EXPECT_EQ(b->Text(), "y");
    EXPECT_FLOAT_EQ(b->X1(), 40);

    // An undo within the window: what is typed afterwards can be undone too.
    f.Lab.ClearUndoRedo();
    f.Click(QStringLiteral("Text"));
    f.Type("q");
    f.Lab.UndoRedo(TKXURAction::urUndo);
    ASSERT_EQ(b->Text(), "y");
    f.Click(QStringLiteral("Text"));
    f.Type("r");
    EXPECT_EQ(b->Text(), "r");
    ASSERT_EQ(f.Lab.UndoCount(), 1);
    f.Lab.UndoRedo(TKXURAction::urUndo);
    EXPECT_EQ(b->Text(), "y");
}

// --- Texts that do not read as the row's kind ----------------------------------------------

TEST(DesignerInspectorEdit, NumberFieldTextsThatDoNotParseChangeNoElement)
{
    Inspecting f;
    std::vector<TKXElement *> texts;
    for (float x : {5.f, 30.f, 55.f})
        texts.push_back(f.AddText(QStringLiteral("t"), x));
    f.Lab.ClearUndoRedo();
    f.Select(texts);
    f.Click(QStringLiteral("X1"));
    auto *field = EditorAs<TKXInplaceFloat>(f.Insp);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->Value(), 5);

    const struct {
        const char *Name;
        std::function<void()> Do;
    } cases[] = {
        {"emptied", [&] { field->selectAll(); QTest::keyClick(field, Qt::Key_Backspace); }},
        {"a lone minus", [&] { field->selectAll(); QTest::keyClick(field, Qt::Key_Minus); }},
        {"letters typed", [&] { QTest::keyClicks(field, "ab"); }},
        {"letters pasted",
         [&] {
             QApplication::clipboard()->setText(QStringLiteral("twelve"));
             field->selectAll();
             QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
         }},
        {"set to a text with letters", [&] { field->setText(QStringLiteral("12a")); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Name);
        c.Do();
        for (size_t i = 0; i < texts.size(); ++i)
            EXPECT_FLOAT_EQ(texts[i]->X1(), 5 + 25 * float(i)) << "element " << i;
        EXPECT_EQ(f.Lab.UndoCount(), 0);
        f.ExpectBracketClosed();
    }
    // A number that parses is written to all, clamped to the field's range on the way.
    field->SetMinValue(2);
    field->SetMaxValue(50);
    field->setText(QStringLiteral("7.5"));
    for (TKXElement *t : texts)
        EXPECT_FLOAT_EQ(t->X1(), 7.5f);
    field->setText(QStringLiteral("80"));
    for (TKXElement *t : texts)
        EXPECT_FLOAT_EQ(t->X1(), 50);
    EXPECT_EQ(f.Lab.UndoCount(), 1);
}

TEST(DesignerInspectorEdit, IntegerAndAnsiRowsRefuseTextsTheyCannotHold)
{
    Inspecting f;
    auto *a = f.Lab.NewElement<Counted>();
    auto *b = f.Lab.NewElement<Counted>();
    a->SetPoints({500, 500}, {1500, 1500});
    b->SetPoints({2000, 500}, {3000, 1500});
    f.Select({a, b});
    f.Click(QStringLiteral("Copies"));
    auto *edit = EditorAs<TKXInplaceEdit>(f.Insp);
    ASSERT_NE(edit, nullptr);
    f.Type("12");
    EXPECT_EQ(a->Copies(), 12);
    EXPECT_EQ(b->Copies(), 12);
    const int writes = a->Writes;
    f.Type("a"); // "12a"
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClick(edit, Qt::Key_Backspace); // "1"
    QTest::keyClick(edit, Qt::Key_Backspace); // ""
    QTest::keyClicks(edit, "-");
    EXPECT_EQ(a->Copies(), 1) << "\"1\" was a number; \"\", \"-\" and \"12a\" are none";
    EXPECT_EQ(a->Writes, writes + 1);
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(edit->text(), "1") << "what was not taken gives way to the elements' value";
    f.ExpectBracketClosed();

    // A Windows-1252 text refuses a character that code page lacks, with a message.
    auto *bar = f.Lab.NewElement<TKXBarCode>();
    bar->SetBarCode(QStringLiteral("123"));
    f.Lab.ClearUndoRedo();
    f.Select({bar});
    f.Click(QStringLiteral("BarCode"));
    zt::TKXScriptedPrompts prompts;
    f.Type("4");
    EXPECT_EQ(bar->BarCode(), "4");
    QTest::sendKeyEvent(QTest::Click, f.Insp.EditControl(), Qt::Key_unknown, QString::fromUtf8("Ω"), Qt::NoModifier);
    EXPECT_EQ(bar->BarCode(), "4");
    EXPECT_EQ(prompts.Count(zt::TPromptKind::ShowError), 1);
    EXPECT_EQ(EditorAs<TKXInplaceEdit>(f.Insp)->text(), "4");
}

// A setter that throws half-way through the selection: the error is shown once, no
// exception leaves the event, and painting and recording are back to normal.
TEST(DesignerInspectorEdit, ASetterErrorLeavesTheBracketClosed)
{
    Inspecting f;
    auto *a = f.Lab.NewElement<Counted>();
    auto *b = f.Lab.NewElement<Counted>();
    a->SetPoints({500, 500}, {1500, 1500});
    b->SetPoints({2000, 500}, {3000, 1500});
    f.Select({a, b});
    f.Click(QStringLiteral("Fragile"));
    zt::TKXScriptedPrompts prompts;
    f.PasteOver(QStringLiteral("no!"));
    EXPECT_EQ(prompts.Count(zt::TPromptKind::ShowError), 1);
    EXPECT_EQ(a->Fragile(), "ok");
    f.ExpectBracketClosed();
    f.PasteOver(QStringLiteral("fine"));
    EXPECT_EQ(a->Fragile(), "fine");
    EXPECT_EQ(b->Fragile(), "fine");
}

// --- Lists -----------------------------------------------------------------------------------

TEST(DesignerInspectorEdit, EnumerationAndAngleListsTakeOnlyTheirItemsAndApplyAChoiceAsOneStep)
{
    Inspecting f;
    auto *a = f.Lab.NewElement<TKXBarCode>();
    auto *b = f.Lab.NewElement<TKXBarCode>();
    b->SetX1(40);
    f.Lab.ClearUndoRedo();
    f.Select({a, b});

    f.Click(QStringLiteral("Angle"));
    auto *angles = EditorAs<TKXInplaceList>(f.Insp);
    ASSERT_NE(angles, nullptr);
    EXPECT_FALSE(angles->isEditable());
    QStringList items;
    for (int i = 0; i < angles->count(); ++i)
        items << angles->itemText(i);
    EXPECT_EQ(items.join(' '), "0 90 180 270");
    // Chosen in the open list.
    angles->showPopup();
    QAbstractItemView *view = angles->view();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(2, 0)).center());
    EXPECT_EQ(a->Angle(), 180);
    EXPECT_EQ(b->Angle(), 180);
    EXPECT_EQ(f.Lab.UndoCount(), 1);

    f.Click(QStringLiteral("CodeType"));
    auto *types = EditorAs<TKXInplaceList>(f.Insp);
    ASSERT_NE(types, nullptr);
    EXPECT_FALSE(types->isEditable());
    const TKXBar before = a->CodeType();
    QTest::keyClick(types, Qt::Key_Down);
    EXPECT_EQ(Ord(a->CodeType()), Ord(before) + 1);
    EXPECT_EQ(Ord(b->CodeType()), Ord(before) + 1);
    EXPECT_EQ(f.Lab.UndoCount(), 2);
    f.Lab.UndoRedo(TKXURAction::urUndo);
    EXPECT_EQ(a->CodeType(), before);
    EXPECT_EQ(b->CodeType(), before);
}

TEST(DesignerInspectorEdit, AFontListAppliesATypedNameWhenItIsCommitted)
{
    Inspecting f;
    int asked = 0;
    f.Lab.OnGetFontListEvent = [&](TObject *, TStringList &List) {
        ++asked;
        List = {u"Alpha Sans", u"Beta Serif"};
    };
    TKXText *a = f.AddText(QStringLiteral("a"), 5);
    TKXText *b = f.AddText(QStringLiteral("b"), 30);
    const QString font = a->FontName();
    f.Lab.ClearUndoRedo();
    f.Select({a, b});
    f.Click(QStringLiteral("FontName"));
    auto *list = EditorAs<TKXInplaceList>(f.Insp);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(list->count(), 2);
    EXPECT_EQ(list->itemText(1), "Beta Serif");
    ASSERT_TRUE(list->isEditable());
    EXPECT_EQ(list->currentText(), font) << "a font the list lacks still shows";

    list->lineEdit()->selectAll();
    QTest::keyClicks(list->lineEdit(), "Zeta");
    EXPECT_EQ(a->FontName(), font) << "nothing while typing";
    QTest::keyClick(list->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(a->FontName(), "Zeta");
    EXPECT_EQ(b->FontName(), "Zeta");
    EXPECT_EQ(f.Lab.UndoCount(), 1);
    EXPECT_EQ(list->count(), 2) << "a typed name is no new item";
    EXPECT_EQ(f.Insp.FontName(), "Zeta") << "text editors open in the new font";

    // Leaving the list commits too; an emptied name is refused.
    list->lineEdit()->selectAll();
    QTest::keyClick(list->lineEdit(), Qt::Key_Backspace);
    f.Insp.setFocus();
    EXPECT_EQ(a->FontName(), "Zeta");
    EXPECT_EQ(f.Lab.UndoCount(), 1);

    // Only the items with DropDownOnSelect.
    f.Insp.SetDropDownOnSelect(true);
    f.Click(QStringLiteral("Text"));
    f.Click(QStringLiteral("FontName"));
    ASSERT_NE(EditorAs<TKXInplaceList>(f.Insp), nullptr);
    EXPECT_FALSE(EditorAs<TKXInplaceList>(f.Insp)->isEditable());
}

// --- Choices: one step and one repaint for the whole selection --------------------------------

TEST(DesignerInspectorEdit, ChoicesAreOneStepAndOneRepaintForTheWholeSelection)
{
    Inspecting f;
    std::vector<TKXElement *> texts;
    for (float x : {5.f, 30.f, 55.f})
        texts.push_back(f.AddText(QStringLiteral("t"), x));
    f.Lab.ClearUndoRedo();
    f.Select(texts);
    f.SelRenders();

    zt::TKXScriptedPrompts prompts;
    prompts.AnswerColor(TColor(0x00FF00));
    f.DoubleClick(QStringLiteral("Color"));
    for (TKXElement *t : texts)
        EXPECT_EQ(t->Color(), 0x00FF00u);
    EXPECT_EQ(f.Lab.UndoCount(), 1);
    EXPECT_EQ(f.SelRenders(), 1);
    prompts.AnswerColor(std::nullopt); // cancelled: nothing
    f.DoubleClick(QStringLiteral("Color"));
    EXPECT_EQ(f.Lab.UndoCount(), 1);
    f.Lab.UndoRedo(TKXURAction::urUndo);
    for (TKXElement *t : texts)
        EXPECT_NE(t->Color(), 0x00FF00u);

    f.Lab.ClearUndoRedo();
    f.SelRenders();
    f.DoubleClick(QStringLiteral("Bold"));
    f.DoubleClick(QStringLiteral("Bold"));
    EXPECT_EQ(f.Lab.UndoCount(), 2) << "two toggles, two steps";
    EXPECT_EQ(f.SelRenders(), 2);

    // The position picker, placed over the value cell.
    f.Lab.ClearUndoRedo();
    f.SelRenders();
    QRect shownAt;
    {
        TKXModalScope runner([&](QDialog &D) {
            auto *picker = dynamic_cast<TFAlignEle *>(&D);
            EXPECT_NE(picker, nullptr);
            if (!picker)
                return int(QDialog::Rejected);
            shownAt = picker->geometry();
            QTest::mouseClick(picker->PlaceButton(TTextAlign::taCeCe), Qt::LeftButton);
            return D.result();
        });
        f.DoubleClick(QStringLiteral("EleAlign"));
    }
    for (TKXElement *t : texts)
        EXPECT_EQ(t->EleAlign(), TKXEleAlign::eaCenterCenter);
    EXPECT_EQ(f.Lab.UndoCount(), 1);
    EXPECT_EQ(f.SelRenders(), 1);
    const QRect cell = f.Insp.GetVisibleItemRect(f.Insp.ActiveProp() - f.Insp.TopProp(), true);
    EXPECT_EQ(shownAt.width(), cell.width() + 2);
}

// Cancelling the colour dialog over elements of different colours leaves each its own
// colour and records nothing.
TEST(DesignerInspectorEdit, ACancelledColourKeepsEachElementsOwnColour)
{
    Inspecting f;
    const TColor colours[] = {0x0000FF, 0x00FF00, 0xFF0000};
    std::vector<TKXElement *> texts;
    for (int i = 0; i < 3; ++i) {
        texts.push_back(f.AddText(QStringLiteral("t"), 5.f + 25.f * float(i)));
        texts.back()->SetColor(colours[i]);
    }
    f.Lab.ClearUndoRedo();
    f.Lab.SetModified(false);
    f.Select(texts);

    zt::TKXScriptedPrompts prompts;
    prompts.AnswerColor(std::nullopt);
    f.DoubleClick(QStringLiteral("Color"));
    EXPECT_EQ(prompts.Count(zt::TPromptKind::ChooseColor), 1);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(texts[size_t(i)]->Color(), colours[i]) << i;
    EXPECT_EQ(f.Lab.UndoCount(), 0);
    EXPECT_FALSE(f.Lab.Modified());
}

// --- The delayed repaint -----------------------------------------------------------------------

TEST(DesignerInspectorEdit, ABurstOfKeysSharesOneDelayedRepaint)
{
    Inspecting f;
    f.Insp.SetTimeRefresh(5000);
    EXPECT_EQ(f.Insp.TimeRefresh(), 2000);
    f.Insp.SetTimeRefresh(-5);
    EXPECT_EQ(f.Insp.TimeRefresh(), 0);
    f.Insp.SetTimeRefresh(400);

    TKXText *a = f.AddText(QStringLiteral("a"), 5);
    f.Lab.ClearUndoRedo();
    f.Select({a});
    f.Click(QStringLiteral("Text"));
    f.SelRenders();
    f.Type("xyz");
    EXPECT_EQ(a->Text(), "xyz");
    EXPECT_EQ(f.SelRenders(), 0);
    EXPECT_TRUE(f.Insp.RefreshPending());
    EXPECT_EQ(f.Lab.ElementsAfected(), 1) << "recording is back while the repaint waits";
    f.Insp.RefreshDelayElapsed();
    EXPECT_EQ(f.SelRenders(), 1);
    EXPECT_TRUE(f.Editor.FDraw);

    // A new delay while a repaint waits: the repaint happens at once.
    f.Type("w");
    ASSERT_TRUE(f.Insp.RefreshPending());
    f.Insp.SetTimeRefresh(800);
    EXPECT_FALSE(f.Insp.RefreshPending());
    EXPECT_EQ(f.SelRenders(), 1);
}

// --- The number field's step and range -----------------------------------------------------------

TEST(DesignerInspectorEdit, NumberFieldsTakeTheirRowsStepAndRangeOrTheHandlers)
{
    Inspecting f;
    auto *bar = f.Lab.NewElement<TKXBarCode>();
    auto *pdf = f.Lab.NewElement<TKXPdf417>();
    pdf->SetX1(40);
    struct Asked {
        std::string Name;
        double Increment, Min, Max;
    };
    std::vector<Asked> asked;
    bool narrow = false;
    f.Insp.OnFloatEdit = [&](TObject *Sender, const AnsiString &Name, long double &Increment, long double &Min,
                             long double &Max) {
        EXPECT_EQ(Sender, &f.Insp);
        asked.push_back({Name, double(Increment), double(Min), double(Max)});
        if (narrow) {
            Increment = 0.25;
            Min = 1.5;
            Max = 2;
        }
    };
    f.Select({bar});
    f.Click(QStringLiteral("Factor"));
    f.Select({pdf});
    f.Click(QStringLiteral("Ratio"));
    f.Click(QStringLiteral("RowCount"));
    auto *rows = EditorAs<TKXInplaceFloat>(f.Insp);
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(rows->Digits(), 0);
    EXPECT_EQ(double(rows->Increment()), 1.0);
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[0].Name, "Factor");
    EXPECT_DOUBLE_EQ(asked[0].Increment, 0.05);
    EXPECT_DOUBLE_EQ(asked[0].Min, 1);
    EXPECT_DOUBLE_EQ(asked[0].Max, 4);
    EXPECT_EQ(asked[1].Name, "Ratio");
    EXPECT_DOUBLE_EQ(asked[1].Increment, 0.01);
    EXPECT_DOUBLE_EQ(asked[1].Min, 0);
    EXPECT_DOUBLE_EQ(asked[1].Max, 6);

    // What the handler leaves is the field's; a step goes to the element.
    narrow = true;
    f.Click(QStringLiteral("Ratio"));
    auto *ratio = EditorAs<TKXInplaceFloat>(f.Insp);
    ASSERT_NE(ratio, nullptr);
    EXPECT_DOUBLE_EQ(double(ratio->Increment()), 0.25);
    EXPECT_DOUBLE_EQ(double(ratio->MinValue()), 1.5);
    EXPECT_DOUBLE_EQ(double(ratio->MaxValue()), 2);
    QTest::keyClicks(ratio, "1.75"); // the opened field's number is selected: the keys replace it
    EXPECT_EQ(ratio->text(), "1.75");
    EXPECT_FLOAT_EQ(pdf->Ratio(), 1.75f);
    QTest::keyClick(ratio, Qt::Key_Up);
    EXPECT_FLOAT_EQ(pdf->Ratio(), 2.0f);
    QTest::keyClick(ratio, Qt::Key_Up);
    EXPECT_FLOAT_EQ(pdf->Ratio(), 2.0f) << "held at the handler's upper limit";
}

// --- The text dialog ---------------------------------------------------------------------------

TEST(DesignerInspectorEdit, TheTextDialogCancelGivesEachElementItsOwnTextAndOkIsOneStep)
{
    Inspecting f;
    TKXText *a = f.AddText(QStringLiteral("Alpha"), 5);
    TKXText *b = f.AddText(QStringLiteral("Beta"), 30);
    f.Lab.ClearUndoRedo();
    f.Lab.SetModified(false);
    f.Select({a, b});
    for (const zt::DialogEnd end : {zt::DialogEnd::CancelButton, zt::DialogEnd::EscapeKey, zt::DialogEnd::OkButton}) {
        SCOPED_TRACE(end);
        int shown = 0;
        {
            TKXModalScope runner([&](QDialog &D) {
                auto *dialog = dynamic_cast<TKxEdText *>(&D);
                EXPECT_NE(dialog, nullptr);
                if (!dialog)
                    return int(QDialog::Rejected);
                ++shown;
                EXPECT_EQ(dialog->ResultText(), "Alpha");
                QTest::keyClicks(dialog->EdText, "Z");
                EXPECT_EQ(b->Text(), "AlphaZ") << "each change shows at once on every element";
                return zt::EndDialog(D, end);
            });
            f.DoubleClick(QStringLiteral("Text"), false); // the caption of the text row
        }
        EXPECT_EQ(shown, 1);
        if (end == zt::DialogEnd::OkButton) {
            EXPECT_EQ(a->Text(), "AlphaZ");
            EXPECT_EQ(b->Text(), "AlphaZ");
            ASSERT_EQ(f.Lab.UndoCount(), 1);
            EXPECT_EQ(f.Insp.Props()[size_t(f.Insp.FindProp(QStringLiteral("Text")))].Valor.toString(), "AlphaZ");
            f.Lab.UndoRedo(TKXURAction::urUndo);
        } else {
            EXPECT_EQ(f.Lab.UndoCount(), 0);
            EXPECT_FALSE(f.Lab.Modified());
        }
        EXPECT_EQ(a->Text(), "Alpha");
        EXPECT_EQ(b->Text(), "Beta");
    }
}

// --- Mouse and keys ----------------------------------------------------------------------------

TEST(DesignerInspectorEdit, InClickModeOneClickDoesWhatADoubleClickDoes)
{
    Inspecting f;
    TKXText *a = f.AddText(QStringLiteral("a"), 5);
    f.Lab.ClearUndoRedo();
    f.Select({a});
    const bool print = a->Print();
    f.Click(QStringLiteral("Print"));
    EXPECT_EQ(a->Print(), print) << "a click selects the row in double-click mode";

    f.Insp.SetInspectMode(TKXInspectMode::imClick);
    f.Click(QStringLiteral("Print"));
    EXPECT_EQ(a->Print(), !print);
    zt::TKXScriptedPrompts prompts;
    prompts.AnswerColor(TColor(0x0000FF));
    f.Click(QStringLiteral("BackColor"));
    EXPECT_EQ(a->BackColor(), 0x0000FFu);
    // A click on the caption of a row that is no text row opens no dialog.
    f.Click(QStringLiteral("X1"), false);
    EXPECT_EQ(f.Lab.UndoCount(), 2);
}

TEST(DesignerInspectorEdit, TheEditorFollowsItsRowAndTabGivesTheFocusBack)
{
    Inspecting f;
    f.Lab.SetLinkData(true); // all 31 rows of a text
    TKXText *a = f.AddText(QStringLiteral("a"), 5);
    f.Select({a});
    f.Insp.SetTopProp(0);
    const int row = f.Insp.FindProp(QStringLiteral("Text"));
    QTest::mouseClick(f.Insp.viewport(), Qt::LeftButton, {},
                      f.Insp.GetVisibleItemRect(row - f.Insp.TopProp(), true).center());
    QWidget *editor = f.Insp.EditControl();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->hasFocus());
    QTest::keyClick(editor, Qt::Key_Tab);
    EXPECT_TRUE(f.Insp.hasFocus());
    EXPECT_EQ(f.Insp.EditControl(), editor) << "Tab keeps the editor";

    // Scrolled (as the wheel does): the editor moves along with its row.
    ASSERT_NE(f.Insp.TopProp(), row - 4);
    f.Insp.SetTopProp(row - 4);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->geometry().top(), f.Insp.GetVisibleItemRect(4, true).top());
    // Scrolled out of view it hides; the scroll bar frees it.
    f.Insp.SetTopProp(row + 1);
    EXPECT_FALSE(editor->isVisible());
    f.Insp.verticalScrollBar()->setValue(0);
    EXPECT_EQ(f.Insp.EditControl(), nullptr);
    EXPECT_EQ(f.Insp.ActiveProp(), row);
}

// The rows with a dialog open the element's dialog.
TEST(DesignerInspectorEdit, DialogRowsOpenTheSelectedElementsDialog)
{
    static int opened = 0;
    TKXLab::SetElementDialog(TKXEle::deParagraph, [](TKXLab &, TKXElement &) {
        ++opened;
        return false;
    });
    Inspecting f;
    auto *p = f.Lab.NewElement<TKXParagraph>();
    f.Select({p});
    f.DoubleClick(QStringLiteral("Text"));
    EXPECT_EQ(opened, 1);
}

// A field chosen while Data is off is kept: ticking Data afterwards shows it and binds the
// element to it, as the label file would store it.
TEST(DesignerInspectorEdit, AFieldChosenBeforeDataIsTickedIsKept)
{
    Inspecting f;
    QObject module;
    auto *products = new MemoryDataset(QStringLiteral("Products"), &module);
    products->AddColumn(QStringLiteral("Code"), TKXFieldType::ftString, 10);
    products->AddColumn(QStringLiteral("Name"), TKXFieldType::ftString, 30);
    products->AddRow({QStringLiteral("P1"), QStringLiteral("Pen")});
    f.Lab.SetDataMod(&module);
    f.Lab.SetLinkData(true);
    ASSERT_TRUE(f.Lab.FindDataset(QStringLiteral("Products"), false, false));
    auto *qr = f.Lab.NewElement<TKXQRCode>();
    ASSERT_FALSE(qr->Data());
    f.Lab.ClearUndoRedo();
    f.Select({qr});

    f.Click(QStringLiteral("FieldName"));
    auto *fields = EditorAs<TKXInplaceList>(f.Insp);
    ASSERT_NE(fields, nullptr);
    const int name = fields->findText(QStringLiteral("Name"));
    ASSERT_GE(name, 0) << "the table's fields are offered";
    fields->showPopup();
    QAbstractItemView *view = fields->view();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(name, 0)).center());

    f.DoubleClick(QStringLiteral("Data"));
    EXPECT_TRUE(qr->Data());
    EXPECT_EQ(qr->FieldName(), "Name");
    const int row = f.Insp.FindProp(QStringLiteral("FieldName"));
    ASSERT_GE(row, 0);
    EXPECT_EQ(f.Insp.Props()[size_t(row)].Valor.toString(), "Name") << "the inspector shows the field";

    // Undone in turn: Data off again, then the field choice.
    f.Lab.UndoRedo(TKXURAction::urUndo);
    EXPECT_FALSE(qr->Data());
    f.Lab.UndoRedo(TKXURAction::urUndo);
    f.Lab.UndoRedo(TKXURAction::urRedo);
    f.Lab.UndoRedo(TKXURAction::urRedo);
    EXPECT_TRUE(qr->Data());
    EXPECT_EQ(qr->FieldName(), "Name");
}
