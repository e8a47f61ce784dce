// Environment variables a test changes (HOME, the XDG folders...), put back as they were,
// set or not, when the holder goes.
#pragma once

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

} // namespace zt
