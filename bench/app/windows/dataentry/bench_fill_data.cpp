// The data entry window on a table of 100,000 records (a text, an integer, a date-time, a
// decimal and a yes/no field), on the path a person takes: the window opened to its first
// painted screen (goal 150 ms), a jump to the last record (300 ms), a sort by a column from
// its title (500 ms) and a post of one changed field (20 ms); the process's resident memory
// after opening the window on 10,000 and on 100,000 records shows that it does not grow
// with the table.
#include "BenchApp.h"

#include "data/KXDataModule.h"
#include "data/KXTableModel.h"
#include "windows/dataentry/KXFillData.h"

#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <fstream>
#include <unistd.h>

using namespace kx;
using Nav = TFFillData::TNavButton;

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

// A database with one table ITEMS of Rows records.
QString Database(int Rows)
{
    const QString file = WorkDir().filePath(QStringLiteral("items_%1.db").arg(Rows));
    if (QFile::exists(file))
        return file;
    TDM dm(file);
    if (!dm.ConectaDatosSqlite())
        std::abort();
    const int32_t t = dm.CreateTableSqlite("Items");
    dm.AddFieldSqlite(t, "Name", 0, 40);
    dm.AddFieldSqlite(t, "Qty", 1, 0);
    dm.AddFieldSqlite(t, "Made", 2, 0);
    dm.AddFieldSqlite(t, "Price", 4, 2);
    dm.AddFieldSqlite(t, "Done", 7, 0);
    Exec(dm.Handle(), QStringLiteral("WITH RECURSIVE s(v) AS (SELECT 1 UNION ALL SELECT v + 1 FROM s WHERE v < %1)"
                                     " INSERT INTO ITEMS(NAME, QTY, MADE, PRICE, DONE)"
                                     " SELECT 'item ' || ((v * 7919) % %1), v % 1000, 45000 + v / 100.0, v / 8.0, v % 2"
                                     " FROM s")
                          .arg(Rows));
    return file;
}

long ResidentKiB()
{
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

void Paint(TFFillData &F)
{
    F.grab(); // renders every child as a screen would
}

void BM_OpenFirstScreen(benchmark::State &State)
{
    RequireBenchApp();
    TDM dm(Database(int(State.range(0))));
    if (!dm.ConectaDatosSqlite())
        std::abort();
    const long before = ResidentKiB();
    long after = 0;
    for (auto _ : State) {
        TFFillData f(dm, nullptr);
        f.show();
        Paint(f);
        if (f.Model()->rowCount() != State.range(0))
            State.SkipWithError("the table did not open");
        State.PauseTiming();
        after = std::max(after, ResidentKiB());
        State.ResumeTiming();
    }
    State.counters["resident_growth_KiB"] = double(after - before);
}

// One window on 100,000 records for the steps inside it.
struct TOpen {
    TOpen() : dm(Database(100000))
    {
        RequireBenchApp();
        if (!dm.ConectaDatosSqlite())
            std::abort();
        form = std::make_unique<TFFillData>(dm, nullptr);
        form->show();
        Paint(*form);
    }
    TDM dm;
    std::unique_ptr<TFFillData> form;
};

void BM_JumpToLast(benchmark::State &State)
{
    TOpen w;
    for (auto _ : State) {
        State.PauseTiming();
        w.form->NavClick(Nav::nbFirst);
        Paint(*w.form);
        State.ResumeTiming();
        w.form->NavClick(Nav::nbLast);
        Paint(*w.form);
    }
    if (w.form->CurrentRow() != 99999)
        State.SkipWithError("not on the last record");
}

void BM_SortByColumn(benchmark::State &State)
{
    TOpen w;
    QHeaderView *titles = w.form->DBGridData->horizontalHeader();
    int column = 0;
    for (auto _ : State) {
        // The name, then the decimal number, each from a click on its title.
        column = column == 0 ? 3 : 0;
        emit titles->sectionClicked(column);
        Paint(*w.form);
    }
    if (w.form->Model()->SortColumn() != column)
        State.SkipWithError("not sorted");
}

void BM_PostOneField(benchmark::State &State)
{
    TOpen w;
    w.form->NavClick(Nav::nbLast);
    auto *qty = dynamic_cast<QLineEdit *>(w.form->Editor(false, "QTY"));
    int n = 0;
    for (auto _ : State) {
        qty->setText(QString::number(++n));
        w.form->NavClick(Nav::nbPost);
        Paint(*w.form);
    }
    if (w.form->Model()->State() != TKXTableModel::TState::Browse)
        State.SkipWithError("not posted");
}

} // namespace

BENCHMARK(BM_OpenFirstScreen)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JumpToLast)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortByColumn)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PostOneField)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
