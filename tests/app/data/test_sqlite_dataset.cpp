// The SQLite dataset over real database files made here in a temporary folder.
#include "core/KXError.h"
#include "core/KXFormat.h"
#include "data/KXSqliteDataset.h"

#include "GuiApp.h"
#include "SqlitePeer.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QCoreApplication>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <functional>
#include <cstdint>
#include <limits>
#include <thread>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

using namespace kx;
using enum kx::TKXFieldType;

namespace {

class SqliteDataset : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString file;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        file = dir.filePath("zantor_data.db");
        Exec("CREATE TABLE CUSTOMERS(ID_TABLE INTEGER PRIMARY KEY AUTOINCREMENT, NAME VARCHAR(30),"
             " NOTE TEXT, QTY INTEGER, BIG BIGINT, SMALL SMALLINT, PRICE REAL, COST CURRENCY,"
             " AMOUNT DECIMAL(10,2), PAID BOOLEAN, BORN DATE, AT TIME, STAMP DATETIME, PHOTO BLOB,"
             " LOCATION POINT, MISC, \"ODD \"\"NAME\"\"\" VARCHAR(5))");
        Exec("INSERT INTO CUSTOMERS(NAME, NOTE, QTY, BIG, SMALL, PRICE, COST, AMOUNT, PAID, BORN, AT,"
             " STAMP, PHOTO, MISC) VALUES"
             " ('Ann', 'line 1\nline 2', 42, 9223372036854775807, -3, 3.5, 3.5, 12.25, 1, 45352.0,"
             "  0.75, 45352.5, x'00FF10', 'm')," // 2024-03-01
             " ('Bob', NULL, NULL, -9223372036854775808, NULL, NULL, NULL, NULL, 0, NULL, NULL, NULL,"
             "  NULL, 7),"
             " ('Cid', 'third', 3, 9007199254740993, 1, 0.1, 0.1, 0, 1, '2024-03-01', '18:05:09',"
             "  '2024-03-01 18:05:09', x'', 2.5),"
             " ('Dee''s', '', 0, 0, 0, 0, 0, 0, 'true', 0, 0, 0, NULL, NULL)");
        Exec("CREATE TABLE LINES(ID_TABLE INTEGER PRIMARY KEY AUTOINCREMENT, ID_PARENT INTEGER,"
             " ITEM VARCHAR(20))");
        Exec("INSERT INTO LINES(ID_PARENT, ITEM) VALUES (1, 'a1'), (2, 'b1'), (1, 'a2'), (3, 'c1'),"
             " (NULL, 'orphan')");
    }

    void Exec(const char *sql, const QString &db = {})
    {
        sqlite3 *h = nullptr;
        ASSERT_EQ(sqlite3_open((db.isEmpty() ? file : db).toUtf8().constData(), &h), SQLITE_OK);
        char *err = nullptr;
        const int rc = sqlite3_exec(h, sql, nullptr, nullptr, &err);
        EXPECT_EQ(rc, SQLITE_OK) << (err ? err : "");
        sqlite3_free(err);
        sqlite3_close(h);
    }

    std::unique_ptr<TKXSqliteDataSet> Table(const char *table)
    {
        auto ds = std::make_unique<TKXSqliteDataSet>(table);
        ds->SetDatabaseName(file);
        ds->SetTableName(table);
        return ds;
    }
};

TEST_F(SqliteDataset, FieldTypesFromDeclaredTypes)
{
    auto ds = Table("CUSTOMERS");
    ds->Open();
    const struct {
        const char *field;
        TKXFieldType type;
        int size;
    } cases[] = {
        {"ID_TABLE", ftAutoInc, 0}, {"NAME", ftWideString, 30}, {"NOTE", ftWideString, 0},
        {"QTY", ftInteger, 0},      {"BIG", ftLargeint, 0},     {"SMALL", ftSmallint, 0},
        {"PRICE", ftFloat, 0},      {"COST", ftCurrency, 0},    {"AMOUNT", ftBCD, 0},
        {"PAID", ftBoolean, 0},     {"BORN", ftDate, 0},        {"AT", ftTime, 0},
        {"STAMP", ftDateTime, 0},   {"PHOTO", ftBlob, 0},
        {"LOCATION", ftInteger, 0}, // "POINT" holds "INT": integer affinity
        {"MISC", ftUnknown, 0},     {"ODD \"NAME\"", ftWideString, 5},
    };
    ASSERT_EQ(ds->FieldCount(), int(std::size(cases)));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.field);
        const TKXField &f = ds->FieldByName(c.field);
        EXPECT_EQ(EnumName(f.DataType()), EnumName(c.type));
        EXPECT_EQ(f.Size(), c.size);
    }
    EXPECT_EQ(&ds->FieldByName("qty"), &ds->FieldByName("QTY"));

    int size = 0;
    EXPECT_EQ(TKXSqliteDataSet::FieldTypeFromDeclared("  varchar ( 12 , 0 ) ", size), ftWideString);
    EXPECT_EQ(size, 12);
    EXPECT_EQ(TKXSqliteDataSet::FieldTypeFromDeclared("double precision", size), ftFloat);
    EXPECT_EQ(TKXSqliteDataSet::FieldTypeFromDeclared("NVARCHAR TEXT", size), ftWideString);
    // Ordinary texts are strings the data grid shows; only large texts are memos.
    const struct {
        const char *declared;
        TKXFieldType type;
    } texts[] = {
        {"TEXT", ftWideString},     {"text", ftWideString},    {"TINYTEXT", ftWideString},
        {"NVARCHAR(40)", ftWideString}, {"CHARACTER VARYING", ftWideString},
        {"CLOB", ftWideMemo},       {"MEMO", ftWideMemo},      {"NTEXT", ftWideMemo},
        {"LONGTEXT", ftWideMemo},   {"MEDIUMTEXT", ftWideMemo}, {"LONG TEXT", ftWideMemo},
        {"NCLOB", ftWideMemo},
    };
    for (const auto &t : texts)
        EXPECT_EQ(EnumName(TKXSqliteDataSet::FieldTypeFromDeclared(t.declared, size)), EnumName(t.type))
            << t.declared;
    EXPECT_EQ(TKXSqliteDataSet::FieldTypeFromDeclared("FLOATING", size), ftFloat);
    EXPECT_EQ(TKXSqliteDataSet::FieldTypeFromDeclared("DECIMAL(10,2)", size), ftBCD);
    EXPECT_EQ(TKXSqliteDataSet::FieldTypeFromDeclared("IMAGE", size), ftGraphic);
}

TEST_F(SqliteDataset, ValuesNullsAndNavigation)
{
    auto ds = Table("CUSTOMERS");
    ds->Open();
    EXPECT_EQ(ds->RecordCount(), 4);
    TKXField &name = ds->FieldByName("NAME"), &note = ds->FieldByName("NOTE"),
             &qty = ds->FieldByName("QTY"), &big = ds->FieldByName("BIG"),
             &price = ds->FieldByName("PRICE"), &amount = ds->FieldByName("AMOUNT"),
             &paid = ds->FieldByName("PAID"), &born = ds->FieldByName("BORN"),
             &at = ds->FieldByName("AT"), &stamp = ds->FieldByName("STAMP"),
             &photo = ds->FieldByName("PHOTO"), &misc = ds->FieldByName("MISC");

    // Record 1
    EXPECT_EQ(ds->FieldByName("ID_TABLE").AsInteger(), 1);
    EXPECT_EQ(name.AsString(), "Ann");
    EXPECT_EQ(note.AsString(), "line 1\nline 2");
    EXPECT_EQ(qty.AsInteger(), 42);
    EXPECT_EQ(big.AsLargeInt(), std::numeric_limits<int64_t>::max());
    EXPECT_EQ(big.AsString(), "9223372036854775807");
    EXPECT_DOUBLE_EQ(price.AsFloat(), 3.5);
    EXPECT_DOUBLE_EQ(ds->FieldByName("COST").AsCurrency(), 3.5);
    EXPECT_DOUBLE_EQ(amount.AsFloat(), 12.25);
    EXPECT_TRUE(paid.AsBoolean());
    EXPECT_DOUBLE_EQ(born.AsDateTime(), EncodeDateTime(2024, 3, 1));
    EXPECT_EQ(born.AsString(), "3/1/2024");
    EXPECT_EQ(at.AsString(), "6:00:00 PM");
    EXPECT_EQ(stamp.AsString(), "3/1/2024 12:00:00 PM");
    EXPECT_EQ(photo.AsBytes(), QByteArray("\x00\xFF\x10", 3));
    EXPECT_EQ(misc.AsString(), "m");

    // Record 2: nulls, and the smallest 64-bit value
    ds->Next();
    EXPECT_TRUE(note.IsNull());
    EXPECT_TRUE(qty.IsNull());
    EXPECT_EQ(qty.AsString(), "");
    EXPECT_TRUE(born.IsNull());
    EXPECT_TRUE(photo.IsNull());
    EXPECT_EQ(big.AsLargeInt(), std::numeric_limits<int64_t>::min());
    EXPECT_FALSE(paid.AsBoolean());
    EXPECT_EQ(misc.AsLargeInt(), 7);

    // Record 3, reached by moving from the first: dates kept as ISO text read as day numbers
    ds->First();
    EXPECT_EQ(ds->MoveBy(2), 2);
    EXPECT_EQ(ds->RecNo(), 3);
    EXPECT_EQ(name.AsString(), "Cid");
    EXPECT_EQ(big.AsLargeInt(), 9007199254740993); // exact beyond 2^53
    EXPECT_DOUBLE_EQ(born.AsDateTime(), EncodeDateTime(2024, 3, 1));
    EXPECT_DOUBLE_EQ(stamp.AsDateTime(), EncodeDateTime(2024, 3, 1, 18, 5, 9));
    EXPECT_DOUBLE_EQ(at.AsDateTime(), EncodeDateTime(1899, 12, 30, 18, 5, 9));
    EXPECT_TRUE(photo.AsBytes().isEmpty());
    EXPECT_FALSE(photo.IsNull()); // an empty blob is not null
    EXPECT_DOUBLE_EQ(misc.AsFloat(), 2.5);

    // Record 4 and the end of the data: the last record stays readable
    ds->Next();
    EXPECT_EQ(name.AsString(), "Dee's");
    EXPECT_TRUE(paid.AsBoolean()); // 'true' stored as text
    ds->Next();
    EXPECT_TRUE(ds->Eof());
    EXPECT_EQ(name.AsString(), "Dee's");
    EXPECT_EQ(ds->MoveBy(-3), -3);
    EXPECT_EQ(name.AsString(), "Ann");
    EXPECT_FALSE(ds->Eof());

    ds->Close();
    EXPECT_THROW(ds->First(), EKxError);
    ds->Open(); // reopens at the first record with the same fields
    EXPECT_EQ(&name, &ds->FieldByName("NAME"));
    EXPECT_EQ(name.AsString(), "Ann");
}

// Whatever a column declares, a value reads back as SQLite stored it: SQLite keeps a REAL
// that is not a whole number in an INTEGER column, and a text that is not a number.
TEST_F(SqliteDataset, ValuesReadBackExactlyAsStored)
{
    Exec("CREATE TABLE KEPT(N INTEGER, B BIGINT, Q REAL, T TEXT, D DATE);"
         "INSERT INTO KEPT VALUES (2.5, 1e20, 'abc', 12, 'soon'), (-0.25, 7.0, 3, 'x', 45352.5);");
    auto ds = Table("KEPT");
    ds->Open();
    const struct {
        const char *field;
        int record;
        QVariant value;
        const char *text;
    } cases[] = {
        {"N", 1, 2.5, "2.5"},
        {"B", 1, 1e20, "1E20"},
        {"Q", 1, "abc", "abc"},
        {"T", 1, "12", "12"},   // a number stored in a text column reads as text
        {"D", 1, "soon", "soon"},
        {"N", 2, -0.25, "-0.25"},
        {"B", 2, qint64(7), "7"}, // the column's affinity made it INTEGER
        {"Q", 2, 3.0, "3"},
        {"T", 2, "x", "x"},
        {"D", 2, 45352.5, "3/1/2024"}, // the time of day kept, a date shown
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.field) + " in record " + std::to_string(c.record));
        ds->First();
        ds->MoveBy(c.record - 1);
        const TKXField &f = ds->FieldByName(c.field);
        const QVariant v = f.Value();
        EXPECT_EQ(v.typeId(), c.value.typeId()) << v.typeName();
        EXPECT_EQ(v, c.value);
        EXPECT_EQ(f.AsString(), c.text);
    }
}

// A link on two columns: only the line that matches both is the master's.
TEST_F(SqliteDataset, DetailLinkOnTwoColumnsMatchesBoth)
{
    Exec("CREATE TABLE ORDERS(NO INTEGER, YEAR INTEGER);"
         "INSERT INTO ORDERS VALUES (1, 2024), (2, 2023);"
         "CREATE TABLE ORDER_LINES(NO INTEGER, YR INTEGER, ITEM TEXT);"
         "INSERT INTO ORDER_LINES VALUES (1, 2023, 'old 1'), (1, 2024, 'new 1'), (2, 2024, 'new 2'),"
         " (2, 2023, 'old 2');");
    auto master = Table("ORDERS");
    auto detail = Table("ORDER_LINES");
    detail->SetMasterLink(master.get(), {"NO", "YEAR"}, {"NO", "YR"});
    master->Open();
    detail->Open();
    EXPECT_EQ(detail->RecordCount(), 1);
    EXPECT_EQ(detail->FieldByName("ITEM").AsString(), "new 1");
    master->Next();
    EXPECT_EQ(detail->RecordCount(), 1);
    EXPECT_EQ(detail->FieldByName("ITEM").AsString(), "old 2");
    detail->Next();
    EXPECT_TRUE(detail->Eof());
}

TEST_F(SqliteDataset, MissingFileTableAndWritingStatementsAreErrors)
{
    auto expectError = [](TKXSqliteDataSet &ds, const char *fragment) {
        try {
            ds.Open();
            ADD_FAILURE() << "opened";
        } catch (const EKxError &e) {
            EXPECT_NE(std::string(e.what()).find(fragment), std::string::npos) << e.what();
        }
        EXPECT_FALSE(ds.Active());
    };
    auto noTable = Table("SUPPLIERS");
    expectError(*noTable, "no such table: SUPPLIERS");

    const QString missing = dir.filePath("nothere.db");
    TKXSqliteDataSet noFile("X");
    noFile.SetDatabaseName(missing);
    noFile.SetTableName("CUSTOMERS");
    expectError(noFile, "unable to open database file");
    EXPECT_FALSE(QFile::exists(missing)); // read-only: never creates a database

    TKXSqliteDataSet notDb("X");
    const QString text = dir.filePath("text.db");
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("this is not a database, only some text that is long enough to have a header");
    f.close();
    notDb.SetDatabaseName(text);
    notDb.SetTableName("CUSTOMERS");
    expectError(notDb, "not a database");

    TKXSqliteDataSet writer("W");
    writer.SetDatabaseName(file);
    writer.SetSQL("DELETE FROM CUSTOMERS");
    expectError(writer, "is not one SELECT statement");
    writer.SetSQL("SELECT * FROM CUSTOMERS; DELETE FROM CUSTOMERS");
    expectError(writer, "is not one SELECT statement");
    auto all = Table("CUSTOMERS");
    all->Open();
    EXPECT_EQ(all->RecordCount(), 4);
    EXPECT_THROW(all->SetTableName("LINES"), EKxError); // not while open
}

TEST_F(SqliteDataset, SelectSourceAndFilterNeverReachTheSql)
{
    TKXSqliteDataSet ds("Q");
    ds.SetDatabaseName(file);
    ds.SetSQL("SELECT NAME, QTY * 2 AS DOUBLED FROM CUSTOMERS ORDER BY NAME DESC;");
    ds.Open();
    EXPECT_EQ(ds.FieldCount(), 2);
    EXPECT_EQ(ds.FieldByName("DOUBLED").DataType(), ftUnknown);
    EXPECT_EQ(ds.FieldByName("NAME").AsString(), "Dee's");
    EXPECT_EQ(ds.FieldByName("DOUBLED").AsInteger(), 0);
    EXPECT_EQ(ds.RecordCount(), 4);

    auto t = Table("CUSTOMERS");
    t->Open();
    t->SetFilter(" (NAME = 'Dee''s' )");
    t->SetFiltered(true);
    EXPECT_EQ(t->RecordCount(), 1);
    EXPECT_EQ(t->FieldByName("ID_TABLE").AsInteger(), 4);
    // Text that would change a query if it were pasted into one is only a value here.
    t->SetFilter("NAME = 'x'' OR ''1''=''1'");
    EXPECT_EQ(t->RecordCount(), 0);
    EXPECT_TRUE(t->Eof());
    t->SetFilter(" (QTY >= 3 ) AND  (PAID = 1 )");
    EXPECT_EQ(t->RecordCount(), 2);
    EXPECT_EQ(t->FieldByName("NAME").AsString(), "Ann");
    t->Next();
    EXPECT_EQ(t->FieldByName("NAME").AsString(), "Cid");
    t->SetFilter("BORN >= 45352");
    EXPECT_EQ(t->RecordCount(), 2); // a REAL day number and an ISO text date
}

TEST_F(SqliteDataset, DetailTableFollowsMaster)
{
    auto master = Table("CUSTOMERS");
    auto detail = Table("LINES");
    detail->SetMasterLink(master.get(), {"ID_TABLE"}, {"ID_PARENT"});
    master->Open();
    detail->Open();
    auto items = [&] {
        QStringList out;
        for (detail->First(); !detail->Eof(); detail->Next())
            out << detail->FieldByName("ITEM").AsString();
        return out.join(' ');
    };
    EXPECT_EQ(items(), "a1 a2");
    EXPECT_EQ(detail->RecordCount(), 2);
    master->Next();
    EXPECT_EQ(items(), "b1");
    master->Next();
    EXPECT_EQ(detail->FieldByName("ITEM").AsString(), "c1");
    master->Next();
    EXPECT_EQ(detail->RecordCount(), 0);
    EXPECT_TRUE(detail->Eof());
    detail->SetMasterLink(nullptr, {}, {});
    EXPECT_EQ(detail->RecordCount(), 5);
}

// A print run walks every record: the cursor streams them, so ten thousand records of 2 KB
// each are walked, counted and revisited without the heap holding them.
TEST_F(SqliteDataset, TenThousandRecordsStream)
{
    const QString big = dir.filePath("big.db");
    Exec("CREATE TABLE ITEMS(ID INTEGER, BODY TEXT);"
         "WITH RECURSIVE N(I) AS (SELECT 1 UNION ALL SELECT I + 1 FROM N WHERE I < 10000)"
         " INSERT INTO ITEMS SELECT I, printf('%.2048c', 'x') FROM N;",
         big);
    TKXSqliteDataSet ds("ITEMS");
    ds.SetDatabaseName(big);
    ds.SetTableName("ITEMS");
    ds.Open();
    EXPECT_EQ(ds.RecordCount(), 10000);
    EXPECT_EQ(ds.FieldByName("BODY").AsString().size(), 2048);

#if defined(__GLIBC__)
    const size_t before = mallinfo2().uordblks;
#endif
    int64_t sum = 0;
    int n = 0;
    for (ds.First(); !ds.Eof(); ds.Next()) {
        sum += ds.FieldByName("ID").AsLargeInt();
        ++n;
    }
#if defined(__GLIBC__)
    const size_t after = mallinfo2().uordblks;
    // All the bodies would take 20 MB; a streamed walk holds one record.
    EXPECT_LT(after > before ? after - before : 0, size_t(4) << 20);
#endif
    EXPECT_EQ(n, 10000);
    EXPECT_EQ(sum, int64_t(10000) * 10001 / 2);
    EXPECT_EQ(ds.FieldByName("ID").AsInteger(), 10000);

    ds.First();
    EXPECT_EQ(ds.MoveBy(8999), 8999);
    EXPECT_EQ(ds.FieldByName("ID").AsInteger(), 9000);
    EXPECT_EQ(ds.MoveBy(-8000), -8000);
    EXPECT_EQ(ds.FieldByName("ID").AsInteger(), 1000);

    ds.SetFilter("ID > 9990 OR ID = 5");
    ds.SetFiltered(true);
    EXPECT_EQ(ds.RecordCount(), 11);
    EXPECT_EQ(ds.FieldByName("ID").AsInteger(), 5);
    ds.Next();
    EXPECT_EQ(ds.FieldByName("ID").AsInteger(), 9991);
}

// Mended: a SELECT ending in a "--" comment broke the record count (the comment swallowed
// the closing parenthesis of the count), a ';' followed by a comment was refused, and
// ATTACH passed as one read-only statement.
TEST_F(SqliteDataset, CommentsAfterTheSelectAndAttachIsRefused)
{
    for (const char *sql : {"SELECT NAME FROM CUSTOMERS -- every customer",
                            "SELECT NAME FROM CUSTOMERS; -- every customer",
                            "SELECT NAME FROM CUSTOMERS /* all */ ;; ",
                            "SELECT NAME FROM CUSTOMERS -- no ; here\n;\n-- done"}) {
        SCOPED_TRACE(sql);
        TKXSqliteDataSet ds("Q");
        ds.SetDatabaseName(file);
        ds.SetSQL(sql);
        ds.Open();
        EXPECT_EQ(ds.RecordCount(), 4);
        EXPECT_EQ(ds.FieldByName("NAME").AsString(), "Ann");
    }
    const QString other = dir.filePath("other.db");
    for (const QString &sql : {QStringLiteral("ATTACH DATABASE '%1' AS other").arg(other),
                               QStringLiteral("SELECT 1; ATTACH DATABASE '%1' AS other").arg(other),
                               QStringLiteral("SELECT NAME FROM CUSTOMERS; SELECT 1 -- two"),
                               QStringLiteral("DETACH DATABASE main"), QStringLiteral("BEGIN")}) {
        SCOPED_TRACE(sql.toStdString());
        TKXSqliteDataSet ds("A");
        ds.SetDatabaseName(file);
        ds.SetSQL(sql);
        EXPECT_THROW(ds.Open(), EKxError);
        EXPECT_FALSE(ds.Active());
    }
    EXPECT_FALSE(QFile::exists(other));
}

// Mended: an open dataset kept its read going, so another connection's write failed at
// once with "database is locked".
TEST_F(SqliteDataset, AnIdleDatasetHoldsNoLockAndKeepsItsPlace)
{
    zt::RequireGuiApp();
    auto t = Table("LINES");
    t->Open();
    t->First();
    t->Next();
    ASSERT_EQ(t->FieldByName("ITEM").AsString(), "b1");
    QCoreApplication::processEvents(); // back in the event loop: the dataset is idle
    Exec("INSERT INTO LINES(ID_PARENT, ITEM) VALUES (9, 'new')"); // no busy timeout here
    t->Next();
    EXPECT_EQ(t->FieldByName("ITEM").AsString(), "a2");
    std::vector<QString> rest;
    for (t->Next(); !t->Eof(); t->Next())
        rest.push_back(t->FieldByName("ITEM").AsString());
    EXPECT_EQ(rest, (std::vector<QString>{"c1", "orphan", "new"}));

    // Without an event loop the owner ends the read itself.
    t->First();
    t->ReleaseRead();
    Exec("UPDATE LINES SET ITEM = 'A1' WHERE ITEM = 'a1'");
    t->Next();
    EXPECT_EQ(t->FieldByName("ITEM").AsString(), "b1");
}

// A read ended while idle goes on after the record it held, found by its key: rows another
// connection deleted or added before it meanwhile neither skip a record nor repeat one.
TEST_F(SqliteDataset, AnIdleReadGoesOnAfterItsRecordWhateverChangedBeforeIt)
{
    zt::RequireGuiApp();
    const struct {
        const char *what;
        const char *change;
        bool moveBy; // the next record by a move of one, else by Next
        const char *next;
    } cases[] = {
        {"an earlier row deleted", "DELETE FROM LINES WHERE ITEM = 'a1'", false, "a2"},
        {"the held row deleted", "DELETE FROM LINES WHERE ITEM = 'b1'", false, "a2"},
        {"an earlier row added", "INSERT INTO LINES(ID_TABLE, ITEM) VALUES (0, 'z0')", false, "a2"},
        {"an earlier row deleted, then a move", "DELETE FROM LINES WHERE ITEM = 'a1'", true, "a2"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        Exec("DELETE FROM LINES; INSERT INTO LINES(ID_TABLE, ID_PARENT, ITEM) VALUES (1, 1, 'a1'),"
             " (2, 2, 'b1'), (3, 1, 'a2'), (4, 3, 'c1'), (5, NULL, 'orphan')");
        auto t = Table("LINES");
        t->Open();
        t->First();
        t->Next();
        ASSERT_EQ(t->FieldByName("ITEM").AsString(), "b1");
        t->ReleaseRead();
        Exec(c.change);
        if (c.moveBy)
            EXPECT_EQ(t->MoveBy(1), 1);
        else
            t->Next();
        EXPECT_EQ(t->FieldByName("ITEM").AsString(), c.next);
        std::vector<QString> rest;
        for (t->Next(); !t->Eof(); t->Next()) {
            rest.push_back(t->FieldByName("ITEM").AsString());
            t->ReleaseRead(); // idle after every record
        }
        EXPECT_EQ(rest, (std::vector<QString>{"c1", "orphan"}));
    }
    // A view has no row keys: it is read, and goes on by counting.
    Exec("CREATE VIEW ITEMS AS SELECT ITEM FROM LINES");
    auto v = Table("ITEMS");
    v->Open();
    ASSERT_EQ(v->FieldCount(), 1);
    v->First();
    ASSERT_EQ(v->FieldByName("ITEM").AsString(), "b1");
    v->ReleaseRead();
    v->Next();
    EXPECT_EQ(v->FieldByName("ITEM").AsString(), "a2");
}

// Mended: a read while another connection was writing failed at once; it now waits for the
// write to finish.
TEST_F(SqliteDataset, AReadWaitsForAWriterToFinish)
{
    sqlite3 *w = nullptr;
    ASSERT_EQ(sqlite3_open(file.toUtf8().constData(), &w), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(w, "BEGIN EXCLUSIVE; INSERT INTO LINES(ITEM) VALUES ('late')", nullptr, nullptr, nullptr),
              SQLITE_OK);
    std::thread commit([w] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        sqlite3_exec(w, "COMMIT", nullptr, nullptr, nullptr);
    });
    auto t = Table("LINES");
    EXPECT_NO_THROW({
        t->Open();
        EXPECT_EQ(t->RecordCount(), 6);
    });
    commit.join();
    sqlite3_close(w);
}

} // namespace

namespace {

// Pages by key: forward from a key, backward from a key or the end, and from a position, over
// a table whose rowids have gaps; the dataset's own cursor stays where it was.
TEST_F(SqliteDataset, PagesByKeyFollowTheTablesOrderAndLeaveTheCursorAlone)
{
    Exec("CREATE TABLE SPARSE(N INTEGER, NAME VARCHAR(10));"
         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 30)"
         " INSERT INTO SPARSE(rowid, N, NAME) SELECT i * 10, i, 'n' || i FROM n;"
         "DELETE FROM SPARSE WHERE N % 4 = 0;"); // 23 records, rowids 10, 20, 30, 50, ...
    std::vector<int> all;
    for (int i = 1; i <= 30; ++i)
        if (i % 4 != 0)
            all.push_back(i);
    auto ds = Table("SPARSE");
    ds->Open();
    ds->Next();
    ASSERT_TRUE(ds->CanReadPages());
    const QVariant k30(qint64(300)), k50(qint64(50));
    const struct {
        const char *Why;
        std::function<std::vector<TKXDataSet::TKXKeyedRecord>()> Read;
        std::vector<int> Expected; // N of the records, in order
    } cases[] = {
        {"first page", [&] { return ds->ReadPage(nullptr, false, 4); }, {1, 2, 3, 5}},
        {"after a key", [&] { return ds->ReadPage(&k50, false, 3); }, {6, 7, 9}},
        {"before a key", [&] { return ds->ReadPage(&k50, true, 2); }, {2, 3}},
        {"the last ones", [&] { return ds->ReadPage(nullptr, true, 3); }, {27, 29, 30}},
        {"past the end", [&] { return ds->ReadPage(&k30, false, 3); }, {}},
        {"at a place", [&] { return ds->ReadPageAt(20, 5); }, {27, 29, 30}},
        {"at the start", [&] { return ds->ReadPageAt(0, 2); }, {1, 2}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Why);
        const auto page = c.Read();
        std::vector<int> got;
        for (const auto &r : page) {
            got.push_back(int(r.Values.at(0).toLongLong()));
            EXPECT_EQ(r.Key.toLongLong(), got.back() * 10) << "the key is the rowid";
            EXPECT_EQ(r.Values.at(1).toString(), QStringLiteral("n%1").arg(got.back()));
        }
        EXPECT_EQ(got, c.Expected);
    }
    // Walking the whole table page by page from each end gives every record once.
    std::vector<int> forward, backward;
    for (auto page = ds->ReadPage(nullptr, false, 5); !page.empty(); page = ds->ReadPage(&page.back().Key, false, 5))
        for (const auto &r : page)
            forward.push_back(int(r.Values[0].toLongLong()));
    for (auto page = ds->ReadPage(nullptr, true, 5); !page.empty(); page = ds->ReadPage(&page.front().Key, true, 5))
        for (auto r = page.rbegin(); r != page.rend(); ++r)
            backward.insert(backward.begin(), int(r->Values[0].toLongLong()));
    EXPECT_EQ(forward, all);
    EXPECT_EQ(backward, all);
    EXPECT_EQ(ds->RecNo(), 2) << "the cursor did not move";
    EXPECT_EQ(ds->FieldByName("N").AsInteger(), 2);
}

// Only a table of its own with a rowid, without filter or master link, reads pages; any
// other source is read record by record.
TEST_F(SqliteDataset, PagesOnlyWhereTheOrderIsTheTablesRowid)
{
    Exec("CREATE TABLE NOROWID(K INTEGER PRIMARY KEY, V TEXT) WITHOUT ROWID;"
         "CREATE VIEW NAMES AS SELECT NAME FROM CUSTOMERS;"
         "CREATE TABLE OWNROWID(rowid TEXT, V TEXT); INSERT INTO OWNROWID VALUES ('x', 'y');");
    auto noRowid = Table("NOROWID");
    auto view = Table("NAMES");
    auto select = std::make_unique<TKXSqliteDataSet>("SEL");
    select->SetDatabaseName(file);
    select->SetSQL("SELECT NAME FROM CUSTOMERS");
    auto filtered = Table("CUSTOMERS");
    auto detail = Table("LINES");
    auto master = Table("CUSTOMERS");
    auto ownRowid = Table("OWNROWID");
    for (auto *ds : {noRowid.get(), view.get(), select.get(), filtered.get(), detail.get(), master.get(), ownRowid.get()})
        ds->Open();
    filtered->SetFilter("QTY > 1");
    filtered->SetFiltered(true);
    detail->SetMasterLink(master.get(), {"ID_TABLE"}, {"ID_PARENT"});
    for (TKXDataSet *ds : {static_cast<TKXDataSet *>(noRowid.get()), static_cast<TKXDataSet *>(view.get()),
                           static_cast<TKXDataSet *>(select.get()), static_cast<TKXDataSet *>(filtered.get()),
                           static_cast<TKXDataSet *>(detail.get())}) {
        EXPECT_FALSE(ds->CanReadPages()) << ds->Name().toStdString();
        EXPECT_THROW(ds->ReadPage(nullptr, false, 1), EKxError) << ds->Name().toStdString();
    }
    // A column named rowid: the table's rowid goes by another of its names.
    ASSERT_TRUE(ownRowid->CanReadPages());
    const auto page = ownRowid->ReadPage(nullptr, false, 5);
    ASSERT_EQ(page.size(), 1u);
    EXPECT_EQ(page[0].Values.at(0).toString(), "x");
    EXPECT_EQ(page[0].Key.toLongLong(), 1);
    // The filter off again: pages again.
    filtered->SetFiltered(false);
    EXPECT_TRUE(filtered->CanReadPages());
}

// Another program changes a table while a dataset over it is open (a second connection, held
// open as another instance holds its own). Each field is read from its own column, or the
// read is refused with the message that the table was changed: never a field from its
// neighbour's column, nor the row key from a new column.
TEST_F(SqliteDataset, ATableAnotherProgramChangedIsReadByNameOrRefused)
{
    zt::RequireGuiApp();
    enum class TRead { Next, First, Page, Idle };
    const struct {
        const char *What;
        const char *Change;
        TRead How;
        bool Refused; // else the records as they were
    } cases[] = {
        {"a field deleted, then the next record", "ALTER TABLE ITEMS DROP COLUMN CODE", TRead::Next, true},
        {"a field deleted, then the first record", "ALTER TABLE ITEMS DROP COLUMN CODE", TRead::First, true},
        {"a field deleted, then a page", "ALTER TABLE ITEMS DROP COLUMN CODE", TRead::Page, true},
        {"a field renamed", "ALTER TABLE ITEMS RENAME COLUMN PRICE TO COST", TRead::Next, true},
        {"the table deleted", "DROP TABLE ITEMS", TRead::Next, true},
        {"a field added, then the next record", "ALTER TABLE ITEMS ADD COLUMN EXTRA VARCHAR(5) DEFAULT 'zz'",
         TRead::Next, false},
        {"a field added, then the first record", "ALTER TABLE ITEMS ADD COLUMN EXTRA INTEGER DEFAULT 7",
         TRead::First, false},
        {"a field added, then a page", "ALTER TABLE ITEMS ADD COLUMN EXTRA INTEGER DEFAULT 7", TRead::Page, false},
        {"a field added, then reads left idle", "ALTER TABLE ITEMS ADD COLUMN EXTRA INTEGER DEFAULT 7", TRead::Idle,
         false},
    };
    const QString changed = QStringLiteral("The table \"ITEMS\" was changed by another program");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.What);
        Exec("DROP TABLE IF EXISTS ITEMS;"
             "CREATE TABLE ITEMS(ID_TABLE INTEGER PRIMARY KEY AUTOINCREMENT, CODE VARCHAR(5), NAME VARCHAR(20),"
             " PRICE REAL);"
             "INSERT INTO ITEMS(CODE, NAME, PRICE) VALUES ('c1', 'Ann', 1.5), ('c2', 'Bob', 2.5), ('c3', 'Cid', 3.5)");
        zt::SqlitePeer other(file);
        auto t = Table("ITEMS");
        t->Open();
        t->First();
        ASSERT_EQ(t->FieldByName("NAME").AsString(), "Ann");
        t->ReleaseRead();
        other.Exec(QString::fromLatin1(c.Change));

        std::function<QStringList()> read;
        switch (c.How) {
        case TRead::Next: // the rest of the records, by Next
        case TRead::Idle: // ... the read ended after every record
            read = [&] {
                QStringList rows;
                // At most a few: a key read from the wrong column reads records again.
                for (t->Next(); !t->Eof() && rows.size() < 6; t->Next()) {
                    rows << t->FieldByName("NAME").AsString() + QLatin1Char('=') + t->FieldByName("PRICE").AsString();
                    if (c.How == TRead::Idle)
                        t->ReleaseRead();
                }
                return rows;
            };
            break;
        case TRead::First:
            read = [&] {
                t->First();
                return QStringList{t->FieldByName("NAME").AsString() + QLatin1Char('=') +
                                   t->FieldByName("PRICE").AsString()};
            };
            break;
        case TRead::Page:
            read = [&] {
                QStringList rows;
                for (const auto &r : t->ReadPage(nullptr, false, 5))
                    rows << QStringLiteral("%1:%2").arg(r.Key.toLongLong()).arg(r.Values.at(2).toString());
                return rows;
            };
            break;
        }
        if (c.Refused) {
            try {
                const QStringList rows = read();
                ADD_FAILURE() << "read " << rows.join(' ').toStdString();
            } catch (const EKxError &e) {
                EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(changed)) << e.what();
            }
            continue;
        }
        const QStringList expected = c.How == TRead::Page    ? QStringList{"1:Ann", "2:Bob", "3:Cid"}
                                     : c.How == TRead::First ? QStringList{"Ann=1.5"}
                                                             : QStringList{"Bob=2.5", "Cid=3.5"};
        EXPECT_EQ(read(), expected);
        EXPECT_EQ(t->FieldCount(), 4) << "the field added is not read";
    }

    // A SELECT of its own that SQLite prepares again with the table's new columns.
    Exec("DROP TABLE ITEMS; CREATE TABLE ITEMS(CODE VARCHAR(5), NAME VARCHAR(20), PRICE REAL);"
         "INSERT INTO ITEMS VALUES ('c1', 'Ann', 1.5), ('c2', 'Bob', 2.5)");
    zt::SqlitePeer other(file);
    TKXSqliteDataSet select("SEL");
    select.SetDatabaseName(file);
    select.SetSQL("SELECT * FROM ITEMS");
    select.Open();
    select.First();
    select.ReleaseRead();
    other.Exec("ALTER TABLE ITEMS DROP COLUMN CODE");
    try {
        select.Next();
        ADD_FAILURE() << "NAME read as " << select.FieldByName("NAME").AsString().toStdString();
    } catch (const EKxError &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith("The table \"SEL\" was changed by another program"))
            << e.what();
    }
}

} // namespace
