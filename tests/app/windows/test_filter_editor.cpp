// The filter editor and the filter chooser over a real database file, driven through their
// controls: the rows and value editors by kind, edits written on OK only and in one
// transaction, values checked and normalised, failures that keep the dialog open with the
// database unchanged, and the chooser plugged into the ribbon's "Select Filter".
#include "SqlitePeer.h"
#include "DialogEnds.h"
#include "EditorFixture.h"
#include "RibbonWindow.h"
#include "ScriptedPrompts.h"
#include "StockDatabase.h"

#include "component/KXLab.h"
#include "data/KXDataModule.h"
#include "data/KXSqlite.h"
#include "dialogs/KXModal.h"
#include "windows/datadef/KXEdFiltro.h"
#include "windows/datadef/KXSelFiltro.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>
#include <QToolButton>

#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace kx;
using zt::DialogEnd;

namespace {

// Reaches the test's database file apart from the editor under test, so a test can seed, read or
// change the stored condition rows directly and see what the editor really wrote.
struct Peer : zt::SqlitePeer {
    explicit Peer(const QString &File) : SqlitePeer(File, QString()) {}
};

// Clears and retypes through key events rather than setText, so the text passes the editor's key
// filtering as a user's typing would; that is how "-1a2.5" turns into "-125" further down.
void Retype(QLineEdit *Edit, const QString &Text)
{
    Edit->setFocus();
    Edit->selectAll();
    QTest::keyClick(Edit, Qt::Key_Delete);
    QTest::keyClicks(Edit, Text);
}

// STOCK: NAME text, QTY integer, ARRIVED date-time, PRICE decimal, SOLD yes/no and a NOTE;
// filter F: QTY > 5 AND, NAME = 'a' OR, SOLD = 1.
class FilterEditor : public ::testing::Test {
protected:
    // Field kinds by code: 0 text (size 20), 1 integer, 2 date-time, 4 decimal (size 2), 7 yes/no,
    // 3 note. The three conditions are inserted directly, each with ORDEN 0; TIPO 0 shows as AND
    // and 1 as OR, OPERADOR 1 as ">" and 0 as "=". So the row (QTY, 0, 1, '5') reads "QTY > 5
    // AND".
    FilterEditor()
    {
        zt::RequireWidgetApp();
        // Fixed format settings, so the parsing of typed and stored values, such as "-1,50" or
        // "3/1/2024 6:05 PM", rests on nothing an earlier test set.
        SetDefaultFormatSettings(TKXFormatSettings());
        EXPECT_TRUE(dir.isValid());
        file = dir.filePath("zantor_data.db");
        dm = std::make_unique<TDM>(file);
        EXPECT_TRUE(dm->ConectaDatosSqlite());
        table = dm->CreateTableSqlite("Stock");
        name = dm->AddFieldSqlite(table, "Name", 0, 20);
        qty = dm->AddFieldSqlite(table, "Qty", 1, 0);
        arrived = dm->AddFieldSqlite(table, "Arrived", 2, 0);
        price = dm->AddFieldSqlite(table, "Price", 4, 2);
        sold = dm->AddFieldSqlite(table, "Sold", 7, 0);
        dm->AddFieldSqlite(table, "Note", 3, 0);
        filter = dm->AddFilterSqlite(table, "F");
        // The arguments fill in order: %1 the filter, %2 QTY, %3 NAME, %4 SOLD, so the keys rise
        // in the order QTY, NAME, SOLD, which is the order the editor lists them.
        Peer(file).Exec(QStringLiteral("INSERT INTO DEF_FILTROS_LIN(ID_FILTRO, ID_FIELD, ORDEN, TIPO, OPERADOR, VALOR)"
                                       " VALUES (%1, %2, 0, 0, 1, '5'), (%1, %3, 0, 1, 0, 'a'), (%1, %4, 0, 0, 0, '1')")
                            .arg(filter)
                            .arg(qty)
                            .arg(name)
                            .arg(sold));
    }

    // Each call builds a fresh editor loaded from what is stored at that moment, so reopening
    // after an OK shows whatever that OK wrote.
    std::unique_ptr<TFEdFiltro> Open()
    {
        auto e = std::make_unique<TFEdFiltro>(*dm);
        e->Iniciar(table, filter, "F");
        e->show();
        return e;
    }
    // One "key|field|tipo|operator|value" string per stored condition, ordered by key, so
    // comparing two lists checks both the values and that updated conditions kept their keys.
    QStringList Lines()
    {
        return Peer(file).Rows(QStringLiteral("SELECT ID_LINFILTRO, ID_FIELD, TIPO, OPERADOR, VALOR FROM DEF_FILTROS_LIN"
                                              " WHERE ID_FILTRO = %1 ORDER BY ID_LINFILTRO")
                                   .arg(filter));
    }
    // Builds one expected line in the format Lines() returns: L(first, qty, 0, 1, "7") gives
    // "<key>|<QTY id>|0|1|7".
    QString L(int Id, int32_t Field, int Tipo, int Op, const QString &Value)
    {
        return QStringLiteral("%1|%2|%3|%4|%5").arg(Id).arg(Field).arg(Tipo).arg(Op).arg(Value);
    }

    // Catches the error prompts the dialogs raise; the tests read them with Errors() and reset
    // them with ClearCalls().
    zt::TKXScriptedPrompts prompts;
    QTemporaryDir dir;
    QString file;
    std::unique_ptr<TDM> dm;
    int32_t table = 0, name = 0, qty = 0, arrived = 0, price = 0, sold = 0, filter = 0;
};

} // namespace

TEST_F(FilterEditor, OneRowPerConditionWithTheEditorOfItsKind)
{
    auto e = Open();
    EXPECT_EQ(e->windowTitle(), "F");
    ASSERT_EQ(e->RowCount(), 3);
    // Notes cannot be compared: five fields are offered.
    QStringList offered;
    for (int i = 0; i < e->Row(0).Field->count(); ++i)
        offered << e->Row(0).Field->itemText(i);
    EXPECT_EQ(offered, QStringList({"NAME", "QTY", "ARRIVED", "PRICE", "SOLD"}));
    const struct {
        const char *field, *op, *tipo;
        const char *value; // the line edit's text; nullptr: no line edit
        bool yesNo;
    } rows[] = {
        {"QTY", ">", "AND", "5", false},
        {"NAME", "=", "OR", "a", false},
        {"SOLD", "=", "AND", nullptr, true},
    };
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const TFEdFiltro::TRow &r = e->Row(i);
        EXPECT_EQ(r.Field->currentText(), rows[i].field);
        EXPECT_EQ(r.Opera->currentText(), rows[i].op);
        EXPECT_EQ(r.Tipo->currentText(), rows[i].tipo);
        // A line edit exists exactly when a text value is expected; the yes/no row has a combo
        // instead, and its operator stays fixed.
        ASSERT_EQ(r.Valor != nullptr, rows[i].value != nullptr);
        if (r.Valor) {
            EXPECT_EQ(r.Valor->text(), rows[i].value);
            EXPECT_EQ(r.Valor->maxLength(), 100);
        }
        EXPECT_EQ(r.Bool != nullptr, rows[i].yesNo);
        EXPECT_EQ(r.Opera->isEnabled(), !rows[i].yesNo);
    }
    // The stored value '1' of SOLD is shown as "Yes".
    EXPECT_EQ(e->Row(2).Bool->currentText(), "Yes");
    // An integer's editor takes a sign and digits only.
    Retype(e->Row(0).Valor, "-1a2.5");
    // The letter and the point are dropped as they are typed; the sign and the digits remain.
    EXPECT_EQ(e->Row(0).Valor->text(), "-125");
}

TEST_F(FilterEditor, EditsAreWrittenOnOkOnlyAndInPlace)
{
    // A snapshot taken before any edit; both the cancelled run and the key checks compare against
    // it.
    const QStringList stored = Lines();
    ASSERT_EQ(stored.size(), 3);
    const int first = stored[0].section('|', 0, 0).toInt();
    const int second = stored[1].section('|', 0, 0).toInt();
    // The same edits are made twice, first cancelled and then accepted, so the only difference
    // between the two runs is the button that closes the dialog.
    auto edit = [&](TFEdFiltro &E) {
        // Stored as "7" (see the check below): the plus sign and the leading zero are normalised
        // away on OK.
        Retype(E.Row(0).Valor, "+07");                 // QTY > 7
        // Operator index 5 is stored as 5 and written as "<>" in the filter text; Tipo index 0 is
        // stored as 0, AND.
        E.Row(1).Opera->setCurrentIndex(5);            // NAME <> 'a'
        E.Row(1).Tipo->setCurrentIndex(0);             // ... AND
        QTest::mouseClick(E.Row(2).Del, Qt::LeftButton); // SOLD goes
        QTest::mouseClick(E.ButAddFiltro, Qt::LeftButton);
        QTest::mouseClick(E.ButAddFiltro, Qt::LeftButton);
        // Three stored rows less SOLD, plus two new ones: QTY, NAME, new, new.
        EXPECT_EQ(E.RowCount(), 4);
        // The first new one starts on the first field, empty; added and deleted, it is never written.
        EXPECT_EQ(E.Row(2).Field->currentText(), "NAME");
        EXPECT_EQ(E.Row(2).Valor->text(), "");
        // The first new row goes, so Row(2) is now the second new row.
        QTest::mouseClick(E.Row(2).Del, Qt::LeftButton);
        // The second becomes a decimal condition: a new kind, a new value.
        TFEdFiltro::TRow &r = E.Row(2);
        Retype(r.Valor, "abc");
        // Changing the field of a row that holds "abc" resets its value to "0" for the decimal
        // kind, so a value of the wrong kind is never carried over.
        r.Field->setCurrentIndex(3); // PRICE
        EXPECT_EQ(r.Valor->text(), "0");
        // The decimal comma is accepted and stored as "-1.5"; operator index 3 is stored as 3 and
        // written ">=".
        Retype(r.Valor, "-1,50");
        r.Opera->setCurrentIndex(3);
    };
    {
        auto e = Open();
        edit(*e);
        QTest::mouseClick(e->ButCancel, Qt::LeftButton);
        EXPECT_FALSE(e->isVisible());
        EXPECT_EQ(e->result(), QDialog::Rejected);
        // After Cancel not one row has changed.
        EXPECT_EQ(Lines(), stored);
    }
    auto e = Open();
    edit(*e);
    QTest::mouseClick(e->ButAcept, Qt::LeftButton);
    EXPECT_EQ(e->result(), QDialog::Accepted);
    EXPECT_TRUE(prompts.Errors().isEmpty()) << prompts.Errors().join('\n').toStdString();
    const QStringList now = Lines();
    // QTY and NAME updated, SOLD deleted, one PRICE row added: three lines again.
    ASSERT_EQ(now.size(), 3);
    // Stored conditions keep their keys; the new one is added after them.
    EXPECT_EQ(now[0], L(first, qty, 0, 1, "7"));
    EXPECT_EQ(now[1], L(second, name, 0, 5, "a"));
    EXPECT_EQ(now[2].section('|', 1), QStringLiteral("%1|0|3|-1.5").arg(price));
    // The new condition's key is greater than every surviving stored key.
    EXPECT_GT(now[2].section('|', 0, 0).toInt(), second);
    EXPECT_EQ(dm->GetTxtFilter(filter), " ([QTY] > 7 ) AND  ([NAME] <> 'a' ) AND  ([PRICE] >= -1.5 )");
}

TEST_F(FilterEditor, AValueNotOfItsKindKeepsTheDialogOpen)
{
    const struct {
        const char *typed;
        const char *error;
    } cases[] = {
        {"", "ERROR SAVING FILTER\nQTY: The value is empty: a whole number is needed"},
        {"-", "ERROR SAVING FILTER\nQTY: '-' is not a whole number"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        const QStringList stored = Lines();
        auto e = Open();
        // The added row starts on NAME, the first field; "new" is a valid text, so the only fault
        // is in row 0.
        QTest::mouseClick(e->ButAddFiltro, Qt::LeftButton);
        Retype(e->Row(3).Valor, "new");
        Retype(e->Row(0).Valor, c.typed);
        QTest::mouseClick(e->ButAcept, Qt::LeftButton);
        EXPECT_EQ(prompts.Errors(), QStringList({c.error}));
        EXPECT_TRUE(e->isVisible());
        // Neither the valid new row nor any other change is written while one value fails.
        EXPECT_EQ(Lines(), stored);
        EXPECT_EQ(e->focusWidget(), e->Row(0).Valor); // the row to put right
        prompts.ClearCalls();
        // Put right, it is written.
        Retype(e->Row(0).Valor, "3");
        QTest::mouseClick(e->ButAcept, Qt::LeftButton);
        EXPECT_FALSE(e->isVisible());
        // Once the value is put right, the same open dialog writes the pending new row as well.
        EXPECT_EQ(Lines().size(), stored.size() + 1);
        EXPECT_TRUE(prompts.Errors().isEmpty());
    }
}

TEST_F(FilterEditor, AFailingWriteKeepsTheDialogOpenAndTheDatabaseUnchanged)
{
    const QStringList stored = Lines();
    Peer p(file);
    // The trigger aborts every insert. The editor updates QTY and deletes NAME before it inserts
    // the new row, so an unchanged table proves that all three were rolled back together.
    p.Exec("CREATE TRIGGER INJECTED BEFORE INSERT ON DEF_FILTROS_LIN BEGIN SELECT RAISE(ABORT, 'injected'); END");
    auto e = Open();
    Retype(e->Row(0).Valor, "9");                       // an update first ...
    QTest::mouseClick(e->Row(1).Del, Qt::LeftButton);   // ... and a delete ...
    QTest::mouseClick(e->ButAddFiltro, Qt::LeftButton); // ... then the insert that fails
    QTest::mouseClick(e->ButAcept, Qt::LeftButton);
    ASSERT_EQ(prompts.Errors().size(), 1);
    EXPECT_TRUE(prompts.Errors()[0].startsWith("ERROR SAVING FILTER\n"));
    EXPECT_TRUE(prompts.Errors()[0].contains("injected"));
    EXPECT_TRUE(e->isVisible());
    EXPECT_EQ(Lines(), stored);
    // Once the database takes it, the same OK writes it all.
    p.Exec("DROP TRIGGER INJECTED");
    prompts.ClearCalls();
    QTest::mouseClick(e->ButAcept, Qt::LeftButton);
    EXPECT_FALSE(e->isVisible());
    // The dialog kept its pending edits: 3 stored, less 1 deleted, plus 1 added, gives 3.
    EXPECT_EQ(Lines().size(), 3);
}

// Mended: the update of a condition another instance had deleted meanwhile reported success.
TEST_F(FilterEditor, AConditionDeletedMeanwhileIsNotWrittenAsIfItWere)
{
    auto e = Open();
    Retype(e->Row(0).Valor, "9");
    Retype(e->Row(1).Valor, "b");
    Peer p(file);
    // NAME's row vanishes behind the editor's back while its edit is pending.
    p.Exec(QStringLiteral("DELETE FROM DEF_FILTROS_LIN WHERE ID_FILTRO = %1 AND ID_FIELD = %2").arg(filter).arg(name));
    const QStringList stored = Lines();
    QTest::mouseClick(e->ButAcept, Qt::LeftButton);
    ASSERT_EQ(prompts.Errors().size(), 1);
    EXPECT_EQ(prompts.Errors()[0], "ERROR SAVING FILTER\nThe record was deleted by another program.");
    EXPECT_TRUE(e->isVisible());
    EXPECT_EQ(Lines(), stored); // the other condition's update neither
}

// The stored value "3/1/2024 6:05 PM" is read month first, as 1 March 2024 at 18:05; a date row
// has pickers and no line edit.
TEST_F(FilterEditor, DateConditionsUseTwoPickersAndAreStoredInIso)
{
    // Written by an earlier version in the short date of the settings.
    Peer(file).Exec(QStringLiteral("INSERT INTO DEF_FILTROS_LIN(ID_FILTRO, ID_FIELD, ORDEN, TIPO, OPERADOR, VALOR)"
                                   " VALUES (%1, %2, 0, 0, 3, '3/1/2024 6:05 PM')")
                        .arg(filter)
                        .arg(arrived));
    auto e = Open();
    ASSERT_EQ(e->RowCount(), 4);
    TFEdFiltro::TRow &stored = e->Row(3);
    ASSERT_TRUE(stored.Date && stored.Time);
    EXPECT_EQ(stored.Valor, nullptr);
    EXPECT_EQ(stored.Date->date(), QDate(2024, 3, 1));
    EXPECT_EQ(stored.Time->time(), QTime(18, 5));
    stored.Time->setTime(QTime(7, 30, 15));

    // A new condition moved to a date field starts now, in both pickers and in its value.
    QTest::mouseClick(e->ButAddFiltro, Qt::LeftButton);
    TFEdFiltro::TRow &added = e->Row(4);
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    // Index 2 is ARRIVED, so the row swaps its line edit for the two pickers.
    added.Field->setCurrentIndex(2);
    ASSERT_TRUE(added.Date && added.Time);
    const QDateTime shown(added.Date->date(), added.Time->time());
    // The value's text keeps whole seconds only, so the lower bound is cut back to its whole
    // second as well.
    EXPECT_GE(shown, before.addMSecs(-before.time().msec()));
    EXPECT_LE(shown, QDateTime::currentDateTime());
    // The row's value in the condition list follows the pickers at once, in the ISO form.
    EXPECT_EQ(e->CDLinFiltro().back().Valor, shown.toString("yyyy-MM-dd HH:mm:ss"));
    added.Date->setDate(QDate(2025, 12, 31));
    // Back to a text field: an empty value box of full width.
    added.Field->setCurrentIndex(0);
    ASSERT_NE(added.Valor, nullptr);
    EXPECT_EQ(added.Date, nullptr);
    EXPECT_EQ(added.Valor->text(), "");
    added.Field->setCurrentIndex(2);
    added.Date->setDate(QDate(2025, 12, 31));
    added.Time->setTime(QTime(0, 0));

    QTest::mouseClick(e->ButAcept, Qt::LeftButton);
    EXPECT_FALSE(e->isVisible());
    const QStringList values = Peer(file).Rows(
        QStringLiteral("SELECT VALOR FROM DEF_FILTROS_LIN WHERE ID_FIELD = %1 ORDER BY ID_LINFILTRO").arg(arrived));
    // Ordered by key: the older stored row with its edited time, then the new one.
    EXPECT_EQ(values, QStringList({"2024-03-01 07:30:15", "2025-12-31 00:00:00"}));
}

TEST_F(FilterEditor, YesNoConditionsAreEqualities)
{
    auto e = Open();
    TFEdFiltro::TRow &r = e->Row(0); // QTY > 5
    // Index 4 is SOLD: the value becomes "Yes", and the operator is forced to "=" and locked.
    r.Field->setCurrentIndex(4);     // SOLD
    ASSERT_NE(r.Bool, nullptr);
    EXPECT_EQ(r.Bool->currentText(), "Yes");
    EXPECT_EQ(r.Opera->currentText(), "=");
    EXPECT_FALSE(r.Opera->isEnabled());
    r.Bool->setCurrentIndex(1);
    QTest::mouseClick(e->ButAcept, Qt::LeftButton);
    // "No" is stored as value "0", with TIPO 0 and operator 0.
    EXPECT_EQ(Lines()[0].section('|', 1), QStringLiteral("%1|0|0|0").arg(sold));
}

TEST_F(FilterEditor, NoConditionCanBeAddedWithoutAFieldToCompare)
{
    // A table whose only fields are a picture (kind 5) and a note (kind 3): neither can be
    // compared.
    const int32_t pics = dm->CreateTableSqlite("Pics");
    dm->AddFieldSqlite(pics, "Photo", 5, 0);
    dm->AddFieldSqlite(pics, "Memo", 3, 0);
    const int32_t f = dm->AddFilterSqlite(pics, "P");
    TFEdFiltro e(*dm);
    e.Iniciar(pics, f, "P");
    EXPECT_TRUE(e.CDFields().empty());
    EXPECT_FALSE(e.ButAddFiltro->isEnabled());
}

// ---------------------------------------------------------------------------------------
// The chooser

TEST_F(FilterEditor, TheChooserAnswersTheIdAndTheName)
{
    // A second filter on this table and one on another table; only this table's filters are
    // listed, after "Not filtered".
    const int32_t second = dm->AddFilterSqlite(table, "Second");
    const int32_t other = dm->CreateTableSqlite("Other");
    dm->AddFilterSqlite(other, "Elsewhere");
    {
        TFSelFiltro c(*dm);
        c.Iniciar(table, second);
        QStringList listed;
        for (int i = 0; i < c.CBoxFilters->count(); ++i)
            listed << c.CBoxFilters->itemText(i);
        EXPECT_EQ(listed, QStringList({"Not filtered", "F", "Second"}));
        EXPECT_EQ(c.CBoxFilters->currentText(), "Second");
        // The combo is painted green while a filter is chosen.
        EXPECT_EQ(c.CBoxFilters->palette().color(QPalette::Button), QColor(Qt::green));
        // OK without a change answers the filter shown, with its name.
        EXPECT_EQ(zt::EndDialog(c, DialogEnd::OkButton), QDialog::Accepted);
        EXPECT_EQ(c.Id_Filtro(), second);
        EXPECT_EQ(c.Nom_Filtro(), "Second");
    }
    {
        TFSelFiltro c(*dm);
        // An id with no stored filter falls back to "Not filtered" at index 0, without the green.
        c.Iniciar(table, 9999); // gone: not filtered
        EXPECT_EQ(c.CBoxFilters->currentIndex(), 0);
        EXPECT_NE(c.CBoxFilters->palette().color(QPalette::Button), QColor(Qt::green));
        c.CBoxFilters->setCurrentIndex(1);
        EXPECT_EQ(zt::EndDialog(c, DialogEnd::EscapeKey), QDialog::Rejected);
        // Escape leaves no filter chosen, even though index 1 was picked.
        EXPECT_EQ(c.Id_Filtro(), 0);
        EXPECT_EQ(c.Nom_Filtro(), "Not filtered");
    }
    {
        TFSelFiltro c(*dm);
        // An id that is no table's lists only "Not filtered".
        c.Iniciar(other + 1000, 0); // a table without filters
        EXPECT_EQ(c.CBoxFilters->count(), 1);
    }
}

TEST(FilterChooserCommand, SelectFilterAndTheStatusBarChooseThePrintFilter)
{
    zt::RequireWidgetApp();
    zt::StockDatabase db;
    zt::RibbonWindow w(db.Dm.get(), false);
    ASSERT_TRUE(db.Dm->OpenData(*w.Lab));
    w.Lab->SetLinkData(true);
    ASSERT_TRUE(w.Lab->FindDataset("STOCK", false, false));
    w.Commands->Start();
    const int32_t sold = db.Filter(db.Stock, "Sold", {{"SOLD", 0, 0, "1"}});
    // The filter on the other table must not appear in the list below.
    db.Filter(db.Other, "Not this table's", {{"CODE", 0, 0, "x"}});
    zt::TKXScriptedPrompts prompts;
    QStringList listed;
    QString title;
    // Each time it opens, the handler swaps the choice between the first two entries: from 0 it
    // picks "Sold", from 1 it goes back to "Not filtered".
    designer::TKXModalScope modal([&](QDialog &D) {
        auto &c = dynamic_cast<TFSelFiltro &>(D);
        title = c.windowTitle();
        listed.clear();
        for (int i = 0; i < c.CBoxFilters->count(); ++i)
            listed << c.CBoxFilters->itemText(i);
        c.CBoxFilters->setCurrentIndex(c.CBoxFilters->currentIndex() == 0 ? 1 : 0);
        return zt::EndDialog(D, DialogEnd::OkButton);
    });
    w.A("SelFiltro")->trigger();
    EXPECT_EQ(title, "Select Filter");
    EXPECT_EQ(listed, QStringList({"Not filtered", "Sold"}));
    EXPECT_EQ(w.Commands->FCurFilter, sold);
    EXPECT_EQ(w.Commands->FCurFilterName, "Sold");
    // The status bar's filter panel opens the same chooser: back to no filter.
    w.Commands->StatBarMouseDown(TKXStatusBar::DrawnPanel);
    EXPECT_EQ(w.Commands->FCurFilter, 0);
    EXPECT_EQ(w.Commands->FCurFilterName, "Not filtered");
    EXPECT_TRUE(prompts.Errors().isEmpty());
}
