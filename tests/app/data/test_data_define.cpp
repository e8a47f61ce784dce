// The data module's changes of definitions over a real database file: deleting fields and
// tables, adding and deleting filters, writing a filter's conditions - each whole or absent,
// keys untouched - and the values of conditions from what is typed to the records selected,
// judged against the same condition run with bound values in the sqlite3 shell.
#include "SqlitePeer.h"
#include "core/KXError.h"
#include "core/KXFormat.h"
#include "data/KXDataModule.h"
#include "data/KXSqlite.h"

#include "ScriptedPrompts.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QProcess>
#include <QTemporaryDir>

using namespace kx;

namespace {

// A connection of the test's own, as another program would open the file.
using Peer = zt::SqlitePeer;

// Everything a definition change could touch: the schema, the key sequences, the catalogue
// and the rows of the user's tables.
QStringList Snapshot(const QString &File)
{
    // A connection of its own, so the snapshot shows what is committed in the file and not what
    // any connection of the module still holds in an open transaction.
    Peer p(File);
    // Ordered by name, so two snapshots compare equal whatever order objects were created in; a
    // trigger left in the file also shows here as a row.
    QStringList out = p.Rows("SELECT type, name, sql FROM sqlite_master ORDER BY name");
    // sqlite_sequence holds the last key handed out per AUTOINCREMENT table, so a change that
    // moved a counter and was then undone without it would differ here.
    out << p.Rows("SELECT name, seq FROM sqlite_sequence ORDER BY name");
    // Each catalogue table is dumped whole, ordered by its first column, so any row added, removed
    // or altered is caught.
    for (const char *t : {"DEF_TABLES", "DEF_FIELDS", "DEF_FILTROS_CAB", "DEF_FILTROS_LIN"})
        out << p.Rows(QStringLiteral("SELECT * FROM %1 ORDER BY 1").arg(t));
    // The user's tables are those the catalogue lists; the name is quoted in the query because the
    // catalogue stores it in upper case, as the file does.
    for (const QString &t : p.Rows("SELECT NAME FROM DEF_TABLES ORDER BY NAME"))
        out << p.Rows(QStringLiteral("SELECT * FROM \"%1\" ORDER BY 1").arg(t));
    return out;
}

QStringList Columns(const QString &File, const QString &Table)
{
    // Column names in declaration order; the table name is spliced into the SQL text, so this
    // suits only the fixed names of these tests.
    return Peer(File).Rows(QStringLiteral("SELECT name FROM pragma_table_info('%1')").arg(Table));
}

// SHOP (NAME text, QTY integer, PRICE decimal) with three records; its linked table LINES
// (ITEM text) with two rows per record; filters on SHOP.
class DataDefine : public ::testing::Test {
public:
    // Built with the fixture and kept alive through every test; no test here reads it directly.
    zt::TKXScriptedPrompts prompts;
    // Removed with its contents when the fixture is destroyed, so each test starts from a new
    // database file.
    QTemporaryDir dir;
    QString file;
    std::unique_ptr<TDM> dm;
    // Keys returned by the module, kept so the tests can name tables and fields without looking
    // them up again.
    int32_t shop = 0, lines = 0, name = 0, qty = 0, price = 0, item = 0;

    void SetUp() override
    {
        // An ASSERT inside SetUp ends the test before its body runs.
        ASSERT_TRUE(dir.isValid());
        file = dir.filePath("zantor_data.db");
        dm = std::make_unique<TDM>(file);
        // The module's own error text is attached so a failed connection says why.
        ASSERT_TRUE(dm->ConectaDatosSqlite()) << dm->LastError().toStdString();
        // Tables and fields are created in this order, so DEF_FIELDS keys run NAME, QTY, PRICE,
        // ITEM; the first test's expected order after deleting PRICE relies on it.
        shop = dm->CreateTableSqlite("Shop");
        name = dm->AddFieldSqlite(shop, "Name", int(TKXDataKind::dkText), 20);
        qty = dm->AddFieldSqlite(shop, "Qty", int(TKXDataKind::dkInteger), 0);
        price = dm->AddFieldSqlite(shop, "Price", int(TKXDataKind::dkDecimal), 2);
        // The second argument links LINES to SHOP; the rows below give it an ID_PARENT column
        // pointing at SHOP's keys.
        lines = dm->CreateTableSqlite("Lines", shop);
        item = dm->AddFieldSqlite(lines, "Item", int(TKXDataKind::dkText), 20);
        Peer p(file);
        p.Exec("INSERT INTO SHOP(NAME, QTY, PRICE) VALUES ('a', 1, 1.5), ('b', 2, 2.5), ('c', 3, 3.5)");
        // Two rows per SHOP key, so every record of SHOP has linked rows that a later deletion
        // must leave or take.
        p.Exec("INSERT INTO LINES(ID_PARENT, ITEM) VALUES (1, 'a1'), (1, 'a2'), (2, 'b1'), (2, 'b2'),"
               " (3, 'c1'), (3, 'c2')");
    }

    // A filter of SHOP with conditions (field, connector, operator, value), written as the
    // editor writes them.
    int32_t Filter(const QString &Name, const std::vector<std::tuple<int32_t, int, int, QString>> &Conditions)
    {
        // The head is created first; its key is what the condition lines are written under.
        const int32_t id = dm->AddFilterSqlite(shop, Name);
        std::vector<TDM::TKXFilterLine> out;
        // Operator numbers index the ops table of ConditionsSelectWhatTheSameSqlSelects: 0 is =, 1
        // >, 2 <, 3 >=, 4 <=, 5 <>; connector 0 renders as AND.
        for (const auto &[field, tipo, op, value] : Conditions) {
            TDM::TKXFilterLine l;
            // Only New is set, so every line is an insert; IdLin keeps its default and the key
            // comes from the file.
            l.New = true;
            l.IdField = field;
            l.Tipo = tipo;
            l.Operador = op;
            l.Valor = value;
            out.push_back(l);
        }
        // All lines of the filter go in one call, as the editor hands them over.
        dm->WriteFilterLines(id, out);
        return id;
    }
};

// ---------------------------------------------------------------------------------------
// Deleting a field

TEST_F(DataDefine, DeleteFieldDropsTheColumnItsRowAndItsConditions)
{
    // Both reads QTY > 1 AND PRICE < 3; Unrelated has no condition on PRICE and must survive
    // untouched.
    const int32_t both = Filter("Both", {{qty, 0, 1, "1"}, {price, 0, 2, "3"}});
    const int32_t other = Filter("Other", {{price, 0, 0, "2.5"}});
    Filter("Unrelated", {{name, 0, 0, "a"}});
    // Names of the filters with a condition on the field, in name order; Unrelated is not among
    // them.
    EXPECT_EQ(dm->FiltersUsingField(price), QStringList({"Both", "Other"}));
    // Each condition renders as " ([COLUMN] operator value )", and conditions are joined by " AND
    // " after their connector.
    EXPECT_EQ(dm->GetTxtFilter(both), " ([QTY] > 1 ) AND  ([PRICE] < 3 )");

    dm->DeleteFieldSqlite(price);

    // Only PRICE goes; the key column and the remaining columns keep their order.
    EXPECT_EQ(Columns(file, "SHOP"), QStringList({"ID_TABLE", "NAME", "QTY"}));
    Peer p(file);
    // The catalogue row of PRICE is gone and the others keep their keys, so ID_FIELD order is
    // still NAME, QTY, ITEM.
    EXPECT_EQ(p.Rows("SELECT NAME FROM DEF_FIELDS ORDER BY ID_FIELD"), QStringList({"NAME", "QTY", "ITEM"}));
    // No condition line of any filter still names the deleted field.
    EXPECT_EQ(p.Int(QStringLiteral("SELECT COUNT(*) FROM DEF_FILTROS_LIN WHERE ID_FIELD = %1").arg(price)), 0);
    // The other conditions stay; a filter left without conditions stays, empty.
    EXPECT_EQ(dm->GetTxtFilter(both), " ([QTY] > 1 )");
    EXPECT_EQ(dm->GetTxtFilter(other), "");
    EXPECT_EQ(dm->FiltersUsingField(price), QStringList());
    // The remaining columns keep every value, and the keys 1 to 3 are unchanged.
    EXPECT_EQ(p.Rows("SELECT ID_TABLE, NAME, QTY FROM SHOP"), QStringList({"1|a|1", "2|b|2", "3|c|3"}));

    // A linked table's field: every row keeps its ID_PARENT.
    dm->DeleteFieldSqlite(item);
    // LINES keeps its key and its link column though its only user field is gone.
    EXPECT_EQ(Columns(file, "LINES"), QStringList({"ID_TABLE", "ID_PARENT"}));
    // Each key still pairs with the parent it was inserted with: 1 and 2 with 1, 3 and 4 with 2, 5
    // and 6 with 3.
    EXPECT_EQ(p.Rows("SELECT ID_TABLE, ID_PARENT FROM LINES"),
              QStringList({"1|1", "2|1", "3|2", "4|2", "5|3", "6|3"}));
    // The field no longer exists, so a second deletion with the same key must be refused, not
    // ignored.
    EXPECT_THROW(dm->DeleteFieldSqlite(item), EKxError); // gone already
}

TEST_F(DataDefine, DeleteFieldKeepsTheKeySequence)
{
    // The last two records go; their linked rows stay behind, pointing at keys 2 and 3.
    Peer p(file);
    // Keys 2 and 3 go; the highest key left is 1, while the sequence has already handed out 3.
    p.Exec("DELETE FROM SHOP WHERE ID_TABLE > 1");
    // Deleting a field must not reset the key counter; reset to the highest key left, the next
    // record would get key 2 and adopt the orphaned LINES rows b1 and b2.
    dm->DeleteFieldSqlite(qty);
    p.Exec("INSERT INTO SHOP(NAME) VALUES ('new')");
    // 4 shows the counter went on from 3.
    EXPECT_EQ(p.Int("SELECT ID_TABLE FROM SHOP WHERE NAME = 'new'"), 4);
    // No orphan points at the new key, so it starts with no linked rows.
    EXPECT_EQ(p.Int("SELECT COUNT(*) FROM LINES WHERE ID_PARENT = 4"), 0);
}

TEST_F(DataDefine, AFailureLeavesEverythingAsItWas)
{
    // As the first filter in a new file it is taken to get key 1, and its first condition line key
    // 1; the cases below use both.
    Filter("Qty", {{qty, 0, 1, "1"}, {name, 0, 0, "b"}});
    // Another program's trigger makes the catalogue step fail after the column was dropped
    // or the tables were: the whole change must go back.
    const struct {
        const char *what;
        const char *trigger;
        std::function<void()> change;
    } cases[] = {
        {"delete field, catalogue row", "BEFORE DELETE ON DEF_FIELDS", [&] { dm->DeleteFieldSqlite(qty); }},
        {"delete field, conditions", "BEFORE DELETE ON DEF_FILTROS_LIN", [&] { dm->DeleteFieldSqlite(qty); }},
        {"delete table, its row", "BEFORE DELETE ON DEF_TABLES", [&] { dm->DeleteTableSqlite(shop); }},
        {"delete table, filters", "BEFORE DELETE ON DEF_FILTROS_CAB", [&] { dm->DeleteTableSqlite(shop); }},
        {"delete filter, its head", "BEFORE DELETE ON DEF_FILTROS_CAB", [&] { dm->DeleteFilterSqlite(1); }},
        {"filter lines, the second insert", "AFTER INSERT ON DEF_FILTROS_LIN WHEN NEW.VALOR = 'x'", [&] {
             TDM::TKXFilterLine del, ok, bad;
             del.IdLin = 1, del.Deleted = true;
             ok.New = true, ok.IdField = name, ok.Valor = "ok";
             bad.New = true, bad.IdField = name, bad.Valor = "x";
             dm->WriteFilterLines(1, {del, ok, bad});
         }},
    };
    // Every case runs against the same file, each with only its own trigger in place.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Peer p(file);
        // RAISE(ABORT) fails the statement that fires the trigger, with the message 'injected'.
        p.Exec(QStringLiteral("CREATE TRIGGER INJECTED %1 BEGIN SELECT RAISE(ABORT, 'injected'); END")
                   .arg(c.trigger));
        // Taken after the trigger exists, so the trigger is part of both snapshots and does not
        // itself make them differ.
        const QStringList before = Snapshot(file);
        try {
            c.change();
            // Reached only when the change returned normally despite the trigger.
            ADD_FAILURE() << "no error";
        } catch (const EKxError &e) {
            // The module's error must carry SQLite's message, so the failure is traced to the
            // injected abort and not to another error.
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains("injected")) << e.what();
        }
        // Schema, key counters, catalogue and user rows all match, so no part of the change stayed
        // behind.
        EXPECT_EQ(Snapshot(file), before);
        // Dropped so the next case does not fail on this trigger.
        p.Exec("DROP TRIGGER INJECTED");
    }
}

TEST_F(DataDefine, AnotherWriterBlocksTheChangeWhole)
{
    const QStringList before = Snapshot(file);
    Peer p(file);
    // BEGIN IMMEDIATE takes the write lock at once; the module's changes cannot start their writes
    // until it is released.
    p.Exec("BEGIN IMMEDIATE"); // holds the write lock past the module's wait
    // Each change must fail while the lock is held.
    EXPECT_THROW(dm->DeleteFieldSqlite(qty), EKxError);
    EXPECT_THROW(dm->DeleteTableSqlite(shop), EKxError);
    // Releases the lock without writing anything.
    p.Exec("ROLLBACK");
    // Neither blocked change left any part of itself in the file.
    EXPECT_EQ(Snapshot(file), before);
}

// ---------------------------------------------------------------------------------------
// Deleting a table

TEST_F(DataDefine, DeleteTableTakesItsLinkedTableFieldsAndFilters)
{
    // A filter on SHOP, so deleting the table must take its head and its condition line.
    const int32_t f = Filter("Cheap", {{price, 0, 2, "2"}});
    // An unlinked table with a field and a filter of its own, which deleting SHOP must leave
    // alone.
    const int32_t other = dm->CreateTableSqlite("Other");
    dm->AddFieldSqlite(other, "Code", 0, 5);
    const int32_t kept = dm->AddFilterSqlite(other, "Kept");

    // Deleting a main table also drops its linked table LINES.
    dm->DeleteTableSqlite(shop);

    Peer p(file);
    // Only the user's tables: the catalogue tables and SQLite's own are left out, and LINES is
    // gone with SHOP.
    EXPECT_EQ(p.Rows("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'DEF%'"
                     " AND name NOT LIKE 'sqlite%'"),
              QStringList({"OTHER"}));
    EXPECT_EQ(p.Rows("SELECT NAME FROM DEF_TABLES"), QStringList({"OTHER"}));
    // The fields of both SHOP and LINES are gone from the catalogue; only Other's CODE is left.
    EXPECT_EQ(p.Rows("SELECT NAME FROM DEF_FIELDS"), QStringList({"CODE"}));
    // Only Other's filter head remains, and no condition line at all.
    EXPECT_EQ(p.Rows("SELECT ID_FILTRO FROM DEF_FILTROS_CAB"), QStringList({QString::number(kept)}));
    EXPECT_EQ(p.Int("SELECT COUNT(*) FROM DEF_FILTROS_LIN"), 0);
    // 0 is the answer for a name with no filter on that table.
    EXPECT_EQ(dm->GetFilterID("Cheap", shop), 0);
    (void)f;
    // The name can be used again.
    EXPECT_GT(dm->CreateTableSqlite("Shop"), 0);
}

TEST_F(DataDefine, DeleteLinkedTableLeavesItsMainTable)
{
    // Deleting a linked table takes only that table and its catalogue rows.
    dm->DeleteTableSqlite(lines);
    Peer p(file);
    EXPECT_EQ(p.Rows("SELECT NAME FROM DEF_TABLES"), QStringList({"SHOP"}));
    // The main table keeps all three records.
    EXPECT_EQ(p.Int("SELECT COUNT(*) FROM SHOP"), 3);
    EXPECT_EQ(p.Int("SELECT COUNT(*) FROM sqlite_master WHERE name = 'LINES'"), 0);
}

TEST_F(DataDefine, ATableMissingFromTheFileLeavesOnlyItsCatalogueRows)
{
    // LINES is dropped behind the module's back, so the catalogue lists a table the file no longer
    // has.
    Peer(file).Exec("DROP TABLE LINES");
    // Deleting SHOP must not fail on the missing linked table.
    dm->DeleteTableSqlite(shop);
    Peer p(file);
    // The catalogue rows of both SHOP and LINES are gone.
    EXPECT_EQ(p.Int("SELECT COUNT(*) FROM DEF_TABLES"), 0);
    EXPECT_EQ(p.Int("SELECT COUNT(*) FROM sqlite_master WHERE name = 'SHOP'"), 0);
}

// ---------------------------------------------------------------------------------------
// Filters

TEST_F(DataDefine, FiltersBelongToMainTablesByUniqueNames)
{
    // A filter belongs to one main table and is found by its name and that table.
    const int32_t id = dm->AddFilterSqlite(shop, "Cheap");
    EXPECT_EQ(dm->GetFilterID("Cheap", shop), id);
    // Names are unique per table whatever their case, so CHEAP clashes with Cheap.
    EXPECT_THROW(dm->AddFilterSqlite(shop, "CHEAP"), EKxError);
    // LINES is a linked table, and linked tables take no filters.
    EXPECT_THROW(dm->AddFilterSqlite(lines, "Lines"), EKxError);
    // A table key with no table is refused.
    EXPECT_THROW(dm->AddFilterSqlite(999, "None"), EKxError);
    // The same name on another table, and an empty name, are accepted.
    const int32_t other = dm->CreateTableSqlite("Other");
    // Keys come from one counter shared by all tables, so each new filter's key is above the
    // first.
    EXPECT_GT(dm->AddFilterSqlite(other, "Cheap"), id);
    EXPECT_GT(dm->AddFilterSqlite(shop, ""), id);

    Filter("Lined", {{qty, 0, 0, "1"}});
    // Looked up by name, as the editor would find it.
    const int32_t lined = dm->GetFilterID("Lined", shop);
    // Deleting a filter takes its head and every condition line written under it.
    dm->DeleteFilterSqlite(lined);
    Peer p(file);
    EXPECT_EQ(p.Int(QStringLiteral("SELECT COUNT(*) FROM DEF_FILTROS_CAB WHERE ID_FILTRO = %1").arg(lined)), 0);
    EXPECT_EQ(p.Int(QStringLiteral("SELECT COUNT(*) FROM DEF_FILTROS_LIN WHERE ID_FILTRO = %1").arg(lined)), 0);
}

TEST_F(DataDefine, FilterLinesAreInsertedUpdatedAndDeleted)
{
    // Three lines, whose keys come back in insertion order below.
    const int32_t id = Filter("F", {{qty, 0, 1, "1"}, {name, 1, 0, "a"}, {price, 0, 0, "1"}});
    Peer p(file);
    // The keys the file gave the lines, needed to address them again.
    const QStringList keys = p.Rows("SELECT ID_LINFILTRO FROM DEF_FILTROS_LIN ORDER BY 1");
    ASSERT_EQ(keys.size(), 3);
    TDM::TKXFilterLine changed, removed, untouched, added, addedThenDeleted;
    // A modified line is rewritten whole: field, connector, operator and value; "+02" for the
    // integer QTY is stored as 2.
    changed.IdLin = keys[0].toInt(), changed.Modified = true, changed.IdField = qty, changed.Operador = 3,
    changed.Valor = "+02";
    // Marked deleted, the line is removed whatever else is set.
    removed.IdLin = keys[1].toInt(), removed.Modified = true, removed.Deleted = true;
    // Neither new, modified nor deleted, so its differing value and field are not written and the
    // stored line stays as it was.
    untouched.IdLin = keys[2].toInt(), untouched.IdField = price, untouched.Valor = "not written";
    // A new line on the decimal PRICE: the comma in "2,50" is read as the decimal separator and
    // stored as 2.5, with connector 1 and operator 5.
    added.New = true, added.IdField = price, added.Tipo = 1, added.Operador = 5, added.Valor = "2,50";
    // New and deleted at once, so it is never inserted.
    addedThenDeleted.New = true, addedThenDeleted.Deleted = true, addedThenDeleted.IdField = name;
    dm->WriteFilterLines(id, {changed, removed, untouched, added, addedThenDeleted});
    // In key order: the changed line, the untouched line, then the added one; the removed line is
    // gone.
    EXPECT_EQ(p.Rows("SELECT ID_FIELD, TIPO, OPERADOR, VALOR FROM DEF_FILTROS_LIN ORDER BY ID_LINFILTRO"),
              QStringList({QStringLiteral("%1|0|3|2").arg(qty), QStringLiteral("%1|0|0|1").arg(price),
                           QStringLiteral("%1|1|5|2.5").arg(price)}));
    // A value that is not of its kind, or a field of another table, writes nothing.
    const QStringList before = Snapshot(file);
    TDM::TKXFilterLine bad;
    // 1.5 is not an integer, so this call fails, and the valid added line before it must not be
    // written either.
    bad.New = true, bad.IdField = qty, bad.Valor = "1.5";
    EXPECT_THROW(dm->WriteFilterLines(id, {added, bad}), EKxError);
    // ITEM belongs to LINES, not to SHOP, the filter's table.
    bad.IdField = item, bad.Valor = "x";
    EXPECT_THROW(dm->WriteFilterLines(id, {bad}), EKxError);
    EXPECT_EQ(Snapshot(file), before);
}

// ---------------------------------------------------------------------------------------
// Values of conditions

TEST(FilterValues, TypedValuesAreCheckedAndNormalised)
{
    SetDefaultFormatSettings(TKXFormatSettings()); // m/d/yyyy
    // Signs and leading zeros drop; integers refuse fractions, exponents and overflow; decimals
    // take either separator, lose trailing zeros and negative zero, refuse grouping; dates follow
    // the short month-day order or the ISO form and are stored as yyyy-mm-dd hh:mm:ss; 30 February
    // is refused; yes/no takes only 1 or 0; text stays as typed.
    const struct {
        TKXDataKind kind;
        const char *typed;
        const char *stored; // nullptr: refused
    } cases[] = {
        {TKXDataKind::dkInteger, "42", "42"},
        {TKXDataKind::dkInteger, " -7 ", "-7"},
        {TKXDataKind::dkInteger, "+007", "7"},
        {TKXDataKind::dkInteger, "-0", "0"},
        {TKXDataKind::dkInteger, "", nullptr},
        {TKXDataKind::dkInteger, "1.5", nullptr},
        {TKXDataKind::dkInteger, "1e3", nullptr},
        {TKXDataKind::dkInteger, "99999999999999999999", nullptr},
        {TKXDataKind::dkDecimal, "1,5", "1.5"},
        {TKXDataKind::dkDecimal, "-0.50", "-0.5"},
        {TKXDataKind::dkDecimal, ".5", "0.5"},
        {TKXDataKind::dkDecimal, "12.", "12"},
        {TKXDataKind::dkDecimal, "-0.0", "0"},
        {TKXDataKind::dkCurrency, "+1234.5600", "1234.56"},
        {TKXDataKind::dkDecimal, "", nullptr},
        {TKXDataKind::dkDecimal, "-", nullptr},
        {TKXDataKind::dkDecimal, "1.234,5", nullptr},
        {TKXDataKind::dkDecimal, "1 000", nullptr},
        {TKXDataKind::dkDateTime, "3/1/2024", "2024-03-01 00:00:00"},
        {TKXDataKind::dkDateTime, "3/1/2024 6:05 PM", "2024-03-01 18:05:00"},
        {TKXDataKind::dkDateTime, "2024-03-01T18:05:09", "2024-03-01 18:05:09"},
        {TKXDataKind::dkDateTime, "", nullptr},
        {TKXDataKind::dkDateTime, "2/30/2024", nullptr},
        {TKXDataKind::dkYesNo, "1", "1"},
        {TKXDataKind::dkYesNo, "0", "0"},
        {TKXDataKind::dkYesNo, "yes", nullptr},
        {TKXDataKind::dkText, "", ""},
        {TKXDataKind::dkText, " it's ", " it's "},
        {TKXDataKind::dkImage, "x", nullptr},
    };
    for (const auto &c : cases) {
        // The kind number is traced with the typed text, since the same text is valid under one
        // kind and refused under another.
        SCOPED_TRACE(std::string(c.typed) + " as kind " + std::to_string(int(c.kind)));
        if (c.stored) {
            EXPECT_EQ(NormalFilterValue(int(c.kind), QString::fromUtf8(c.typed)), QString::fromUtf8(c.stored));
        } else {
            EXPECT_THROW(NormalFilterValue(int(c.kind), QString::fromUtf8(c.typed)), EKxError);
        }
    }
    // Kind 0 keeps a value of 100 characters whole and refuses one of 101.
    EXPECT_EQ(NormalFilterValue(0, QString(100, 'x')).size(), 100);
    EXPECT_THROW(NormalFilterValue(0, QString(101, 'x')), EKxError);
}

// The records a condition selects, through the dataset's filter and through the sqlite3
// shell with the value bound.
class FilterCases : public DataDefine {
protected:
    // Fields added after LINES, one each of the kinds the base fixture lacks.
    int32_t arrived = 0, cost = 0, sold = 0;

    void SetUp() override
    {
        // The base SetUp first, so SHOP, its fields and its three records exist.
        DataDefine::SetUp();
        arrived = dm->AddFieldSqlite(shop, "Arrived", int(TKXDataKind::dkDateTime), 0);
        cost = dm->AddFieldSqlite(shop, "Cost", int(TKXDataKind::dkCurrency), 0);
        sold = dm->AddFieldSqlite(shop, "Sold", int(TKXDataKind::dkYesNo), 0);
        Peer p(file);
        // 45352 is 2024-03-01; .75 is 18:00.
        p.Exec("UPDATE SHOP SET ARRIVED = 45351.5, COST = 0.5, SOLD = 1 WHERE ID_TABLE = 1");
        p.Exec("UPDATE SHOP SET ARRIVED = 45352.75, COST = 1.25, SOLD = 0 WHERE ID_TABLE = 2");
        p.Exec("UPDATE SHOP SET ARRIVED = 45400, COST = -2, SOLD = 1 WHERE ID_TABLE = 3");
        // Keys 4 and 5: a name with a quote and an empty name, negative and zero numbers, and
        // ARRIVED exactly at midnight and at 18:00 of the day 45352, so = and >= meet their
        // bounds.
        p.Exec("INSERT INTO SHOP(NAME, QTY, PRICE, ARRIVED, COST, SOLD) VALUES"
               " ('d''s', -5, -0.5, 45352, 0, 0), ('', 0, 0, 45352.75, 100, 1)");
    }

    QStringList Selected(const QString &Expression)
    {
        // The filter text is applied as the dataset's own filter, and the keys of the records it
        // lets through are collected in the dataset's order.
        TKXSqliteDataSet ds("SHOP");
        ds.SetDatabaseName(file);
        ds.SetTableName("SHOP");
        ds.Open();
        ds.SetFilter(Expression);
        ds.SetFiltered(true);
        QStringList keys;
        // The shell's answer is ordered by ID_TABLE, so this order must match it for the lists to
        // compare equal.
        for (ds.First(); !ds.Eof(); ds.Next())
            keys << ds.FieldByName("ID_TABLE").AsString();
        return keys;
    }

    // The shell's answer to "<Column> <Op> :v" with :v set to the SQL expression Value.
    QStringList Shell(const QString &Column, const QString &Op, const QString &Value)
    {
        // Needs the sqlite3 command-line shell on the path.
        QProcess sh;
        sh.start("sqlite3", {"-batch", file});
        EXPECT_TRUE(sh.waitForStarted());
        // .parameter set evaluates Value as SQL, so "'d''s'" binds the text d's and the julianday
        // expression binds a number; the column name is quoted as an identifier.
        QString script = QStringLiteral(".parameter init\n.parameter set :v \"%1\"\n"
                                        "SELECT ID_TABLE FROM SHOP WHERE \"%2\" %3 :v ORDER BY ID_TABLE;\n")
                             .arg(Value, Column, Op);
        sh.write(script.toUtf8());
        sh.closeWriteChannel();
        // The shell gets ten seconds to answer before the case fails.
        EXPECT_TRUE(sh.waitForFinished(10000));
        // Any error output fails the case, and the script is shown with it.
        EXPECT_TRUE(sh.readAllStandardError().isEmpty()) << script.toStdString();
        // One key per line of output, with blank lines dropped.
        return QString::fromUtf8(sh.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    }
};

TEST_F(FilterCases, ConditionsSelectWhatTheSameSqlSelects)
{
    SetDefaultFormatSettings(TKXFormatSettings()); // m/d/yyyy h:mm AMPM
    // Indexed by the operator number stored in a condition.
    const char *ops[] = {"=", ">", "<", ">=", "<=", "<>"};
    const struct {
        const char *column;
        int op;
        const char *typed;
        const char *stored;
        const char *sql; // the value as the shell binds it
    } cases[] = {
        {"NAME", 0, "d's", "d's", "'d''s'"},
        {"NAME", 5, "", "", "''"},
        {"NAME", 1, "b", "b", "'b'"},
        {"QTY", 3, "+2", "2", "2"},
        {"QTY", 2, "-1", "-1", "-1"},
        {"QTY", 0, "-05", "-5", "-5"},
        {"PRICE", 4, "1,5", "1.5", "1.5"},
        {"PRICE", 2, "-.1", "-0.1", "-0.1"},
        {"PRICE", 5, "3.50", "3.5", "3.5"},
        {"COST", 1, "0", "0", "0"},
        {"COST", 2, "-1.0", "-1", "-1"},
        {"SOLD", 0, "1", "1", "1"},
        {"SOLD", 0, "0", "0", "0"},
        {"ARRIVED", 3, "3/1/2024", "2024-03-01 00:00:00",
         "julianday('2024-03-01') - 2415018.5"},
        {"ARRIVED", 0, "3/1/2024 6:00 PM", "2024-03-01 18:00:00",
         "julianday('2024-03-01 18:00') - 2415018.5"},
        {"ARRIVED", 2, "2024-03-01 12:00", "2024-03-01 12:00:00",
         "julianday('2024-03-01 12:00') - 2415018.5"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.column) + " " + ops[c.op] + " " + c.typed);
        // The field's key comes from the catalogue by its column name.
        const int32_t field = dm->GetFieldID(QString::fromUtf8(c.column), shop);
        // The kind is read from the catalogue rather than assumed, so the value is normalised as
        // it would be for that field.
        const int kind = int(Peer(file).Int(QStringLiteral("SELECT TYPE FROM DEF_FIELDS WHERE ID_FIELD = %1").arg(field)));
        // For example ARRIVED >= 3/1/2024 becomes 2024-03-01 00:00:00 and should select keys 2, 3,
        // 4 and 5, leaving out 1 at 45351.5.
        EXPECT_EQ(NormalFilterValue(kind, QString::fromUtf8(c.typed)), QString::fromUtf8(c.stored));
        // The name joins column, operator and typed value, so each case's filter is distinct under
        // the per-table rule, as in QTY>=+2 and SOLD=0.
        const int32_t id = Filter(QString::fromUtf8(c.column) + ops[c.op] + c.typed, {{field, 0, c.op, c.typed}});
        // The condition line holds exactly the normal form, not the text as typed.
        EXPECT_EQ(Peer(file).Rows(QStringLiteral("SELECT VALOR FROM DEF_FILTROS_LIN WHERE ID_FILTRO = %1").arg(id)),
                  QStringList({QString::fromUtf8(c.stored)}));
        const QString text = dm->GetTxtFilter(id);
        const QStringList expected = Shell(c.column, ops[c.op], QString::fromUtf8(c.sql));
        // A case the shell answers with no record could match an empty filter result by accident,
        // so each case must select something.
        EXPECT_FALSE(expected.isEmpty());
        // The dataset must select the same keys the shell does; for QTY >= 2 that is keys 2 and 3.
        EXPECT_EQ(Selected(text), expected) << text.toStdString();
    }
}

TEST_F(FilterCases, AFilterSavedUnderOneDateOrderSelectsTheSameUnderAnother)
{
    // Day-month order with dots, a 24-hour time and a decimal comma: each piece differs from the
    // default settings.
    TKXFormatSettings dmy;
    dmy.DateSeparator = ".";
    dmy.ShortDateFormat = "dd.mm.yyyy";
    dmy.ShortTimeFormat = "hh:mm";
    dmy.DecimalSeparator = ",";
    SetDefaultFormatSettings(dmy);
    // 2 March under day-month order (3 February, read the other way, would let four records
    // through); a decimal comma.
    const int32_t id = Filter("Since", {{arrived, 0, 3, "02.03.2024 00:00"}, {price, 0, 1, "-0,6"}});
    // The keys selected while the day-month settings are in force.
    const QStringList dayMonth = Selected(dm->GetTxtFilter(id));

    // The same stored conditions, turned into filter text under the default month-day settings.
    SetDefaultFormatSettings(TKXFormatSettings()); // month-day order
    const QStringList monthDay = Selected(dm->GetTxtFilter(id));
    EXPECT_EQ(monthDay, dayMonth);
    // Both orders select key 3 alone.
    EXPECT_EQ(monthDay, QStringList({"3"}));
    // Values stored by earlier versions in the short date are still read.
    Peer(file).Exec(QStringLiteral("UPDATE DEF_FILTROS_LIN SET VALOR = '3/2/2024' WHERE ID_FIELD = %1").arg(arrived));
    EXPECT_EQ(Selected(dm->GetTxtFilter(id)), monthDay);
}

} // namespace
