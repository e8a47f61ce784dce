// The data module over real database files made in a temporary folder: the catalogue made
// on first start, files it refuses, name rules, lookups, the catalogue load and saved filters.
#include "SqlitePeer.h"
#include "core/KXError.h"
#include "core/KXFormat.h"
#include "data/KXDataModule.h"
#include "data/KXSqlite.h"
#include "document/KXBaseLab.h"

#include "GuiApp.h"
#include "ScriptedPrompts.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <functional>
#include <set>
#include <thread>
#include <vector>

using namespace kx;

namespace {

// Reads the whole file into memory so a test can compare it byte for byte before and after a step;
// a file that cannot be opened gives an empty array, the same as an empty file.
QByteArray Bytes(const QString &File)
{
    QFile f(File);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces the file's contents, making it if needed. ASSERT_TRUE inside a void helper ends only
// this helper on failure; the calling test goes on.
void WriteBytes(const QString &File, const QByteArray &Data)
{
    QFile f(File);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Data);
}

// A second connection of the test's own, as another program would open the file.
struct Peer : zt::SqlitePeer {
    // Opens its own connection, separate from any module's, so its reads and writes show what
    // another program would see in the file.
    explicit Peer(const QString &File) : SqlitePeer(File, QString()) {}
};

// ---------------------------------------------------------------------------------------
// A second program starting: this test program run again with ZANTOR_TEST_START_DB set
// waits until the file ZANTOR_TEST_START_GO is unlocked (so that every such program starts
// at the same moment), connects to the database, adds its own font row and ends: 0 when both
// worked, 1 with the reason on stderr.

int RunAsStartingProgram()
{
    // All three variables are set only for the child programs that
    // ProgramsStartingTogetherShareOneCatalogue starts; without them the function answers -1,
    // which means a normal test run.
    const char *db = std::getenv("ZANTOR_TEST_START_DB");
    const char *go = std::getenv("ZANTOR_TEST_START_GO");
    const char *name = std::getenv("ZANTOR_TEST_START_NAME");
    if (!db || !go || !name)
        return -1;
    // The starting gate: the test holds the file locked until every program waits on it.
    const int gate = ::open(go, O_RDONLY);
    // A shared flock blocks while the parent test holds its exclusive lock on the gate file.
    // Several programs can hold shared locks at once, so every waiting program is let go together
    // when the parent unlocks. A gate that cannot be opened or locked ends the program with 1.
    if (gate < 0 || ::flock(gate, LOCK_SH) != 0) {
        std::fprintf(stderr, "%s: no starting gate\n", name);
        return 1;
    }
    ::close(gate);
    // Each child makes its own module on the same new database path, so several first starts race
    // to make the catalogue.
    TDM dm(QString::fromUtf8(db));
    if (!dm.ConectaDatosSqlite()) {
        std::fprintf(stderr, "%s: %s\n", name, dm.LastError().toUtf8().constData());
        return 1;
    }
    try {
        // A row named after the program shows that this connection can write after the start. The
        // parent later looks for every program's name among the fonts.
        TKXStatement add(dm.Handle(), QStringLiteral("INSERT INTO DEF_FONTS(NAME) VALUES (?)"));
        add.Bind(1, QString::fromUtf8(name)).Exec();
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s: %s\n", name, e.what());
        return 1;
    }
    // Zero tells the parent that both the connection and the insert worked.
    return 0;
}

// Runs before the tests when the program was started as a second program.
const int StartingProgram = [] {
    // Runs during static initialisation, before main and before any test is registered to run, so
    // a child does its one job and never reaches the test runner.
    const int rc = RunAsStartingProgram();
    // std::_Exit ends the process at once with the code, running no atexit handlers or static
    // destructors. A negative code means an ordinary run, and the tests go on.
    if (rc >= 0)
        std::_Exit(rc);
    return 0;
}();

// Kept in alphabetical order so it compares directly with TablesOf, which sorts by name.
const QStringList CatalogueTables = {"DEF_FIELDS", "DEF_FILTROS_CAB", "DEF_FILTROS_LIN", "DEF_FONTS", "DEF_TABLES"};

// Lists the user tables of a database file, sorted by name. Names beginning with "sqlite" are left
// out, which drops sqlite_sequence, the table SQLite adds for AUTOINCREMENT keys.
QStringList TablesOf(const QString &File)
{
    Peer p(File);
    return p.Column("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%' ORDER BY name");
}

class DataModule : public ::testing::Test {
protected:
    zt::TKXScriptedPrompts prompts; // every message the module shows
    // QTemporaryDir removes the folder and everything in it when the fixture is destroyed, so each
    // test starts from nothing.
    QTemporaryDir dir;
    QString file;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The Data subfolder does not exist yet, so every test starts with neither folder nor file
        // unless it makes them.
        file = dir.filePath("Data/zantor_data.db");
    }
};

// ---------------------------------------------------------------------------------------
// The catalogue on first start

TEST_F(DataModule, MissingFileGetsTheCatalogue)
{
    // Connecting to a path whose folder and file are both missing must make both and write the
    // catalogue.
    TDM dm(file);
    ASSERT_TRUE(dm.ConectaDatosSqlite()) << dm.LastError().toStdString();
    EXPECT_EQ(TablesOf(file), CatalogueTables);

    Peer p(file);
    // The module stamps the application_id and user_version header fields with fixed values; the
    // check reads them through a separate connection.
    EXPECT_EQ(p.Int("PRAGMA application_id"), 0x5A414E54);
    EXPECT_EQ(p.Int("PRAGMA user_version"), 1);
    // The six seeded fonts come back in alphabetical order.
    EXPECT_EQ(p.Column("SELECT NAME FROM DEF_FONTS ORDER BY NAME"),
              QStringList({"DejaVu Sans", "DejaVu Sans Mono", "DejaVu Serif", "Liberation Mono",
                           "Liberation Sans", "Liberation Serif"}));
    // Keys are assigned on insert; names are unique (tables, fields within a table, fonts).
    p.Exec("INSERT INTO DEF_TABLES(ID_PARENT, NAME, USR_NAME) VALUES (0, 'A', 'A'), (0, 'B', 'B')");
    // AUTOINCREMENT keys start at 1 in a fresh table, so A gets 1 and B gets 2.
    EXPECT_EQ(p.Column("SELECT ID_TABLE FROM DEF_TABLES ORDER BY ID_TABLE"), QStringList({"1", "2"}));
    // The same field name F under two different tables is accepted, so field names need to be
    // unique only within their table.
    p.Exec("INSERT INTO DEF_FIELDS(ID_TABLE, NAME, USR_NAME, TYPE, DECIM) VALUES (1, 'F', 'F', 0, 10),"
           " (2, 'F', 'F', 0, 10)");
    // Each insert repeats an existing name: 'a' against 'A' and 'f' against 'F' show that the
    // uniqueness ignores case, and the font repeats a seeded name exactly.
    const struct {
        const char *sql;
    } duplicates[] = {
        {"INSERT INTO DEF_TABLES(ID_PARENT, NAME, USR_NAME) VALUES (0, 'a', 'A')"},
        {"INSERT INTO DEF_FIELDS(ID_TABLE, NAME, USR_NAME, TYPE, DECIM) VALUES (1, 'f', 'F', 1, 0)"},
        {"INSERT INTO DEF_FONTS(NAME) VALUES ('DejaVu Sans')"},
    };
    // sqlite3_exec is called directly so each refusal can be checked as a return code other than
    // SQLITE_OK.
    for (const auto &d : duplicates)
        EXPECT_NE(sqlite3_exec(p.Db(), d.sql, nullptr, nullptr, nullptr), SQLITE_OK) << d.sql;
}

TEST_F(DataModule, SecondStartLeavesTheFileUnchanged)
{
    zt::RequireGuiApp();
    {
        TDM dm(file);
        ASSERT_TRUE(dm.ConectaDatosSqlite());
        // Gives the file content beyond the bare catalogue: one table with a text field of width
        // 20.
        dm.AddFieldSqlite(dm.CreateTableSqlite("Customers"), "Name", 0, 20);
    }
    // Taken after the first module is destroyed at the end of the block above, so its connection
    // is already closed when the file is read.
    const QByteArray before = Bytes(file);
    ASSERT_FALSE(before.isEmpty());
    {
        TDM dm(file);
        ASSERT_TRUE(dm.ConectaDatosSqlite()) << dm.LastError().toStdString();
        // The table was made as "Customers" but is looked up as "CUSTOMERS", because the module
        // stores names in upper case.
        EXPECT_EQ(dm.GetTableID("CUSTOMERS"), 1);
        TTableIDList items;
        dm.GetTableNames(items);
        EXPECT_EQ(items.size(), 1u);
        TKXCustomLab lab;
        // Loads every dataset from the catalogue, so that read path is also covered by the byte
        // comparison below.
        dm.CargaDatos(lab);
        EXPECT_EQ(lab.Datasets().Count(), 1);
    }
    // Equal bytes prove that the second start and all its lookups and loads wrote nothing.
    EXPECT_EQ(Bytes(file), before);
    // No rollback journal may be left behind by the second start.
    EXPECT_FALSE(QFile::exists(file + "-journal"));
}

// Programs started at the same moment on a new data folder (one for each file a person
// opened): every one connects, the catalogue is made once, and no data is lost.
TEST_F(DataModule, ProgramsStartingTogetherShareOneCatalogue)
{
    zt::RequireGuiApp();
    const QStringList seeds = {"DejaVu Sans",     "DejaVu Sans Mono", "DejaVu Serif",
                               "Liberation Mono", "Liberation Sans",  "Liberation Serif"};
    // 8 rounds of 5 programs give 40 racing first starts; repeating raises the chance that two of
    // them meet while the catalogue is being made.
    constexpr int Rounds = 8, Programs = 5;
    for (int round = 0; round < Rounds; ++round) {
        // Each round has its own folder, so each round again starts from a missing file.
        const QString folder = dir.filePath(QStringLiteral("round%1").arg(round));
        const QString db = folder + "/Data/zantor_data.db";
        const QString go = dir.filePath(QStringLiteral("go%1").arg(round));
        // The gate file has to exist before it can be opened and locked.
        WriteBytes(go, "gate");
        const int gate = ::open(go.toUtf8().constData(), O_RDONLY);
        ASSERT_GE(gate, 0);
        // The exclusive lock is held until every child is waiting on its shared lock.
        ASSERT_EQ(::flock(gate, LOCK_EX), 0);
        std::vector<std::unique_ptr<QProcess>> programs;
        QStringList names;
        for (int i = 0; i < Programs; ++i) {
            auto p = std::make_unique<QProcess>();
            // Starts from the test's own environment so the child runs as the parent does, then
            // adds the three variables the startup hook reads.
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            const QString name = QStringLiteral("P%1").arg(i);
            env.insert("ZANTOR_TEST_START_DB", db);
            env.insert("ZANTOR_TEST_START_GO", go);
            env.insert("ZANTOR_TEST_START_NAME", name);
            p->setProcessEnvironment(env);
            // The child is this same executable. If the startup hook did not end it,
            // --gtest_list_tests would only list the tests and not run them.
            p->start(QCoreApplication::applicationFilePath(), {"--gtest_list_tests"});
            ASSERT_TRUE(p->waitForStarted());
            programs.push_back(std::move(p));
            names << name;
        }
        // The 300 ms only makes it likely that every child is waiting at the gate. A child that
        // arrives late finds the gate unlocked and goes straight on, so it still passes, just less
        // at the same moment.
        QThread::msleep(300); // every program loaded and waiting at the gate
        ::flock(gate, LOCK_UN);
        ::close(gate);
        for (auto &p : programs) {
            // Gives each child up to 60 s; the round stops at once if one hangs.
            ASSERT_TRUE(p->waitForFinished(60000));
            EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
            // The child's stderr carries its program name and the reason it failed.
            EXPECT_EQ(p->exitCode(), 0) << "round " << round << ": " << p->readAllStandardError().toStdString();
        }
        ASSERT_TRUE(QFile::exists(db)) << "round " << round;
        // Exactly the five catalogue tables, no more and no fewer.
        EXPECT_EQ(TablesOf(db), CatalogueTables) << "round " << round;
        Peer peer(db);
        // The six seeds followed by P0 to P4 are also the ORDER BY NAME order, since D and L sort
        // before P. A catalogue seeded twice, or a lost child row, would change the joined text.
        EXPECT_EQ(peer.Column("SELECT NAME FROM DEF_FONTS ORDER BY NAME").join(", ").toStdString(),
                  (seeds + names).join(", ").toStdString())
            << "round " << round;
    }
}

// The catalogue made by another connection between this start's first look at the file and
// its write lock is taken as it is, not made a second time.
TEST_F(DataModule, CatalogueMadeMeanwhileIsTakenAsItIs)
{
    // Makes the Data folder so an empty database file can be put in it.
    QDir().mkpath(dir.filePath("Data"));
    WriteBytes(file, {});
    Peer other(file);
    // BEGIN IMMEDIATE takes the write lock at once. The starting module can still read the file,
    // finds no tables, and must then wait to write.
    other.Exec("BEGIN IMMEDIATE"); // the other program is making its catalogue
    bool connected = false;
    QString error;
    // The start runs on its own thread so this thread can finish the other program's catalogue
    // meanwhile. connected and error are read only after join.
    std::thread start([&] {
        TDM dm(file);
        connected = dm.ConectaDatosSqlite();
        error = dm.LastError();
    });
    QThread::msleep(300); // the start has seen no table and waits for the lock
    // Makes all five catalogue tables with one foreign font row and commits, which releases the
    // lock the waiting start needs.
    other.Exec("CREATE TABLE DEF_TABLES(ID_TABLE INTEGER PRIMARY KEY AUTOINCREMENT, ID_PARENT INTEGER,"
               " NAME VARCHAR(255), USR_NAME VARCHAR(255));"
               "CREATE TABLE DEF_FIELDS(ID_FIELD INTEGER PRIMARY KEY AUTOINCREMENT, ID_TABLE INTEGER,"
               " NAME VARCHAR(255), USR_NAME VARCHAR(255), TYPE INTEGER, DECIM INTEGER);"
               "CREATE TABLE DEF_FILTROS_CAB(ID_FILTRO INTEGER PRIMARY KEY AUTOINCREMENT, ID_TABLE INTEGER,"
               " NOMBRE VARCHAR(255), CREADA VARCHAR(30));"
               "CREATE TABLE DEF_FILTROS_LIN(ID_LINFILTRO INTEGER PRIMARY KEY AUTOINCREMENT, ID_FILTRO INTEGER,"
               " ID_FIELD INTEGER, ORDEN INTEGER, TIPO INTEGER, OPERADOR INTEGER, VALOR VARCHAR(100));"
               "CREATE TABLE DEF_FONTS(ID_FONT INTEGER PRIMARY KEY AUTOINCREMENT, NAME VARCHAR(255));"
               "INSERT INTO DEF_FONTS(NAME) VALUES ('Theirs');"
               "COMMIT");
    start.join();
    EXPECT_TRUE(connected) << error.toStdString();
    EXPECT_EQ(TablesOf(file), CatalogueTables);
    // Only 'Theirs' is present, so the start neither seeded its own fonts nor rebuilt the tables
    // once it got the lock.
    EXPECT_EQ(other.Column("SELECT NAME FROM DEF_FONTS"), QStringList({"Theirs"}));
}

TEST_F(DataModule, FileWithoutTablesGetsTheCatalogue)
{
    QDir().mkpath(dir.filePath("Data"));
    WriteBytes(file, {}); // an empty file is an empty database
    TDM dm(file);
    ASSERT_TRUE(dm.ConectaDatosSqlite()) << dm.LastError().toStdString();
    // Loads the full catalogue into the empty file.
    EXPECT_EQ(TablesOf(file), CatalogueTables);
}

// A file that is not the program's database is refused and left exactly as it was.
TEST_F(DataModule, ForeignFilesAreRefusedUntouched)
{
    QDir().mkpath(dir.filePath("Data"));
    // Each case makes a different kind of unacceptable file at the same path before the module
    // tries it.
    const struct {
        const char *what;
        std::function<void()> make;
    } cases[] = {
        {"foreign tables",
         [&] {
             Peer p(file);
             // A well-formed SQLite database whose tables are not the catalogue's.
             p.Exec("CREATE TABLE INVOICES(ID INTEGER PRIMARY KEY, TOTAL REAL); INSERT INTO INVOICES VALUES (1, 2.5)");
         }},
        {"an incomplete catalogue",
         [&] {
             Peer p(file);
             p.Exec("CREATE TABLE DEF_TABLES(ID_TABLE INTEGER PRIMARY KEY, ID_PARENT INTEGER, NAME, USR_NAME);"
                    "CREATE TABLE DEF_FIELDS(ID_FIELD INTEGER PRIMARY KEY, ID_TABLE, NAME, USR_NAME, TYPE);"
                    "CREATE TABLE DEF_FILTROS_CAB(ID_FILTRO INTEGER PRIMARY KEY, ID_TABLE, NOMBRE, CREADA);"
                    "CREATE TABLE DEF_FILTROS_LIN(ID_LINFILTRO INTEGER PRIMARY KEY, ID_FILTRO, ID_FIELD, ORDEN,"
                    " TIPO, OPERADOR, VALOR);"
                    "CREATE TABLE DEF_FONTS(ID_FONT INTEGER PRIMARY KEY, NAME)"); // DEF_FIELDS lacks DECIM
         }},
        {"a text file", [&] { WriteBytes(file, "NAME;PRICE\nApples;1.20\nPears;0.95\n"); }},
        {"a short binary file", [&] { WriteBytes(file, QByteArray("SQLite format 3\0garbage", 24)); }},
    };
    // Every case is run in turn through connection, lookup and start-up.
    for (const auto &c : cases) {
        // Labels any failure below with the case's name.
        SCOPED_TRACE(c.what);
        // Removes the previous case's file so each case builds its file from scratch.
        QFile::remove(file);
        c.make();
        // Snapshot against which every later step must leave the file unchanged.
        const QByteArray before = Bytes(file);
        TDM dm(file);
        EXPECT_FALSE(dm.ConectaDatosSqlite());
        EXPECT_FALSE(dm.Connected());
        EXPECT_FALSE(dm.LastError().isEmpty());
        EXPECT_EQ(Bytes(file), before);
        // Lookups of a module that cannot connect answer nothing and raise nothing.
        prompts.ClearCalls();
        // A lookup with no usable connection answers 0 and shows exactly one error through the
        // prompts.
        EXPECT_EQ(dm.GetTableID("INVOICES"), 0);
        ASSERT_EQ(prompts.Errors().size(), 1);
        EXPECT_TRUE(prompts.Errors()[0].startsWith("Error opening database")) << prompts.Errors()[0].toStdString();
        // The raw handle is not given out without a connection: asking for it throws EKxError.
        EXPECT_THROW(dm.Handle(), EKxError);
        // At the program's start it says so once and goes on without data.
        TKXCustomLab lab;
        prompts.ClearCalls();
        // OpenData answers false and shows one error. It still binds the label to this module,
        // with no datasets.
        EXPECT_FALSE(dm.OpenData(lab));
        ASSERT_EQ(prompts.Errors().size(), 1);
        EXPECT_TRUE(prompts.Errors()[0].startsWith("Error opening database\n"));
        EXPECT_EQ(lab.DataMod(), &dm);
        EXPECT_EQ(lab.Datasets().Count(), 0);
        EXPECT_EQ(Bytes(file), before);
    }
}

TEST_F(DataModule, DatabaseFileLivesInTheDataRoot)
{
    // qgetenv gives a null array when the variable is unset; that is told apart from an empty
    // value below so the variable is restored as it was.
    const QByteArray saved = qgetenv("ZANTOR_DATA");
    qputenv("ZANTOR_DATA", dir.path().toUtf8());
    {
        // With no path given, the module takes its file from ZANTOR_DATA: the Data/zantor_data.db
        // path under that folder.
        TDM dm;
        EXPECT_EQ(dm.DatabaseFile(), dir.filePath("Data/zantor_data.db"));
        zt::RequireGuiApp();
        TKXCustomLab lab;
        // OpenData makes the folder and file under the data root and connects without showing any
        // message.
        EXPECT_TRUE(dm.OpenData(lab));
        EXPECT_TRUE(QFile::exists(dir.filePath("Data/zantor_data.db")));
    }
    // Unsets the variable if it was unset before, otherwise puts back the saved value, so later
    // tests see the original environment.
    if (saved.isNull())
        qunsetenv("ZANTOR_DATA");
    else
        qputenv("ZANTOR_DATA", saved);
    prompts.ExpectMessages(0);
}

TEST_F(DataModule, FolderThatCannotBeMadeFailsWithoutAFile)
{
    // A plain file named Data takes the folder's place, so the folder cannot be made and
    // connecting must fail with a message.
    WriteBytes(dir.filePath("Data"), "a file where the folder should be");
    TDM dm(file);
    EXPECT_FALSE(dm.ConectaDatosSqlite());
    EXPECT_FALSE(dm.LastError().isEmpty());
}

// ---------------------------------------------------------------------------------------
// Statements and transactions

TEST_F(DataModule, TransactionIsWholeOrAbsent)
{
    TDM dm(file);
    ASSERT_TRUE(dm.ConectaDatosSqlite());
    sqlite3 *db = dm.Handle();
    // Counts fonts through the module's own connection.
    auto fonts = [&] {
        TKXStatement q(db, "SELECT COUNT(*) FROM DEF_FONTS");
        return q.ScalarInt();
    };
    // Six after the seeding.
    const int64_t seeded = fonts();
    try {
        // The transaction object is left without Commit when the second insert throws; the count
        // check below expects the first insert to be undone as well.
        TKXTransaction t(db);
        TKXStatement(db, "INSERT INTO DEF_FONTS(NAME) VALUES (?)").Bind(1, "Noto Sans").Exec();
        // The second insert breaks the unique name: the first one goes too.
        TKXStatement(db, "INSERT INTO DEF_FONTS(NAME) VALUES (?)").Bind(1, "DejaVu Sans").Exec();
        t.Commit();
        // Reached only if the duplicate was not refused.
        ADD_FAILURE() << "the duplicate font was accepted";
    } catch (const EKxError &e) {
        // The message passes on the database's own reason, which names the UNIQUE constraint.
        EXPECT_NE(std::string(e.what()).find("UNIQUE"), std::string::npos) << e.what();
    }
    // Still 6: the accepted "Noto Sans" row went with the failed one.
    EXPECT_EQ(fonts(), seeded);
    {
        // With no duplicate, Commit keeps the row: 6 becomes 7.
        TKXTransaction t(db);
        TKXStatement(db, "INSERT INTO DEF_FONTS(NAME) VALUES (?)").Bind(1, "Noto Sans").Exec();
        t.Commit();
    }
    EXPECT_EQ(fonts(), seeded + 1);
}

// ---------------------------------------------------------------------------------------
// Names

TEST(DataNames, LimpiaNombreKeepsLettersDigitsAndMarks)
{
    // Letters of any script, numbers of any kind, combining marks and format characters other than
    // the soft hyphen stay. Blanks, punctuation, symbols, controls and an unpaired surrogate go.
    // Case is left as typed: the hostile text keeps its lower-case x.
    const struct {
        QString typed, cleaned;
    } cases[] = {
        {"MI TABLA-2", "MITABLA2"},
        {"PRECIO_€", "PRECIO"},
        {"ÁREA", "ÁREA"},                                  // accented letters stay
        {"CAFE\u0301", "CAFE\u0301"},                      // a combining accent stays
        {"PRE\u00ADCIO", "PRECIO"},                        // soft hyphen
        {"A\u200DB", "A\u200DB"},                          // other format characters stay
        {"TAB\tNL\nNBSP\u00A0NEL\u0085END", "TABNLNBSPNELEND"},
        {"(A)[B]{C}\"D\" 'E' «F» “G”", "ABCDEFG"},
        {"X+Y<Z|W$^`~", "XYZW"},
        {"Ⅻ²½", "Ⅻ²½"},                                    // other numbers stay
        {"ΔΕΛΤΑ МИР 東京", "ΔΕΛΤΑМИР東京"},
        {"𝐀𝐁", "𝐀𝐁"},                                     // outside the basic plane
        {"x'); DROP TABLE DEF_TABLES;--", "xDROPTABLEDEFTABLES"},
        {" -_.,;:!?¿¡@#%&*/\\€$+=<>|~^` ", ""},            // only symbols and blanks
        {QString(QChar(0xD800)) + "A", "A"},               // an unpaired surrogate
    };
    // Each typed text is cleaned and compared with what should remain.
    for (const auto &c : cases)
        EXPECT_EQ(LimpiaNombre(c.typed), c.cleaned) << c.typed.toStdString();
    // Two names that differ only in removed characters meet.
    EXPECT_EQ(LimpiaNombre("A B"), LimpiaNombre("AB"));
}

// TableNameProblem answers an empty text for an acceptable name and a reason otherwise. Refused
// here are a leading digit, SQL keywords in any case, blanks, dots, quotes, brackets, reserved
// dataset names, the sqlite_ prefix and catalogue table names.
TEST(DataNames, TableNamesAreCheckedIdentifiers)
{
    const struct {
        const char *name;
        bool ok;
    } cases[] = {
        {"CUSTOMERS", true}, {"ÁREA", true},     {"YEAR2024", true},   {"CAFE\u0301", true},
        {"", false},         {"2024", false},    {"ORDER", false},     {"select", false},
        {"A B", false},      {"A.B", false},     {"A\"B", false},      {"A]B", false},
        {"CSVDATASET", false}, {"adodataset", false}, {"sqlite_master", false}, {"DEF_TABLES", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TDM::TableNameProblem(QString::fromUtf8(c.name)).isEmpty(), c.ok) << c.name;
    // CSVDATASET is refused as a table name but allowed as a field name; keywords are refused for
    // both.
    EXPECT_TRUE(TDM::FieldNameProblem("CSVDATASET").isEmpty());
    EXPECT_FALSE(TDM::FieldNameProblem("WHERE").isEmpty());
    // Wraps the name in double quotes and doubles each quote inside it: A"B becomes "A""B".
    EXPECT_EQ(QuoteIdentifier("A\"B"), "\"A\"\"B\"");
}

TEST_F(DataModule, HostileNamesAreRefusedOrStoredAndReadBack)
{
    TDM dm(file);
    ASSERT_TRUE(dm.ConectaDatosSqlite());
    // Every one of these is refused. "  " and "€$%" clean to nothing, csvdataset is reserved in
    // any case, and "Table" upper-cases to the keyword TABLE.
    for (const char *refused : {"ORDER", "2024", "  ", "€$%", "csvdataset", "Table"})
        EXPECT_THROW(dm.CreateTableSqlite(QString::fromUtf8(refused)), EKxError) << refused;

    const QString hostile = "x'); DROP TABLE DEF_TABLES;--";
    // Cleaning reduces the text to XDROPTABLEDEFTABLES, an ordinary name, so the table is made and
    // nothing in the text runs.
    const int32_t id = dm.CreateTableSqlite(hostile);
    ASSERT_GT(id, 0);
    EXPECT_EQ(dm.GetTableID("XDROPTABLEDEFTABLES"), id);
    // Quotes and blanks go, so the stored name is QUOTEDNAME.
    const int32_t quoted = dm.CreateTableSqlite("\"Quoted\" 'name'");
    EXPECT_EQ(dm.GetTableID("QUOTEDNAME"), quoted);
    // "QUOTED-NAME" also cleans to QUOTEDNAME, so it is refused as a repeat.
    EXPECT_THROW(dm.CreateTableSqlite("QUOTED-NAME"), EKxError); // the same NAME
    // The field text cleans and upper-cases to ADELETEFROMDEFFIELDS.
    const int32_t field = dm.AddFieldSqlite(id, "a\"]); DELETE FROM DEF_FIELDS;--", 0, 20);
    EXPECT_EQ(dm.GetFieldID("ADELETEFROMDEFFIELDS", id), field);
    // The last five show what a field may not have: a keyword name, a leading digit, width 256
    // where 20 was accepted, kind 8 where the other calls use 0 to 7, and a table key that does
    // not exist.
    EXPECT_THROW(dm.AddFieldSqlite(id, "select", 1, 0), EKxError);
    EXPECT_THROW(dm.AddFieldSqlite(id, "1st", 1, 0), EKxError);
    EXPECT_THROW(dm.AddFieldSqlite(id, "long", 0, 256), EKxError);
    EXPECT_THROW(dm.AddFieldSqlite(id, "kind", 8, 0), EKxError);
    EXPECT_THROW(dm.AddFieldSqlite(999, "lost", 1, 0), EKxError);
    // Values are bound: lookups with hostile texts find nothing and change nothing.
    EXPECT_EQ(dm.GetTableID(hostile), 0);
    EXPECT_EQ(dm.GetTableID("' OR 1=1 --"), 0);
    EXPECT_EQ(dm.GetFilterID("'; DROP TABLE DEF_FILTROS_CAB;--", id), 0);
    // Closes the module's connection before the file is inspected through another one.
    dm.ParaConexion();

    // Only the two accepted tables joined the catalogue, and every catalogue table is still there.
    EXPECT_EQ(TablesOf(file), QStringList(CatalogueTables) << "QUOTEDNAME" << "XDROPTABLEDEFTABLES");
    Peer p(file);
    // USR_NAME keeps the typed text with its punctuation, upper-cased; NAME holds the cleaned
    // form.
    EXPECT_EQ(p.Column("SELECT USR_NAME FROM DEF_TABLES ORDER BY ID_TABLE"),
              QStringList({"X'); DROP TABLE DEF_TABLES;--", "\"QUOTED\" 'NAME'"}));
    EXPECT_EQ(p.Column("SELECT USR_NAME || '|' || TYPE || '|' || DECIM FROM DEF_FIELDS"),
              QStringList({"A\"]); DELETE FROM DEF_FIELDS;--|0|20"}));
    // The data table holds the key column ID_TABLE and the one field made, under its cleaned name.
    EXPECT_EQ(p.Column("SELECT name FROM pragma_table_info('XDROPTABLEDEFTABLES')"),
              QStringList({"ID_TABLE", "ADELETEFROMDEFFIELDS"}));
}

// A refused name of 10,000 characters is named in its message by its beginning only, and a
// table that does not open is listed the same way.
TEST_F(DataModule, MessagesShowTheBeginningOfALongName)
{
    TDM dm(file);
    ASSERT_TRUE(dm.ConectaDatosSqlite());
    // 1 + 9999 gives a name of 10,000 characters.
    const QString longName = "T" + QString(9999, QChar('a'));
    const int32_t id = dm.CreateTableSqlite("Short");
    dm.AddFieldSqlite(id, "Code", 0, 10);
    struct Case {
        const char *What;
        std::function<void()> Run;
    } cases[] = {
        {"table name", [&] { dm.CreateTableSqlite(longName); }},
        {"field name", [&] { dm.AddFieldSqlite(id, longName, 1, 0); }},
        {"field of a dataset",
         [&] {
             // Opens the real table and then asks it for a field it does not have.
             TKXDataTable t("SHORT", id, "Short", &dm);
             t.SetDatabaseName(file);
             t.SetTableName("SHORT");
             t.Open();
             t.FieldByName(longName);
         }},
    };
    for (const Case &c : cases) {
        try {
            c.Run();
            ADD_FAILURE() << c.What << ": not refused";
        } catch (const EKxError &e) {
            const QString text = QString::fromUtf8(e.what());
            // The message is cut to well under the name's 10,000 characters.
            EXPECT_LT(text.size(), 200) << c.What;
            // Case is ignored because the module may upper-case the name. Finding its opening
            // characters shows the name is cut from the front, not left out.
            EXPECT_TRUE(text.contains("TAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA", Qt::CaseInsensitive)) << c.What << ": " << e.what();
        }
    }

    // A catalogue row whose table is gone: its long caption is shortened in the list.
    dm.ParaConexion();
    {
        // Drops the data table but keeps its catalogue row, then gives that row the long caption.
        // Splicing the name into the SQL works here only because it holds nothing but letters.
        Peer p(file);
        p.Exec("DROP TABLE SHORT");
        p.Exec(QStringLiteral("UPDATE DEF_TABLES SET USR_NAME = '%1'").arg(longName));
    }
    zt::RequireGuiApp();
    TKXCustomLab lab;
    lab.SetDataMod(&dm);
    // Loading cannot open SHORT, so it names the table by its caption in one shortened message.
    dm.CargaDatos(lab);
    ASSERT_EQ(prompts.Errors().size(), 1);
    EXPECT_TRUE(prompts.Errors()[0].startsWith("ERROR OPENNING TABLE T"));
    EXPECT_LT(prompts.Errors()[0].size(), 200);
}

// Another program holding the file past the wait: the message says so, not that the file is
// no database; once it lets go the file opens.
TEST_F(DataModule, ALockedDatabaseIsSaidToBeInUse)
{
    {
        // The first start makes the catalogue and closes it when the block ends.
        TDM first(file);
        ASSERT_TRUE(first.ConectaDatosSqlite());
    }
    Peer other(file);
    // The open exclusive transaction keeps every other connection from reading the file until it
    // ends.
    other.Exec("BEGIN EXCLUSIVE; INSERT INTO DEF_FONTS(NAME) VALUES ('Held')");
    TDM dm(file);
    // Connecting fails once the module stops waiting for the lock.
    EXPECT_FALSE(dm.ConectaDatosSqlite());
    EXPECT_TRUE(dm.LastError().startsWith("Another program is using the database")) << dm.LastError().toStdString();
    // A locked file must not be reported as one that is not a database.
    EXPECT_FALSE(dm.LastError().contains("cannot be read as a database"));
    // ROLLBACK releases the lock and throws away the 'Held' row.
    other.Exec("ROLLBACK");
    // The same module, after failing, connects on a second try.
    EXPECT_TRUE(dm.ConectaDatosSqlite()) << dm.LastError().toStdString();
}

// ---------------------------------------------------------------------------------------
// Lookups

class DataCatalogue : public DataModule {
protected:
    std::unique_ptr<TDM> dm;
    // Keys of the catalogue rows made in SetUp, for the checks to compare against.
    int32_t customers = 0, lines = 0, products = 0, orphan = 0;

    void SetUp() override
    {
        DataModule::SetUp();
        zt::RequireGuiApp();
        dm = std::make_unique<TDM>(file);
        ASSERT_TRUE(dm->ConectaDatosSqlite()) << dm->LastError().toStdString();
        // Keys follow creation order: CUSTOMERS 1, ORDERLINES 2, PRODUCTS 3, GONE 4, ORPHAN 5. A
        // second argument makes the new table the linked table of that key.
        customers = dm->CreateTableSqlite("Customers");
        lines = dm->CreateTableSqlite("Order lines", customers);
        products = dm->CreateTableSqlite("Products");
        const int32_t gone = dm->CreateTableSqlite("Gone");
        orphan = dm->CreateTableSqlite("Orphan", gone);
        // Name, Born and Photo use kinds 0, 2 and 5; kind 2 is later loaded as a date field.
        dm->AddFieldSqlite(customers, "Name", 0, 30);
        dm->AddFieldSqlite(customers, "Born", 2, 0);
        dm->AddFieldSqlite(customers, "Photo", 5, 0);
        dm->AddFieldSqlite(lines, "Item", 0, 20);
        dm->AddFieldSqlite(lines, "Qty", 1, 0);
        dm->AddFieldSqlite(products, "Code", 0, 13);
        dm->AddFieldSqlite(orphan, "Note", 3, 0);
        // The main table of ORPHAN goes, leaving its linked table behind.
        Peer p(file);
        // Removes GONE's catalogue row and its data table, leaving ORPHAN pointing at a main table
        // that is not there.
        p.Exec(QStringLiteral("DELETE FROM DEF_TABLES WHERE ID_TABLE = %1; DROP TABLE GONE").arg(gone));
        // BORN holds day numbers: 45352.0 and 45000.5.
        p.Exec("INSERT INTO CUSTOMERS(NAME, BORN) VALUES ('Ann', 45352.0), ('Bob', 45000.5)");
        // ID_PARENT ties each line to a customer's key: Ann (1) has a1 and a2, Bob (2) has b1.
        p.Exec("INSERT INTO ORDERLINES(ID_PARENT, ITEM, QTY) VALUES (1, 'a1', 1), (2, 'b1', 2), (1, 'a2', 3)");
        // The doubled quote stores the name Only 'Ann' for table 1.
        p.Exec("INSERT INTO DEF_FILTROS_CAB(ID_TABLE, NOMBRE, CREADA) VALUES (1, 'Only ''Ann''', 'now')");
    }
};

TEST_F(DataCatalogue, LookupsFindKeysOrAnswerZero)
{
    EXPECT_EQ(dm->GetTableID("CUSTOMERS"), customers);
    EXPECT_EQ(dm->GetTableID("NOPE"), 0);
    // Starts at -1 to show that GetDetailId overwrites it. The call answers the linked table's
    // stored name and puts its key here.
    int32_t detail = -1;
    EXPECT_EQ(dm->GetDetailId(customers, detail), "ORDERLINES");
    EXPECT_EQ(detail, lines);
    // A table with no linked table answers an empty name and a key of 0.
    EXPECT_EQ(dm->GetDetailId(products, detail), "");
    EXPECT_EQ(detail, 0);
    // Field lookups are limited to the given table, so QTY is found under lines and not under
    // customers.
    EXPECT_GT(dm->GetFieldID("QTY", lines), 0);
    EXPECT_EQ(dm->GetFieldID("QTY", customers), 0);
    // Filters are found by name and table together.
    EXPECT_EQ(dm->GetFilterID("Only 'Ann'", customers), 1);
    EXPECT_EQ(dm->GetFilterID("Only 'Ann'", products), 0);

    // Main tables by shown name with their linked table; a linked table whose main table is
    // gone is listed nowhere.
    TTableIDList items;
    // The stale entry must be cleared by the call, not kept.
    items.emplace_back("stale", TTableID{});
    dm->GetTableNames(items);
    // Two entries: CUSTOMERS, which carries ORDERLINES as its linked table, and PRODUCTS. ORPHAN
    // appears nowhere because its main table's row was deleted.
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].first, "CUSTOMERS");
    EXPECT_EQ(items[0].second.ID, customers);
    EXPECT_EQ(items[0].second.Name, "CUSTOMERS");
    EXPECT_EQ(items[0].second.ID_Detail, lines);
    EXPECT_EQ(items[0].second.NameDetail, "ORDERLINES");
    // The linked table's shown name keeps the space typed in "Order lines".
    EXPECT_EQ(items[0].second.UserDetail, "ORDER LINES");
    EXPECT_EQ(items[1].first, "PRODUCTS");
    EXPECT_EQ(items[1].second.ID_Detail, 0);
}

TEST_F(DataCatalogue, LookupErrorsDoNotEscape)
{
    Peer p(file);
    // Removes a catalogue table behind the module's back, so its next filter lookup fails inside
    // the database.
    p.Exec("DROP TABLE DEF_FILTROS_CAB");
    int32_t id = -1;
    // The failed lookup answers 0 instead of throwing.
    EXPECT_NO_THROW(id = dm->GetFilterID("Only 'Ann'", customers));
    EXPECT_EQ(id, 0);
    p.Exec("ALTER TABLE DEF_TABLES RENAME TO OLD_TABLES");
    TTableIDList items;
    EXPECT_NO_THROW(dm->GetTableNames(items));
    // A failed listing leaves the list empty.
    EXPECT_TRUE(items.empty());
    EXPECT_NO_THROW(id = dm->GetTableID("CUSTOMERS"));
    EXPECT_EQ(id, 0);
    // Each failure is shown once, with the database's reason.
    const QStringList errors = prompts.Errors();
    // Three failed lookups, three messages, each carrying the database's own text.
    ASSERT_EQ(errors.size(), 3);
    EXPECT_TRUE(errors[0].contains("no such table: DEF_FILTROS_CAB")) << errors[0].toStdString();
    EXPECT_TRUE(errors[1].contains("no such table: DEF_TABLES")) << errors[1].toStdString();
    EXPECT_TRUE(errors[2].contains("no such table: DEF_TABLES")) << errors[2].toStdString();
}

TEST_F(DataCatalogue, CompactaDatos)
{
    Peer p(file);
    // Writes about 200 kB and drops it again, leaving free pages that make the file larger than
    // its data.
    p.Exec("CREATE TABLE FILLER(X BLOB); INSERT INTO FILLER VALUES (zeroblob(200000)); DROP TABLE FILLER");
    const qint64 before = QFileInfo(file).size();
    // VACUUM rebuilds the file without the free pages, so it shrinks and answers true.
    EXPECT_TRUE(dm->CompactaDatos());
    EXPECT_LT(QFileInfo(file).size(), before);
    // The data survives the rebuild: PRODUCTS keeps its key.
    EXPECT_EQ(dm->GetTableID("PRODUCTS"), products);
    prompts.ExpectMessages(0);
    // Inside a transaction of its own connection VACUUM cannot run: reported, false.
    TKXTransaction t(dm->Handle());
    EXPECT_FALSE(dm->CompactaDatos());
    ASSERT_EQ(prompts.Errors().size(), 1);
    EXPECT_TRUE(prompts.Errors()[0].contains("VACUUM")) << prompts.Errors()[0].toStdString();
}

// ---------------------------------------------------------------------------------------
// The catalogue load

QStringList FieldNames(const TKXFields &Fields)
{
    // Writes each field as NAME/CAPTION, with /date added for a number read as a date, e.g.
    // BORN/BORN/date.
    QStringList out;
    for (const auto &f : Fields)
        out << f->Name() + "/" + f->Caption + (f->FloatAsDateTime ? "/date" : "");
    return out;
}

TEST_F(DataCatalogue, CargaDatosBuildsTablesAndDatasetItems)
{
    TKXCustomLab lab;
    lab.SetDataMod(dm.get());
    // An external file's item stays, ahead of the database's.
    TKXDatasetItem &ext = lab.Datasets().Add();
    // An item for an external CSV file; loading keeps it ahead of the database's items.
    ext.SetName("CsvDataSet");
    ext.ExtFileType = TKXExtFileType::efCsv;
    // An item with no table behind it, which loading must remove.
    lab.Datasets().Add().SetName("STALE");

    dm->CargaDatos(lab);

    // One dataset per table with fields: main tables first, in key order.
    std::vector<std::tuple<QString, int32_t, bool>> tables;
    // Records each dataset's name, key (kept in Tag) and whether it opened.
    for (TKXDataTable *t : dm->Tables())
        tables.emplace_back(t->Name(), t->Tag(), t->Active());
    // Main tables come first in key order (1, 3), then linked tables (2, 5). ORPHAN gets a dataset
    // even though no item offers it.
    const std::vector<std::tuple<QString, int32_t, bool>> expected = {
        {"CUSTOMERS", customers, true}, {"PRODUCTS", products, true},
        {"ORDERLINES", lines, true},    {"ORPHAN", orphan, true}};
    EXPECT_EQ(tables, expected);

    // Three items: the CSV one, CUSTOMERS and PRODUCTS. STALE is gone, and ORDERLINES is offered
    // only inside CUSTOMERS.
    ASSERT_EQ(lab.Datasets().Count(), 3);
    EXPECT_EQ(lab.Datasets().Items(0)->Name(), "CsvDataSet");
    const TKXDatasetItem &cust = *lab.Datasets().Items(1);
    EXPECT_EQ(cust.Name(), "CUSTOMERS");
    EXPECT_EQ(cust.BaseName(), "CUSTOMERS");
    EXPECT_EQ(cust.Caption, "CUSTOMERS");
    EXPECT_EQ(cust.ExtFileType, TKXExtFileType::efNone);
    // Kind 2 (BORN) is loaded as a date, kinds 0 and 5 are not.
    EXPECT_EQ(FieldNames(cust.Fields()), QStringList({"NAME/NAME", "BORN/BORN/date", "PHOTO/PHOTO"}));
    EXPECT_EQ(cust.DetailDataset(), "ORDERLINES");
    EXPECT_EQ(cust.DetailBaseName(), "ORDERLINES");
    EXPECT_EQ(FieldNames(cust.DetailFields()), QStringList({"ITEM/ITEM", "QTY/QTY"}));
    const TKXDatasetItem &prod = *lab.Datasets().Items(2);
    EXPECT_EQ(prod.Name(), "PRODUCTS");
    EXPECT_TRUE(prod.DetailDataset().isEmpty());
    EXPECT_EQ(prod.DetailFields().Count(), 0);

    // The linked table follows its main table's current record.
    TKXDataTable *master = dm->GetTableById(customers);
    TKXDataTable *detail = dm->GetTableById(lines);
    ASSERT_TRUE(master && detail);
    // The linked dataset takes its main table as MasterSource; ORPHAN has none.
    EXPECT_EQ(detail->MasterSource(), master);
    EXPECT_EQ(dm->GetTableById(orphan)->MasterSource(), nullptr);
    // On Ann (key 1) the linked table shows a1 and a2. After moving to Bob (key 2) it shows only
    // b1.
    EXPECT_EQ(detail->RecordCount(), 2);
    EXPECT_EQ(detail->FieldByName("ITEM").AsString(), "a1");
    master->Next();
    EXPECT_EQ(master->FieldByName("NAME").AsString(), "Bob");
    EXPECT_EQ(detail->RecordCount(), 1);
    EXPECT_EQ(detail->FieldByName("ITEM").AsString(), "b1");

    // Table operations by name and by key.
    dm->ActivaParaTablaSqlite("PRODUCTS", false);
    EXPECT_FALSE(dm->GetTableById(products)->Active());
    // The lower-case name matches nothing, so PRODUCTS stays closed.
    dm->ActivaParaTablaSqlite("products", true); // names compare exactly
    EXPECT_FALSE(dm->GetTableById(products)->Active());
    // Opens every dataset, and the call with false closes them all again.
    dm->ActivaParaDatos(true);
    EXPECT_TRUE(dm->GetTableById(products)->Active());
    dm->ActivaParaDatos(false);
    for (TKXDataTable *t : dm->Tables())
        EXPECT_FALSE(t->Active()) << t->Name().toStdString();
    // Removing by name drops the dataset itself, leaving 3 of 4.
    dm->RemoveTableSqlite("PRODUCTS");
    EXPECT_EQ(dm->GetTableById(products), nullptr);
    EXPECT_EQ(dm->Tables().size(), 3u);
    // An unknown key answers nullptr.
    EXPECT_EQ(dm->GetTableById(12345), nullptr);
    prompts.ExpectMessages(0);
}

TEST_F(DataCatalogue, CargaDatosKeepsTheBindingWhileItsTableExists)
{
    TKXCustomLab lab;
    lab.SetDataMod(dm.get());
    dm->CargaDatos(lab);
    // Binding the label to CUSTOMERS is what the reloads below must keep or drop.
    lab.SetLinkData(true);
    ASSERT_TRUE(lab.FindDataset("CUSTOMERS", false, false));

    // The reload makes new dataset objects; the label must end up pointing at the new CUSTOMERS
    // and its linked table.
    dm->CargaDatos(lab); // the datasets are made anew
    ASSERT_NE(lab.DataSet(), nullptr);
    EXPECT_EQ(lab.DataSet(), dm->GetTableById(customers));
    EXPECT_EQ(lab.Detail(), dm->GetTableById(lines));

    Peer p(file);
    // With no fields CUSTOMERS gets no dataset, so the label is unbound.
    p.Exec("DELETE FROM DEF_FIELDS WHERE ID_TABLE = 1"); // a table without fields is not offered
    dm->CargaDatos(lab);
    EXPECT_EQ(lab.DataSet(), nullptr);
    EXPECT_EQ(dm->GetTableById(customers), nullptr);
    // Its linked table is still made, linked to nothing, its fields offered nowhere.
    ASSERT_NE(dm->GetTableById(lines), nullptr);
    EXPECT_EQ(dm->GetTableById(lines)->MasterSource(), nullptr);
    // Only PRODUCTS is offered: ORDERLINES, whose main table has no dataset, is not listed, like
    // ORPHAN.
    ASSERT_EQ(lab.Datasets().Count(), 1);
    EXPECT_EQ(lab.Datasets().Items(0)->Name(), "PRODUCTS");
}

TEST_F(DataCatalogue, CargaDatosGoesOnPastTablesThatDoNotOpen)
{
    Peer p(file);
    // The catalogue row stays while its data table is gone, so PRODUCTS cannot be opened.
    p.Exec("DROP TABLE PRODUCTS");
    // A catalogue row edited by hand into a name that is no table's.
    p.Exec("INSERT INTO DEF_TABLES(ID_PARENT, NAME, USR_NAME) VALUES (0, 'X\"; DROP TABLE CUSTOMERS;--', 'EVIL')");
    // Gives EVIL a field so that, apart from its name, it would be loaded like any other table.
    p.Exec("INSERT INTO DEF_FIELDS(ID_TABLE, NAME, USR_NAME, TYPE, DECIM) SELECT ID_TABLE, 'F', 'F', 1, 0"
           " FROM DEF_TABLES WHERE USR_NAME = 'EVIL'");
    TKXCustomLab lab;
    lab.SetDataMod(dm.get());
    dm->CargaDatos(lab);

    // PRODUCTS still gets a dataset, left closed.
    TKXDataTable *missing = dm->GetTableById(products);
    ASSERT_NE(missing, nullptr);
    EXPECT_FALSE(missing->Active());
    EXPECT_TRUE(dm->GetTableById(customers)->Active());
    QStringList names;
    for (const auto &item : lab.Datasets())
        names << item->Name();
    EXPECT_EQ(names, QStringList({"CUSTOMERS", "PRODUCTS"})); // the missing table keeps its item
    // Four datasets: CUSTOMERS, PRODUCTS, ORDERLINES and ORPHAN; EVIL gets none.
    EXPECT_EQ(dm->Tables().size(), 4u);                        // no dataset for the refused name
    // CUSTOMERS still has its 2 rows, so no part of EVIL's name ran as SQL.
    EXPECT_EQ(p.Int("SELECT COUNT(*) FROM CUSTOMERS"), 2);
    // Both are named in one message.
    EXPECT_EQ(prompts.Errors(), QStringList({"ERROR OPENNING TABLE PRODUCTS, EVIL"}));
    prompts.ClearCalls();
    dm->ActivaParaDatos(true);
    // Opening again names only PRODUCTS, since EVIL has no dataset to try.
    EXPECT_EQ(prompts.Errors(), QStringList({"ERROR OPENNING TABLE PRODUCTS"}));
}

TEST_F(DataCatalogue, EmptyCatalogueUnbindsTheLabel)
{
    TKXCustomLab lab;
    lab.SetDataMod(dm.get());
    dm->CargaDatos(lab);
    lab.SetLinkData(true);
    ASSERT_TRUE(lab.FindDataset("CUSTOMERS", false, false));
    Peer p(file);
    // Empties the whole catalogue under the module.
    p.Exec("DELETE FROM DEF_FIELDS; DELETE FROM DEF_TABLES");
    dm->CargaDatos(lab);
    // With nothing left, loading leaves no datasets, no items and no bound dataset.
    EXPECT_TRUE(dm->Tables().empty());
    EXPECT_EQ(lab.Datasets().Count(), 0);
    EXPECT_EQ(lab.DataSet(), nullptr);
}

// Datasets reading through one shared connection keep cursors of their own.
// Another instance deletes a field the program's own way while this one has the table open:
// the next read says that the table was changed, and never shows a field's value under
// another field's name. Opened again, the table is read as it is now.
TEST_F(DataCatalogue, AFieldAnotherInstanceDeletesIsNeverReadFromItsNeighbour)
{
    TKXCustomLab lab;
    lab.SetDataMod(dm.get());
    dm->CargaDatos(lab);
    TKXDataTable *t = dm->GetTableById(customers);
    // CUSTOMERS must have a dataset that opened, or the rest of the test means nothing.
    ASSERT_TRUE(t && t->Active());
    t->First();
    ASSERT_EQ(t->FieldByName("NAME").AsString(), "Ann");
    t->ReleaseRead();

    // A second module on the same file, playing another running copy of the program.
    TDM other(file);
    ASSERT_TRUE(other.ConectaDatosSqlite()) << other.LastError().toStdString();
    // Deletes NAME through the module's own method, which also changes the data table.
    other.DeleteFieldSqlite(other.GetFieldID("NAME", customers));
    try {
        // The next read after the change must throw and must not show BORN's value under NAME.
        t->Next();
        ADD_FAILURE() << "NAME read as " << t->FieldByName("NAME").AsString().toStdString();
    } catch (const EKxError &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith("The table \"CUSTOMERS\" was changed by another program"))
            << e.what();
    }

    // Closing and reopening every dataset reads the table as it is now.
    dm->ActivaParaDatos(false);
    dm->ActivaParaDatos(true);
    t->First();
    EXPECT_EQ(t->FindField("NAME"), nullptr);
    // BORN still reads 45352.0 for Ann and 45000.5 for Bob, as inserted.
    EXPECT_EQ(t->FieldByName("BORN").AsFloat(), 45352.0);
    t->Next();
    EXPECT_EQ(t->FieldByName("BORN").AsFloat(), 45000.5);
    prompts.ExpectMessages(0);
}

TEST_F(DataCatalogue, TablesShareOneReadConnection)
{
    // Opens one read connection. The datasets share it, and it stays alive while any of them holds
    // it.
    auto reader = TKXSqliteDataSet::OpenReadConnection(file);
    TKXSqliteDataSet a("A"), b("B");
    for (TKXSqliteDataSet *ds : {&a, &b}) {
        ds->SetDatabaseName(file);
        ds->SetTableName("ORDERLINES");
        ds->SetSharedConnection(reader);
        ds->Open();
    }
    // An open dataset refuses to change its connection.
    EXPECT_THROW(a.SetSharedConnection(nullptr), EKxError);
    // Moving a to b1, the second row in key order, leaves b on a1: each has its own cursor.
    a.Next();
    EXPECT_EQ(a.FieldByName("ITEM").AsString(), "b1");
    EXPECT_EQ(b.FieldByName("ITEM").AsString(), "a1");
    // Closing a does not disturb b, which goes on to a2, the third row.
    a.Close();
    b.Next();
    b.Next();
    EXPECT_EQ(b.FieldByName("ITEM").AsString(), "a2");
    // Dropping the test's own reference leaves the open dataset working on the connection.
    reader.reset(); // the open dataset keeps the connection
    b.First();
    EXPECT_EQ(b.RecordCount(), 3);
    // Read-only: nothing can be written through it.
    b.Close();
    // With the table name cleared, the dataset uses the SQL text. RETURNING would give rows, but
    // the read-only connection refuses the INSERT, so Open throws.
    b.SetSQL("INSERT INTO ORDERLINES(ITEM) VALUES ('x') RETURNING ITEM");
    b.SetTableName("");
    EXPECT_THROW(b.Open(), EKxError);
    // A missing file is refused rather than made.
    EXPECT_THROW(TKXSqliteDataSet::OpenReadConnection(dir.filePath("missing.db")), EKxError);
}

// ---------------------------------------------------------------------------------------
// Saved filters

class SavedFilters : public DataModule {
protected:
    std::unique_ptr<TDM> dm;
    // Field keys by cleaned, upper-cased name, e.g. "Año2024" becomes AÑO2024, for building filter
    // lines.
    std::map<QString, int32_t> fields;
    int32_t table = 0;

    void SetUp() override
    {
        DataModule::SetUp();
        dm = std::make_unique<TDM>(file);
        ASSERT_TRUE(dm->ConectaDatosSqlite());
        table = dm->CreateTableSqlite("Stock");
        // One field for each kind 0 to 7, plus a name that ends in digits and one with a combining
        // accent.
        const std::pair<const char *, int> kinds[] = {
            {"Name", 0}, {"Qty", 1}, {"Arrived", 2}, {"Note", 3}, {"Price", 4},
            {"Photo", 5}, {"Cost", 6}, {"Sold", 7}, {"Año2024", 1}, {"Cafe\u0301", 0}};
        // Text fields (kind 0) get width 30, the others 2.
        for (const auto &[name, kind] : kinds)
            fields[LimpiaNombre(QString::fromUtf8(name).toUpper())] =
                dm->AddFieldSqlite(table, QString::fromUtf8(name), kind, kind == 0 ? 30 : 2);
        Peer p(file);
        // 45352 is 2024-03-01; 45352.75 is 18:00 that day.
        p.Exec(QString::fromUtf8("INSERT INTO STOCK(NAME, QTY, ARRIVED, NOTE, PRICE, COST, SOLD, AÑO2024, CAFE\u0301) VALUES"
               " ('Ann',    1, 45351.5,  'line 1\nline 2', 3.5,  1.25, 1, 10, 'x'),"
               " ('Dee''s', 5, 45352.0,  'plain',          10,   2.5,  0, 20, 'y'),"
               " ('Bob',    9, 45352.75, NULL,             0.5,  0,    1, 30, 'x'),"
               " ('Cid',    0, 45400.0,  'plain',          -2.5, 99.99, 0, 40, 'z')"));
    }

    // Writes a filter head and its lines straight into the catalogue through another connection,
    // the way a saved filter would already be in the file. Each tuple gives a field name,
    // connector (TIPO), operator (OPERADOR) and value text. It answers the new filter's key.
    int32_t Filter(const QString &Name, const std::vector<std::tuple<const char *, int, int, QString>> &Lines)
    {
        Peer p(file);
        TKXStatement head(p.Db(), "INSERT INTO DEF_FILTROS_CAB(ID_TABLE, NOMBRE, CREADA) VALUES (?, ?, 'now')");
        head.Bind(1, table).Bind(2, Name).Exec();
        const auto id = int32_t(sqlite3_last_insert_rowid(p.Db()));
        TKXStatement line(p.Db(), "INSERT INTO DEF_FILTROS_LIN(ID_FILTRO, ID_FIELD, ORDEN, TIPO, OPERADOR, VALOR)"
                                  " VALUES (?, ?, 0, ?, ?, ?)");
        for (const auto &[field, tipo, op, value] : Lines) {
            const QString key = QString::fromUtf8(field);
            // Flags a case that names a field SetUp did not make.
            EXPECT_TRUE(fields.count(key)) << field;
            line.Bind(1, id).Bind(2, fields[key]).Bind(3, tipo).Bind(4, op).Bind(5, value).Exec();
        }
        return id;
    }

    // The records of STOCK that the expression lets through, by NAME.
    QStringList Apply(const QString &Expression)
    {
        // A fresh dataset on STOCK each time, so no earlier filter remains.
        TKXSqliteDataSet ds("STOCK");
        ds.SetDatabaseName(file);
        ds.SetTableName("STOCK");
        ds.Open();
        ds.SetFilter(Expression);
        ds.SetFiltered(true);
        QStringList names;
        // Collects NAME for every record the filter lets through, in table order.
        for (ds.First(); !ds.Eof(); ds.Next())
            names << ds.FieldByName("NAME").AsString();
        return names;
    }
};

TEST_F(SavedFilters, ExpressionsSelectTheRecords)
{
    TKXFormatSettings us; // m/d/yyyy, h:mm AMPM
    SetDefaultFormatSettings(us);
    // The cases show the operators 0 to 5 as =, >, <, >=, <= and <>. For example "text ordering"
    // keeps names after Bob: Dee's and Cid, but not Ann. A connector of 1 joins a line to the next
    // with OR and 0 with AND; the last line's connector is dropped.
    const struct {
        const char *what;
        std::vector<std::tuple<const char *, int, int, QString>> lines;
        QStringList names;
    } cases[] = {
        {"text with a quote", {{"NAME", 0, 0, "Dee's"}}, {"Dee's"}},
        {"text ordering", {{"NAME", 0, 1, "Bob"}}, {"Dee's", "Cid"}},
        {"integer", {{"QTY", 0, 3, "5"}}, {"Dee's", "Bob"}},
        {"decimal with a comma", {{"PRICE", 0, 2, "3,5"}}, {"Bob", "Cid"}},
        {"negative decimal", {{"PRICE", 0, 4, " -2.5 "}}, {"Cid"}},
        {"currency", {{"COST", 0, 5, "0"}}, {"Ann", "Dee's", "Cid"}},
        {"yes/no", {{"SOLD", 0, 0, "1"}}, {"Ann", "Bob"}},
        {"note as text", {{"NOTE", 0, 0, "plain"}}, {"Dee's", "Cid"}},
        {"short date", {{"ARRIVED", 0, 3, "3/1/2024"}}, {"Dee's", "Bob", "Cid"}},
        {"short date and time", {{"ARRIVED", 0, 0, "3/1/2024 6:00 PM"}}, {"Bob"}},
        {"ISO date and time", {{"ARRIVED", 0, 1, "2024-03-01T12:00"}}, {"Bob", "Cid"}},
        {"name that reads as a number", {{"AÑO2024", 0, 4, "20"}}, {"Ann", "Dee's"}},
        {"name with a combining mark", {{"CAFE\u0301", 0, 0, "x"}}, {"Ann", "Bob"}},
        {"OR then AND: the last connector is dropped",
         {{"NAME", 1, 0, "Ann"}, {"NAME", 0, 0, "Bob"}, {"SOLD", 1, 0, "1"}},
         {"Ann", "Bob"}},
        {"AND then OR", {{"QTY", 0, 1, "0"}, {"SOLD", 1, 0, "0"}, {"NAME", 0, 0, "Cid"}}, {"Dee's", "Cid"}},
    };
    // Builds the expression from the saved filter and applies it to STOCK.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString text = dm->GetTxtFilter(Filter(c.what, c.lines));
        EXPECT_EQ(Apply(text), c.names) << text.toStdString();
    }
}

TEST_F(SavedFilters, ExpressionText)
{
    // A filter with no lines gives an empty text.
    EXPECT_EQ(dm->GetTxtFilter(Filter("empty", {})), "");
    // Single quotes inside a text value are doubled.
    EXPECT_EQ(dm->GetTxtFilter(Filter("one", {{"NAME", 0, 0, "Dee's"}})), " ([NAME] = 'Dee''s' )");
    // "2,50" is written as 2.5. Each line's connector is placed before the next line.
    EXPECT_EQ(dm->GetTxtFilter(Filter("three", {{"NAME", 1, 5, "A"}, {"QTY", 0, 3, "2,50"}, {"SOLD", 1, 0, "0"}})),
              " ([NAME] <> 'A' ) OR  ([QTY] >= 2.5 ) AND  ([SOLD] = 0 )");
    // A connector other than 0 and 1 keeps the one before.
    EXPECT_EQ(dm->GetTxtFilter(Filter("odd", {{"QTY", 1, 0, "1"}, {"QTY", 7, 0, "2"}, {"QTY", 0, 0, "3"}})),
              " ([QTY] = 1 ) OR  ([QTY] = 2 ) OR  ([QTY] = 3 )");
    // Dates are written with a point whatever the decimal separator of the settings.
    TKXFormatSettings eu;
    // Settings with a comma decimal and dot-separated dates.
    eu.DecimalSeparator = ",";
    eu.DateSeparator = ".";
    eu.ShortDateFormat = "dd.mm.yyyy";
    SetDefaultFormatSettings(eu);
    // The date and time reads as 45352.75 and is written with a point even though the settings use
    // a comma.
    EXPECT_EQ(dm->GetTxtFilter(Filter("date", {{"ARRIVED", 0, 0, "01.03.2024 18:00"}})), " ([ARRIVED] = 45352.75 )");
    // Puts back the default settings so later tests do not parse with these.
    SetDefaultFormatSettings(TKXFormatSettings());
}

// Long numbers are written whole: a code of 16 digits or more, a whole number beyond 2^53
// and a decimal of 16 significant digits each select their own record and no other.
TEST_F(SavedFilters, LongNumbersSelectTheirOwnRecord)
{
    {
        // Pairs of neighbouring values, so a number rounded on its way into the text would select
        // the wrong record or both.
        Peer p(file);
        p.Exec("INSERT INTO STOCK(NAME, QTY, PRICE) VALUES"
               " ('Long16', 1234567890123456, 0), ('Long16b', 1234567890123457, 0),"
               " ('Odd53', 9007199254740993, 0), ('Even53', 9007199254740992, 0),"
               " ('Long19', 1234567890123456789, 0), ('Long19b', 1234567890123456788, 0),"
               " ('Exact', 0, 1234567.891234567), ('Near', 0, 1234567.89123457)");
    }
    // 9007199254740993 is one past 2^53 and has no exact double. If it were passed through a
    // double it would become ...992 and match Even53 instead.
    const struct {
        const char *what;
        std::tuple<const char *, int, int, QString> line;
        const char *text;
        QStringList names;
    } cases[] = {
        {"16 digits", {"QTY", 0, 0, "1234567890123456"}, " ([QTY] = 1234567890123456 )", {"Long16"}},
        {"beyond 2^53", {"QTY", 0, 0, "9007199254740993"}, " ([QTY] = 9007199254740993 )", {"Odd53"}},
        {"19 digits", {"QTY", 0, 0, "1234567890123456789"}, " ([QTY] = 1234567890123456789 )", {"Long19"}},
        {"signed", {"QTY", 0, 2, " -1 "}, " ([QTY] < -1 )", {}},
        {"whole decimal", {"PRICE", 0, 0, "1234567890123456,0"}, " ([PRICE] = 1234567890123456 )", {}},
        {"16 significant digits", {"PRICE", 0, 0, "1234567.891234567"}, " ([PRICE] = 1234567.891234567 )",
         {"Exact"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString text = dm->GetTxtFilter(Filter(c.what, {c.line}));
        EXPECT_EQ(text, QString::fromLatin1(c.text));
        EXPECT_EQ(Apply(text), c.names) << text.toStdString();
    }
}

TEST_F(SavedFilters, ConditionsThatCannotBeWrittenAreRefusedByName)
{
    // An image field, operator 6, an empty number, a number in a foreign format, "yes" for a
    // yes/no, and an impossible date and hour are each refused.
    const struct {
        const char *what;
        std::tuple<const char *, int, int, QString> line;
    } cases[] = {
        {"image", {"PHOTO", 0, 0, "x"}},
        {"operator", {"QTY", 0, 6, "1"}},
        {"empty number", {"QTY", 0, 0, ""}},
        {"not a number", {"PRICE", 0, 0, "1.234,5"}},
        {"yes/no", {"SOLD", 0, 0, "yes"}},
        {"date", {"ARRIVED", 0, 0, "13/45/2024"}},
        {"time", {"ARRIVED", 0, 0, "3/1/2024 25:00"}},
    };
    for (const auto &c : cases) {
        const QString name = QStringLiteral("bad %1").arg(c.what);
        try {
            const QString text = dm->GetTxtFilter(Filter(name, {c.line}));
            ADD_FAILURE() << c.what << " gave " << text.toStdString();
        } catch (const EKxError &e) {
            // The message names the filter in single quotes.
            EXPECT_NE(QString::fromUtf8(e.what()).indexOf("'" + name + "'"), -1) << e.what();
        }
    }
    // A field name edited by hand into one that would end the bracketed name early.
    {
        Peer p(file);
        // The "]" in this NAME would end [QTY] early and add an OR condition, so building the
        // expression must throw.
        p.Exec(QStringLiteral("INSERT INTO DEF_FIELDS(ID_TABLE, NAME, USR_NAME, TYPE, DECIM)"
                              " VALUES (%1, 'QTY] = 1 OR [NAME', 'ODD', 1, 0)").arg(table));
        // Registers the new field under ODD so Filter can use it.
        fields["ODD"] = int32_t(p.Int("SELECT MAX(ID_FIELD) FROM DEF_FIELDS"));
    }
    EXPECT_THROW(dm->GetTxtFilter(Filter("odd name", {{"ODD", 0, 0, "1"}})), EKxError);
    // A condition whose field was deleted drops out.
    const int32_t id = Filter("deleted field", {{"QTY", 0, 0, "1"}, {"NAME", 0, 0, "Ann"}});
    Peer p(file);
    // The QTY condition's field row is deleted, so only the NAME condition is written.
    p.Exec(QStringLiteral("DELETE FROM DEF_FIELDS WHERE ID_FIELD = %1").arg(fields["QTY"]));
    EXPECT_EQ(dm->GetTxtFilter(id), " ([NAME] = 'Ann' )");
}

} // namespace
