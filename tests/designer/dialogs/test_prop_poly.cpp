// The compound text dialog on its real widgets: parts added, removed, reordered and
// cleared, the last part kept, fields and fonts, the "Text" caption that opens the text
// edit dialog, every change marking the label and repainting, one undo step when kept and the
// element byte for byte as it was after Cancel, Escape or the close box.
#include "DialogEnds.h"
#include "EditorFixture.h"
#include "FakeDesignerServices.h"
#include "MemoryDataset.h"
#include "ScriptedPrompts.h"

#include "component/KXLab.h"
#include "controls/KXSpinEditFloat.h"
#include "controls/KXWideEdit.h"
#include "dialogs/KXEdText.h"
#include "dialogs/KXPropControls.h"
#include "dialogs/KXPropPoly.h"
#include "document/KXUndo.h"
#include "elements/KXPolyText.h"
#include "stream/KXStream.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace kx;
using namespace kx::designer;

namespace {

// Serialises the element through its own SaveToStream so two snapshots can be compared byte for
// byte; any change the stream writes, including the order of parts, shows up as a difference.
TBytesArray Record(const TKXElement &E)
{
    TKXStreamWriter w;
    E.SaveToStream(w);
    return w.TakeBytes();
}

// A real left click through QTest, so the button's clicked signal fires as it does for a user and
// a disabled button ignores it.
void Click(QAbstractButton *B) { QTest::mouseClick(B, Qt::LeftButton); }

// Key presses carrying each character's text, as a keyboard layout sends them.
void Keys(QWidget *W, const QString &Text)
{
    // Each press has key code 0 and the character as its text, so only the text decides what is
    // inserted; this lets characters like Ω, ж or € be typed. No key release is sent.
    for (const QChar ch : Text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(W, &press);
    }
}

void Type(QLineEdit *Edit, const QString &Text)
{
    // Selecting all first makes the typed text replace the whole content, as a user overwriting a
    // field would.
    Edit->selectAll();
    Keys(Edit, Text);
}

class PolyDialog : public ::testing::Test {
protected:
    PolyDialog()
    {
        // A new label in millimetres, bound to a three-column dataset whose PICTURE column is a
        // blob. The font list handler records who asks and answers with three names, so tests can
        // check both the offered fonts and the sender.
        lab.NewLabel();
        lab.SetUnits(TKXUnits::unMM);
        items = new MemoryDataset("Items", &module);
        items->AddColumn("CODE", TKXFieldType::ftString, 20);
        items->AddColumn("LOT", TKXFieldType::ftString, 10);
        items->AddColumn("PICTURE", TKXFieldType::ftBlob);
        lab.SetDataMod(&module);
        lab.SetLinkData(true);
        lab.SetDataSet(items);
        lab.OnGetFontListEvent = [this](TObject *Sender, TStringList &List) {
            fontSenders.push_back(Sender);
            List = {u"Arial", u"Courier New", u"Verdana"};
        };
    }
    // The dialog is destroyed in the destructor body, before any member it was given, such as the
    // label, goes away.
    ~PolyDialog() override { dialog.reset(); }

    // A compound text of the parts Texts, as a loaded label holds it.
    TKXPolyText *Make(const std::vector<QString> &Texts)
    {
        // A dialog still open on the previous element is dropped before p is replaced.
        dialog.reset();
        // The parts are built between SetUnReIni(0) and SetUnReIni(1), and then undo history and
        // the modified flag are cleared. Each test therefore starts with UndoCount 0 and Modified
        // false.
        lab.SetUnReIni(0);
        p = lab.NewElement<TKXPolyText>();
        p->SetP1(500, 1500);
        for (const QString &t : Texts)
            p->AddDataElement(false, QString(), QString(), t);
        lab.SetUnReIni(1);
        lab.ClearUndoRedo();
        lab.SetModified(false);
        return p;
    }
    void Open()
    {
        dialog.reset();
        // A fresh dialog each time, initialised from the label and element. ed.Reset() after show
        // clears recorded service calls, so counts like RefreshView reflect only what the test
        // does next.
        dialog = std::make_unique<TPropPoly>();
        dialog->Ini(lab, *p);
        dialog->show();
        ed.Reset();
    }
    void Select(int Index)
    {
        QListWidget *list = dialog->ListColumns;
        // Clicks the centre of the entry's rectangle in the viewport, so the selection goes
        // through the list's own mouse handling.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(Index)).center());
        ASSERT_EQ(dialog->SelectedIndex(), Index);
    }
    QStringList Texts() const
    {
        QStringList t;
        // Part texts in element order, the reference that list contents and reorder results are
        // checked against.
        for (int i = 0; i < p->DataElementCount(); ++i)
            t << p->GetElement(i)->Text();
        return t;
    }
    // Entry i of the list is part i + 1.
    void ExpectListMirrorsParts()
    {
        QStringList shown;
        for (int i = 0; i < dialog->ListColumns->count(); ++i)
            shown << dialog->ListColumns->item(i)->text();
        EXPECT_EQ(shown, Texts());
    }

    // The comma expression runs RequireWidgetApp during member initialisation, ahead of the label
    // and dataset below, because members are initialised in declaration order.
    bool App = (zt::RequireWidgetApp(), true); // before any widget
    QObject module;
    MemoryDataset *items = nullptr;
    TKXLab lab;
    // ed is built on lab and counts calls such as RefreshView. prompts scripts the answers to text
    // and colour requests and records every prompt and message.
    zt::FakeDesignerServices ed{lab};
    zt::TKXScriptedPrompts prompts;
    std::vector<TObject *> fontSenders;
    TKXPolyText *p = nullptr;
    std::unique_ptr<TPropPoly> dialog;
};

TEST_F(PolyDialog, OpensOnTheFirstPartChangingNothing)
{
    Make({"Lot ", "A-17"});
    // Part 0 gets a font, field and format without undo, then Modified is reset. This lets the
    // test show that opening alone leaves the record and the flag untouched.
    lab.SetUnReIni(0);
    p->GetElement(0)->SetFontName(QStringLiteral("Verdana"));
    p->GetElement(0)->SetFieldName(QStringLiteral("LOT"));
    p->GetElement(0)->SetFormat(QStringLiteral("000"));
    lab.SetUnReIni(1);
    lab.SetModified(false);
    const TBytesArray before = Record(*p);
    Open();
    EXPECT_EQ(dialog->windowTitle(), "Compound Text Properties");
    ASSERT_EQ(dialog->SelectedIndex(), 0);
    ExpectListMirrorsParts();
    EXPECT_EQ(dialog->EdPolyText->text(), "Lot ");
    EXPECT_EQ(dialog->EdPolyText->font().family(), "Verdana");
    EXPECT_EQ(dialog->CBoxColFont->currentText(), "Verdana");
    EXPECT_EQ(dialog->EdFormat->text(), "000");
    EXPECT_EQ(dialog->CBoxFields->currentText(), "LOT");
    // The data's fields without blobs; the fonts from the label's event, sent by the dialog.
    ASSERT_EQ(dialog->CBoxFields->count(), 2);
    EXPECT_EQ(dialog->CBoxFields->itemText(1), "LOT");
    ASSERT_EQ(fontSenders.size(), 1u);
    EXPECT_EQ(fontSenders.front(), static_cast<TObject *>(dialog.get()));
    EXPECT_EQ(Record(*p), before);
    EXPECT_FALSE(lab.Modified());

    Select(1);
    EXPECT_EQ(dialog->EdPolyText->text(), "A-17");
    // Part 2 has no bound name, so the combo shows no current item instead of keeping LOT from
    // part 1.
    EXPECT_EQ(dialog->CBoxFields->currentIndex(), -1); // no field: none selected
}

TEST_F(PolyDialog, AddProposesTheNextNumberAndTakesTheFieldShown)
{
    Make({"A", "B", "C"});
    Open();
    // nullopt plays the user cancelling the prompt. The proposed name Text4 is the part count 3
    // plus one.
    prompts.AnswerText(std::nullopt);
    Click(dialog->BuAdd);
    EXPECT_EQ(p->DataElementCount(), 3); // cancelled: nothing added
    ASSERT_EQ(prompts.Calls().size(), 1u);
    EXPECT_EQ(prompts.Calls()[0].Caption, "Add new text");
    EXPECT_EQ(prompts.Calls()[0].Text, "Text : ");
    EXPECT_EQ(prompts.Calls()[0].Initial, "Text4");

    Select(2);
    // Setting the combo binds LOT to part 3. Add then copies the field shown to the new part,
    // whose IA stays empty.
    dialog->CBoxFields->setCurrentIndex(dialog->CBoxFields->findText("LOT")); // part 3 shows LOT
    prompts.AnswerText(QStringLiteral("Lot"));
    Click(dialog->BuAdd);
    ASSERT_EQ(p->DataElementCount(), 4);
    EXPECT_EQ(p->GetElement(3)->Text(), "Lot");
    EXPECT_EQ(p->GetElement(3)->BoundName(), "LOT");
    EXPECT_EQ(p->GetElement(3)->IA(), "");
    EXPECT_EQ(dialog->SelectedIndex(), 3);
    EXPECT_EQ(dialog->EdPolyText->text(), "Lot");
    // The new part is appended last, so moving down is disabled.
    EXPECT_FALSE(dialog->SBDown->isEnabled());
    ExpectListMirrorsParts();
}

TEST_F(PolyDialog, PartsRemovedAndReordered)
{
    Make({"A", "B", "C"});
    Open();
    Select(0);
    EXPECT_FALSE(dialog->SBUp->isEnabled());
    // Down swaps the selected part with the next one, and the selection follows it: A goes from
    // index 0 to 1.
    Click(dialog->SBDown);
    EXPECT_EQ(Texts(), (QStringList{"B", "A", "C"}));
    EXPECT_EQ(dialog->SelectedIndex(), 1);
    EXPECT_EQ(dialog->EdPolyText->text(), "A");
    Click(dialog->SBDown);
    EXPECT_EQ(Texts(), (QStringList{"B", "C", "A"}));
    EXPECT_FALSE(dialog->SBDown->isEnabled());
    // The button is disabled at the end, so this click changes nothing.
    Click(dialog->SBDown); // the last stays last
    EXPECT_EQ(Texts(), (QStringList{"B", "C", "A"}));
    Click(dialog->SBUp);
    EXPECT_EQ(Texts(), (QStringList{"B", "A", "C"}));
    ExpectListMirrorsParts();

    Select(1);
    // Deleting index 1 (A) from B, A, C leaves B, C with the selection on index 0.
    Click(dialog->BuDelete);
    EXPECT_EQ(Texts(), (QStringList{"B", "C"}));
    EXPECT_EQ(dialog->SelectedIndex(), 0);
    ExpectListMirrorsParts();
}

TEST_F(PolyDialog, AnEmptiedTextIsStoredAsTheEntrysName)
{
    Make({"A", "B", "C"});
    Open();
    Select(2);
    dialog->EdPolyText->selectAll();
    // Clearing the edit stores "Text" plus the one-based position, Text3 for index 2, in both the
    // part and its list entry. The edit itself stays empty.
    QTest::keyClick(dialog->EdPolyText, Qt::Key_Backspace);
    EXPECT_EQ(p->GetElement(2)->Text(), "Text3");
    EXPECT_EQ(dialog->ListColumns->item(2)->text(), "Text3");
    EXPECT_EQ(dialog->EdPolyText->text(), "");
    Keys(dialog->EdPolyText, QString::fromUtf8("Ω"));
    EXPECT_EQ(p->GetElement(2)->Text(), QString::fromUtf8("Ω"));
    EXPECT_EQ(dialog->ListColumns->item(2)->text(), QString::fromUtf8("Ω"));
}

// A part beyond a line edit's default limit of 32,767 characters is edited whole.
TEST_F(PolyDialog, LongPartsAreEditedWhole)
{
    QString text;
    // 40000 characters cycling a to z, more than the 32767 a default line edit would keep.
    for (int i = 0; i < 40000; ++i)
        text += QChar(u'a' + i % 26);
    Make({text});
    Open();
    QLineEdit *e = dialog->EdPolyText;
    EXPECT_EQ(e->text(), text);
    e->deselect();
    // With the cursor at the end, Backspace drops the last character and Z is typed. Matching
    // text.chopped(1) + 'Z' shows the full string survives editing.
    e->setCursorPosition(int(e->text().size()));
    QTest::keyClick(e, Qt::Key_Backspace);
    Keys(e, QStringLiteral("Z"));
    EXPECT_EQ(p->GetElement(0)->Text(), text.chopped(1) + u'Z');
}

TEST_F(PolyDialog, TheLastPartIsKept)
{
    Make({"A", "B"});
    Open();
    // The first Delete removes part 0, selected on opening, and leaves one part without any
    // message.
    Click(dialog->BuDelete);
    ASSERT_EQ(p->DataElementCount(), 1);
    prompts.ExpectMessages(0);
    const TBytesArray one = Record(*p);
    // Deleting the only remaining part shows the info message and leaves the record
    // byte-identical.
    Click(dialog->BuDelete);
    EXPECT_EQ(prompts.Infos(), QStringList{"You can't delete this element"});
    EXPECT_EQ(Record(*p), one);
    ExpectListMirrorsParts();
}

TEST_F(PolyDialog, FontsAndFields)
{
    Make({"A", "B"});
    Open();
    Select(1);
    dialog->CBoxColFont->setCurrentIndex(dialog->CBoxColFont->findText("Courier New"));
    EXPECT_EQ(p->GetElement(1)->FontName(), "Courier New");
    EXPECT_EQ(dialog->EdPolyText->font().family(), "Courier New");
    // Only the selected part takes the font; part 0 still reads Arial.
    EXPECT_EQ(p->GetElement(0)->FontName(), "Arial");

    // A field is taken once its name is one the data offers.
    Type(dialog->CBoxFields->lineEdit(), QStringLiteral("CO"));
    // "CO" names no column, so nothing is bound; appending "DE" completes CODE and binds it.
    EXPECT_EQ(p->GetElement(1)->BoundName(), "");
    Keys(dialog->CBoxFields->lineEdit(), QStringLiteral("DE"));
    EXPECT_EQ(p->GetElement(1)->BoundName(), "CODE");
    Type(dialog->CBoxFields->lineEdit(), QStringLiteral("PICTURE")); // a blob is not offered
    EXPECT_EQ(p->GetElement(1)->BoundName(), "CODE");
    Click(dialog->CBDatabase);
    EXPECT_TRUE(p->GetElement(1)->Database());
}

TEST_F(PolyDialog, TheTextCaptionOpensTheTextDialogOnlyWithTheUnicodeEditor)
{
    Make({"A"});
    int opened = 0;
    // Stands in for the modal run. It checks that the text dialog opened in mode 1 on the part's
    // text, replaces the text and reports Accepted. The caption click must then write that text to
    // both the part and the edit.
    TKxEdText::OnShowModal = [&](TKxEdText &D) {
        ++opened;
        EXPECT_EQ(D.Kind(), 1); // editor mode: changes nothing itself
        EXPECT_EQ(D.ResultText(), "A");
        D.EdText->setText(QString::fromUtf8("Ünïcode Ω"));
        return int(QDialog::Accepted);
    };
    lab.SetUseUnicodeEditor(false);
    Open();
    QTest::mouseClick(dialog->LabText, Qt::LeftButton);
    // With the Unicode editor off, clicking the caption opens nothing.
    EXPECT_EQ(opened, 0);
    lab.SetUseUnicodeEditor(true);
    Open();
    QTest::mouseClick(dialog->LabText, Qt::LeftButton);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(p->GetElement(0)->Text(), QString::fromUtf8("Ünïcode Ω"));
    EXPECT_EQ(dialog->EdPolyText->text(), QString::fromUtf8("Ünïcode Ω"));
    // OnShowModal is static, so the exec hook is restored to keep this stub out of later tests.
    TKxEdText::OnShowModal = [](TKxEdText &D) { return D.exec(); };
}

TEST_F(PolyDialog, CaptionsComeFromTheTranslationTheLaterKeyWinning)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("es.ini");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // KxRemove and KxDelete both caption the delete button, which shows Borrar, the value of the
    // later line.
    f.write("[dialogs]\nKxPolyPro=Texto compuesto\nKxRemove=Quitar\nKxDelete=Borrar\nKxDataBase=Base de datos\n");
    f.close();
    // The translation file is set before the dialog is built, so its captions apply on opening.
    lab.SetIniTranslate(file);
    Make({"A"});
    Open();
    EXPECT_EQ(dialog->windowTitle(), "Texto compuesto");
    EXPECT_EQ(dialog->BuDelete->text(), "Borrar");
    EXPECT_EQ(dialog->CBDatabase->text(), "Base de datos");
    EXPECT_EQ(dialog->BuAdd->text(), "&Add"); // absent keys keep the built-in texts
}

// --- The faults the dialog mends -------------------------------------------------------------

class PolyDialogFaults : public PolyDialog {};

TEST_F(PolyDialogFaults, EveryChangeMarksTheLabelAndRepaints)
{
    // Each case names a change, performs it on the open dialog and tests whether a part took it,
    // so one loop checks every kind of change alike.
    struct TCase {
        const char *Name;
        std::function<void(TPropPoly &, zt::TKXScriptedPrompts &)> Act;
        std::function<bool(const TKXDataPoly &)> Took;
    };
    const TCase cases[] = {
        {"colour",
         [](TPropPoly &D, zt::TKXScriptedPrompts &P) {
             P.AnswerColor(0x00FFFF);
             Click(D.ShColColor);
         },
         [](const TKXDataPoly &P) { return P.Color() == 0x00FFFF; }},
        {"format", [](TPropPoly &D, auto &) { Type(D.EdFormat, "0.00"); },
         [](const TKXDataPoly &P) { return P.Format() == "0.00"; }},
        {"font colour",
         [](TPropPoly &D, zt::TKXScriptedPrompts &P) {
             P.AnswerColor(0x0000FF);
             Click(D.ShColFontColor);
         },
         [](const TKXDataPoly &P) { return P.FontColor() == 0x0000FF; }},
        {"italic", [](TPropPoly &D, auto &) { Click(D.SBCItalic); }, [](const TKXDataPoly &P) { return P.Italic(); }},
        {"font height", [](TPropPoly &D, auto &) { Type(D.SpEdCFontHeight, "6.5"); },
         [](const TKXDataPoly &P) { return P.FontHeightInternal() == 650; }},
        {"text", [](TPropPoly &D, auto &) { Type(D.EdPolyText, "Z"); }, [](const TKXDataPoly &P) { return P.Text() == "Z"; }},
    };
    Make({"A", "B"});
    const TBytesArray before = Record(*p);
    for (const TCase &c : cases) {
        SCOPED_TRACE(c.Name);
        Open();
        Select(1);
        ed.Reset();
        c.Act(*dialog, prompts);
        EXPECT_TRUE(c.Took(*p->GetElement(1)));
        // Part 0 must not take the change, which proves it went only to the selected part 1.
        EXPECT_FALSE(c.Took(*p->GetElement(0)));
        EXPECT_TRUE(lab.Modified());
        EXPECT_GE(ed.Count("RefreshView"), 1);
        // Cancel must restore the element byte for byte and clear Modified, so every case starts
        // from the same record.
        EXPECT_EQ(zt::EndDialog(*dialog, zt::DialogEnd::CancelButton), QDialog::Rejected);
        EXPECT_EQ(Record(*p), before);
        EXPECT_FALSE(lab.Modified());
    }
    // No cancelled case may leave an undo entry behind.
    EXPECT_EQ(lab.UndoCount(), 0);
}

TEST_F(PolyDialogFaults, FontHeightStaysPositive)
{
    Make({"A"});
    Open();
    // 0 is refused and the height keeps its 400. 0.5 is accepted as 50, and two Down steps end at
    // 10, still above zero.
    Type(dialog->SpEdCFontHeight, QStringLiteral("0"));
    EXPECT_EQ(p->GetElement(0)->FontHeightInternal(), 400);
    Type(dialog->SpEdCFontHeight, QStringLiteral("0.5"));
    EXPECT_EQ(p->GetElement(0)->FontHeightInternal(), 50);
    QTest::keyClick(dialog->SpEdCFontHeight, Qt::Key_Down);
    QTest::keyClick(dialog->SpEdCFontHeight, Qt::Key_Down);
    EXPECT_EQ(p->GetElement(0)->FontHeightInternal(), 10);
}

TEST_F(PolyDialogFaults, DeleteActsOnlyOnASelectedEntry)
{
    Make({"A", "B"});
    Open();
    // With nothing selected, Delete and the text edit are disabled. Clicks on Delete and Down
    // change nothing and raise no message.
    dialog->ListColumns->clearSelection();
    EXPECT_FALSE(dialog->BuDelete->isEnabled());
    EXPECT_FALSE(dialog->EdPolyText->isEnabled());
    const TBytesArray before = Record(*p);
    Click(dialog->BuDelete);
    Click(dialog->SBDown);
    EXPECT_EQ(Record(*p), before);
    prompts.ExpectMessages(0);
}

TEST_F(PolyDialogFaults, WindowsCodePageNamesRefuseOtherCharacters)
{
    Make({"A"});
    Open();
    Type(dialog->EdAI, QStringLiteral("10"));
    // ж is refused for IA: the value stays 10 and exactly one error is recorded, after which the
    // recorded calls are cleared.
    Keys(dialog->EdAI, QString::fromUtf8("ж"));
    EXPECT_EQ(p->GetElement(0)->IA(), "10");
    EXPECT_EQ(dialog->EdAI->text(), "10");
    ASSERT_EQ(prompts.Errors().size(), 1);
    prompts.ClearCalls();
}

// Changes of every kind: parts added, moved, removed; a part's values.
void ChangeEverything(TPropPoly &D, zt::TKXScriptedPrompts &P)
{
    // The order matters. New is appended as the third part, moved up to index 1 and renamed "Neu
    // €", then gets IA 21, a colour and bold. Deleting row 0 (A) leaves "Neu €", B.
    P.AnswerText(QStringLiteral("New"));
    Click(D.BuAdd);
    Click(D.SBUp);
    Type(D.EdPolyText, QString::fromUtf8("Neu €"));
    Type(D.EdAI, QStringLiteral("21"));
    P.AnswerColor(0x445566);
    Click(D.ShColColor);
    Click(D.SBCBold);
    D.ListColumns->setCurrentRow(0);
    Click(D.BuDelete);
}

TEST_F(PolyDialogFaults, CancelEscapeAndTheCloseBoxPutTheElementBackByteForByte)
{
    Make({"A", "B"});
    const TBytesArray before = Record(*p);
    for (const zt::DialogEnd end : {zt::DialogEnd::CancelButton, zt::DialogEnd::EscapeKey, zt::DialogEnd::CloseBox}) {
        SCOPED_TRACE(end);
        Open();
        ChangeEverything(*dialog, prompts);
        ASSERT_EQ(Texts(), (QStringList{QString::fromUtf8("Neu €"), "B"}));
        // Focus is put in the text edit, so each ending is tried while an edit holds focus.
        dialog->EdPolyText->setFocus();
        EXPECT_EQ(zt::EndDialog(*dialog, end), QDialog::Rejected);
        EXPECT_EQ(Record(*p), before);
        EXPECT_FALSE(lab.Modified());
        EXPECT_EQ(lab.UndoCount(), 0);
    }
}

TEST_F(PolyDialogFaults, FromTheLabelComponentKeptIsOneUndoStep)
{
    // Registers TPropPoly as the label's compound text dialog, so ShowElementProp opens it on the
    // selected element. The hook then makes every change and presses OK instead of running exec.
    RegisterPolyTextDialog();
    Make({"A", "B"});
    lab.SetSelected(p);
    const TBytesArray before = Record(*p);
    TPropPoly::OnShowModal = [&](TPropPoly &D) {
        D.show();
        ChangeEverything(D, prompts);
        return zt::EndDialog(D, zt::DialogEnd::OkButton);
    };
    lab.ShowElementProp();
    // The hook and the registration are static, so both are reset before the checks.
    TPropPoly::OnShowModal = [](TPropPoly &D) { return D.exec(); };
    TKXLab::SetElementDialog(TKXEle::dePolyText, nullptr);
    EXPECT_EQ(Texts(), (QStringList{QString::fromUtf8("Neu €"), "B"}));
    EXPECT_EQ(p->GetElement(0)->IA(), "21");
    EXPECT_TRUE(lab.Modified());
    // All the changes across parts form a single undo entry, and undoing it restores the original
    // record.
    ASSERT_EQ(lab.UndoCount(), 1);
    lab.UndoRedo(TKXURAction::urUndo);
    EXPECT_EQ(Record(*p), before);
    EXPECT_EQ(lab.UndoCount(), 0);
}

} // namespace
