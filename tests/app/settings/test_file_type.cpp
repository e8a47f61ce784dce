// The label file type on the desktop: the desktop entry's command line for program paths
// that need quoting, and the two files written under the XDG data folder.
#include "settings/KXFileType.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

using namespace kx;

namespace {

TEST(FileType, ExecLineQuotesThePathAsDesktopEntriesRead)
{
    // Expected texts written from the Desktop Entry rules: inside quotes ", `, $ and \ take a
    // backslash, % is doubled, then the string escape doubles every backslash.
    const struct {
        QString Program;
        QString Exec;
    } cases[] = {
        {"/usr/bin/zantorwin", "\"/usr/bin/zantorwin\" %f"},
        {"/opt/zantor win/zantorwin", "\"/opt/zantor win/zantorwin\" %f"},
        {"/a/\"b\"$c", "\"/a/\\\\\"b\\\\\"\\\\$c\" %f"},
        {"/a/back\\slash", "\"/a/back\\\\\\\\slash\" %f"},
        {"/a/100%/z", "\"/a/100%%/z\" %f"},
        {"/a/`tick`", "\"/a/\\\\`tick\\\\`\" %f"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DesktopExecLine(c.Program), c.Exec) << c.Program.toStdString();
}

TEST(FileType, RegistrationWritesTheMimeTypeAndTheDesktopEntryUnderTheDataFolder)
{
    QTemporaryDir dir;
    const char *old = std::getenv("XDG_DATA_HOME");
    const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
    setenv("XDG_DATA_HOME", qPrintable(dir.path()), 1);

    RegisterLabelFileType(QStringLiteral("/opt/zantor/zantorwin"));
    QFile mime(dir.filePath(QStringLiteral("mime/packages/zantor-label.xml")));
    ASSERT_TRUE(mime.open(QIODevice::ReadOnly));
    const QByteArray xml = mime.readAll();
    EXPECT_TRUE(xml.contains("<mime-type type=\"application/x-zantor-label\">"));
    EXPECT_TRUE(xml.contains("<glob pattern=\"*.eti\"/>"));
    QFile entry(dir.filePath(QStringLiteral("applications/zantorwin.desktop")));
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    const QByteArray desktop = entry.readAll();
    EXPECT_TRUE(desktop.startsWith("[Desktop Entry]\n"));
    EXPECT_TRUE(desktop.contains("\nExec=\"/opt/zantor/zantorwin\" %f\n"));
    EXPECT_TRUE(desktop.contains("\nMimeType=application/x-zantor-label;\n"));
    EXPECT_TRUE(desktop.contains("\nIcon=zantorwin\n"));

    // A data folder that cannot be written: an error, so the caller records nothing.
    QFile blocker(dir.filePath(QStringLiteral("blocked")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    setenv("XDG_DATA_HOME", qPrintable(blocker.fileName()), 1);
    EXPECT_THROW(RegisterLabelFileType(QStringLiteral("/opt/zantor/zantorwin")), std::exception);

    saved ? setenv("XDG_DATA_HOME", saved->c_str(), 1) : unsetenv("XDG_DATA_HOME");
}

// Runs Program with Arguments and XDG_DATA_HOME set to Data; its output, trimmed, and exit code.
std::pair<QString, int> RunTool(const QString &Program, const QStringList &Arguments, const QString &Data)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), Data);
    env.insert(QStringLiteral("XDG_DATA_DIRS"), Data + QStringLiteral(":/usr/share"));
    env.remove(QStringLiteral("XDG_CURRENT_DESKTOP"));
    env.remove(QStringLiteral("DESKTOP_SESSION"));
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(Program, Arguments);
    if (!p.waitForFinished(30000))
        return {QStringLiteral("did not finish"), -1};
    return {QString::fromUtf8(p.readAll()).trimmed(), p.exitCode()};
}

// The registration as a desktop reads it: the entry passes the validator, the shared MIME
// database knows "*.eti" as the label type, the type opens with our entry, and the icon the
// entry names is in the icon theme.
TEST(FileType, TheDesktopSeesTheLabelTypeWithOurEntryAndIcon)
{
    for (const char *tool : {"desktop-file-validate", "update-mime-database", "update-desktop-database", "xdg-mime"})
        ASSERT_FALSE(QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) << tool;
    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("share"));
    const char *old = std::getenv("XDG_DATA_HOME");
    const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("XDG_DATA_HOME", qPrintable(data), 1);
    // Without the cache tools on the path: the test runs them itself and waits for them.
    setenv("PATH", qPrintable(dir.path()), 1);
    RegisterLabelFileType(QStringLiteral("/opt/zantor win/zantorwin"));
    setenv("PATH", path.c_str(), 1);
    saved ? setenv("XDG_DATA_HOME", saved->c_str(), 1) : unsetenv("XDG_DATA_HOME");

    const QString entry = data + QStringLiteral("/applications/zantorwin.desktop");
    const auto [validation, valid] = RunTool(QStringLiteral("desktop-file-validate"), {entry}, data);
    EXPECT_EQ(valid, 0) << validation.toStdString();
    EXPECT_TRUE(validation.isEmpty()) << validation.toStdString();

    // The caches the registration would start in the background.
    ASSERT_EQ(RunTool(QStringLiteral("update-mime-database"), {data + QStringLiteral("/mime")}, data).second, 0);
    ASSERT_EQ(RunTool(QStringLiteral("update-desktop-database"), {data + QStringLiteral("/applications")}, data).second, 0);
    const QString label = dir.filePath(QStringLiteral("x.eti"));
    QFile file(label);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray("\x0b\x00\x00\x00some label bytes", 20));
    file.close();
    EXPECT_EQ(RunTool(QStringLiteral("xdg-mime"), {"query", "filetype", label}, data),
              std::make_pair(QStringLiteral("application/x-zantor-label"), 0));
    EXPECT_EQ(RunTool(QStringLiteral("xdg-mime"), {"query", "default", "application/x-zantor-label"}, data),
              std::make_pair(QStringLiteral("zantorwin.desktop"), 0));

    // Icon=zantorwin: the hicolor theme's scalable application icon of that name, and the
    // type's own icon, both our SVG picture.
    QFile desktop(entry);
    ASSERT_TRUE(desktop.open(QIODevice::ReadOnly));
    QString iconName;
    for (const QByteArray &line : desktop.readAll().split('\n'))
        if (line.startsWith("Icon="))
            iconName = QString::fromUtf8(line.mid(5));
    ASSERT_EQ(iconName, QStringLiteral("zantorwin"));
    for (const QString &icon : {data + QStringLiteral("/icons/hicolor/scalable/apps/") + iconName + QStringLiteral(".svg"),
                                data + QStringLiteral("/icons/hicolor/scalable/mimetypes/application-x-zantor-label.svg")}) {
        QFile svg(icon);
        ASSERT_TRUE(svg.open(QIODevice::ReadOnly)) << icon.toStdString();
        EXPECT_TRUE(svg.readAll().contains("<svg")) << icon.toStdString();
    }
}

} // namespace
