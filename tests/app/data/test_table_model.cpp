// The editable table model over a real database file: values of every field kind written
// with bound values and read back by a connection of the test's own, keyset pages that
// agree with the database's own order whichever page is read first, a filter, the rows of
// one main record in a linked table, and a delete that takes the linked rows with it in one
// transaction or nothing at all.
#include "SqlitePeer.h"
#include "data/KXDataModule.h"
#include "data/KXSqlite.h"
#include "data/KXTableModel.h"

#include "core/KXError.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <random>

using namespace kx;

namespace {

using Peer = zt::SqlitePeer;

// Fields of the table ITEMS, one of every kind, in layout order.
std::vector<TKXTableField> ItemFields()
{
    return {{"NAME", "NAME", 0, 10},  {"QTY", "QTY", 1, 0},   {"MADE", "MADE", 2, 0},
            {"NOTES", "NOTES", 3, 0}, {"PRICE", "PRICE", 4, 2}, {"PHOTO", "PHOTO", 5, 0},
            {"COST", "COST", 6, 0},   {"DONE", "DONE", 7, 0}};
}

class TableModel : public ::testing::Test {
protected:
    TableModel()
    {
        EXPECT_TRUE(dir.isValid());
        file = dir.filePath("zantor_data.db");
        dm.SetDatabaseFile(file);
        EXPECT_TRUE(dm.ConectaDatosSqlite()) << dm.LastError().toStdString();
        items = dm.CreateTableSqlite("items");
        for (const TKXTableField &f : ItemFields())
            dm.AddFieldSqlite(items, f.Name, f.Type, f.Decim);
        lines = dm.CreateTableSqlite("lines", items);
        dm.AddFieldSqlite(lines, "TEXT", 0, 20);
    }
    TKXTableModel Items() { return TKXTableModel(dm.Handle(), "ITEMS", ItemFields(), false); }

    QTemporaryDir dir;
    QString file;
    TDM dm{QString()};
    int32_t items = 0, lines = 0;
};

TEST_F(TableModel, EveryKindIsWrittenWithBoundValuesAndReadBack)
{
    TKXTableModel m(dm.Handle(), "ITEMS", ItemFields(), false);
    const int row = m.Append();
    const QByteArray png("\x89PNG\r\n\x1a\n and the rest", 22);
    struct Case {
        int Column;
        QVariant Edited;
        const char *Stored; // as the peer reads it back
    } cases[] = {
        {0, QString("O'Brien;--"), "O'Brien;--"},               // quotes stay data
        {1, QString("42"), "42"},
        {2, QDateTime(QDate(2024, 3, 4), QTime(18, 30)), "45355.7708333333"}, // day number
        {3, QString("line 1\nline 2"), "line 1\nline 2"},
        {4, QString("12.5"), "12.5"},
        {6, QString("0.125"), "0.125"},
        {7, int(Qt::Checked), "1"},
    };
    for (const Case &c : cases)
        EXPECT_TRUE(m.setData(m.index(row, c.Column), c.Edited)) << c.Column;
    EXPECT_TRUE(m.setData(m.index(row, 5), png));
    const int64_t key = m.Post();
    EXPECT_GT(key, 0);
    EXPECT_EQ(m.State(), TKXTableModel::TState::Browse);

    Peer p(file);
    for (const Case &c : cases) {
        const QString col = ItemFields()[size_t(c.Column)].Name;
        const QStringList v = p.Column(QStringLiteral("SELECT %1 FROM ITEMS").arg(col));
        ASSERT_EQ(v.size(), 1);
        if (c.Column == 2)
            EXPECT_NEAR(v[0].toDouble(), 45355.7708333333, 1e-9);
        else
            EXPECT_EQ(v[0], QString::fromUtf8(c.Stored)) << col.toStdString();
    }
    EXPECT_EQ(p.Column("SELECT typeof(QTY) || typeof(PRICE) || typeof(DONE) FROM ITEMS"), QStringList{"integerrealinteger"});
    EXPECT_EQ(m.Value(m.RowOfKey(key), 5).toByteArray(), png);
    // A wall-clock time, whatever the local zone.
    EXPECT_EQ(m.data(m.index(0, 2), Qt::EditRole).toDateTime(), QDateTime(QDate(2024, 3, 4), QTime(18, 30), Qt::UTC));
}

TEST_F(TableModel, DecimalsAreForDisplayOnly)
{
    Peer p(file);
    p.Exec("INSERT INTO ITEMS(PRICE, COST) VALUES (12.5, 7.25)");
    TKXTableModel m(dm.Handle(), "ITEMS", ItemFields(), false);
    m.SetFormats({0, 3, QString::fromUtf8("€")});
    EXPECT_EQ(m.data(m.index(0, 4)).toString(), "13");
    EXPECT_EQ(m.data(m.index(0, 6)).toString(), QString::fromUtf8("7.250 €"));
    // The editor shows what is stored; handing it back unchanged starts no edit.
    const QString shown = m.data(m.index(0, 4), Qt::EditRole).toString();
    EXPECT_EQ(QLocale().toDouble(shown), 12.5);
    EXPECT_TRUE(m.setData(m.index(0, 4), shown));
    EXPECT_EQ(m.State(), TKXTableModel::TState::Browse);
    // A change of another field posts the price untouched.
    EXPECT_TRUE(m.setData(m.index(0, 1), QString("3")));
    m.Post();
    EXPECT_EQ(p.Column("SELECT PRICE FROM ITEMS"), QStringList{"12.5"});
    EXPECT_EQ(m.data(m.index(0, 1)).toString(), "3");
}

// A posted edit shows at once; one of the sort column moves the record to its new place.
TEST_F(TableModel, PostedEditsShowInTheirPlace)
{
    Peer p(file);
    p.Exec("INSERT INTO ITEMS(NAME, QTY) VALUES ('b', 1), ('c', 2), ('d', 3)");
    TKXTableModel m(dm.Handle(), "ITEMS", ItemFields(), false);
    m.SetSortColumn(0);
    m.setData(m.index(0, 1), QString("10"));
    EXPECT_EQ(m.Post(), 1);
    EXPECT_EQ(m.data(m.index(0, 1)).toString(), "10");
    m.setData(m.index(0, 0), QString("z"));
    const int64_t key = m.Post();
    EXPECT_EQ(m.RowOfKey(key), 2);
    EXPECT_EQ(m.data(m.index(2, 0)).toString(), "z");
    EXPECT_EQ(m.data(m.index(0, 0)).toString(), "c");
    // A filter the edit no longer passes drops the record.
    m.SetFilter("[QTY] < 5");
    ASSERT_EQ(m.rowCount(), 2);
    m.setData(m.index(0, 1), QString("50"));
    m.Post();
    EXPECT_EQ(m.rowCount(), 1);
}

TEST_F(TableModel, RefusedValuesKeepTheEditPending)
{
    TKXTableModel m(dm.Handle(), "ITEMS", ItemFields(), false);
    const int row = m.Append();
    struct Case {
        int Column;
        QString Typed;
        const char *Reason;
    } cases[] = {
        {0, "eleven char", "longer than the field's 10"},
        {1, "12abc", "not a whole number"},
        {4, "1,2,3", "not a number"},
        {2, "03/04/2024", "not a date"}, // a locale's order is no date
    };
    for (const Case &c : cases) {
        m.Cancel();
        m.Append();
        EXPECT_FALSE(m.setData(m.index(row, c.Column), c.Typed));
        try {
            m.Post();
            ADD_FAILURE() << c.Typed.toStdString() << " was posted";
        } catch (const EKxError &e) {
            EXPECT_NE(std::string(e.what()).find(c.Reason), std::string::npos) << e.what();
        }
        EXPECT_EQ(m.State(), TKXTableModel::TState::Insert);
    }
    m.Cancel();
    EXPECT_EQ(m.rowCount(), 0);
    EXPECT_EQ(Peer(file).Column("SELECT COUNT(*) FROM ITEMS"), QStringList{"0"});
}

// Rows walked through the model, page by page in a shuffled order, equal the database's own
// ORDER BY: a seek past a page boundary that skips or repeats a record shows here. The sort
// column has NULLs and runs of equal values across page boundaries.
TEST_F(TableModel, PagesReadInAnyOrderFollowTheSortColumnAndTheKey)
{
    Peer p(file);
    p.Exec("BEGIN");
    for (int i = 0; i < 1234; ++i)
        p.Exec(i % 7 == 0 ? QStringLiteral("INSERT INTO ITEMS(NAME, QTY) VALUES ('n%1', NULL)").arg(i)
                          : QStringLiteral("INSERT INTO ITEMS(NAME, QTY) VALUES ('n%1', %2)").arg(i).arg(i % 13));
    p.Exec("COMMIT");
    std::mt19937 random(7);
    for (int sort : {-1, 1, 0}) {
        TKXTableModel m(dm.Handle(), "ITEMS", ItemFields(), false);
        m.SetSortColumn(sort);
        const QString order = sort < 0 ? QStringLiteral("ID_TABLE") : ItemFields()[size_t(sort)].Name + ", ID_TABLE";
        const QStringList expected = p.Column("SELECT ID_TABLE FROM ITEMS ORDER BY " + order);
        ASSERT_EQ(m.rowCount(), expected.size());
        std::vector<int> pages((m.rowCount() + TKXTableModel::PageRows - 1) / TKXTableModel::PageRows);
        for (size_t i = 0; i < pages.size(); ++i)
            pages[i] = int(i);
        std::shuffle(pages.begin(), pages.end(), random);
        // Walk outwards from each page as scrolling does, so seeks run both ways.
        QStringList got(expected.size());
        for (int page : pages)
            for (int r = page * TKXTableModel::PageRows; r < std::min<int>(m.rowCount(), (page + 1) * TKXTableModel::PageRows); ++r)
                got[r] = QString::number(m.KeyAt(r));
        EXPECT_EQ(got, expected) << "sort " << sort;
        // The last record, then backwards across pages.
        QStringList backwards;
        for (int r = m.rowCount() - 1; r >= 0; --r)
            backwards.prepend(QString::number(m.KeyAt(r)));
        EXPECT_EQ(backwards, expected) << "sort " << sort;
        for (int r : {0, 199, 200, 777, 1233})
            EXPECT_EQ(m.RowOfKey(expected[r].toLongLong()), r) << "sort " << sort;
    }
}

TEST_F(TableModel, FilterNarrowsRowsAndItsTextNeverReachesTheSql)
{
    Peer p(file);
    p.Exec("INSERT INTO ITEMS(NAME, QTY) VALUES ('a', 1), ('b', 5), ('c', 9), ('x''); DROP TABLE ITEMS; --', 5)");
    TKXTableModel m(dm.Handle(), "ITEMS", ItemFields(), false);
    m.SetFilter(" ([QTY] = 5 )");
    ASSERT_EQ(m.rowCount(), 2);
    EXPECT_EQ(m.data(m.index(0, 0)).toString(), "b");
    m.SetFilter(" ([NAME] = 'x''); DROP TABLE ITEMS; --' )");
    EXPECT_EQ(m.rowCount(), 1);
    EXPECT_THROW(m.SetFilter("[NOPE] = 1"), EKxError);
    EXPECT_EQ(m.rowCount(), 1); // the filter in force stays
    m.SetFilter({});
    EXPECT_EQ(m.rowCount(), 4);
}

TEST_F(TableModel, LinkedRowsBelongToTheirRecordAndGoWithIt)
{
    Peer p(file);
    p.Exec("INSERT INTO ITEMS(ID_TABLE, NAME) VALUES (1, 'one'), (2, 'two');"
           "INSERT INTO LINES(ID_PARENT, TEXT) VALUES (1, 'a'), (1, 'b'), (2, 'c')");
    TKXTableModel items(dm.Handle(), "ITEMS", ItemFields(), false);
    TKXTableModel lines(dm.Handle(), "LINES", {{"TEXT", "TEXT", 0, 20}}, true);
    EXPECT_EQ(lines.rowCount(), 0); // no main record yet
    EXPECT_THROW(lines.Append(), EKxError);
    lines.SetParentKey(2);
    ASSERT_EQ(lines.rowCount(), 1);
    const int row = lines.Append();
    lines.setData(lines.index(row, 0), QString("d"));
    lines.Post();
    EXPECT_EQ(p.Column("SELECT TEXT FROM LINES WHERE ID_PARENT = 2 ORDER BY ID_TABLE"), (QStringList{"c", "d"}));

    EXPECT_EQ(items.LinkedCount(0, "LINES"), 2);
    items.DeleteRow(0, "LINES");
    EXPECT_EQ(p.Column("SELECT ID_PARENT FROM LINES ORDER BY ID_TABLE"), (QStringList{"2", "2"}));
    EXPECT_EQ(p.Column("SELECT NAME FROM ITEMS"), QStringList{"two"});

    // A refused delete leaves the record and its rows.
    p.Exec("CREATE TRIGGER keep BEFORE DELETE ON ITEMS BEGIN SELECT RAISE(ABORT, 'kept'); END");
    items.Refresh();
    EXPECT_THROW(items.DeleteRow(0, "LINES"), EKxError);
    EXPECT_EQ(p.Column("SELECT COUNT(*) FROM LINES"), QStringList{"2"});
    EXPECT_EQ(items.rowCount(), 1);
}

} // namespace
