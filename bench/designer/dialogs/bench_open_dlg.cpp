// The open dialog's preview of the highlighted file: the file read into the dialog's own
// document, the panel's texts and the picture of the label, painted. Labels of 20 and of
// 1,000 elements (texts, rectangles, lines and barcodes); the goals are under 10 ms and
// under 100 ms.
#include "BenchApp.h"
#include "BenchLabels.h"
#include "dialogs/KXOpenDlg.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

void BM_PreviewHighlightedFile(benchmark::State &State)
{
    RequireBenchApp();
    const int count = int(State.range(0));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("label.eti"));
    WriteMixedLabel(file, count);

    kx::designer::TKXOpenDialog dialog;
    dialog.setDirectory(dir.path());
    dialog.resize(900, 500);
    dialog.show();
    while (!dialog.isVisible())
        QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    auto *picture = dialog.findChild<QWidget *>(QStringLiteral("PreviewImage"));
    for (auto _ : State) {
        dialog.DoSelectionChange(file);
        picture->repaint();
        if (!dialog.HasPicture() || dialog.Label().ElementCount() != count)
            State.SkipWithError("no preview");
    }
}
BENCHMARK(BM_PreviewHighlightedFile)->Arg(20)->Arg(1000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
