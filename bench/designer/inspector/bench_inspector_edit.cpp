// One keystroke in the inspector's Text row with 100 and 1,000 selected texts: the key reaches
// the in-place editor, every selected text's setter runs, one undo step records all of them
// (the typed-edit window is closed before each key, so every key records its step), and the
// design surface paints once. Keys alternate between typing a letter and Backspace, so the
// texts keep their length.
//
// Counters: paints (the design surface's paint events) and renders (selection layer drawings)
// per keystroke, both expected to be exactly 1; steps per keystroke (1).
#include "document/KXBaseLab.h"
#include "editor/KXEditor.h"
#include "elements/KXText.h"
#include "inspector/KXInspectorComponent.h"
#include "surface/KXBackLab.h"

#include "BenchApp.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

using namespace kx;

class PaintCounter : public QObject {
public:
    int Paints = 0;

protected:
    bool eventFilter(QObject *Watched, QEvent *Event) override
    {
        if (Event->type() == QEvent::Paint)
            ++Paints;
        return QObject::eventFilter(Watched, Event);
    }
};

// A key pressed and released on Target, as the window system delivers it.
void Key(QWidget *Target, int Code, const QString &Text)
{
    QKeyEvent press(QEvent::KeyPress, Code, Qt::NoModifier, Text);
    QCoreApplication::sendEvent(Target, &press);
    QKeyEvent release(QEvent::KeyRelease, Code, Qt::NoModifier, Text);
    QCoreApplication::sendEvent(Target, &release);
}

void Click(QWidget *Target, QPoint At)
{
    const QPointF p(At), g(Target->mapToGlobal(At));
    QMouseEvent press(QEvent::MouseButtonPress, p, g, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(Target, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, p, g, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(Target, &release);
}

void BM_TextRowKeystroke(benchmark::State &State)
{
    RequireBenchApp();
    const int n = int(State.range(0));
    TKXCustomLab lab;
    lab.NewLabel();
    lab.Measure()->SetLabelSizeMM(200, 150);
    designer::TKXEditor editor;
    editor.resize(900, 700);
    editor.show();
    editor.SetZantor(&lab);
    editor.RecalcZoom(true);
    designer::TKXInspector inspector;
    inspector.resize(280, 500);
    inspector.show();
    {
        TKXRecordingOff quiet(lab);
        for (int i = 0; i < n; ++i) {
            auto *t = lab.NewElement<TKXText>();
            t->SetText(QStringLiteral("Text"));
            t->SetX1(float(5 + (i % 25) * 7));
            t->SetY1(float(5 + (i / 25) % 40 * 3.5));
            editor.AddToSelection(t);
        }
    }
    editor.SetInspector(&inspector);
    inspector.Inspect();
    editor.UpdateEditor(false);
    QCoreApplication::processEvents();

    // The Text row's value cell, clicked: its editor opens.
    const int row = inspector.FindProp(QStringLiteral("Text"));
    inspector.SetTopProp(row);
    const QPoint cell = inspector.GetVisibleItemRect(row - inspector.TopProp(), true).center();
    Click(inspector.viewport(), cell);
    QWidget *field = inspector.EditControl();
    if (!field) {
        State.SkipWithError("the Text row opened no editor");
        return;
    }
    Key(field, Qt::Key_End, QString());

    PaintCounter counter;
    editor.BackLab()->installEventFilter(&counter);
    const int rendersBefore = editor.LayerRenders().Sel;
    const int stepsBefore = lab.UndoCount();
    int64_t keys = 0;
    for (auto _ : State) {
        inspector.UndoWindowElapsed();
        if (keys % 2 == 0)
            Key(field, Qt::Key_A, QStringLiteral("a"));
        else
            Key(field, Qt::Key_Backspace, QString());
        QCoreApplication::processEvents(); // the surface's paint
        ++keys;
    }
    editor.BackLab()->removeEventFilter(&counter);
    const double k = double(std::max<int64_t>(keys, 1));
    State.counters["paints_per_key"] = double(counter.Paints) / k;
    State.counters["renders_per_key"] = double(editor.LayerRenders().Sel - rendersBefore) / k;
    // The history keeps at most 200 steps; count only while it holds them all.
    if (keys < 150)
        State.counters["steps_per_key"] = double(lab.UndoCount() - stepsBefore) / k;
    editor.SetInspector(nullptr);
}

BENCHMARK(BM_TextRowKeystroke)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(100);

} // namespace

BENCHMARK_MAIN();
