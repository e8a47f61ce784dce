// The templates window over a templates folder of 100 folders (10 with 9 sub-folders each)
// of 20 templates each: the folder tree built (goal: 50 ms), and the whole window made with
// the first folder's thumbnails listed.
#include "BenchApp.h"
#include "BenchLabels.h"
#include "windows/templates/KXTemplates.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

namespace {

// Builds the templates folder on the first call only: 10 groups, each with 9 kinds beneath it,
// give 10 x (1 + 9) = 100 folders. Each folder gets 20 copies of one label of 8 elements, 2,000
// files in all. The source label sits beside Templates, not inside it.
const QString &Root()
{
    static QTemporaryDir dir;
    static bool made = false;
    if (!made) {
        made = true;
        const QString label = dir.filePath(QStringLiteral("one.eti"));
        WriteMixedLabel(label, 8);
        const QString root = dir.filePath(QStringLiteral("Templates"));
        for (int a = 0; a < 10; ++a) {
            const QString top = root + QStringLiteral("/Group %1").arg(a);
            QStringList folders{top};
            for (int b = 0; b < 9; ++b)
                folders << top + QStringLiteral("/Kind %1").arg(b);
            for (const QString &f : folders) {
                QDir().mkpath(f);
                for (int t = 0; t < 20; ++t)
                    QFile::copy(label, f + QStringLiteral("/Template %1.eti").arg(t));
            }
        }
    }
    // Static, so the returned reference stays valid after the call.
    static const QString root = dir.filePath(QStringLiteral("Templates"));
    return root;
}

void BM_BuildFolderTree(benchmark::State &State)
{
    RequireBenchApp();
    kx::TFTemplates window(Root());
    for (auto _ : State) {
        window.LoadFolders();
        int folders = 0;
        // The iterator also walks nested items, so the 100 counts the 10 groups and their 90
        // kinds.
        for (QTreeWidgetItemIterator it(window.TVFolders); *it; ++it)
            ++folders;
        if (folders != 100)
            State.SkipWithError("folders missing");
    }
}
BENCHMARK(BM_BuildFolderTree)->Unit(benchmark::kMillisecond);

void BM_OpenWindow(benchmark::State &State)
{
    RequireBenchApp();
    // Built here so the first timed iteration does not pay for the 2,000 copies.
    Root();
    for (auto _ : State) {
        kx::TFTemplates window(Root());
        window.show();
        // repaint() paints at once, without the event loop; the window's destruction at the end of
        // the body is timed as well.
        window.repaint();
    }
}
BENCHMARK(BM_OpenWindow)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
