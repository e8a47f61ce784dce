// The whole program under Xvfb, from starting the process to its first painted window (the
// program ends itself then: ZANTOR_QUIT_AFTER_PAINT=1), beside a minimal Qt Widgets window
// started the same way (this program run with --minimal-window). The goal: within 2.5 times
// the minimal window's time. Both run with the data root under a temporary XDG data folder
// that an untimed first start has made (folders, database, the file type registration).
#include <QCoreApplication>
#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The minimal window: a QWidget of the main window's default size that ends after its first
// paint, as the program does.
int MinimalWindow(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(900, 700);
    struct TQuit : QObject {
        bool Done = false;
        bool eventFilter(QObject *Watched, QEvent *Event) override
        {
            if (Event->type() == QEvent::Paint && !Done) {
                Done = true;
                QTimer::singleShot(0, Watched, [Watched] { static_cast<QWidget *>(Watched)->close(); });
            }
            return false;
        }
    } quit;
    window.installEventFilter(&quit);
    window.show();
    return app.exec();
}

struct TXvfb {
    pid_t Pid = -1;
    QString Display;
    QTemporaryDir Home;
    QString Self;
    QString Program;

    TXvfb()
    {
        Self = QString::fromStdString(std::filesystem::read_symlink("/proc/self/exe").string());
        Program = QDir::cleanPath(QFileInfo(Self).absolutePath() + QStringLiteral("/../zantorwin"));
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty())
            return;
        int n = 90;
        while (QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)) ||
               QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(n)))
            ++n;
        Display = QStringLiteral(":%1").arg(n);
        Pid = fork();
        if (Pid == 0) {
            const QByteArray display = Display.toUtf8(), path = xvfb.toUtf8();
            execl(path.constData(), "Xvfb", display.constData(), "-screen", "0", "1280x800x24", "-nolisten", "tcp",
                  static_cast<char *>(nullptr));
            _exit(127);
        }
        for (int i = 0; i < 100 && !QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(n)); ++i)
            QThread::msleep(50);
    }
    ~TXvfb()
    {
        if (Pid > 0) {
            kill(Pid, SIGTERM);
            waitpid(Pid, nullptr, 0);
        }
    }
    bool Ready() const { return Pid > 0 && QFileInfo::exists(Program); }

    // Runs Executable until it ends; true when it ended by itself with code 0.
    bool Run(const QString &Executable, const QStringList &Arguments) const
    {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), Display);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("ZANTOR_QUIT_AFTER_PAINT"), QStringLiteral("1"));
        env.insert(QStringLiteral("HOME"), Home.path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), Home.path() + QStringLiteral("/data"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), Home.path() + QStringLiteral("/config"));
        env.remove(QStringLiteral("ZANTOR_DATA"));
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(Executable, Arguments);
        if (!p.waitForFinished(30000)) {
            p.kill();
            p.waitForFinished();
            return false;
        }
        return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }
};

TXvfb &Xvfb()
{
    static TXvfb *x = [] {
        auto *server = new TXvfb;
        // The first start makes the folders and the database and registers the file type.
        if (server->Ready())
            server->Run(server->Program, {});
        return server;
    }();
    return *x;
}

void Start(benchmark::State &State, bool Program)
{
    TXvfb &x = Xvfb();
    if (!x.Ready()) {
        State.SkipWithError("Xvfb or the program is missing");
        return;
    }
    for (auto _ : State)
        if (!(Program ? x.Run(x.Program, {}) : x.Run(x.Self, {QStringLiteral("--minimal-window")}))) {
            State.SkipWithError("the window did not end by itself");
            break;
        }
}

void BM_ProgramToFirstPaint(benchmark::State &State) { Start(State, true); }
void BM_MinimalWindowToFirstPaint(benchmark::State &State) { Start(State, false); }
BENCHMARK(BM_MinimalWindowToFirstPaint)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(15);
BENCHMARK(BM_ProgramToFirstPaint)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(15);

} // namespace

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--minimal-window") == 0)
            return MinimalWindow(argc, argv);
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete &Xvfb();
    return 0;
}
