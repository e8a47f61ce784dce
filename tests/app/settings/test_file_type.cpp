// The label file type on the desktop: the desktop entry's command line for program paths
// that need quoting, and the two files written under the XDG data folder.
#include "settings/KXFileType.h"

#include <QDir>
#include <QFile>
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

    // A data folder that cannot be written: an error, so the caller records nothing.
    QFile blocker(dir.filePath(QStringLiteral("blocked")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    setenv("XDG_DATA_HOME", qPrintable(blocker.fileName()), 1);
    EXPECT_THROW(RegisterLabelFileType(QStringLiteral("/opt/zantor/zantorwin")), std::exception);

    saved ? setenv("XDG_DATA_HOME", saved->c_str(), 1) : unsetenv("XDG_DATA_HOME");
}

} // namespace
