// Backups, restores and compaction of the label-data database on real files: dated names,
// a consistent copy while another connection writes, failures that say why, restores that
// refuse what is not a label-data database and leave the database as it was, a journal left
// beside the database that does not leak into the restored data, and the catalogue loaded
// again afterwards.
#include "EditorFixture.h"
#include "ScriptedPrompts.h"

#include "core/KXError.h"
#include "data/KXDataModule.h"
#include "data/KXDatabaseCopy.h"
#include "data/KXSqlite.h"
#include "ribbon/KXDataCommands.h"
#include "settings/KXOpcions.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

using namespace kx;

namespace {

QByteArray Digest(const QString &File)
{
    QFile f(File);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << File.toStdString();
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// A connection of the test's own.
class Peer {
public:
    explicit Peer(const QString &File)
    {
        EXPECT_EQ(sqlite3_open(File.toUtf8().constData(), &FDb), SQLITE_OK);
        sqlite3_busy_timeout(FDb, 20000);
    }
    ~Peer() { sqlite3_close(FDb); }
    void Exec(const QString &Sql)
    {
        char *err = nullptr;
        EXPECT_EQ(sqlite3_exec(FDb, Sql.toUtf8().constData(), nullptr, nullptr, &err), SQLITE_OK)
            << (err ? err : "") << " in " << Sql.toStdString();
        sqlite3_free(err);
    }
    QString Text(const QString &Sql)
    {
        TKXStatement q(FDb, Sql);
        return q.Step() ? q.Text(0) : QString();
    }

private:
    sqlite3 *FDb = nullptr;
};

class DatabaseCopy : public ::testing::Test {
protected:
    DatabaseCopy()
    {
        zt::RequireWidgetApp();
        EXPECT_TRUE(dir.isValid());
        file = dir.filePath("Data/zantor_data.db");
        dm.SetDatabaseFile(file);
        EXPECT_TRUE(dm.ConectaDatosSqlite()) << dm.LastError().toStdString();
        const int32_t t = dm.CreateTableSqlite("Items");
        dm.AddFieldSqlite(t, "Name", 0, 30);
        Peer(file).Exec("INSERT INTO ITEMS(NAME) VALUES ('first'), ('second')");
        options.DataFile = "zantor_data.db";
        options.UserBackupData = dir.filePath("Backup");
    }
    // The dated name of a backup made today.
    QString Dated(const QString &Suffix = {}) const
    {
        const QDate d = QDate::currentDate();
        return QStringLiteral("zantor_data_%1_%2_%3%4.db").arg(d.day()).arg(d.month()).arg(d.year()).arg(Suffix);
    }

    QTemporaryDir dir;
    QString file;
    TDM dm{QString()};
    TOpcions options;
};

TEST_F(DatabaseCopy, CopiesGetDatedNamesAndNoMakesNone)
{
    zt::TKXScriptedPrompts prompts;
    prompts.AnswerMessage(idNo);
    EXPECT_FALSE(CopyDataExecute(dm, options));
    EXPECT_FALSE(QDir(options.UserBackupData).exists());

    prompts.AnswerMessage(idYes);
    prompts.AnswerMessage(idYes);
    EXPECT_TRUE(CopyDataExecute(dm, options));
    EXPECT_TRUE(CopyDataExecute(dm, options));
    EXPECT_EQ(QDir(options.UserBackupData).entryList(QDir::Files, QDir::Name),
              (QStringList{Dated(), Dated("_1")}));
    EXPECT_EQ(prompts.Infos(), (QStringList{"Backup database created", "Backup database created"}));
    EXPECT_EQ(Peer(options.UserBackupData + "/" + Dated("_1")).Text("SELECT group_concat(NAME) FROM ITEMS"),
              "first,second");
    // The name rule, dates without leading zeros.
    EXPECT_EQ(QFileInfo(BackupFileName("/nowhere", "zantor_data.db", QDate(2024, 3, 4))).fileName(),
              "zantor_data_4_3_2024.db");
}

// A writer adds a row to two tables in one transaction, over and over: every copy holds a
// whole number of those transactions and passes SQLite's integrity check.
// The backup folder the person chose in the program options is where copies go, not the
// default one; the default serves only while none is chosen.
TEST_F(DatabaseCopy, TheChosenBackupFolderWinsOverTheDefault)
{
    options.PathBackupData = dir.filePath("Data/Backup");
    options.UserBackupData = dir.filePath("Chosen");
    zt::TKXScriptedPrompts prompts;
    prompts.AnswerMessage(idYes);
    ASSERT_TRUE(CopyDataExecute(dm, options)) << prompts.Errors().join(' ').toStdString();
    EXPECT_EQ(QDir(dir.filePath("Chosen")).entryList(QDir::Files), QStringList{Dated()});
    EXPECT_FALSE(QDir(options.PathBackupData).exists());

    options.UserBackupData.clear();
    prompts.AnswerMessage(idYes);
    ASSERT_TRUE(CopyDataExecute(dm, options)) << prompts.Errors().join(' ').toStdString();
    EXPECT_EQ(QDir(options.PathBackupData).entryList(QDir::Files), QStringList{Dated()});
    EXPECT_EQ(QDir(dir.filePath("Chosen")).entryList(QDir::Files), QStringList{Dated()});
}

// Run by PartialCopiesOfAKilledBackupGoAtTheNextCopyAndNothingElse in a process of its own,
// which is killed while the copy waits for the database.
TEST_F(DatabaseCopy, CopyToBeKilled)
{
    const char *source = std::getenv("ZT_KILLED_COPY_SOURCE");
    const char *target = std::getenv("ZT_KILLED_COPY_TARGET");
    if (!source || !target)
        GTEST_SKIP() << "run by PartialCopiesOfAKilledBackupGoAtTheNextCopyAndNothingElse only";
    BackupDatabase(QString::fromUtf8(source), QString::fromUtf8(target));
    ADD_FAILURE() << "the copy ended before it was killed";
}

// A backup killed while it copies leaves its partial copy (and, killed while writing, the
// copy's journal) in the backup folder. The next copy removes those of the program's own that
// have not been written for a minute; a younger one may be another instance's copy under way,
// and every other file stays.
TEST_F(DatabaseCopy, PartialCopiesOfAKilledBackupGoAtTheNextCopyAndNothingElse)
{
    const QString folder = options.UserBackupData;
    ASSERT_TRUE(QDir().mkpath(folder));
    {
        // A real copy, held up by another connection's lock, killed once its file is there.
        Peer lock(file);
        lock.Exec("BEGIN EXCLUSIVE");
        QProcess copy;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("ZT_KILLED_COPY_SOURCE", file);
        env.insert("ZT_KILLED_COPY_TARGET", BackupFileName(folder, options.DataFile));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        copy.setProcessEnvironment(env);
        copy.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=DatabaseCopy.CopyToBeKilled"});
        ASSERT_TRUE(copy.waitForStarted());
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (QDir(folder).entryList({"*.partial"}, QDir::Files).isEmpty() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        copy.kill();
        ASSERT_TRUE(copy.waitForFinished());
        lock.Exec("COMMIT");
    }
    const QStringList killed = QDir(folder).entryList({"*.partial"}, QDir::Files);
    ASSERT_EQ(killed.size(), 1) << "the copy left its partial file";
    const QString partial = folder + "/" + killed[0];
    const auto write = [&](const QString &Name) {
        QFile f(folder + "/" + Name);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << Name.toStdString();
        f.write("x");
    };
    const auto age = [&](const QString &Path) {
        const time_t then = ::time(nullptr) - 3600;
        const struct utimbuf times{then, then};
        EXPECT_EQ(::utime(QFile::encodeName(Path).constData(), &times), 0) << Path.toStdString();
    };
    write(killed[0] + "-journal"); // killed while it wrote
    const QStringList ours = {killed[0], killed[0] + "-journal", "zantor_data_1_2_2024_3.db.0badf00d.partial"};
    write(ours[2]);
    const QStringList others = {
        "zantor_data_1_2_2024.db",                          // a backup
        "zantor_data_1_2_2024.db.0123abcd.partial.old",     // not named as a copy names it
        "zantor_data_1_2_2024.db.0123abcd9.partial",
        "zantor_data_1_2_2024.db.0123ABCD.partial",
        "zantor_data.db.0123abcd.partial",
        "other_1_2_2024.db.0123abcd.partial",                // another database's
        "notes.partial",
    };
    for (const QString &name : others)
        write(name);
    // A link named as a copy is not followed, nor removed.
    const QString outside = dir.filePath("outside.db");
    ASSERT_TRUE(QFile(outside).open(QIODevice::WriteOnly));
    ASSERT_EQ(::symlink(QFile::encodeName(outside).constData(),
                        QFile::encodeName(folder + "/zantor_data_2_2_2024.db.00000000.partial").constData()),
              0);
    for (const QString &name : ours + others)
        age(folder + "/" + name);
    age(outside);
    write("zantor_data_5_2_2024.db.0a0b0c0d.partial"); // young: another instance's copy under way

    EXPECT_EQ(RemoveStalePartialCopies(folder, options.DataFile, std::chrono::seconds(7200)), 0)
        << "none is two hours old";
    zt::TKXScriptedPrompts prompts;
    prompts.AnswerMessage(idYes);
    ASSERT_TRUE(CopyDataExecute(dm, options)) << prompts.Errors().join(' ').toStdString();
    QStringList expected = others;
    // ... and the new backup, under the dated name the killed copy aimed at.
    expected << "zantor_data_2_2_2024.db.00000000.partial" << "zantor_data_5_2_2024.db.0a0b0c0d.partial" << Dated();
    expected.sort();
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::System | QDir::Hidden, QDir::Name), expected);
    EXPECT_TRUE(QFileInfo::exists(outside));
}

TEST_F(DatabaseCopy, BackupIsOneConsistentStateWhileAnotherConnectionWrites)
{
    Peer(file).Exec("CREATE TABLE A(N INTEGER); CREATE TABLE B(N INTEGER, PAD BLOB);");
    std::atomic<bool> stop{false};
    std::atomic<int> written{0};
    std::thread writer([&] {
        Peer w(file);
        for (int i = 0; !stop; ++i) {
            w.Exec(QStringLiteral("BEGIN IMMEDIATE; INSERT INTO A VALUES (%1);"
                                  " INSERT INTO B VALUES (%1, randomblob(3000)); COMMIT")
                       .arg(i));
            ++written;
            // A breath between transactions, as any writer takes: in rollback-journal
            // mode a writer committing back to back without one shuts every reader out.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    while (written < 50)
        std::this_thread::yield();
    for (int copy = 0; copy < 4; ++copy) {
        const QString target = dir.filePath(QStringLiteral("Backup/copy%1.db").arg(copy));
        ASSERT_NO_THROW(BackupDatabase(file, target));
        Peer c(target);
        EXPECT_EQ(c.Text("PRAGMA integrity_check"), "ok");
        EXPECT_EQ(c.Text("SELECT (SELECT COUNT(*) FROM A) = (SELECT COUNT(*) FROM B)"
                         " AND (SELECT MAX(N) FROM A) = (SELECT MAX(N) FROM B)"),
                  "1");
        EXPECT_GT(c.Text("SELECT COUNT(*) FROM A").toInt(), 0);
    }
    stop = true;
    writer.join();
}

TEST_F(DatabaseCopy, AFailedCopySaysWhyAndLeavesNothing)
{
    // The backup folder's place is taken by a file.
    ASSERT_TRUE(QFile(dir.filePath("Blocked")).open(QIODevice::WriteOnly));
    options.UserBackupData = dir.filePath("Blocked/Backup");
    zt::TKXScriptedPrompts prompts;
    prompts.AnswerMessage(idYes);
    EXPECT_FALSE(CopyDataExecute(dm, options));
    ASSERT_EQ(prompts.Errors().size(), 1);
    EXPECT_TRUE(prompts.Errors()[0].startsWith("The database copy was not made: The folder")) << prompts.Errors()[0].toStdString();
    EXPECT_TRUE(prompts.Errors()[0].contains("cannot be made"));

    // A name that is taken is not overwritten.
    const QString taken = dir.filePath("taken.db");
    ASSERT_TRUE(QFile(taken).open(QIODevice::WriteOnly));
    EXPECT_THROW(BackupDatabase(file, taken), EKxError);
    EXPECT_EQ(QFileInfo(taken).size(), 0);
    EXPECT_EQ(QDir(dir.path()).entryList({"*.partial*"}, QDir::Files), QStringList{});
}

TEST_F(DatabaseCopy, RestoreRefusesWhatIsNotALabelDatabaseAndLeavesTheDatabase)
{
    const QString text = dir.filePath("notes.db");
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("just some text, not a database\n");
    }
    const QString foreign = dir.filePath("foreign.db");
    Peer(foreign).Exec("CREATE TABLE T(X); INSERT INTO T VALUES (1)");
    const struct {
        QString File;
        const char *Reason;
    } cases[] = {
        {text, "is not an SQLite database"},
        {foreign, "is not a label-data database"},
        {file, "is the database in use"},
        {dir.filePath("missing.db"), "does not exist"},
    };
    zt::EditorOnLabel ed;
    const QByteArray before = Digest(file);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Reason);
        zt::TKXScriptedPrompts prompts;
        prompts.AnswerOpen(c.File);
        EXPECT_FALSE(RecoverDataExecute(dm, *ed.Lab, options));
        ASSERT_EQ(prompts.Errors().size(), 1);
        EXPECT_TRUE(prompts.Errors()[0].contains(c.Reason)) << prompts.Errors()[0].toStdString();
        EXPECT_EQ(Digest(file), before);
        EXPECT_FALSE(QDir(options.UserBackupData).exists()); // nothing was backed up either
    }
}

// A journal that a crash left beside the database belongs to the old content: SQLite deals
// with it when the database is opened for the restore, so it never lands on the new pages.
TEST_F(DatabaseCopy, RestoreGivesTheCopyExactlyDespiteALeftoverJournal)
{
    zt::EditorOnLabel ed;
    dm.CargaDatos(*ed.Lab);
    // The copy to restore: ITEMS with its two rows and a table OLDONLY.
    const int32_t old = dm.CreateTableSqlite("OldOnly");
    dm.AddFieldSqlite(old, "Code", 0, 5);
    const QString copy = dir.filePath("copy.db");
    BackupDatabase(file, copy);

    // The database goes on: OLDONLY dropped, many rows changed. A journal of one of those
    // changes is kept and put back beside the database after its commit.
    auto goOnWithJournal = [&] {
        Peer p(file);
        p.Exec("PRAGMA cache_size = 2; DELETE FROM DEF_FIELDS WHERE ID_TABLE IN (SELECT ID_TABLE FROM DEF_TABLES"
               " WHERE NAME = 'OLDONLY'); DELETE FROM DEF_TABLES WHERE NAME = 'OLDONLY'; DROP TABLE IF EXISTS OLDONLY;");
        p.Exec("WITH RECURSIVE s(v) AS (SELECT 1 UNION ALL SELECT v + 1 FROM s WHERE v < 3000)"
               " INSERT INTO ITEMS(NAME) SELECT 'row ' || v FROM s");
        p.Exec("BEGIN; UPDATE ITEMS SET NAME = NAME || ' changed'");
        QFile journal(file + "-journal");
        EXPECT_TRUE(journal.open(QIODevice::ReadOnly));
        const QByteArray bytes = journal.readAll();
        journal.close();
        EXPECT_GT(bytes.size(), 512);
        p.Exec("COMMIT");
        QFile out(file + "-journal");
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    };
    auto expectCopy = [&] {
        Peer restored(file);
        EXPECT_EQ(restored.Text("PRAGMA integrity_check"), "ok");
        EXPECT_EQ(restored.Text("SELECT group_concat(NAME) FROM ITEMS"), "first,second");
        EXPECT_EQ(restored.Text("SELECT group_concat(NAME) FROM DEF_TABLES ORDER BY NAME"), "ITEMS,OLDONLY");
        EXPECT_FALSE(QFile::exists(file + "-journal"));
    };

    // The restore alone, with every connection closed.
    for (TKXDataTable *t : dm.Tables()) {
        t->Close();
        t->SetSharedConnection(nullptr);
    }
    dm.ParaConexion();
    goOnWithJournal();
    ASSERT_NO_THROW(RestoreDatabase(copy, file));
    expectCopy();

    // The command.
    goOnWithJournal();
    zt::TKXScriptedPrompts prompts;
    prompts.AnswerOpen(copy);
    prompts.AnswerMessage(idYes);
    ASSERT_TRUE(RecoverDataExecute(dm, *ed.Lab, options)) << prompts.Errors().join(' ').toStdString();
    EXPECT_EQ(prompts.Infos(), QStringList{"Copy database recovered"});
    EXPECT_EQ(prompts.Calls()[1].Text, "Replace current database zantor_data.db?");
    // A backup of the database that was replaced.
    EXPECT_EQ(QDir(options.UserBackupData).entryList(QDir::Files), QStringList{Dated()});

    expectCopy();
    // The label's datasets are the restored catalogue's.
    QStringList names;
    for (int i = 0; i < ed.Lab->Datasets().Count(); ++i)
        names << ed.Lab->Datasets().Items(i)->Name();
    names.sort();
    EXPECT_EQ(names, (QStringList{"ITEMS", "OLDONLY"}));
}

TEST_F(DatabaseCopy, RestoreStopsWhenTheDatabaseInUseCannotBeKept)
{
    zt::EditorOnLabel ed;
    const QString copy = dir.filePath("copy.db");
    BackupDatabase(file, copy);
    Peer(file).Exec("INSERT INTO ITEMS(NAME) VALUES ('third')");
    const QByteArray before = Digest(file);
    ASSERT_TRUE(QFile(dir.filePath("Blocked")).open(QIODevice::WriteOnly));
    options.UserBackupData = dir.filePath("Blocked/Backup");
    zt::TKXScriptedPrompts prompts;
    prompts.AnswerOpen(copy);
    prompts.AnswerMessage(idYes);
    EXPECT_FALSE(RecoverDataExecute(dm, *ed.Lab, options));
    ASSERT_EQ(prompts.Errors().size(), 1);
    EXPECT_TRUE(prompts.Errors()[0].startsWith("The database was not replaced:")) << prompts.Errors()[0].toStdString();
    EXPECT_EQ(Digest(file), before);
}

TEST_F(DatabaseCopy, CompactionShrinksTheFileAndSaysSo)
{
    Peer(file).Exec("WITH RECURSIVE s(v) AS (SELECT 1 UNION ALL SELECT v + 1 FROM s WHERE v < 20000)"
                    " INSERT INTO ITEMS(NAME) SELECT printf('%.30c', 'x') FROM s;"
                    "DELETE FROM ITEMS WHERE ID_TABLE > 2");
    const qint64 before = QFileInfo(file).size();
    zt::TKXScriptedPrompts prompts;
    EXPECT_TRUE(CompactExecute(dm, options));
    EXPECT_EQ(prompts.Infos(), QStringList{"DATABASE : [zantor_data.db] COMPACTED"});
    EXPECT_LT(QFileInfo(file).size(), before / 4);
    EXPECT_TRUE(dm.Connected()); // the tables are open again
    EXPECT_EQ(Peer(file).Text("SELECT group_concat(NAME) FROM ITEMS"), "first,second");
}

} // namespace
