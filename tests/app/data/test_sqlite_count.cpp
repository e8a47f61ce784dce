// Counting an SQLite table: the count is asked of the database once and answered again while
// nothing was committed to the file (a SELECT of the dataset's own is counted each time); a
// commit of another connection (rows added, deleted, the table dropped and made anew), the
// master's record of a detail table and a filter each give the count of what is there now.
#include "data/KXSqliteDataset.h"

#include "GuiApp.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QTemporaryDir>

using namespace kx;

namespace {

class SqliteCount : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString file;
    std::shared_ptr<sqlite3> reader; // the datasets' connection, whose statements are traced
    int counts = 0;                  // COUNT(*) statements it ran

    void SetUp() override
    {
        zt::RequireGuiApp();
        ASSERT_TRUE(dir.isValid());
        file = dir.filePath("items.db");
        Exec("CREATE TABLE ITEMS(N INTEGER, GRP INTEGER);"
             "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1000)"
             " INSERT INTO ITEMS SELECT i, i % 3 FROM n;"
             "CREATE TABLE GROUPS(GRP INTEGER); INSERT INTO GROUPS VALUES (0), (1), (2), (7);");
        reader = TKXSqliteDataSet::OpenReadConnection(file);
        sqlite3_trace_v2(
            reader.get(), SQLITE_TRACE_STMT,
            [](unsigned, void *Counts, void *, void *Sql) {
                if (QByteArray(static_cast<const char *>(Sql)).contains("COUNT(*)"))
                    ++*static_cast<int *>(Counts);
                return 0;
            },
            &counts);
    }

    // Another program's statements, committed.
    void Exec(const char *Sql)
    {
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(file.toUtf8().constData(), &db), SQLITE_OK);
        char *err = nullptr;
        EXPECT_EQ(sqlite3_exec(db, Sql, nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
        sqlite3_free(err);
        sqlite3_close(db);
    }

    std::unique_ptr<TKXSqliteDataSet> Table(const char *Name)
    {
        auto ds = std::make_unique<TKXSqliteDataSet>(QString::fromLatin1(Name));
        ds->SetDatabaseName(file);
        ds->SetTableName(QString::fromLatin1(Name));
        ds->SetSharedConnection(reader);
        ds->Open();
        return ds;
    }
};

TEST_F(SqliteCount, CountedAgainOnlyAfterACommit)
{
    auto ds = Table("ITEMS");
    EXPECT_EQ(ds->RecordCount(), 1000);
    EXPECT_EQ(ds->RecordCount(), 1000);
    ds->First();
    ds->MoveBy(10);
    EXPECT_EQ(ds->RecordCount(), 1000);
    EXPECT_EQ(counts, 1) << "nothing changed: no second walk over the table";

    const struct {
        const char *Sql;
        int Count;
    } changes[] = {
        {"INSERT INTO ITEMS VALUES (1001, 0), (1002, 1)", 1002},
        {"DELETE FROM ITEMS WHERE N > 500", 500},
        {"UPDATE ITEMS SET GRP = 5 WHERE N = 1", 500}, // a commit that leaves the count
        {"DROP TABLE ITEMS; CREATE TABLE ITEMS(N INTEGER, GRP INTEGER); INSERT INTO ITEMS VALUES (1, 1)", 1},
    };
    int expected = 1;
    for (const auto &c : changes) {
        SCOPED_TRACE(c.Sql);
        ds->ReleaseRead(); // an idle dataset holds no read
        Exec(c.Sql);
        EXPECT_EQ(ds->RecordCount(), c.Count);
        EXPECT_EQ(counts, ++expected);
        EXPECT_EQ(ds->RecordCount(), c.Count);
        EXPECT_EQ(counts, expected);
    }
    // Closed and opened again: counted anew.
    ds->Close();
    ds->Open();
    EXPECT_EQ(ds->RecordCount(), 1);
    EXPECT_EQ(counts, expected + 1);

    // A SELECT of its own may answer differently with nothing committed: counted each time.
    TKXSqliteDataSet select(QStringLiteral("Recent"));
    select.SetDatabaseName(file);
    select.SetSQL(QStringLiteral("SELECT * FROM GROUPS WHERE GRP <= 2"));
    select.SetSharedConnection(reader);
    select.Open();
    EXPECT_EQ(select.RecordCount(), 3);
    EXPECT_EQ(select.RecordCount(), 3);
    EXPECT_EQ(counts, expected + 3);
}

TEST_F(SqliteCount, ADetailIsCountedForItsMastersRecordAndAFilterForWhatPasses)
{
    auto groups = Table("GROUPS");
    auto items = Table("ITEMS");
    items->SetMasterLink(groups.get(), {QStringLiteral("GRP")}, {QStringLiteral("GRP")});
    groups->First();
    const int expected[] = {333, 334, 333, 0};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(items->RecordCount(), expected[i]);
        EXPECT_EQ(items->RecordCount(), expected[i]);
        groups->Next();
    }
    EXPECT_EQ(counts, 4) << "once for each record of the master";
    items->SetMasterLink(nullptr, {}, {});
    items->SetFilter(QStringLiteral("([N] <= 10)"));
    items->SetFiltered(true);
    EXPECT_EQ(items->RecordCount(), 10);
    items->SetFiltered(false);
    EXPECT_EQ(items->RecordCount(), 1000);
}

} // namespace
