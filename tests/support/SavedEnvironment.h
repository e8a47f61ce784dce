// Environment variables a test changes (HOME, the XDG folders...), put back as they were,
// set or not, when the holder goes.
#pragma once

#include <QDir>
#include <QString>

#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zt {

class SavedEnvironment {
public:
    SavedEnvironment(std::initializer_list<const char *> Names)
    {
        for (const char *name : Names) {
            const char *value = std::getenv(name);
            FSaved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
        }
    }
    ~SavedEnvironment()
    {
        for (const auto &[name, value] : FSaved)
            value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
    }
    SavedEnvironment(const SavedEnvironment &) = delete;
    SavedEnvironment &operator=(const SavedEnvironment &) = delete;

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> FSaved;
};

// A desktop of the test's own below Root: HOME (made), the XDG data and settings folders,
// and no data root named by ZANTOR_DATA.
inline void UseTemporaryFolders(const QString &Root)
{
    const QDir root(Root);
    QDir().mkpath(root.filePath(QStringLiteral("home")));
    setenv("HOME", qPrintable(root.filePath(QStringLiteral("home"))), 1);
    setenv("XDG_DATA_HOME", qPrintable(root.filePath(QStringLiteral("xdg-data"))), 1);
    setenv("XDG_CONFIG_HOME", qPrintable(root.filePath(QStringLiteral("xdg-config"))), 1);
    unsetenv("ZANTOR_DATA");
}

} // namespace zt
