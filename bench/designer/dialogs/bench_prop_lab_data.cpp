// The label properties dialog opened on its Data page over a 100,000-row SQLite table, from
// creating the dialog to its first screen painted: the table list, the binding, the record
// count, the grid's first batch of records, and the paint. The goal is under 100 ms.
//
//   Open:   the table is open already, as the data module leaves its tables.
//   Closed: the table is closed and the label opens it (OpenCloseData).
//
// With --pages=DIR the program writes a picture of each of the four pages into DIR instead
// (PropLab0.png .. PropLab3.png), for a person to look at; run it under Xvfb with
// QT_QPA_PLATFORM=xcb to see the real window style.
#include "component/KXLab.h"
#include "data/KXSqliteDataset.h"
#include "dialogs/KXPropLab.h"
#include "dialogs/KXRecordModel.h"

#include <QDir>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>

#include "BenchApp.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstring>
#include <memory>

namespace {

using namespace kx;

constexpr int Rows = 100000;

// The database, the data module holding the table, and a label bound to it; made once.
struct Fixture {
    QTemporaryDir Dir;
    QObject Module;
    TKXSqliteDataSet *Table = nullptr;
    designer::TKXLab Lab;
    QString Error;

    Fixture()
    {
        const QString file = Dir.filePath(QStringLiteral("bench.db"));
        sqlite3 *db = nullptr;
        if (sqlite3_open(file.toUtf8().constData(), &db) != SQLITE_OK) {
            Error = QStringLiteral("cannot create the database");
            return;
        }
        const char *sql =
            "CREATE TABLE CUSTOMERS(ID_TABLE INTEGER PRIMARY KEY AUTOINCREMENT, NAME VARCHAR(40),"
            " CITY VARCHAR(30), PRICE REAL, QTY INTEGER, BORN DATE, NOTE VARCHAR(80));"
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000)"
            " INSERT INTO CUSTOMERS(NAME, CITY, PRICE, QTY, BORN, NOTE)"
            " SELECT 'Customer ' || i, 'City ' || (i % 97), i * 0.25, i % 1000,"
            " date('1950-01-01', '+' || (i % 20000) || ' days'), 'Note for record ' || i FROM n;";
        char *err = nullptr;
        if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK)
            Error = QString::fromUtf8(err ? err : "insert failed");
        sqlite3_free(err);
        sqlite3_close(db);

        Table = new TKXSqliteDataSet(QStringLiteral("CUSTOMERS"), &Module);
        Table->SetDatabaseName(file);
        Table->SetTableName(QStringLiteral("CUSTOMERS"));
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

Fixture &Data()
{
    static Fixture f;
    return f;
}

void FirstScreen(benchmark::State &State, bool Open)
{
    RequireBenchApp();
    Fixture &f = Data();
    if (!f.Error.isEmpty()) {
        State.SkipWithError(f.Error.toStdString().c_str());
        return;
    }
    f.Lab.SetOpenCloseData(!Open);
    int shownRows = 0;
    int count = 0;
    for (auto _ : State) {
        State.PauseTiming();
        if (Open)
            f.Table->Open();
        else
            f.Table->Close();
        State.ResumeTiming();

        auto dlg = std::make_unique<designer::TFPropLab>();
        dlg->resize(600, 520);
        dlg->Ini(&f.Lab, 3);
        dlg->show();
        const QPixmap screen = dlg->grab(); // paints every widget of the page
        benchmark::DoNotOptimize(screen.cacheKey());

        State.PauseTiming();
        shownRows = dlg->RecordModel()->HeldRows();
        count = f.Lab.PrintInfo()->NumLabs();
        dlg->reject();
        dlg.reset();
        State.ResumeTiming();
    }
    if (count != Rows || shownRows > designer::TKXRecordModel::BatchSize)
        State.SkipWithError("the page did not show the table");
    State.counters["records"] = count;
    State.counters["rows read"] = shownRows;
}

void BM_DataPageFirstScreen_Open(benchmark::State &State) { FirstScreen(State, true); }
void BM_DataPageFirstScreen_Closed(benchmark::State &State) { FirstScreen(State, false); }

BENCHMARK(BM_DataPageFirstScreen_Open)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_DataPageFirstScreen_Closed)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Pictures of the four pages.
int WritePages(const QString &Folder)
{
    RequireBenchApp();
    Fixture &f = Data();
    if (!f.Error.isEmpty())
        return 1;
    f.Table->Open();
    for (const char *name : {"Serial", "Batch"})
        f.Lab.NewCounter()->Name = QString::fromLatin1(name);
    f.Lab.Measure()->SetLabelName(QStringLiteral("Shipping labels"));
    f.Lab.Frame()->SetStyle(TKXFrameStyle::fsOneLine);
    f.Lab.BackSurf()->SetColor(0xC0FFC0);
    f.Lab.SetShowMargins(true);
    QDir().mkpath(Folder);
    for (int page = 0; page < 4; ++page) {
        designer::TFPropLab dlg;
        dlg.Ini(&f.Lab, page);
        dlg.show();
        if (page == 3)
            dlg.dbgrdData->setCurrentIndex(dlg.RecordModel()->index(2, 1));
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        const QString file = QDir(Folder).filePath(QStringLiteral("PropLab%1.png").arg(page));
        if (!dlg.grab().save(file))
            return 1;
        dlg.reject();
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--pages=", 8) == 0)
            return WritePages(QString::fromLocal8Bit(argv[i] + 8));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
