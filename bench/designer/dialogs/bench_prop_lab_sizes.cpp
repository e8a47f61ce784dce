// The label properties dialog's Sizes page while a person types, with the design editor
// showing the label behind it (100 %, 600 x 400): each key of the typed number changes the
// label at once and the editor paints it.
//
//   TypeLabelWidth/N:  the width field typed "9", "99", ... up to N millimetres (99999 and
//                      999999); the goal: no size costs more memory than a screen's worth of
//                      layers, and the whole typing well under a second.
//   TypeRowsColumns:   "999" typed in Columns, then "999999" in Rows, the sheet picture
//                      painted after every key.
// Counters: the resident set's growth over the typing (MB) and the editor surface's pixels.
#include "component/KXLab.h"
#include "controls/KXSpinEditFloat.h"
#include "dialogs/KXPropLab.h"
#include "editor/KXEditor.h"

#include "BenchApp.h"

#include <benchmark/benchmark.h>

#include <cstdio>

#include <unistd.h>

namespace {

using namespace kx;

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

// Types Text into Field one character more at a time, as each key leaves it.
void TypeInto(designer::TKxSpinEditFloat *Field, const QString &Text)
{
    for (int i = 1; i <= Text.size(); ++i)
        Field->setText(Text.left(i));
}

void BM_TypeLabelWidth(benchmark::State &State)
{
    RequireBenchApp();
    const QString typed = QString::number(State.range(0));
    designer::TKXLab lab;
    lab.NewLabel();
    lab.Measure()->SetLabelSizeMM(60, 35);
    designer::TKXEditor editor;
    editor.resize(600, 400);
    editor.show();
    editor.SetZantor(&lab);
    double growth = 0;
    int64_t pixels = 0;
    for (auto _ : State) {
        State.PauseTiming();
        lab.Measure()->SetLabelSizeMM(60, 35);
        (void)editor.grab();
        designer::TFPropLab dlg;
        dlg.Ini(&lab, 0);
        const double before = ResidentMB();
        State.ResumeTiming();

        TypeInto(dlg.SpEdFloatWidth, typed);
        const QPixmap shown = editor.grab(); // the layers drawn at the new size
        benchmark::DoNotOptimize(shown.cacheKey());

        State.PauseTiming();
        growth = std::max(growth, ResidentMB() - before);
        pixels = int64_t(editor.GetViewWidth()) * editor.GetViewHeight();
        dlg.reject();
        State.ResumeTiming();
    }
    State.counters["resident growth MB"] = growth;
    State.counters["surface pixels"] = double(pixels);
}
BENCHMARK(BM_TypeLabelWidth)->Arg(99999)->Arg(999999)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_TypeRowsColumns(benchmark::State &State)
{
    RequireBenchApp();
    designer::TKXLab lab;
    lab.NewLabel();
    for (auto _ : State) {
        State.PauseTiming();
        lab.Measure()->SetNuHor(7);
        lab.Measure()->SetNuVer(3);
        designer::TFPropLab dlg;
        dlg.Ini(&lab, 0);
        dlg.show();
        State.ResumeTiming();

        for (const auto &[field, text] : {std::pair{dlg.SpinEdNuVer, QStringLiteral("999")},
                                         std::pair{dlg.SpinEdNuHor, QStringLiteral("999999")}})
            for (int i = 1; i <= text.size(); ++i) {
                field->setText(text.left(i));
                dlg.PaintBoxPaper->repaint();
            }

        State.PauseTiming();
        if (lab.Measure()->NuHor() != 50 || lab.Measure()->NuVer() != 50)
            State.SkipWithError("the counts were not held to 50");
        dlg.reject();
        State.ResumeTiming();
    }
}
BENCHMARK(BM_TypeRowsColumns)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
