// The database copies on a database of about 200 MB: a backup (goal 3 s), with the ticks of
// a 20 ms timer counted meanwhile (the event loop, and so the windows' painting, goes on
// while the copy runs), and a compaction (goal 5 s).
#include "BenchApp.h"

#include "data/KXDataModule.h"
#include "data/KXDatabaseCopy.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>

using namespace kx;

namespace {

QTemporaryDir &WorkDir()
{
    static QTemporaryDir dir;
    return dir;
}

void Exec(sqlite3 *Db, const QString &Sql)
{
    char *err = nullptr;
    if (sqlite3_exec(Db, Sql.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK) {
        fprintf(stderr, "%s\n", err ? err : "?");
        std::abort();
    }
}

// A database of about 200 MB: a catalogue table with 50,000 records of 4 KB each.
QString BigDatabase()
{
    const QString file = WorkDir().filePath(QStringLiteral("big.db"));
    if (QFile::exists(file))
        return file;
    TDM dm(file);
    if (!dm.ConectaDatosSqlite())
        std::abort();
    const int32_t t = dm.CreateTableSqlite("Photos");
    dm.AddFieldSqlite(t, "Name", 0, 40);
    dm.AddFieldSqlite(t, "Picture", 5, 0);
    Exec(dm.Handle(), QStringLiteral("WITH RECURSIVE s(v) AS (SELECT 1 UNION ALL SELECT v + 1 FROM s WHERE v < 50000)"
                                     " INSERT INTO PHOTOS(NAME, PICTURE) SELECT 'photo ' || v, randomblob(4000) FROM s"));
    return file;
}

void BM_Backup200MB(benchmark::State &State)
{
    RequireBenchApp();
    const QString source = BigDatabase();
    // Ticks of a 20 ms timer while the copy runs: the event loop (and painting) goes on.
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(20);
    int n = 0;
    double seconds = 0;
    for (auto _ : State) {
        const QString target = WorkDir().filePath(QStringLiteral("copy%1.db").arg(++n));
        QElapsedTimer t;
        t.start();
        BackupDatabase(source, target);
        seconds += t.elapsed() / 1000.0;
        State.PauseTiming();
        QFile::remove(target);
        State.ResumeTiming();
    }
    State.counters["MB"] = double(QFileInfo(source).size()) / 1e6;
    State.counters["event_loop_ticks_per_s"] = seconds > 0 ? ticks / seconds : 0;
}

void BM_Compact200MB(benchmark::State &State)
{
    RequireBenchApp();
    const QString source = BigDatabase();
    const QString work = WorkDir().filePath(QStringLiteral("compact.db"));
    for (auto _ : State) {
        State.PauseTiming();
        QFile::remove(work);
        QFile::copy(source, work);
        TDM dm(work);
        if (!dm.ConectaDatosSqlite())
            std::abort();
        // A quarter of the records deleted: there is something to give back.
        Exec(dm.Handle(), QStringLiteral("DELETE FROM PHOTOS WHERE ID_TABLE % 4 = 0"));
        State.ResumeTiming();
        if (!dm.CompactaDatos())
            State.SkipWithError("compaction failed");
    }
}

} // namespace

BENCHMARK(BM_Backup200MB)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Compact200MB)->Unit(benchmark::kMillisecond)->Iterations(2);

BENCHMARK_MAIN();
