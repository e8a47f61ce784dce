/*
 * Test helpers around poppler's tools and the CUPS command-line tools: render a PDF page to grey
 * pixels, run a program and take its output, read the test queue's name and output folder from the
 * set-up file, and wait for a printed PDF. WaitForPdf checks the folder every 200 ms and asks the
 * print system about the queue every 2 s. Its timeout counts only time in which the queue held no
 * unfinished job, under a ten-minute cap.
 */
#include "CupsPdf.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <fstream>

namespace zt {

// Renders one page at 254 dpi in grey into Prefix.pgm, then reads that binary PGM; a failed tool
// run or a header other than P5 with maximum 255 gives an empty image.
GreyImage RenderPdfPage(const QString &Pdf, int Page, const QString &Prefix, bool Smooth)
{
    const QString p = QString::number(Page);
    QStringList args{"-r", "254", "-gray"};
    if (!Smooth)
        args << "-aa" << "no" << "-aaVector" << "no";
    args << "-f" << p << "-l" << p << "-singlefile" << Pdf << Prefix;
    if (QProcess::execute("pdftoppm", args) != 0)
        return {};
    std::ifstream f((Prefix + ".pgm").toStdString(), std::ios::binary);
    std::string magic;
    int w = 0, h = 0, max = 0;
    f >> magic >> w >> h >> max;
    // Skips the single whitespace byte between the header's maximum value and the pixel data.
    f.get();
    GreyImage img;
    if (magic != "P5" || max != 255)
        return img;
    img.width = w;
    img.height = h;
    // One byte per pixel, row after row, as a maximum of 255 implies.
    img.pixels.resize(size_t(w) * size_t(h));
    f.read(reinterpret_cast<char *>(img.pixels.data()), std::streamsize(img.pixels.size()));
    return img;
}

QString RunTool(const QString &Program, const QStringList &Args)
{
    QProcess p;
    p.start(Program, Args);
    // A run over 30 s or a non-zero exit gives an empty string, the same as a tool that printed
    // nothing.
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

QStringList QueueJobs(const QString &Queue)
{
    // -W all lists completed jobs as well as pending ones; one entry per non-empty line.
    return RunTool(QStringLiteral("lpstat"), {QStringLiteral("-W"), QStringLiteral("all"), QStringLiteral("-o"), Queue})
        .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The set-up's file: the queue's name, then its output folder.
static QStringList QueueFileLines()
{
    QFile file(QStringLiteral(ZANTOR_TEST_QUEUE_FILE));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(file.readAll()).split('\n');
}

QString TestQueueName()
{
    const QStringList lines = QueueFileLines();
    return lines.isEmpty() ? QString() : lines.at(0).trimmed();
}

QString CupsOutputFolder()
{
    const QStringList lines = QueueFileLines();
    // A file with fewer than two lines gives no folder.
    return lines.size() < 2 ? QString() : lines.at(1).trimmed();
}

namespace {

// What the print system says of the test queue, for a wait that cannot end well: empty while
// the queue is there, enabled, under a running scheduler. Unfinished tells whether the queue
// still holds a job that is not completed.
QString PrintSystemProblem(const QString &Queue, bool &Unfinished)
{
    // The checks run from broad to narrow, and the first that fails returns its message;
    // Unfinished is only set once all have passed.
    Unfinished = false;
    if (Queue.isEmpty())
        return QStringLiteral("no test queue was set up (scripts/test-printer.sh)");
    if (!RunTool(QStringLiteral("lpstat"), {QStringLiteral("-r")}).contains(QStringLiteral("is running")))
        return QStringLiteral("the CUPS scheduler is not running");
    const QString state = RunTool(QStringLiteral("lpstat"), {QStringLiteral("-l"), QStringLiteral("-p"), Queue});
    if (state.isEmpty())
        return QStringLiteral("the CUPS queue %1 is gone").arg(Queue);
    // The simplified lpstat -l text carries the reason given to cupsdisable -r.
    if (state.contains(QStringLiteral("disabled")))
        return QStringLiteral("the CUPS queue %1 is stopped: %2").arg(Queue, state.simplified());
    Unfinished = !RunTool(QStringLiteral("lpstat"), {QStringLiteral("-o"), Queue}).trimmed().isEmpty();
    return {};
}

} // namespace

QString WaitForPdf(const QString &Folder, const QDateTime &Since, int TimeoutMs, QString *Reason)
{
    const QString queue = TestQueueName();
    QElapsedTimer total, idle; // idle: time since the queue last held an unfinished job
    total.start();
    idle.start();
    constexpr qint64 MaxMs = 10 * 60 * 1000;
    QElapsedTimer sinceCheck;
    QString problem;
    while (true) {
        const QFileInfoList files = QDir(Folder).entryInfoList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Time);
        // QDir::Time puts the newest file first; only that file counts, and only if it changed at
        // or after Since.
        if (!files.isEmpty() && files.first().lastModified() >= Since) {
            const QString file = files.first().absoluteFilePath();
            // A file still being written may not parse yet, so the loop keeps polling until
            // pdfinfo reports a page count.
            if (RunTool(QStringLiteral("pdfinfo"), {file}).contains(QStringLiteral("Pages:")))
                return file;
        }
        // The timer is invalid on the first pass, so the print system is asked at once.
        if (!sinceCheck.isValid() || sinceCheck.elapsed() >= 2000) {
            sinceCheck.start();
            bool unfinished = false;
            problem = PrintSystemProblem(queue, unfinished);
            if (!problem.isEmpty())
                break;
            if (unfinished)
                idle.start();
        }
        if (idle.elapsed() > TimeoutMs) {
            // The last line of the completed-job list goes into the message; with no output the
            // message says "none".
            const QString last = RunTool(QStringLiteral("lpstat"), {QStringLiteral("-W"), QStringLiteral("completed"),
                                                                    QStringLiteral("-o"), queue})
                                     .trimmed()
                                     .split(QLatin1Char('\n'))
                                     .constLast();
            problem = QStringLiteral("the CUPS queue %1 holds no unfinished job, but no PDF came into %2 (last "
                                     "completed job: %3)")
                          .arg(queue, Folder, last.isEmpty() ? QStringLiteral("none") : last);
            break;
        }
        if (total.elapsed() > MaxMs) {
            problem = QStringLiteral("the CUPS queue %1 still holds the job after %2 s: %3")
                          .arg(queue)
                          .arg(total.elapsed() / 1000)
                          .arg(RunTool(QStringLiteral("lpstat"), {QStringLiteral("-o"), queue}).simplified());
            break;
        }
        QThread::msleep(200);
    }
    // Reason may be null; every failure returns an empty path.
    if (Reason)
        *Reason = QStringLiteral("no PDF from the print system: ") + problem;
    return {};
}

} // namespace zt
