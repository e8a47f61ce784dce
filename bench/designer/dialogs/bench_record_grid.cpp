// The record grid of the label properties dialog's Data page on tables of 100,000 and
// 1,000,000 rows.
// - Open: the dialog made and opened on the Data page until the grid has painted its first
//   records. The goal is under 100 ms on the larger table, flat in the table's size but for
//   the one count of the table (counter: counts, the record counts the page asked the table
//   for in one opening; the table answers from its last count while nothing was committed).
// - OpenAfterChange: the same with a row changed by another connection before each opening,
//   so the table is counted anew each time: what the first opening costs.
// - Last: "Last" pressed on a freshly opened page, until the grid has painted the last
//   records. The goal is under 300 ms on the larger table, with the memory the page holds
//   the same for both sizes (counters: rows held, and the growth of the resident set).
#include "component/KXLab.h"
#include "data/KXSqliteDataset.h"
#include "dialogs/KXPropLab.h"
#include "dialogs/KXRecordModel.h"

#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>

#include "BenchApp.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <map>
#include <memory>

#include <unistd.h>

namespace {

using namespace kx;

// Resident memory of the process, megabytes.
double ResidentMB()
{
    long pages = 0, resident = 0;
    if (FILE *f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return double(resident) * double(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// The table, telling how often it was counted.
class CountedTable : public TKXSqliteDataSet {
public:
    using TKXSqliteDataSet::TKXSqliteDataSet;
    int Counts = 0;

protected:
    int64_t DoRecordCount() override
    {
        ++Counts;
        return TKXSqliteDataSet::DoRecordCount();
    }
};

// A database with a table of Rows customers, the data module holding it, a label bound to it.
struct Fixture {
    QTemporaryDir Dir;
    QObject Module;
    CountedTable *Table = nullptr;
    designer::TKXLab Lab;
    QString Error;
    QString File;

    // Another program's commit: one row changed.
    void Touch() const
    {
        sqlite3 *db = nullptr;
        if (sqlite3_open(File.toUtf8().constData(), &db) == SQLITE_OK)
            sqlite3_exec(db, "UPDATE CUSTOMERS SET QTY = QTY + 1 WHERE ID_TABLE = 1", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }

    explicit Fixture(int Rows)
    {
        const QString file = Dir.filePath(QStringLiteral("bench.db"));
        File = file;
        sqlite3 *db = nullptr;
        if (sqlite3_open(file.toUtf8().constData(), &db) != SQLITE_OK) {
            Error = QStringLiteral("cannot create the database");
            return;
        }
        const QByteArray sql =
            "CREATE TABLE CUSTOMERS(ID_TABLE INTEGER PRIMARY KEY AUTOINCREMENT, NAME VARCHAR(40),"
            " CITY VARCHAR(30), PRICE REAL, QTY INTEGER, BORN DATE, NOTE VARCHAR(80));"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
            QByteArray::number(Rows) +
            ") INSERT INTO CUSTOMERS(NAME, CITY, PRICE, QTY, BORN, NOTE)"
            " SELECT 'Customer ' || i, 'City ' || (i % 97), i * 0.25, i % 1000,"
            " date('1950-01-01', '+' || (i % 20000) || ' days'), 'Note for record ' || i FROM n;";
        char *err = nullptr;
        if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, &err) != SQLITE_OK)
            Error = QString::fromUtf8(err ? err : "insert failed");
        sqlite3_free(err);
        sqlite3_close(db);

        Table = new CountedTable(QStringLiteral("CUSTOMERS"), &Module);
        Table->SetDatabaseName(file);
        Table->SetTableName(QStringLiteral("CUSTOMERS"));
        Table->Open();
        TKXDatasetItem &item = Lab.Datasets().Add();
        item.SetName(QStringLiteral("CUSTOMERS"));
        item.SetBaseName(QStringLiteral("CUSTOMERS"));
        item.Caption = QStringLiteral("Customers");
        Lab.SetDataMod(&Module);
        Lab.NewLabel();
        Lab.SetLinkData(true);
        Lab.FindDataset(QStringLiteral("CUSTOMERS"), false, false);
    }
};

Fixture &Data(int Rows)
{
    static std::map<int, std::unique_ptr<Fixture>> made;
    auto &f = made[Rows];
    if (!f)
        f = std::make_unique<Fixture>(Rows);
    return *f;
}

void OpenPage(benchmark::State &State, bool Changed)
{
    RequireBenchApp();
    const int rows = int(State.range(0));
    Fixture &f = Data(rows);
    if (!f.Error.isEmpty()) {
        State.SkipWithError(f.Error.toStdString().c_str());
        return;
    }
    int counts = 0, shown = 0;
    QString first;
    for (auto _ : State) {
        if (Changed) {
            State.PauseTiming();
            f.Table->ReleaseRead();
            f.Touch();
            State.ResumeTiming();
        }
        f.Table->Counts = 0;
        auto dlg = std::make_unique<designer::TFPropLab>();
        dlg->resize(600, 520);
        dlg->Ini(&f.Lab, 3);
        dlg->show();
        const QPixmap grid = dlg->dbgrdData->grab(); // the first records painted
        benchmark::DoNotOptimize(grid.cacheKey());

        State.PauseTiming();
        counts = f.Table->Counts;
        shown = dlg->RecordModel()->rowCount();
        first = dlg->RecordModel()->data(dlg->RecordModel()->index(0, 0)).toString();
        dlg->reject();
        dlg.reset();
        QCoreApplication::processEvents();
        State.ResumeTiming();
    }
    if (shown != rows || first != QStringLiteral("1"))
        State.SkipWithError("the grid did not show the table");
    State.counters["counts"] = counts;
}

void BM_RecordGridOpen(benchmark::State &State) { OpenPage(State, false); }
void BM_RecordGridOpenAfterChange(benchmark::State &State) { OpenPage(State, true); }
BENCHMARK(BM_RecordGridOpen)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_RecordGridOpenAfterChange)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_RecordGridLast(benchmark::State &State)
{
    RequireBenchApp();
    const int rows = int(State.range(0));
    Fixture &f = Data(rows);
    if (!f.Error.isEmpty()) {
        State.SkipWithError(f.Error.toStdString().c_str());
        return;
    }
    int held = 0, current = -1;
    double growth = 0;
    QString last;
    for (auto _ : State) {
        State.PauseTiming();
        auto dlg = std::make_unique<designer::TFPropLab>();
        dlg->resize(600, 520);
        dlg->Ini(&f.Lab, 3);
        dlg->show();
        QCoreApplication::processEvents();
        const double before = ResidentMB();
        State.ResumeTiming();

        dlg->NavLast->click(); // the button as a press of it runs
        const QPixmap grid = dlg->dbgrdData->grab(); // the last records painted
        benchmark::DoNotOptimize(grid.cacheKey());

        State.PauseTiming();
        growth = std::max(growth, ResidentMB() - before);
        held = dlg->RecordModel()->HeldRows();
        current = dlg->dbgrdData->currentIndex().row();
        last = dlg->RecordModel()->data(dlg->RecordModel()->index(rows - 1, 0)).toString();
        dlg->reject();
        dlg.reset();
        State.ResumeTiming();
    }
    if (current != rows - 1 || last != QString::number(rows))
        State.SkipWithError("Last did not show the last record");
    State.counters["rows held"] = held;
    State.counters["resident growth MB"] = growth;
}
BENCHMARK(BM_RecordGridLast)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
