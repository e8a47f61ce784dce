// The label properties dialog's Sizes page while a person types, with the design editor
// showing the label behind it (100 %, 600 x 400): each key of the typed number changes the
// label at once and the editor paints it.
//
//   TypeLabelWidth/N:  the width field typed "9", "99", ... up to N millimetres (99999 and
//                      999999); the goal: no size costs more memory than a screen's worth of
//                      layers, and the whole typing well under a second.
//   TypeRowsColumns:   "999" typed in Columns, then "999999" in Rows, the sheet picture
//                      painted after every key.
//   WidthKey/W:        one key at a label width of W millimetres: the width goes from W to
//                      W + 1 (and back on the next key) and the editor paints it; the time is
//                      the process's CPU per key. The goal: a frame (16 ms) at any width.
// Counters: the resident set's growth over the typing (MB), the editor surface's pixels, and
// for the typing the CPU of its dearest key and of its keys on average (ms), each key measured
// with the editor painted.
#include "component/KXLab.h"
#include "controls/KXSpinEditFloat.h"
#include "dialogs/KXPropLab.h"
#include "editor/KXEditor.h"

#include "BenchApp.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <vector>
#include <ctime>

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

double CpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// Types Text into Field one character more at a time, as each key leaves it, the editor
// painted after each key; the CPU of each key goes to KeyMs.
void TypeInto(designer::TKxSpinEditFloat *Field, const QString &Text, QWidget &Editor, std::vector<double> &KeyMs)
{
    for (int i = 1; i <= Text.size(); ++i) {
        const double start = CpuMs();
        Field->setText(Text.left(i));
        Editor.repaint();
        KeyMs.push_back(CpuMs() - start);
    }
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
    std::vector<double> keyMs;
    for (auto _ : State) {
        State.PauseTiming();
        lab.Measure()->SetLabelSizeMM(60, 35);
        (void)editor.grab();
        designer::TFPropLab dlg;
        dlg.Ini(&lab, 0);
        const double before = ResidentMB();
        State.ResumeTiming();

        TypeInto(dlg.SpEdFloatWidth, typed, editor, keyMs);

        State.PauseTiming();
        growth = std::max(growth, ResidentMB() - before);
        pixels = int64_t(editor.GetViewWidth()) * editor.GetViewHeight();
        dlg.reject();
        State.ResumeTiming();
    }
    State.counters["resident growth MB"] = growth;
    State.counters["surface pixels"] = double(pixels);
    double sum = 0, dearest = 0;
    for (double k : keyMs) {
        sum += k;
        dearest = std::max(dearest, k);
    }
    State.counters["key max ms"] = dearest;
    State.counters["key mean ms"] = keyMs.empty() ? 0 : sum / double(keyMs.size());
}
BENCHMARK(BM_TypeLabelWidth)->Arg(99999)->Arg(999999)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_WidthKey(benchmark::State &State)
{
    RequireBenchApp();
    const int width = int(State.range(0));
    designer::TKXLab lab;
    lab.NewLabel();
    lab.Measure()->SetLabelSizeMM(float(width), 35);
    designer::TKXEditor editor;
    editor.resize(600, 400);
    editor.show();
    editor.SetZantor(&lab);
    designer::TFPropLab dlg;
    dlg.Ini(&lab, 0);
    editor.repaint();
    const int renders = editor.LayerRenders().Ele;
    int64_t key = 0;
    for (auto _ : State) {
        const double start = CpuMs();
        dlg.SpEdFloatWidth->setText(QString::number(width + (++key & 1)));
        editor.repaint();
        State.SetIterationTime((CpuMs() - start) / 1e3);
    }
    State.counters["surface pixels"] = double(int64_t(editor.GetViewWidth()) * editor.GetViewHeight());
    // Each key draws the elements layer again (the label changed) and paints it.
    State.counters["layer renders per key"] = double(editor.LayerRenders().Ele - renders) / double(key);
    dlg.reject();
}
BENCHMARK(BM_WidthKey)->Arg(60)->Arg(999)->Arg(9999)->Arg(99999)->UseManualTime()->Unit(benchmark::kMillisecond);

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
