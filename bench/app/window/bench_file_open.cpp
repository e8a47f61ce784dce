// Opening a label of 1,000 elements (texts, rectangles, lines and barcodes) with the
// window's Open command: the open dialog answered by a script with the file's path, the
// file checked and read, the label replaced and the design surface painted. Timed from the
// command to the surface's paint event being processed; the goal is under 100 ms.
#include "BenchApp.h"
#include "BenchLabels.h"
#include "component/KXLab.h"
#include "data/KXDataModule.h"
#include "dialogs/KXModal.h"
#include "dialogs/KXOpenDlg.h"
#include "editor/KXEditor.h"
#include "surface/KXBackLab.h"
#include "window/KXMainWindow.h"

#include <QDir>
#include <QEvent>
#include <QLineEdit>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>

using namespace kx;

namespace {

// Notes the paint events a widget receives.
class TPaintSpy : public QObject {
public:
    bool Painted = false;

protected:
    bool eventFilter(QObject *, QEvent *Event) override
    {
        if (Event->type() == QEvent::Paint)
            Painted = true;
        return false;
    }
};

void BM_FileOpen1000Elements(benchmark::State &State)
{
    RequireBenchApp();
    QTemporaryDir dir;
    const QString root = dir.path();
    setenv("HOME", qPrintable(root), 1);
    setenv("XDG_DATA_HOME", qPrintable(root + QStringLiteral("/data")), 1);
    setenv("XDG_CONFIG_HOME", qPrintable(root + QStringLiteral("/config")), 1);
    unsetenv("ZANTOR_DATA");
    const QString labels = root + QStringLiteral("/data/zantor/Labels/");
    QDir().mkpath(labels);
    const QString file = labels + QStringLiteral("thousand.eti");
    WriteMixedLabel(file, 1000);

    auto dm = std::make_unique<TDM>();
    auto window = std::make_unique<TFMain>(dm.get(), TKXStartOptions{{}, root + QStringLiteral("/program")});
    window->resize(1200, 800);
    window->show();
    while (!window->isVisible())
        QCoreApplication::processEvents();
    QCoreApplication::processEvents();

    // The dialog as a person ends it: the path typed, then Open.
    designer::TKXModalScope scope([&](QDialog &Dialog) {
        auto &open = dynamic_cast<designer::TKXBaseOpenDialog &>(Dialog);
        if (auto *edit = open.findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
            edit->setText(file);
        static_cast<QDialog &>(open).accept();
        return open.result();
    });
    QWidget *surface = window->KXEditor().BackLab();
    TPaintSpy spy;
    surface->installEventFilter(&spy);
    for (auto _ : State) {
        window->KXLab().SetModified(false);
        spy.Painted = false;
        const auto t0 = std::chrono::steady_clock::now();
        window->FileOpenExecute();
        while (!spy.Painted)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        const auto t1 = std::chrono::steady_clock::now();
        State.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        if (window->KXLab().ElementCount() != 1000 || window->FileName() != file)
            State.SkipWithError("the label was not opened");
    }
    surface->removeEventFilter(&spy);
    window->KXLab().SetModified(false);
    window.reset();
    dm.reset();
}
BENCHMARK(BM_FileOpen1000Elements)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

} // namespace

BENCHMARK_MAIN();
