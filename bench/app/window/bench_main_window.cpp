// The main window's start offscreen: the data root under a temporary XDG data folder, a
// database of 20 tables of 10 fields with 200 font rows, a language file, program.ini with
// ten recent files; timed from constructing the data module and TFMain to the first paint
// of the shown window being processed. The goal is under 300 ms.
#include "BenchApp.h"
#include "component/KXLab.h"
#include "data/KXDataModule.h"
#include "window/KXMainWindow.h"

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdlib>
#include <memory>

using namespace kx;

namespace {

// Dir owns every file the start reads, and it lives as long as this object. Program is the program
// folder handed to TFMain.
struct TStartFolders {
    QTemporaryDir Dir;
    QString Program;
};

void WriteFile(const QString &Name, const QByteArray &Bytes)
{
    // Makes the parent folders first, so a file can go into a folder such as Languages that does
    // not exist yet.
    QDir().mkpath(QFileInfo(Name).absolutePath());
    QFile f(Name);
    if (!f.open(QIODevice::WriteOnly) || f.write(Bytes) != Bytes.size())
        std::abort();
}

TStartFolders &Folders()
{
    // Built once. The environment is set before any TDM or TFMain exists, so the data root
    // resolves under the temporary folder, and ZANTOR_DATA is removed so it cannot point
    // elsewhere.
    static TStartFolders *folders = [] {
        auto *f = new TStartFolders;
        const QString root = f->Dir.path();
        setenv("HOME", qPrintable(root), 1);
        setenv("XDG_DATA_HOME", qPrintable(root + QStringLiteral("/data")), 1);
        setenv("XDG_CONFIG_HOME", qPrintable(root + QStringLiteral("/config")), 1);
        unsetenv("ZANTOR_DATA");
        f->Program = root + QStringLiteral("/program");
        const QString data = root + QStringLiteral("/data/zantor/Data/");
        QDir().mkpath(data);

        TDM dm(data + QStringLiteral("zantor_data.db"));
        if (!dm.ConectaDatosSqlite())
            std::abort();
        // 20 tables of 10 fields, with the kind alternating between 0 and 1. The benchmark checks
        // for these 20 datasets.
        for (int t = 0; t < 20; ++t) {
            const int32_t id = dm.CreateTableSqlite(QStringLiteral("Table %1").arg(t));
            for (int c = 0; c < 10; ++c)
                dm.AddFieldSqlite(id, QStringLiteral("Field %1").arg(c), c % 2, 40);
        }
        sqlite3 *db = dm.Handle();
        // BEGIN and COMMIT put the 200 font rows in one transaction. The sqlite3_exec results are
        // not checked.
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        for (int i = 0; i < 200; ++i) {
            const QByteArray sql = QStringLiteral("INSERT INTO DEF_FONTS(NAME) VALUES ('Font %1')").arg(i).toUtf8();
            sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);

        // The language file has 16 "KXI" inspector keys and 300 message keys, from KXM0 to KXM299.
        QByteArray language = "[inspector]\n";
        for (const char *key : {"Color", "BackColor", "Font", "Text", "Angle", "Width", "Height", "Left", "Top",
                                "Print", "Transparent", "PenWidth", "Name", "DataField", "Code", "BarType"})
            language += QByteArray("KXI") + key + "=" + key + " (en)\n";
        language += "[messages]\n";
        for (int i = 0; i < 300; ++i)
            language += "KXM" + QByteArray::number(i) + "=Message number " + QByteArray::number(i) + "\n";
        WriteFile(f->Program + QStringLiteral("/Languages/zantor-en.ini"), language);

        // Ten recent-file entries point under the temporary root; the shown code never creates
        // those label files.
        QByteArray ini = "[options]\nregext=1\n[MRU]\n";
        for (int i = 0; i < 10; ++i)
            ini += QByteArray::number(i) + "=" + root.toUtf8() + "/labels/label" + QByteArray::number(i) + ".eti\n";
        // program.ini goes into the Data folder, beside the database, not into the program folder.
        WriteFile(data + QStringLiteral("program.ini"), ini);
        return f;
    }();
    return *folders;
}

// Notes the first paint the window receives.
class TPaintSpy : public QObject {
public:
    bool Painted = false;

protected:
    // Returns false, so each paint still reaches the window.
    bool eventFilter(QObject *, QEvent *Event) override
    {
        if (Event->type() == QEvent::Paint)
            Painted = true;
        return false;
    }
};

void BM_MainWindowToFirstPaint(benchmark::State &State)
{
    RequireBenchApp();
    TStartFolders &folders = Folders();
    for (auto _ : State) {
        // t0 is taken before the data module is built, so both constructions fall inside the
        // measured time.
        const auto t0 = std::chrono::steady_clock::now();
        auto dm = std::make_unique<TDM>();
        auto window = std::make_unique<TFMain>(dm.get(), TKXStartOptions{{}, folders.Program});
        TPaintSpy spy;
        // Installed before show(), so the first paint cannot pass unnoticed.
        window->installEventFilter(&spy);
        window->show();
        while (!spy.Painted)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        const auto t1 = std::chrono::steady_clock::now();
        State.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        // Checked after t1, so the check is not timed.
        if (window->KXLab().Datasets().Count() != 20)
            State.SkipWithError("the catalogue was not loaded");
        window->removeEventFilter(&spy);
        // The window goes before dm because it was built on dm.get().
        window.reset();
        dm.reset();
    }
}
BENCHMARK(BM_MainWindowToFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

BENCHMARK_MAIN();
