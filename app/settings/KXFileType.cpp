/*
 * Registers the label file type with the desktop by writing two icons, a shared-mime-info package
 * and a desktop entry, all under the user's XDG data folder. It then starts the desktop's cache
 * tools without waiting for them. Every path is built on XdgDataHome, so each path getter throws
 * the same EKxError when no home folder is known. Each file goes through WriteWhole, so it is
 * either replaced whole or left as it was. RegisterLabelFileType writes the icons before the type
 * and the entry that name them.
 */
#include "settings/KXFileType.h"

#include "core/KXError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

// Q_INIT_RESOURCE cannot be used inside a namespace, so it sits in a file-scope function; it makes
// the "app" resources, and so ":/icons/zantorwin.svg", reachable.
static void InitFileTypeQrc() { Q_INIT_RESOURCE(app); }

namespace kx {

namespace {

QString XdgDataHome()
{
    // On Linux GenericDataLocation follows $XDG_DATA_HOME and otherwise ~/.local/share; a relative
    // answer is not accepted.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (!folder.isEmpty() && QDir::isAbsolutePath(folder))
        return QDir::cleanPath(folder);
    const QString home = QDir::homePath();
    // A home folder that is unknown, relative or the root folder is refused; with the root, the
    // files would land in /.local/share.
    if (home.isEmpty() || !QDir::isAbsolutePath(home) || home == QDir::rootPath())
        throw EKxError("No folder for the desktop's file types: the home folder is unknown");
    return QDir::cleanPath(home + QStringLiteral("/.local/share"));
}

void WriteWhole(const QString &FileName, const QByteArray &Bytes)
{
    // Missing parent folders are created first; a folder that cannot be made shows up as the open
    // failure below.
    QDir().mkpath(QFileInfo(FileName).absolutePath());
    QSaveFile file(FileName);
    // QSaveFile writes to a temporary file and only commit replaces the target, so a failure,
    // including a short write, leaves any earlier file untouched.
    if (!file.open(QIODevice::WriteOnly) || file.write(Bytes) != Bytes.size() || !file.commit())
        throw EKxError("Cannot write \"" + FileName.toStdString() + "\": " + file.errorString().toStdString());
}

// The caches of the desktop, when their tools are installed; nobody waits for them.
void UpdateCache(const QString &Tool, const QString &Folder)
{
    const QString program = QStandardPaths::findExecutable(Tool);
    // A tool not found on PATH is skipped silently; startDetached does not wait for it.
    if (!program.isEmpty())
        QProcess::startDetached(program, {Folder});
}

} // namespace

QString MimePackageFile() { return XdgDataHome() + QStringLiteral("/mime/packages/zantor-label.xml"); }

QString DesktopEntryFile() { return XdgDataHome() + QStringLiteral("/applications/zantorwin.desktop"); }

QString ProgramIconFile() { return XdgDataHome() + QStringLiteral("/icons/hicolor/scalable/apps/zantorwin.svg"); }

QString LabelIconFile()
{
    return XdgDataHome() + QStringLiteral("/icons/hicolor/scalable/mimetypes/application-x-zantor-label.svg");
}

QByteArray ProgramIconBytes()
{
    InitFileTypeQrc();
    QFile icon(QStringLiteral(":/icons/zantorwin.svg"));
    if (!icon.open(QIODevice::ReadOnly))
        throw EKxError("The program's icon is missing from its resources");
    return icon.readAll();
}

QString DesktopExecLine(const QString &Program)
{
    // Inside the double quotes of an argument, ", `, $ and \ take a backslash; "%" is
    // doubled as a field code would start with it. The entry's string value then doubles
    // every backslash once more.
    QString quoted;
    // Example: the path /opt/a b$c gives /opt/a b\$c here, and the step below makes it /opt/a
    // b\\$c. A path holding 5% gives 5%%.
    for (const QChar c : Program) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        if (c == QLatin1Char('%'))
            quoted += QLatin1Char('%');
        quoted += c;
    }
    // This runs after the loop, so the backslashes that the loop added are doubled together with
    // the path's own.
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    return QLatin1Char('"') + quoted + QStringLiteral("\" %f");
}

void RegisterLabelFileType(const QString &Program)
{
    // A line break would end the Exec line and let the rest of the path form new lines of the
    // entry.
    if (Program.contains(QLatin1Char('\n')) || Program.contains(QLatin1Char('\r')))
        throw EKxError("The program's path holds a line break");
    const QString mime = MimePackageFile();
    const QString entry = DesktopEntryFile();
    // The icons first: the entry and the type name them by their theme names.
    const QByteArray icon = ProgramIconBytes();
    WriteWhole(ProgramIconFile(), icon);
    WriteWhole(LabelIconFile(), icon);
    WriteWhole(mime, QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                       "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                                       "  <mime-type type=\"application/x-zantor-label\">\n"
                                       "    <comment>ZANTOR WIN Label</comment>\n"
                                       "    <icon name=\"application-x-zantor-label\"/>\n"
                                       "    <glob pattern=\"*.eti\"/>\n"
                                       "  </mime-type>\n"
                                       "</mime-info>\n"));
    // The two-argument arg substitutes %1 and %2 in a single pass, so a "%2" inside the quoted
    // path is not replaced by the type name, and "%f" is no placeholder for arg.
    WriteWhole(entry, QStringLiteral("[Desktop Entry]\n"
                                     "Type=Application\n"
                                     "Name=ZANTOR WIN\n"
                                     "Comment=Design and print labels\n"
                                     "Exec=%1\n"
                                     "Icon=zantorwin\n"
                                     "MimeType=%2;\n"
                                     "Terminal=false\n"
                                     "Categories=Office;\n")
                          .arg(DesktopExecLine(Program), LabelMimeType)
                          .toUtf8());
    // The package sits in .../mime/packages, while update-mime-database takes the mime folder
    // itself, hence "/.." cleaned away.
    UpdateCache(QStringLiteral("update-mime-database"), QDir::cleanPath(QFileInfo(mime).absolutePath() + QStringLiteral("/..")));
    UpdateCache(QStringLiteral("update-desktop-database"), QFileInfo(entry).absolutePath());
}

} // namespace kx
