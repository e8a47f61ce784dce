// The table properties dialog on its real widgets: the column list as the table's own
// columns (ten at most, with or without fields offered), field changes, the arrows at the
// ends, widths kept by the table, heights kept positive, Delete only with a selection, every
// change marking the label and repainting, one undo step when kept and the table byte for
// byte as it was after Cancel, Escape or the close box.
#include "DialogEnds.h"
#include "EditorFixture.h"
#include "FakeDesignerServices.h"
#include "MemoryDataset.h"
#include "ScriptedPrompts.h"

#include "component/KXLab.h"
#include "controls/KXSpinEditFloat.h"
#include "dialogs/KXPropControls.h"
#include "dialogs/KXPropTable.h"
#include "document/KXUndo.h"
#include "elements/KXTable.h"
#include "stream/KXStream.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QFile>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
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

// Drives the table properties dialog through its real widgets on a label whose detail dataset
// offers QTY, PRICE and NOTE, then checks the table model, the label's modified flag, its undo
// count and the repaint calls seen by the fake designer services. The fixture owns the label, the
// table it builds and the dialog; each test calls Make to build a table with no undo history, then
// Open, which builds a fresh dialog bound to that label and table and resets the fake services.
// Record serialises an element so that "unchanged" is checked byte for byte rather than field by
// field. Input goes through mouse clicks and key events so the dialog's own signal handling runs
// as it would for a user.
TBytesArray Record(const TKXElement &E)
{
    TKXStreamWriter w;
    E.SaveToStream(w);
    return w.TakeBytes();
}

// Widths are read in column order and compared as a whole vector, so a change to one column that
// shifts the others also shows.
std::vector<int32_t> Widths(const TKXTable &T)
{
    std::vector<int32_t> w;
    for (int i = 0; i < T.ColCount(); ++i)
        w.push_back(T.Columns(i).Width());
    return w;
}

void Click(QAbstractButton *B) { QTest::mouseClick(B, Qt::LeftButton); }

// Key presses carrying each character's text, as a keyboard layout sends them (QTest's own
// key clicks know Latin-1 only).
void Keys(QWidget *W, const QString &Text)
{
    // Each character is its own KeyPress with key code 0, so only the event's text carries it; no
    // KeyRelease is sent.
    for (const QChar ch : Text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(W, &press);
    }
}

// Replaces the text of Edit by typing Text.
void Type(QLineEdit *Edit, const QString &Text)
{
    // Selecting all first makes the first typed character replace the old text instead of being
    // appended to it.
    Edit->selectAll();
    Keys(Edit, Text);
}

class TableDialog : public ::testing::Test {
protected:
    // The dataset is parented to module and linked as the label's detail, so the field combo
    // offers three names (checked as count 3). The font event records each sender and answers
    // three families; the first test expects four calls, one per font list.
    TableDialog()
    {
        lab.NewLabel();
        lab.SetUnits(TKXUnits::unMM);
        lines = new MemoryDataset("Lines", &module);
        lines->AddColumn("QTY", TKXFieldType::ftInteger);
        lines->AddColumn("PRICE", TKXFieldType::ftFloat);
        lines->AddColumn("NOTE", TKXFieldType::ftString, 20);
        lab.SetDataMod(&module);
        lab.SetLinkData(true);
        lab.SetDetail(lines);
        lab.OnGetFontListEvent = [this](TObject *Sender, TStringList &List) {
            fontSenders.push_back(Sender);
            List = {u"Arial", u"Courier New", u"Verdana"};
        };
    }
    // The dialog is dropped first because Ini gave it the label and the table by reference, and
    // both must still exist while it is destroyed.
    ~TableDialog() override { dialog.reset(); }

    // A table filling the label (60 x 35 mm) whose columns show Fields (header text = field), as a loaded label
    // holds it: nothing to undo, not modified.
    TKXTable *Make(const std::vector<QString> &Fields)
    {
        // Any open dialog is dropped before a new table is made, since it is bound to the previous
        // one.
        dialog.reset();
        // The building runs between SetUnReIni(0) and SetUnReIni(1), and ClearUndoRedo plus
        // SetModified(false) then drop whatever was recorded, so every test starts from UndoCount
        // 0 and an unmodified label.
        lab.SetUnReIni(0);
        t = lab.NewElement<TKXTable>();
        // Coordinates are hundredths of a millimetre (1.5 mm is 150, as HeightsStayPositive
        // checks), so the table runs from 5 mm to 60 mm across and 5 mm to 35 mm down.
        t->SetP1(500, 500);
        t->SetP2(6000, 3500);
        for (const QString &f : Fields) {
            // Column widths are percentages summing to 100: three columns come out as 80, 10, 10
            // and two as 90, 10.
            TKXColumn &c = t->AddColumn();
            c.SetFieldName(f);
            c.SetTitle(f);
            c.SetShowFooter(true);
        }
        lab.SetUnReIni(1);
        lab.ClearUndoRedo();
        lab.SetModified(false);
        return t;
    }
    void Open()
    {
        dialog.reset();
        dialog = std::make_unique<TPropTable>();
        dialog->Ini(lab, *t);
        dialog->show();
        // The services are reset after show, so counts such as RefreshView cover only what the
        // test does afterwards.
        ed.Reset();
    }
    // A click on list entry Index.
    void Select(int Index)
    {
        QListWidget *list = dialog->ListColumns;
        // The click lands on the centre of the item's visual rectangle in the viewport, as a
        // user's would, so the dialog's own selection handling runs; a fatal assertion here ends
        // only this helper, not the test.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(Index)).center());
        ASSERT_EQ(dialog->SelectedIndex(), Index);
    }
    // Entry i of the list shows column i: its field, or for a column without one its header
    // text.
    void ExpectListMirrorsTable()
    {
        ASSERT_EQ(dialog->ListColumns->count(), t->ColCount());
        for (int i = 0; i < t->ColCount(); ++i) {
            const TKXColumn &c = t->Columns(i);
            // Precedence is field, then header text, then a one-based "Column n": a third column
            // with neither shows "Column 3".
            const QString want = !c.BoundName().isEmpty() ? c.BoundName()
                                 : !c.Title().isEmpty() ? c.Title()
                                                        : QStringLiteral("Column %1").arg(i + 1);
            EXPECT_EQ(dialog->ListColumns->item(i)->text(), want) << "entry " << i;
        }
    }

    // Declared first, so it is initialised before every other member; the comma expression makes
    // the setup call usable as an initialiser.
    bool App = (zt::RequireWidgetApp(), true); // before any widget
    QObject module;
    MemoryDataset *lines = nullptr;
    TKXLab lab;
    // The fake services are bound to the label and count calls by name.
    zt::FakeDesignerServices ed{lab};
    zt::TKXScriptedPrompts prompts;
    std::vector<TObject *> fontSenders;
    TKXTable *t = nullptr;
    std::unique_ptr<TPropTable> dialog;
};

TEST_F(TableDialog, OpensShowingTheTableAndItsFirstColumnChangingNothing)
{
    Make({"QTY", "PRICE"});
    t->SetTitleText(QStringLiteral("Order lines"));
    t->SetTitleTextAlignment(TAlignment::taRightJustify);
    t->SetDrawTable(TKXDrawTable::dtRows);
    t->Columns(0).SetTitleFontName(QStringLiteral("Verdana"));
    t->Columns(0).SetFooterType(TKXFooterType::ftMax);
    // The setters above ran with recording on, so the history and modified flag are cleared again
    // before the baseline is taken.
    lab.ClearUndoRedo();
    lab.SetModified(false);
    // The baseline is taken before Open so that opening alone is shown to change no byte of the
    // table.
    const TBytesArray before = Record(*t);
    Open();
    EXPECT_EQ(dialog->windowTitle(), "Table Properties");
    EXPECT_EQ(dialog->EdTitle->text(), "Order lines");
    EXPECT_TRUE(dialog->SBTRight->isChecked());
    EXPECT_TRUE(dialog->RBRows->isChecked());
    EXPECT_EQ(dialog->SpEdTitleHeight->text(), "10.0");
    EXPECT_EQ(dialog->SpEdRowHeight->text(), "10.0");
    EXPECT_EQ(dialog->CBoxFields->count(), 3);
    ASSERT_EQ(dialog->SelectedIndex(), 0);
    ExpectListMirrorsTable();
    EXPECT_EQ(dialog->CBoxFields->currentText(), "QTY");
    EXPECT_EQ(dialog->CBoxHFont->currentText(), "Verdana");
    EXPECT_TRUE(dialog->RGCalc->button(3)->isChecked()); // Max
    // Column 0 holds 90 of the two columns' 90, 10 split.
    EXPECT_EQ(dialog->SEWidth->text(), "90");
    EXPECT_FALSE(dialog->SBUp->isEnabled());
    EXPECT_TRUE(dialog->SBDown->isEnabled());
    EXPECT_EQ(Record(*t), before);
    EXPECT_FALSE(lab.Modified());

    // The fonts come from the label's event, once for each of the four lists, the dialog as
    // the sender.
    ASSERT_EQ(fontSenders.size(), 4u);
    for (TObject *s : fontSenders)
        EXPECT_EQ(s, static_cast<TObject *>(dialog.get()));
    EXPECT_EQ(dialog->CBoxColFont->count(), 3);
    EXPECT_EQ(dialog->CBoxTFonts->currentText(), "Arial");
}

// A title beyond a line edit's default limit of 32,767 characters is edited whole.
TEST_F(TableDialog, LongTitlesAreEditedWhole)
{
    // Forty thousand characters cycling through the alphabet, past the 32,767 limit.
    QString text;
    for (int i = 0; i < 40000; ++i)
        text += QChar(u'a' + i % 26);
    Make({"QTY"});
    t->SetTitleText(text);
    Open();
    QLineEdit *e = dialog->EdTitle;
    EXPECT_EQ(e->text(), text);
    // Backspace at the very end then Z: the model's title equals the whole text with only its last
    // character replaced, which it could not if the edit had cut the text.
    e->deselect();
    e->setCursorPosition(int(e->text().size()));
    QTest::keyClick(e, Qt::Key_Backspace);
    QTest::keyClicks(e, "Z");
    EXPECT_EQ(t->TitleText(), text.chopped(1) + u'Z');
}

TEST_F(TableDialog, WithoutAFontEventTheListsAreTheSystemsFamilies)
{
    lab.OnGetFontListEvent = nullptr;
    Make({"QTY"});
    Open();
    QStringList shown;
    for (int i = 0; i < dialog->CBoxFFont->count(); ++i)
        shown << dialog->CBoxFFont->itemText(i);
    // With no event the list is compared entry for entry with the system's families, in the same
    // order.
    EXPECT_EQ(shown, QFontDatabase::families());
}

TEST_F(TableDialog, AddStopsAtTenColumnsAndWorksAgainAfterDelete)
{
    // Nine columns, so a single Add reaches the limit of ten.
    Make({"QTY", "PRICE", "NOTE", "QTY", "PRICE", "NOTE", "QTY", "PRICE", "NOTE"});
    Open();
    dialog->CBoxFields->setCurrentIndex(1); // shown on column 0: makes it PRICE
    Select(8);
    dialog->CBoxFields->setCurrentIndex(2); // column 8 stays NOTE
    // Column 8 is selected and the combo shows NOTE, so the added column is a NOTE column placed
    // last and selected.
    Click(dialog->BuAdd);
    ASSERT_EQ(t->ColCount(), 10);
    // The new column takes the field the combo shows, as field and header text.
    EXPECT_EQ(t->Columns(9).BoundName(), "NOTE");
    EXPECT_EQ(t->Columns(9).Title(), "NOTE");
    EXPECT_EQ(dialog->SelectedIndex(), 9);
    EXPECT_EQ(dialog->EdColumnTitle->text(), "NOTE");
    ExpectListMirrorsTable();

    // A second Add at ten is checked against the bytes, so it may change nothing at all.
    const TBytesArray ten = Record(*t);
    Click(dialog->BuAdd);
    EXPECT_EQ(t->ColCount(), 10);
    EXPECT_EQ(Record(*t), ten);
    ExpectListMirrorsTable();

    Select(3);
    // After a delete the selection falls back to entry 0.
    Click(dialog->BuDelete);
    ASSERT_EQ(t->ColCount(), 9);
    EXPECT_EQ(dialog->SelectedIndex(), 0);
    ExpectListMirrorsTable();
    Click(dialog->BuAdd);
    EXPECT_EQ(t->ColCount(), 10);
    ExpectListMirrorsTable();
    // After adding, deleting and adding again, the ten widths still add up to 100.
    int sum = 0;
    for (int32_t w : Widths(*t))
        sum += w;
    EXPECT_EQ(sum, 100);
}

TEST_F(TableDialog, ChoosingAFieldRenamesTheEntryAndResetsTheHeaderText)
{
    Make({"QTY", "PRICE"});
    t->Columns(1).SetTitle(QStringLiteral("Unit price"));
    Open();
    Select(1);
    EXPECT_EQ(dialog->EdColumnTitle->text(), "Unit price");
    // Picking a field overwrites the custom header text "Unit price" with the field name and
    // renames the list entry.
    dialog->CBoxFields->setCurrentIndex(dialog->CBoxFields->findText("NOTE"));
    EXPECT_EQ(t->Columns(1).BoundName(), "NOTE");
    EXPECT_EQ(t->Columns(1).Title(), "NOTE");
    EXPECT_EQ(dialog->ListColumns->item(1)->text(), "NOTE");
    EXPECT_EQ(dialog->EdColumnTitle->text(), "NOTE");
    EXPECT_EQ(t->Columns(0).BoundName(), "QTY");

    // A typed name is taken only once it names an offered field.
    const TBytesArray before = Record(*t);
    // "PRI" alone names no field, so the table keeps its bytes; the key clicks then append "CE"
    // after it, completing PRICE, which is taken.
    Type(dialog->CBoxFields->lineEdit(), QStringLiteral("PRI"));
    EXPECT_EQ(Record(*t), before);
    QTest::keyClicks(dialog->CBoxFields->lineEdit(), QStringLiteral("CE"));
    EXPECT_EQ(t->Columns(1).BoundName(), "PRICE");
    // An unknown name leaves the binding as it was and raises no message.
    Type(dialog->CBoxFields->lineEdit(), QStringLiteral("MISSING"));
    EXPECT_EQ(t->Columns(1).BoundName(), "PRICE");
    EXPECT_EQ(dialog->ListColumns->item(1)->text(), "PRICE");
    prompts.ExpectMessages(0);
}

TEST_F(TableDialog, AFieldTheListLacksLeavesTheFieldComboWithoutSelection)
{
    Make({"QTY"});
    // The field is cleared with recording off, so the column is unbound in the same way a loaded
    // label would hold it.
    lab.SetUnReIni(0);
    t->Columns(0).SetFieldName(QString()); // unbound
    lab.SetUnReIni(1);
    Open();
    EXPECT_EQ(dialog->CBoxFields->currentIndex(), -1);
    EXPECT_EQ(dialog->CBoxFields->currentText(), "");
}

TEST_F(TableDialog, ArrowsMoveColumnsAndAreDisabledAtTheEnds)
{
    Make({"QTY", "PRICE", "NOTE"});
    Open();
    const TBytesArray before = Record(*t);
    // Clicks on the disabled Up at the top and Down at the bottom reach no handler, so the table
    // keeps its bytes.
    Select(0);
    EXPECT_FALSE(dialog->SBUp->isEnabled());
    Click(dialog->SBUp);
    Select(2);
    EXPECT_TRUE(dialog->SBUp->isEnabled());
    EXPECT_FALSE(dialog->SBDown->isEnabled());
    Click(dialog->SBDown);
    EXPECT_EQ(Record(*t), before);

    // From [QTY, PRICE, NOTE]: Up makes it [QTY, NOTE, PRICE], a second Up [NOTE, QTY, PRICE], and
    // two Downs return it to the baseline.
    Click(dialog->SBUp); // NOTE up one
    EXPECT_EQ(t->Columns(1).BoundName(), "NOTE");
    EXPECT_EQ(t->Columns(2).BoundName(), "PRICE");
    EXPECT_EQ(dialog->SelectedIndex(), 1);
    EXPECT_EQ(dialog->EdColumnTitle->text(), "NOTE"); // the moved column is shown
    ExpectListMirrorsTable();
    Click(dialog->SBUp);
    EXPECT_EQ(dialog->SelectedIndex(), 0);
    EXPECT_FALSE(dialog->SBUp->isEnabled());
    EXPECT_TRUE(dialog->SBDown->isEnabled());
    Click(dialog->SBDown);
    Click(dialog->SBDown);
    EXPECT_EQ(Record(*t), before);
    ExpectListMirrorsTable();
}

TEST_F(TableDialog, FooterFontHeightChangesThatValueOnly)
{
    Make({"QTY", "PRICE"});
    Open();
    Select(1);
    // Page 2 of the column pages holds the footer controls.
    dialog->PColumns->setCurrentIndex(2);
    const TBytesArray before = Record(*t);
    Type(dialog->SpEdFFontHeight, QStringLiteral("7.5"));
    // 7.5 mm is stored as 750 hundredths.
    EXPECT_EQ(t->Columns(1).FooterFontHeightInternal(), 750);
    // Put back through the model, the table is byte for byte as before: nothing else moved.
    lab.SetUnReIni(0);
    t->Columns(1).SetFooterFontHeight(4.0f);
    lab.SetUnReIni(1);
    EXPECT_EQ(Record(*t), before);
}

TEST_F(TableDialog, WidthIsFiveToHundredAndTheFieldShowsWhatTheTableKept)
{
    Make({"QTY", "PRICE", "NOTE"});
    EXPECT_EQ(Widths(*t), (std::vector<int32_t>{80, 10, 10}));
    Open();
    EXPECT_EQ(dialog->SEWidth->MinValue(), 5);
    EXPECT_EQ(dialog->SEWidth->MaxValue(), 100);
    Select(1);
    // The first column absorbs the change: 80, 10, 10 becomes 60, 30, 10.
    Type(dialog->SEWidth, QStringLiteral("30"));
    EXPECT_EQ(Widths(*t), (std::vector<int32_t>{60, 30, 10}));
    // 95 for the middle column: the others keep 5 each.
    Type(dialog->SEWidth, QStringLiteral("95"));
    EXPECT_EQ(Widths(*t), (std::vector<int32_t>{5, 90, 5}));
    EXPECT_EQ(dialog->SEWidth->text(), "95"); // still typing
    // Finishing the edit replaces the typed 95 by the 90 the table kept.
    emit dialog->SEWidth->editingFinished();
    EXPECT_EQ(dialog->SEWidth->text(), "90");
    // Up at 100 stays at 100; the table keeps 90.
    dialog->SEWidth->SetAsInteger(100);
    QTest::keyClick(dialog->SEWidth, Qt::Key_Up);
    EXPECT_EQ(dialog->SEWidth->text(), "100");
    EXPECT_EQ(Widths(*t), (std::vector<int32_t>{5, 90, 5}));
    // An emptied field is no width.
    dialog->SEWidth->clear();
    EXPECT_EQ(Widths(*t), (std::vector<int32_t>{5, 90, 5}));
    Select(0);
    EXPECT_EQ(dialog->SEWidth->text(), "5");
}

// --- The faults the dialog mends -------------------------------------------------------------

// Every control of the values that were plain fields marks the label modified and repaints;
// each is one case, and Cancel puts everything back.
struct TPlainCase {
    // Name labels the trace, Tab picks the column page, Act drives the controls with the scripted
    // prompts answering any colour dialog, and Took reads the value back from a column.
    const char *Name;
    int Tab; // of the column's pages
    std::function<void(TPropTable &, zt::TKXScriptedPrompts &)> Act;
    std::function<bool(const TKXColumn &)> Took;
};

class TableDialogFaults : public TableDialog {};

TEST_F(TableDialogFaults, ValuesThatWerePlainFieldsMarkTheLabelAndRepaint)
{
    // The colour answers are queued before the click that opens the colour prompt.
    const TPlainCase cases[] = {
        {"format", 0, [](TPropTable &D, auto &) { Type(D.EdFormat, "0.00"); },
         [](const TKXColumn &C) { return C.Format == "0.00"; }},
        {"header font", 1, [](TPropTable &D, auto &) { D.CBoxHFont->setCurrentIndex(D.CBoxHFont->findText("Courier New")); },
         [](const TKXColumn &C) { return C.TitleFontName == "Courier New"; }},
        {"footer font", 2, [](TPropTable &D, auto &) { D.CBoxFFont->setCurrentIndex(D.CBoxFFont->findText("Verdana")); },
         [](const TKXColumn &C) { return C.FooterFontName == "Verdana"; }},
        {"footer colour", 2,
         [](TPropTable &D, zt::TKXScriptedPrompts &P) {
             P.AnswerColor(0x00FF00);
             Click(D.ShFColor);
         },
         [](const TKXColumn &C) { return C.FooterColor == 0x00FF00; }},
        {"footer font colour", 2,
         [](TPropTable &D, zt::TKXScriptedPrompts &P) {
             P.AnswerColor(0x0000FF);
             Click(D.ShFFontColor);
         },
         [](const TKXColumn &C) { return C.FooterFontColor == 0x0000FF; }},
        {"footer bold", 2, [](TPropTable &D, auto &) { Click(D.SBFBold); }, [](const TKXColumn &C) { return C.FooterBold; }},
        {"footer italic", 2, [](TPropTable &D, auto &) { Click(D.SBFItalic); },
         [](const TKXColumn &C) { return C.FooterItalic; }},
        {"footer underline", 2, [](TPropTable &D, auto &) { Click(D.SBFUnderline); },
         [](const TKXColumn &C) { return C.FooterUnderline; }},
        {"footer type", 2, [](TPropTable &D, auto &) { Click(D.RGCalc->button(0)); },
         [](const TKXColumn &C) { return C.FooterType == TKXFooterType::ftSum; }},
    };
    Make({"QTY", "PRICE"});
    const TBytesArray before = Record(*t);
    for (const TPlainCase &c : cases) {
        SCOPED_TRACE(c.Name);
        Open();
        // Every case edits column 1, so Took failing on column 0 shows the edit reached only the
        // selected column.
        Select(1);
        dialog->PColumns->setCurrentIndex(c.Tab);
        // Reset after selecting and switching pages, so the RefreshView count comes from the
        // action alone.
        ed.Reset();
        c.Act(*dialog, prompts);
        EXPECT_TRUE(c.Took(t->Columns(1)));
        EXPECT_FALSE(c.Took(t->Columns(0)));
        EXPECT_TRUE(lab.Modified());
        EXPECT_GE(ed.Count("RefreshView"), 1);
        EXPECT_EQ(zt::EndDialog(*dialog, zt::DialogEnd::CancelButton), QDialog::Rejected);
        EXPECT_EQ(Record(*t), before);
        EXPECT_FALSE(lab.Modified());
    }
    // Nine cancelled dialogs leave no undo step behind.
    EXPECT_EQ(lab.UndoCount(), 0);
}

TEST_F(TableDialogFaults, AChangeTakenBackLeavesTheLabelUnmodified)
{
    Make({"QTY"});
    Open();
    Click(dialog->SBTBold);
    EXPECT_TRUE(lab.Modified());
    // Bold toggled back restores the table, so the label is unmodified again and OK adds no undo
    // step.
    Click(dialog->SBTBold);
    EXPECT_FALSE(lab.Modified());
    EXPECT_EQ(zt::EndDialog(*dialog, zt::DialogEnd::OkButton), QDialog::Accepted);
    EXPECT_EQ(lab.UndoCount(), 0);
    EXPECT_FALSE(lab.Modified());
}

TEST_F(TableDialogFaults, TheListMirrorsTheColumnsWhenNoFieldsAreOffered)
{
    // A label without data: no field is offered, the table's columns are there all the same.
    lab.SetDetail(nullptr);
    Make({});
    lab.SetUnReIni(0);
    for (const char *title : {"Qty", "Price"})
        t->AddColumn().SetTitle(QString::fromLatin1(title));
    lab.SetUnReIni(1);
    lab.ClearUndoRedo();
    Open();
    EXPECT_EQ(dialog->CBoxFields->count(), 0);
    ExpectListMirrorsTable();
    ASSERT_EQ(dialog->SelectedIndex(), 0);

    // Add with no field offered gives an unbound column with no header text, shown as "Column 3".
    Click(dialog->BuAdd);
    ASSERT_EQ(t->ColCount(), 3);
    EXPECT_EQ(t->Columns(2).BoundName(), "");
    ExpectListMirrorsTable();
    EXPECT_EQ(dialog->SelectedIndex(), 2);
    EXPECT_EQ(dialog->ListColumns->item(2)->text(), "Column 3");

    // Edits reach the column of the selected entry and no other.
    Select(1);
    dialog->PColumns->setCurrentIndex(1);
    Type(dialog->EdColumnTitle, QStringLiteral("Unit price"));
    EXPECT_EQ(t->Columns(1).Title(), "Unit price");
    EXPECT_EQ(t->Columns(0).Title(), "Qty");
    EXPECT_EQ(t->Columns(2).Title(), "");
    Click(dialog->BuDelete); // the selected column: Unit price
    ASSERT_EQ(t->ColCount(), 2);
    EXPECT_EQ(t->Columns(0).Title(), "Qty");
    // The former column 2 moved up to index 1 and kept its empty header text.
    EXPECT_EQ(t->Columns(1).Title(), "");
    ExpectListMirrorsTable();
}

TEST_F(TableDialogFaults, HeightsStayPositive)
{
    struct THeight {
        const char *Name;
        int Tab; // -1: the general page
        // A pointer to a member lets one loop reach each of the eight spin edits; Value reads the
        // stored height in hundredths of a millimetre.
        TKxSpinEditFloat *TPropTable::*Edit;
        std::function<int32_t(const TKXTable &)> Value;
    };
    const THeight heights[] = {
        {"row", -1, &TPropTable::SpEdRowHeight, [](const TKXTable &T) { return T.RowHeightInternal(); }},
        {"title", -1, &TPropTable::SpEdTitleHeight, [](const TKXTable &T) { return T.TableTitle().Height; }},
        {"title font", -1, &TPropTable::SpEdTitleFontHeight, [](const TKXTable &T) { return T.TableTitle().FontHeight; }},
        {"data font", 0, &TPropTable::SpEdCFontHeight, [](const TKXTable &T) { return T.Columns(0).FontHeightInternal(); }},
        {"header", 1, &TPropTable::SpEdHHeight, [](const TKXTable &T) { return T.Columns(0).TitleHeightInternal(); }},
        {"header font", 1, &TPropTable::SpEdHFontHeight,
         [](const TKXTable &T) { return T.Columns(0).TitleFontHeightInternal(); }},
        {"footer", 2, &TPropTable::SpEdFHeight, [](const TKXTable &T) { return T.Columns(0).FooterHeightInternal(); }},
        {"footer font", 2, &TPropTable::SpEdFFontHeight,
         [](const TKXTable &T) { return T.Columns(0).FooterFontHeightInternal(); }},
    };
    Make({"QTY"});
    for (const THeight &h : heights) {
        SCOPED_TRACE(h.Name);
        Open();
        if (h.Tab >= 0) {
            // Page 1 of the main pages holds the column pages, whose captions come from the KxCol
            // key.
            dialog->PageControl->setCurrentIndex(1);
            dialog->PColumns->setCurrentIndex(h.Tab);
        }
        TKxSpinEditFloat *edit = (*dialog).*h.Edit;
        const int32_t was = h.Value(*t);
        // Zero and a negative value are not taken, so the stored height stays at the value read
        // before typing.
        Type(edit, QStringLiteral("0"));
        EXPECT_EQ(h.Value(*t), was); // 0 is not taken
        Type(edit, QStringLiteral("-2"));
        EXPECT_EQ(h.Value(*t), was);
        Type(edit, QStringLiteral("1.5"));
        EXPECT_EQ(h.Value(*t), 150);
        // Five Down presses from 1.5 end at the lowest step, 0.1 mm stored as 10, and the field
        // shows the same.
        for (int i = 0; i < 5; ++i)
            QTest::keyClick(edit, Qt::Key_Down);
        EXPECT_EQ(h.Value(*t), 10); // 0.1 mm, the lowest
        EXPECT_EQ(edit->text(), "0.1");
        // Cancel puts the table back, so the next height starts from the original value read into
        // was.
        zt::EndDialog(*dialog, zt::DialogEnd::CancelButton);
    }
}

TEST_F(TableDialogFaults, DeleteActsOnlyOnASelectedEntry)
{
    Make({"QTY", "PRICE"});
    Open();
    // With no selection the column pages are disabled, and the clicks on Delete, Down and the
    // footer box below leave the bytes unchanged.
    dialog->ListColumns->clearSelection();
    EXPECT_EQ(dialog->SelectedIndex(), -1);
    EXPECT_FALSE(dialog->BuDelete->isEnabled());
    EXPECT_FALSE(dialog->PColumns->isEnabled());
    const TBytesArray before = Record(*t);
    Click(dialog->BuDelete);
    EXPECT_EQ(Record(*t), before);
    // Nor do the arrows or the column's controls act.
    Click(dialog->SBDown);
    dialog->CBVisibleFooter->click();
    EXPECT_EQ(Record(*t), before);
    Select(1);
    EXPECT_TRUE(dialog->BuDelete->isEnabled());
    // Entry 1 is selected, so PRICE goes and QTY stays.
    Click(dialog->BuDelete);
    ASSERT_EQ(t->ColCount(), 1);
    EXPECT_EQ(t->Columns(0).BoundName(), "QTY");
}

// Several changes of every kind: title, mode, columns added, deleted, moved, a column's
// values.
void ChangeEverything(TPropTable &D, zt::TKXScriptedPrompts &P)
{
    auto click = [](QAbstractButton *B) { Click(B); };
    // The title holds characters outside Latin-1, which is why it goes through Keys.
    Type(D.EdTitle, QString::fromUtf8("Líneas €"));
    click(D.SBTItalic);
    click(D.SBTLeft);
    click(D.RBRows);
    click(D.CBoxVisible);
    // The column controls are on page 1, so it is shown before the column buttons are used.
    D.PageControl->setCurrentIndex(1);
    // Add appends a column with the field the combo shows for entry 0, QTY, and selects it; Up
    // then moves it to index 1, so the colour and footer changes below go to it and PRICE ends
    // last.
    click(D.BuAdd);
    click(D.SBUp);
    P.AnswerColor(0x123456);
    click(D.ShColColor);
    D.PColumns->setCurrentIndex(2);
    click(D.CBVisibleFooter);
    click(D.RGCalc->button(1));
    D.ListColumns->setCurrentRow(2); // PRICE, now last
    click(D.BuDelete);
}

TEST_F(TableDialogFaults, CancelEscapeAndTheCloseBoxPutTheTableBackByteForByte)
{
    Make({"QTY", "PRICE"});
    const TBytesArray before = Record(*t);
    for (const zt::DialogEnd end : {zt::DialogEnd::CancelButton, zt::DialogEnd::EscapeKey, zt::DialogEnd::CloseBox}) {
        SCOPED_TRACE(end);
        Open();
        ChangeEverything(*dialog, prompts);
        ASSERT_NE(Record(*t), before);
        EXPECT_TRUE(lab.Modified());
        // Focus sits in the title edit, so each end, Escape included, is made with a field of the
        // dialog focused.
        dialog->EdTitle->setFocus();
        EXPECT_EQ(zt::EndDialog(*dialog, end), QDialog::Rejected);
        // Each way of leaving restores the bytes, clears the modified flag and leaves the undo
        // history empty.
        EXPECT_EQ(Record(*t), before);
        EXPECT_FALSE(lab.Modified());
        EXPECT_EQ(lab.UndoCount(), 0);
    }
}

TEST_F(TableDialogFaults, OkIsOneUndoStepThatPutsTheTableBack)
{
    Make({"QTY", "PRICE"});
    const TBytesArray before = Record(*t);
    Open();
    ChangeEverything(*dialog, prompts);
    const TBytesArray after = Record(*t);
    ASSERT_EQ(t->ColCount(), 2);
    // From [QTY, PRICE]: the added QTY moved to index 1 and PRICE at index 2 was deleted.
    EXPECT_EQ(t->Columns(1).BoundName(), "QTY"); // the added column; PRICE went
    EXPECT_EQ(t->Columns(1).Color(), TColor(0x123456));
    EXPECT_EQ(zt::EndDialog(*dialog, zt::DialogEnd::OkButton), QDialog::Accepted);
    EXPECT_EQ(Record(*t), after);
    EXPECT_TRUE(lab.Modified());
    ASSERT_EQ(lab.UndoCount(), 1);
    // One undo brings back the exact baseline bytes with PRICE at index 1.
    lab.UndoRedo(TKXURAction::urUndo);
    EXPECT_EQ(Record(*t), before);
    ASSERT_EQ(t->ColCount(), 2);
    EXPECT_EQ(t->Columns(1).BoundName(), "PRICE");
}

// The label component opens the dialog for a selected table.
TEST_F(TableDialogFaults, FromTheLabelComponentKeptIsOneUndoStep)
{
    // The dialog is registered for tables and the table selected, so ShowElementProp opens this
    // dialog for it.
    RegisterTableDialog();
    Make({"QTY", "PRICE"});
    lab.SetSelected(t);
    const TBytesArray before = Record(*t);
    int shown = 0;
    // OnShowModal is static: it is replaced to script the modal run, then put back to exec and the
    // registration removed before the checks, so later tests see neither.
    TPropTable::OnShowModal = [&](TPropTable &D) {
        ++shown;
        D.show();
        ChangeEverything(D, prompts);
        return zt::EndDialog(D, zt::DialogEnd::OkButton);
    };
    lab.ShowElementProp();
    TPropTable::OnShowModal = [](TPropTable &D) { return D.exec(); };
    TKXLab::SetElementDialog(TKXEle::deTable, nullptr);
    EXPECT_EQ(shown, 1);
    EXPECT_NE(Record(*t), before);
    EXPECT_TRUE(lab.Modified());
    ASSERT_EQ(lab.UndoCount(), 1);
    lab.UndoRedo(TKXURAction::urUndo);
    EXPECT_EQ(Record(*t), before);
    EXPECT_EQ(lab.UndoCount(), 0);
}

TEST_F(TableDialogFaults, WindowsCodePageNamesRefuseOtherCharacters)
{
    Make({"QTY"});
    Open();
    Type(dialog->EdFormat, QStringLiteral("0.0"));
    // The format takes only characters Windows-1252 has: the euro sign is accepted and appended.
    Keys(dialog->EdFormat, QString::fromUtf8("€"));  // Windows-1252 has it
    EXPECT_EQ(t->Columns(0).Format, QString::fromUtf8("0.0€"));
    // A character outside it is refused: format and field keep their text and one error naming the
    // character is shown.
    Keys(dialog->EdFormat, QString::fromUtf8("ж")); // it lacks this
    EXPECT_EQ(t->Columns(0).Format, QString::fromUtf8("0.0€"));
    EXPECT_EQ(dialog->EdFormat->text(), QString::fromUtf8("0.0€"));
    ASSERT_EQ(prompts.Errors().size(), 1);
    EXPECT_TRUE(prompts.Errors().front().contains(QString::fromUtf8("ж")));
    // The title band's text is a wide text and takes it.
    Type(dialog->EdTitle, QString::fromUtf8("Заказ"));
    EXPECT_EQ(t->TitleText(), QString::fromUtf8("Заказ"));
    prompts.ClearCalls();
}

TEST_F(TableDialog, CaptionsComeFromTheTranslation)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("es.ini");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Only three keys are written; the translation file is set before the dialog is built, so its
    // captions are read from it.
    f.write("[dialogs]\nKxTablePro=Propiedades de tabla\nKxCol=Columnas\nKxAdd=&Agregar\n");
    f.close();
    lab.SetIniTranslate(file);
    Make({"QTY"});
    Open();
    EXPECT_EQ(dialog->windowTitle(), "Propiedades de tabla");
    EXPECT_EQ(dialog->PageControl->tabText(1), "Columnas");
    // KxCol names both the columns page and the columns radio button.
    EXPECT_EQ(dialog->RBColumns->text(), "Columnas");
    EXPECT_EQ(dialog->BuAdd->text(), "&Agregar");
    EXPECT_EQ(dialog->RBRows->text(), "Rows"); // absent keys stay English
}

} // namespace
