// The label-stock catalogue with 2,000 stocks: opened to a painted tree (goal: 200 ms) and
// a stock selected with its editors filled and the diagram drawn (goal: 16 ms).
#include "BenchApp.h"
#include "catalogue/KXLabelDefs.h"
#include "component/KXLab.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

namespace {

using namespace kx::designer;

constexpr int StockCount = 2000;

// Writes the catalogue file once. Stock i gets 1 + i % 5 columns and 1 + i % 13 rows, a width of
// 200 / cols - 2.5 and a height of 270 / rows. For i = 7 that is "Stock 8 (3x8)", a width of 200 /
// 3 - 2.5 and a height of 33.75, and because 7 % 7 == 0 that field is 1. The last two fields
// repeat cols and rows, because arg() fills every %2 and every %3.
const QString &Catalogue()
{
    static QTemporaryDir dir;
    static const QString file = dir.filePath(QStringLiteral("labels.dls"));
    static bool made = false;
    if (!made) {
        made = true;
        TKXLabelDefsFile f;
        for (int i = 0; i < StockCount; ++i) {
            const int cols = 1 + i % 5, rows = 1 + i % 13;
            f.Append(QStringLiteral("^Stock %1 (%2x%3)^|%4|A4|%5|210|297|%6|%7|2,5|0|4,65|12,9|%2|%3")
                         .arg(i + 1)
                         .arg(cols)
                         .arg(rows)
                         .arg(i % 3)
                         .arg(i % 7 == 0 ? 1 : 0)
                         .arg(TKXLabelDefsFile::Shortest(200.0 / cols - 2.5))
                         .arg(TKXLabelDefsFile::Shortest(270.0 / rows)));
        }
        f.Write(file);
    }
    return file;
}

void BM_OpenToPaintedTree(benchmark::State &State)
{
    RequireBenchApp();
    TKXLab lab;
    lab.NewLabel();
    lab.SetLabelDefs(Catalogue());
    for (auto _ : State) {
        TFLabelDefs dialog;
        dialog.Ini(lab);
        dialog.resize(1150, 640);
        dialog.show();
        dialog.repaint();
        // Expects one top-level item per stock.
        if (dialog.TV->topLevelItemCount() != StockCount)
            State.SkipWithError("stocks missing");
        // Only the hide is untimed; the dialog's destruction at the end of the body is still
        // timed.
        State.PauseTiming();
        dialog.hide();
        State.ResumeTiming();
    }
}
BENCHMARK(BM_OpenToPaintedTree)->Unit(benchmark::kMillisecond);

void BM_SelectStock(benchmark::State &State)
{
    RequireBenchApp();
    TKXLab lab;
    lab.NewLabel();
    lab.SetLabelDefs(Catalogue());
    TFLabelDefs dialog;
    dialog.Ini(lab);
    dialog.resize(1150, 640);
    dialog.show();
    // One turn of the loop settles the show before the first timed selection.
    QCoreApplication::processEvents();
    int i = 0;
    for (auto _ : State) {
        // 97 and 2,000 share no factor, so i visits all 2,000 stocks before it repeats and never
        // selects the same stock twice in a row; the field index runs from 4 to 11.
        i = (i + 97) % StockCount;
        // A measure row of another stock: the editors, the tree and the diagram change.
        dialog.TV->setCurrentItem(dialog.FieldNode(i, 4 + i % 8));
        dialog.repaint();
        if (dialog.CurrentRow() != i)
            State.SkipWithError("not selected");
    }
}
BENCHMARK(BM_SelectStock)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
