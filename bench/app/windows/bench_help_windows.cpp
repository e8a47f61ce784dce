// The guided tour and the about box as a person meets them, offscreen: the tour from its
// command to its first paint (goal under 100 ms), one step of the tour from the Next click
// to the overlay's repaint (under 16 ms), the about box from its creation to its first paint
// (under 100 ms), and the longest time the event loop is held while a comment is sent to
// an HTTP server on 127.0.0.1 that answers after 200 ms (under 50 ms).
#include "BenchApp.h"
#include "component/KXLab.h"
#include "data/KXDataModule.h"
#include "prompts/KXPrompts.h"
#include "window/KXMainWindow.h"
#include "windows/about/KXAbout.h"
#include "windows/tour/KXHelpTour.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>

using namespace kx;

namespace {

using Clock = std::chrono::steady_clock;

// Notes paints of the watched widget.
class TPaintSpy : public QObject {
public:
    int Paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *Event) override
    {
        if (Event->type() == QEvent::Paint)
            ++Paints;
        return false;
    }
};

void WaitForPaint(TPaintSpy &Spy, int Before)
{
    while (Spy.Paints == Before)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// One main window for the whole program, in folders of its own.
struct TWindow {
    QTemporaryDir Dir;
    std::unique_ptr<TDM> Dm;
    std::unique_ptr<TFMain> Main;
};

TWindow &Window()
{
    static TWindow *w = [] {
        RequireBenchApp();
        auto *t = new TWindow;
        const QString root = t->Dir.path();
        setenv("HOME", qPrintable(root), 1);
        setenv("XDG_DATA_HOME", qPrintable(root + QStringLiteral("/data")), 1);
        setenv("XDG_CONFIG_HOME", qPrintable(root + QStringLiteral("/config")), 1);
        unsetenv("ZANTOR_DATA");
        QDir().mkpath(root + QStringLiteral("/program/Languages"));
        t->Dm = std::make_unique<TDM>();
        t->Main = std::make_unique<TFMain>(t->Dm.get(), TKXStartOptions{{}, root + QStringLiteral("/program")});
        t->Main->resize(1100, 760);
        t->Main->show();
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        return t;
    }();
    return *w;
}

void CloseTour(TFMain &Main)
{
    if (TFHelp *tour = Main.Tour())
        tour->close();
    // The closed tour deletes itself later: deferred deletions need sending by hand outside
    // an event loop.
    while (Main.Tour()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

void BM_TourAppears(benchmark::State &State)
{
    TFMain &main = *Window().Main;
    for (auto _ : State) {
        const auto t0 = Clock::now();
        main.Action(QStringLiteral("ActShowInfo"))->trigger();
        TPaintSpy spy;
        main.Tour()->installEventFilter(&spy);
        WaitForPaint(spy, 0);
        State.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
        main.Tour()->removeEventFilter(&spy);
        CloseTour(main);
    }
}
BENCHMARK(BM_TourAppears)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

// Every step in turn, the tour opened again after its last one (untimed).
void BM_TourStep(benchmark::State &State)
{
    TFMain &main = *Window().Main;
    TPaintSpy spy;
    auto open = [&] {
        main.Action(QStringLiteral("ActShowInfo"))->trigger();
        main.Tour()->installEventFilter(&spy);
        WaitForPaint(spy, spy.Paints);
    };
    open();
    for (auto _ : State) {
        TFHelp *tour = main.Tour();
        if (!tour->ButNext->isEnabled()) {
            CloseTour(main);
            open();
            tour = main.Tour();
        }
        const int before = spy.Paints;
        const auto t0 = Clock::now();
        tour->ButNext->click();
        WaitForPaint(spy, before);
        State.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
    }
    CloseTour(main);
}
BENCHMARK(BM_TourStep)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(130);

void BM_AboutBoxOpens(benchmark::State &State)
{
    TFMain &main = *Window().Main;
    for (auto _ : State) {
        const auto t0 = Clock::now();
        TAboutBox box(&main);
        TPaintSpy spy;
        box.installEventFilter(&spy);
        box.show();
        WaitForPaint(spy, 0);
        State.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
        box.hide();
    }
}
BENCHMARK(BM_AboutBoxOpens)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

// A server that answers {"ok":true} 200 ms after the request.
class TSlowServer {
public:
    TSlowServer()
    {
        FServer.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&FServer, &QTcpServer::newConnection, &FServer, [this] {
            while (QTcpSocket *s = FServer.nextPendingConnection())
                QObject::connect(s, &QTcpSocket::readyRead, s, [s] {
                    s->readAll();
                    QTimer::singleShot(200, s, [s] {
                        s->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 11\r\n"
                                 "Connection: close\r\n\r\n{\"ok\":true}");
                        s->disconnectFromHost();
                    });
                });
        });
    }
    QString Host() const { return QStringLiteral("http://127.0.0.1:%1").arg(FServer.serverPort()); }

private:
    QTcpServer FServer;
};

// The iteration's time is the longest gap between two turns of the event loop from the
// Send click to the answer.
void BM_SendLongestStall(benchmark::State &State)
{
    TFMain &main = *Window().Main;
    TSlowServer server;
    // The result's message goes to a prompt that answers at once.
    struct TSilent : TKXPrompts {
        int Message(const QString &, const QString &, TKXMsgButtons, TKXMsgIcon) override { return idOK; }
        bool InputText(const QString &, const QString &, QString &) override { return false; }
        bool InputInteger(const QString &, const QString &, int &, int, int) override { return false; }
        bool OpenFile(const QString &, const std::vector<TKXFileFilter> &, int &, QString &) override { return false; }
        bool SaveFile(const QString &, const std::vector<TKXFileFilter> &, int &, QString &) override { return false; }
        bool ChooseColor(TKXColor &) override { return false; }
        bool ChooseItem(const QString &, const QString &, const QStringList &, int &) override { return false; }
        bool ChoosePrinter(QString &) override { return false; }
        bool ChooseFolder(const QString &, QString &) override { return false; }
        void ShowError(const QString &) override { ++Errors; }
        void ShowInfo(const QString &) override {}
        int Errors = 0;
    } silent;
    TKXPromptsScope scope(silent);
    for (auto _ : State) {
        TAboutBox box(&main);
        box.show();
        box.ButComentsClick();
        box.FeedbackHost = server.Host();
        box.EdName->setText(QStringLiteral("Ann"));
        box.EdEmail->setText(QStringLiteral("ann@example.com"));
        box.MemComents->setPlainText(QStringLiteral("A comment\nof two lines"));
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        auto last = Clock::now();
        double longest = 0;
        box.ButSend->click();
        while (box.Sending()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            const auto now = Clock::now();
            longest = std::max(longest, std::chrono::duration<double>(now - last).count());
            last = now;
        }
        State.SetIterationTime(longest);
    }
    if (silent.Errors)
        State.SkipWithError("the message was not sent");
}
BENCHMARK(BM_SendLongestStall)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

BENCHMARK_MAIN();
