// The thumbnail browser over a folder of 1,000 labels of 20 elements (texts, rectangles, lines
// and barcodes), three columns of 140 x 120 cells as the templates window shows them:
//   - the first screen of thumbnails drawn (goal: 300 ms);
//   - every file read through the event loop, with the longest turn of the loop (goal: no
//     turn above 50 ms) and the pictures' bytes (goal: at most 50 MB);
//   - the same 1,000 files previewed one by one by the open dialog (the whole load's goal
//     is within 1.2 times this);
//   - the folder shown again from the cache (goal: 100 ms).
#include "BenchApp.h"
#include "BenchLabels.h"
#include "browser/KXFilePreview.h"
#include "dialogs/KXOpenDlg.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

using kx::designer::TKXBaseFilePreview;
using kx::designer::TKXFilePreview;

constexpr int FileCount = 1000;

// The folder, written once: one label saved and copied under 1,000 names.
const QString &Folder()
{
    static QTemporaryDir dir;
    static bool made = false;
    if (!made) {
        made = true;
        const QString first = dir.filePath(QStringLiteral("label0000.eti"));
        WriteMixedLabel(first, 20);
        for (int i = 1; i < FileCount; ++i)
            QFile::copy(first, dir.filePath(QStringLiteral("label%1.eti").arg(i, 4, 10, QLatin1Char('0'))));
    }
    static const QString path = dir.path();
    return path;
}

void Place(TKXFilePreview &Preview)
{
    Preview.SetCols(3);
    Preview.SetGap(8);
    Preview.SetImageWidth(140);
    Preview.SetImageHeight(120);
    Preview.resize(480, 420);
    Preview.show();
    QCoreApplication::processEvents();
}

bool FirstScreenLoaded(const TKXFilePreview &P)
{
    const int shown = std::min(P.Count(), P.VisibleRows() * 3);
    for (int i = 0; i < shown; ++i)
        if (!P.Info(i).Loaded)
            return false;
    return P.Count() > 0;
}

void BM_FirstScreen(benchmark::State &State)
{
    RequireBenchApp();
    Folder();
    for (auto _ : State) {
        State.PauseTiming();
        TKXBaseFilePreview::ClearCache();
        TKXFilePreview preview;
        Place(preview);
        State.ResumeTiming();
        preview.SetCurrentPath(Folder());
        while (!FirstScreenLoaded(preview))
            QCoreApplication::processEvents();
        preview.viewport()->repaint();
        State.PauseTiming();
        preview.OnSelect = nullptr;
        State.ResumeTiming();
    }
}
BENCHMARK(BM_FirstScreen)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_AllThroughTheEventLoop(benchmark::State &State)
{
    RequireBenchApp();
    Folder();
    double longest = 0;
    qint64 bytes = 0;
    int turns = 0;
    for (auto _ : State) {
        State.PauseTiming();
        TKXBaseFilePreview::ClearCache();
        TKXFilePreview preview;
        Place(preview);
        State.ResumeTiming();
        preview.SetCurrentPath(Folder());
        QElapsedTimer turn;
        while (preview.Loading()) {
            turn.start();
            QCoreApplication::processEvents();
            longest = std::max(longest, turn.nsecsElapsed() / 1e6);
            ++turns;
        }
        State.PauseTiming();
        if (preview.Count() != FileCount)
            State.SkipWithError("files missing");
        bytes = 0;
        for (int i = 0; i < preview.Count(); ++i)
            bytes += preview.Info(i).Picture.sizeInBytes();
        State.ResumeTiming();
    }
    State.counters["longest_turn_ms"] = longest;
    State.counters["turns"] = turns / double(State.iterations());
    State.counters["picture_MB"] = double(bytes) / (1024 * 1024);
    State.counters["cache_MB"] = double(TKXBaseFilePreview::CacheBytes()) / (1024 * 1024);
}
BENCHMARK(BM_AllThroughTheEventLoop)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same reading without the event loop between the files.
void BM_AllAtOnce(benchmark::State &State)
{
    RequireBenchApp();
    Folder();
    for (auto _ : State) {
        State.PauseTiming();
        TKXBaseFilePreview::ClearCache();
        TKXFilePreview preview;
        Place(preview);
        State.ResumeTiming();
        preview.SetCurrentPath(Folder());
        preview.FinishLoading();
    }
}
BENCHMARK(BM_AllAtOnce)->Unit(benchmark::kMillisecond)->Iterations(3);

// The reference: the open dialog's preview of each of the same files, one after the other.
void BM_OpenDialogPreviews(benchmark::State &State)
{
    RequireBenchApp();
    Folder();
    kx::designer::TKXOpenDialog dialog;
    dialog.resize(900, 500);
    dialog.show();
    QCoreApplication::processEvents();
    auto *picture = dialog.findChild<QWidget *>(QStringLiteral("PreviewImage"));
    QStringList files;
    for (int i = 0; i < FileCount; ++i)
        files << Folder() + QStringLiteral("/label%1.eti").arg(i, 4, 10, QLatin1Char('0'));
    for (auto _ : State) {
        for (const QString &f : files) {
            dialog.DoSelectionChange(f);
            picture->repaint();
        }
    }
}
BENCHMARK(BM_OpenDialogPreviews)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReopenFromCache(benchmark::State &State)
{
    RequireBenchApp();
    Folder();
    TKXBaseFilePreview::ClearCache();
    {
        TKXFilePreview warm;
        Place(warm);
        warm.SetCurrentPath(Folder());
        warm.FinishLoading();
    }
    for (auto _ : State) {
        TKXFilePreview preview;
        Place(preview);
        preview.SetCurrentPath(Folder());
        preview.viewport()->repaint();
        if (preview.Pending() != 0)
            State.SkipWithError("not from the cache");
    }
}
BENCHMARK(BM_ReopenFromCache)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
