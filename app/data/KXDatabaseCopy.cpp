#include "data/KXDatabaseCopy.h"

#include "core/KXError.h"
#include "data/KXDataModule.h"

#include <sqlite3.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>

#include <atomic>
#include <chrono>
#include <exception>
#include <memory>
#include <thread>

namespace kx {

namespace {

// How long a copy waits for another connection's write before it gives up.
constexpr int BusyTimeoutMs = 10000;

using TDb = std::unique_ptr<sqlite3, int (*)(sqlite3 *)>;

TDb Open(const QString &File, int Flags)
{
    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(File.toUtf8().constData(), &db, Flags, nullptr);
    TDb owned(db, sqlite3_close_v2);
    if (rc != SQLITE_OK)
        throw EKxError(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(File),
                                                    QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)))
                           .toStdString());
    // Waits for another connection's write in short steps: in rollback-journal mode a
    // reader gets in only between a writer's transactions, and SQLite's own busy timeout
    // sleeps up to 100 ms at a time, missing most of those gaps.
    sqlite3_busy_handler(
        db,
        [](void *, int Count) -> int {
            if (Count >= BusyTimeoutMs) // one millisecond a try
                return 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return 1;
        },
        nullptr);
    return owned;
}

// Copies every page of Source's main database into Dest in one step, which holds Source's
// read lock throughout: the copy is one state of the database. A writer that holds the
// file is waited for.
void CopyPages(sqlite3 *Source, sqlite3 *Dest)
{
    sqlite3_backup *backup = sqlite3_backup_init(Dest, "main", Source, "main");
    if (!backup)
        throw EKxError(sqlite3_errmsg(Dest));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(BusyTimeoutMs);
    int rc = SQLITE_OK;
    for (;;) {
        rc = sqlite3_backup_step(backup, -1);
        if ((rc == SQLITE_BUSY || rc == SQLITE_LOCKED) && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            continue;
        }
        break;
    }
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE)
        throw EKxError(sqlite3_errstr(rc));
}

// Runs Work on a worker thread; the calling thread, when it runs the application's event
// loop, keeps painting meanwhile (user input waits). Work's exception is raised here.
void RunAside(const std::function<void()> &Work)
{
    std::exception_ptr failure;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        try {
            Work();
        } catch (...) {
            failure = std::current_exception();
        }
        done = true;
    });
    QCoreApplication *app = QCoreApplication::instance();
    const bool pump = app && QThread::currentThread() == app->thread();
    while (!done) {
        if (pump)
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 20);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    worker.join();
    if (failure)
        std::rethrow_exception(failure);
}

QString Native(const QString &File)
{
    return QDir::toNativeSeparators(File);
}

} // namespace

QString BackupFileName(const QString &Folder, const QString &DataFile, const QDate &Day)
{
    const QString base = QFileInfo(DataFile).completeBaseName();
    const QString stem = QStringLiteral("%1_%2_%3_%4").arg(base).arg(Day.day()).arg(Day.month()).arg(Day.year());
    const QDir dir(Folder);
    QString name = dir.filePath(stem + QStringLiteral(".db"));
    for (int n = 1; QFileInfo::exists(name); ++n)
        name = dir.filePath(QStringLiteral("%1_%2.db").arg(stem).arg(n));
    return name;
}

int RemoveStalePartialCopies(const QString &Folder, const QString &DataFile, std::chrono::seconds Age)
{
    if (Folder.isEmpty() || DataFile.isEmpty())
        return 0;
    // Exactly the names BackupFileName and BackupDatabase make.
    const QRegularExpression partial(
        QStringLiteral("^%1_\\d+_\\d+_\\d+(_\\d+)?\\.db\\.[0-9a-f]{8}\\.partial(-journal)?$")
            .arg(QRegularExpression::escape(QFileInfo(DataFile).completeBaseName())));
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-Age.count());
    int removed = 0;
    const QFileInfoList found = QDir(Folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QFileInfo &file : found) {
        if (!partial.match(file.fileName()).hasMatch() || !file.isFile() || file.isSymLink())
            continue;
        if (file.lastModified().toUTC() > before)
            continue;
        if (QFile::remove(file.filePath()))
            ++removed;
    }
    return removed;
}

void BackupDatabase(const QString &Source, const QString &Target)
{
    const QFileInfo target(Target);
    // What copies killed before they were whole left beside the backups.
    RemoveStalePartialCopies(target.absolutePath(), QFileInfo(Source).fileName());
    if (!QFileInfo(Source).isFile())
        throw EKxError(("The database " + Native(Source) + " does not exist").toStdString());
    if (!QDir().mkpath(target.absolutePath()))
        throw EKxError(("The folder " + Native(target.absolutePath()) + " cannot be made").toStdString());
    if (target.exists())
        throw EKxError(("A file named " + Native(Target) + " exists already").toStdString());
    // Written under a name of its own beside the target, then renamed: a failure leaves
    // nothing, and a file that appears meanwhile under the target's name is not replaced.
    const QString partial = QStringLiteral("%1.%2.partial").arg(Target).arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
    try {
        RunAside([&] {
            // Read-write, though only read: a journal left beside the database by a crash
            // is rolled back before the copy, as any connection to it would.
            TDb source = Open(Source, SQLITE_OPEN_READWRITE);
            TDb dest = Open(partial, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
            CopyPages(source.get(), dest.get());
            if (sqlite3_close(dest.release()) != SQLITE_OK)
                throw EKxError("the copy could not be closed");
        });
    } catch (const std::exception &e) {
        QFile::remove(partial);
        QFile::remove(partial + QStringLiteral("-journal"));
        throw EKxError(("The copy " + Native(Target) + " was not made: " + QString::fromUtf8(e.what())).toStdString());
    }
    if (!QFile::rename(partial, Target)) {
        QFile::remove(partial);
        throw EKxError(("The copy " + Native(Target) + " was not made: " +
                        (QFileInfo::exists(Target) ? QStringLiteral("a file of that name appeared meanwhile")
                                                   : QStringLiteral("the file could not be renamed")))
                           .toStdString());
    }
}

QString RestoreProblem(const QString &Backup, const QString &Database)
{
    const QFileInfo backup(Backup), database(Database);
    if (!backup.isFile())
        return QStringLiteral("%1 does not exist").arg(Native(Backup));
    if (database.exists() && backup.canonicalFilePath() == database.canonicalFilePath())
        return QStringLiteral("%1 is the database in use").arg(Native(Backup));
    QFile file(Backup);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("%1 cannot be read").arg(Native(Backup));
    if (file.read(16) != QByteArray("SQLite format 3\0", 16))
        return QStringLiteral("%1 is not an SQLite database").arg(Native(Backup));
    file.close();
    try {
        // Read-only: checking a file never changes it (a journal beside it stays unapplied,
        // and reading then fails, which refuses the file).
        TDb db = Open(Backup, SQLITE_OPEN_READONLY);
        if (const QString missing = TDM::CatalogueProblem(db.get()); !missing.isEmpty())
            return QStringLiteral("%1 is not a label-data database (it lacks %2)").arg(Native(Backup), missing);
        sqlite3_stmt *check = nullptr;
        if (sqlite3_prepare_v2(db.get(), "PRAGMA quick_check", -1, &check, nullptr) != SQLITE_OK)
            return QStringLiteral("%1 cannot be read: %2").arg(Native(Backup), QString::fromUtf8(sqlite3_errmsg(db.get())));
        QString verdict;
        if (sqlite3_step(check) == SQLITE_ROW)
            verdict = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(check, 0)));
        else
            verdict = QString::fromUtf8(sqlite3_errmsg(db.get()));
        sqlite3_finalize(check);
        if (verdict != QLatin1String("ok"))
            return QStringLiteral("%1 is damaged: %2").arg(Native(Backup), verdict);
    } catch (const std::exception &e) {
        return QStringLiteral("%1 cannot be read: %2").arg(Native(Backup), QString::fromUtf8(e.what()));
    }
    return {};
}

void RestoreDatabase(const QString &Backup, const QString &Database)
{
    if (const QString why = RestoreProblem(Backup, Database); !why.isEmpty())
        throw EKxError(why.toStdString());
    RunAside([&] {
        TDb source = Open(Backup, SQLITE_OPEN_READONLY);
        // Opening the database for writing lets SQLite roll back a journal left beside it
        // before anything else; the backup then replaces every page.
        TDb dest = Open(Database, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        char *err = nullptr;
        if (sqlite3_exec(dest.get(), "SELECT COUNT(*) FROM sqlite_master", nullptr, nullptr, &err) != SQLITE_OK) {
            // Whatever the old file was, it is replaced whole.
            sqlite3_free(err);
        }
        CopyPages(source.get(), dest.get());
    });
}

} // namespace kx
