// Defining data, on the paths a person takes, each beside the sqlite3 shell where the work
// is the database's own:
//   - the define-data window on 200 tables of 30 fields with 500 filters, opened and painted
//     (goal: 100 ms);
//   - deleting a field of a 100,000-record table (goal: 1 s, and within 1.2x of the same
//     ALTER TABLE ... DROP COLUMN timed by the shell);
//   - the filter editor on a filter of 50 conditions, opened and painted (goal: 100 ms);
//   - a 3-condition saved filter on a 100,000-record table: the first record it lets through
//     (goal: 200 ms) and the number of records (goal: 500 ms, and within 3x of the same
//     SELECT COUNT(*) ... WHERE with bound values timed by the shell).
// The shell's figures are its own ".timer" real times, reported as manual time.
#include "BenchApp.h"

#include "data/KXDataModule.h"
#include "data/KXSqlite.h"
#include "data/KXSqliteDataset.h"
#include "windows/datadef/KXAddData.h"
#include "windows/datadef/KXEdFiltro.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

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
        fprintf(stderr, "%s\n%s\n", err ? err : "", qPrintable(Sql.left(300)));
        std::abort();
    }
}

// 200 main tables of 30 fields (the eight kinds in turn) and 500 filters of 3 conditions,
// written straight into the catalogue in one transaction.
QString WideCatalogue()
{
    const QString file = WorkDir().filePath("wide.db");
    if (QFile::exists(file))
        return file;
    TDM dm(file);
    if (!dm.ConectaDatosSqlite())
        std::abort();
    sqlite3 *db = dm.Handle();
    Exec(db, "BEGIN");
    TKXStatement table(db, "INSERT INTO DEF_TABLES(ID_PARENT, NAME, USR_NAME) VALUES (0, ?, ?)");
    TKXStatement field(db, "INSERT INTO DEF_FIELDS(ID_TABLE, NAME, USR_NAME, TYPE, DECIM) VALUES (?, ?, ?, ?, 20)");
    TKXStatement filter(db, "INSERT INTO DEF_FILTROS_CAB(ID_TABLE, NOMBRE, CREADA) VALUES (?, ?, 'now')");
    for (int t = 1; t <= 200; ++t) {
        QString columns;
        table.Bind(1, QStringLiteral("T%1").arg(t)).Bind(2, QStringLiteral("TABLE %1").arg(t)).Exec();
        for (int f = 1; f <= 30; ++f) {
            const int kind = f % 8;
            field.Bind(1, t).Bind(2, QStringLiteral("F%1").arg(f)).Bind(3, QStringLiteral("FIELD %1").arg(f))
                .Bind(4, kind)
                .Exec();
            columns += QStringLiteral(",F%1 %2").arg(f).arg(ColumnTypeOfKind(kind, 20));
        }
        Exec(db, QStringLiteral("CREATE TABLE T%1(ID_TABLE INTEGER PRIMARY KEY AUTOINCREMENT%2)").arg(t).arg(columns));
    }
    for (int f = 0; f < 500; ++f)
        filter.Bind(1, 1 + f % 200).Bind(2, QStringLiteral("Filter %1").arg(f)).Exec();
    Exec(db, "INSERT INTO DEF_FILTROS_LIN(ID_FILTRO, ID_FIELD, ORDEN, TIPO, OPERADOR, VALOR)"
             " SELECT ID_FILTRO, (ID_TABLE - 1) * 30 + 1, 0, 0, 1, '5' FROM DEF_FILTROS_CAB");
    Exec(db, "COMMIT");
    return file;
}

// BIG: CODE text, QTY integer, PRICE decimal, SOLD yes/no, NOTE text; 100,000 records; the
// filter "Three" (QTY > 500 AND PRICE < 250.5 AND SOLD = 0) and the filter "Fifty" of 50
// conditions. Made once; each delete-field run works on a copy.
QString BigTable()
{
    const QString file = WorkDir().filePath("big.db");
    if (QFile::exists(file))
        return file;
    TDM dm(file);
    if (!dm.ConectaDatosSqlite())
        std::abort();
    const int32_t t = dm.CreateTableSqlite("Big");
    const int32_t code = dm.AddFieldSqlite(t, "Code", 0, 20);
    const int32_t qty = dm.AddFieldSqlite(t, "Qty", 1, 0);
    const int32_t price = dm.AddFieldSqlite(t, "Price", 4, 2);
    const int32_t sold = dm.AddFieldSqlite(t, "Sold", 7, 0);
    dm.AddFieldSqlite(t, "Note", 0, 100);
    sqlite3 *db = dm.Handle();
    Exec(db, "BEGIN");
    TKXStatement row(db, "INSERT INTO BIG(CODE, QTY, PRICE, SOLD, NOTE) VALUES (?, ?, ?, ?, ?)");
    for (int64_t i = 0; i < 100000; ++i) // 64 bits: i * 104729 passes 2^31
        row.Bind(1, QStringLiteral("C%1").arg(i)).Bind(2, (i * 7919) % 1000).Bind(3, double((i * 104729) % 100000) / 100.0)
            .Bind(4, i % 3 == 0 ? 1 : 0)
            .Bind(5, QStringLiteral("a note of some length for record %1").arg(i))
            .Exec();
    Exec(db, "COMMIT");
    auto line = [](int32_t Field, int Op, const char *Value) {
        TDM::TKXFilterLine l;
        l.New = true;
        l.IdField = Field;
        l.Operador = Op;
        l.Valor = Value;
        return l;
    };
    dm.WriteFilterLines(dm.AddFilterSqlite(t, "Three"), {line(qty, 1, "500"), line(price, 2, "250.5"), line(sold, 0, "0")});
    std::vector<TDM::TKXFilterLine> fifty;
    const int32_t fields[] = {code, qty, price, sold};
    for (int i = 0; i < 50; ++i)
        fifty.push_back(line(fields[i % 4], i % 4 == 3 ? 0 : i % 6, i % 4 == 0 ? "C1" : i % 4 == 3 ? "1" : "5"));
    dm.WriteFilterLines(dm.AddFilterSqlite(t, "Fifty"), fifty);
    return file;
}

// The shell's own time of Sql on File, in seconds; -1 when it failed.
double ShellSeconds(const QString &File, const QString &Sql)
{
    QProcess sh;
    sh.start("sqlite3", {"-batch", File});
    if (!sh.waitForStarted())
        return -1;
    sh.write((".parameter init\n.parameter set :q 500\n.parameter set :p 250.5\n.parameter set :s 0\n"
              ".timer on\n" + Sql + ";\n")
                 .toUtf8());
    sh.closeWriteChannel();
    sh.waitForFinished(120000);
    const QString out = QString::fromUtf8(sh.readAllStandardOutput());
    const QRegularExpressionMatch m = QRegularExpression(R"(Run Time: real ([0-9.]+))").match(out);
    return m.hasMatch() ? m.captured(1).toDouble() : -1;
}

void BM_DefineDataWindow(benchmark::State &State)
{
    RequireBenchApp();
    TDM dm(WideCatalogue());
    if (!dm.ConectaDatosSqlite())
        std::abort();
    int entries = 0;
    for (auto _ : State) {
        TFAddData form(dm);
        form.show();
        benchmark::DoNotOptimize(form.grab());
        entries = form.TVData->topLevelItemCount();
    }
    if (entries != 200)
        State.SkipWithError("the tree is not whole");
}

// A fresh copy of the big table's file for each run: the copy is not timed.
QString FreshCopy()
{
    const QString copy = WorkDir().filePath("big_copy.db");
    QFile::remove(copy);
    if (!QFile::copy(BigTable(), copy))
        std::abort();
    return copy;
}

void BM_DeleteField(benchmark::State &State)
{
    for (auto _ : State) {
        State.PauseTiming();
        const QString copy = FreshCopy();
        auto dm = std::make_unique<TDM>(copy);
        if (!dm->ConectaDatosSqlite())
            std::abort();
        const int32_t note = dm->GetFieldID("NOTE", dm->GetTableID("BIG"));
        State.ResumeTiming();
        dm->DeleteFieldSqlite(note);
        State.PauseTiming();
        dm.reset();
        State.ResumeTiming();
    }
}

void BM_DropColumnShell(benchmark::State &State)
{
    for (auto _ : State) {
        const QString copy = FreshCopy();
        const double s = ShellSeconds(copy, "ALTER TABLE BIG DROP COLUMN NOTE");
        if (s < 0)
            State.SkipWithError("the shell failed");
        State.SetIterationTime(s);
    }
}

void BM_FilterEditorOpen(benchmark::State &State)
{
    RequireBenchApp();
    TDM dm(BigTable());
    if (!dm.ConectaDatosSqlite())
        std::abort();
    const int32_t table = dm.GetTableID("BIG");
    const int32_t filter = dm.GetFilterID("Fifty", table);
    int rows = 0;
    for (auto _ : State) {
        TFEdFiltro editor(dm);
        editor.Iniciar(table, filter, "Fifty");
        editor.show();
        benchmark::DoNotOptimize(editor.grab());
        rows = editor.RowCount();
    }
    if (rows != 50)
        State.SkipWithError("not every condition is shown");
}

// The table's dataset with the saved filter "Three" applied, as a print run applies it.
std::unique_ptr<TKXSqliteDataSet> FilteredBig(TDM &Dm)
{
    auto ds = std::make_unique<TKXSqliteDataSet>("BIG");
    ds->SetDatabaseName(Dm.DatabaseFile());
    ds->SetTableName("BIG");
    ds->Open();
    ds->SetFilter(Dm.GetTxtFilter(Dm.GetFilterID("Three", Dm.GetTableID("BIG"))));
    ds->SetFiltered(true);
    return ds;
}

void BM_FilterFirstRecord(benchmark::State &State)
{
    TDM dm(BigTable());
    if (!dm.ConectaDatosSqlite())
        std::abort();
    for (auto _ : State) {
        auto ds = FilteredBig(dm);
        ds->First();
        benchmark::DoNotOptimize(ds->FieldByName("CODE").AsString());
    }
}

void BM_FilterCount(benchmark::State &State)
{
    TDM dm(BigTable());
    if (!dm.ConectaDatosSqlite())
        std::abort();
    int64_t n = 0;
    for (auto _ : State) {
        auto ds = FilteredBig(dm);
        n = ds->RecordCount();
    }
    State.counters["records"] = double(n);
}

void BM_FilterCountShell(benchmark::State &State)
{
    const QString file = BigTable();
    for (auto _ : State) {
        const double s = ShellSeconds(file, "SELECT COUNT(*) FROM BIG WHERE QTY > :q AND PRICE < :p AND SOLD = :s");
        if (s < 0)
            State.SkipWithError("the shell failed");
        State.SetIterationTime(s);
    }
}

} // namespace

BENCHMARK(BM_DefineDataWindow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeleteField)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_DropColumnShell)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);
BENCHMARK(BM_FilterEditorOpen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterFirstRecord)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterCount)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilterCountShell)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

int main(int argc, char **argv)
{
    RequireBenchApp();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
