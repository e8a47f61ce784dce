#include "CupsPdf.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>

#include <fstream>

namespace zt {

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
    f.get();
    GreyImage img;
    if (magic != "P5" || max != 255)
        return img;
    img.width = w;
    img.height = h;
    img.pixels.resize(size_t(w) * size_t(h));
    f.read(reinterpret_cast<char *>(img.pixels.data()), std::streamsize(img.pixels.size()));
    return img;
}

QString RunTool(const QString &Program, const QStringList &Args)
{
    QProcess p;
    p.start(Program, Args);
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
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
    return lines.size() < 2 ? QString() : lines.at(1).trimmed();
}

QString WaitForPdf(const QString &Folder, const QDateTime &Since, int TimeoutMs)
{
    const QDateTime until = QDateTime::currentDateTime().addMSecs(TimeoutMs);
    while (QDateTime::currentDateTime() < until) {
        const QFileInfoList files = QDir(Folder).entryInfoList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Time);
        if (!files.isEmpty() && files.first().lastModified() >= Since) {
            const QString file = files.first().absoluteFilePath();
            if (RunTool(QStringLiteral("pdfinfo"), {file}).contains(QStringLiteral("Pages:")))
                return file;
        }
        QThread::msleep(200);
    }
    return {};
}

} // namespace zt
