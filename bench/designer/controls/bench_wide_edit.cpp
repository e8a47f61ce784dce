// One keystroke at the end of a long text in the Unicode line edit: the key reaches the edit,
// the text grows by one character, OnChange runs and the edit repaints. 500 and 5,000
// characters; a keystroke should cost about the same whatever the length (at most 12x for
// ten times the text). Keystrokes alternate between a letter and Backspace so the text
// keeps its length.
#include "controls/KXWideEdit.h"

#include <QApplication>
#include <QKeyEvent>

#include "BenchApp.h"

#include <benchmark/benchmark.h>

namespace {

using namespace kx;

void BM_WideEditKeystroke(benchmark::State &State)
{
    RequireBenchApp();
    const int length = int(State.range(0));
    designer::TKXWideEdit edit;
    edit.resize(400, 30);
    edit.show();
    int changes = 0;
    edit.OnChange = [&changes] { ++changes; };
    // Latin, Greek, CJK and an astral character, as a label text may hold.
    const QString pattern = QStringLiteral("Lot 4711 \u03B1\u03B2\u03B3 \u8CA8\u7269 \U0001F4E6 ");
    QString text;
    while (text.size() < length)
        text += pattern;
    edit.SetText(text.left(length));
    edit.setFocus();
    edit.end(false);
    bool letter = true; // a letter, else Backspace
    changes = 0;
    for (auto _ : State) {
        QKeyEvent press(QEvent::KeyPress, letter ? Qt::Key_A : Qt::Key_Backspace, Qt::NoModifier,
                        letter ? QStringLiteral("a") : QString());
        QApplication::sendEvent(&edit, &press);
        edit.repaint();
        letter = !letter;
    }
    if (changes < int(State.iterations()))
        State.SkipWithError("the keystrokes did not reach the text");
    State.counters["chars"] = double(edit.Text().size());
}

} // namespace

BENCHMARK(BM_WideEditKeystroke)->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
