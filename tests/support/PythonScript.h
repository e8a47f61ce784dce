// Python scripts the tests run to write or judge files with independent writers and readers
// (openpyxl, xlwt).
#pragma once

#include <QByteArray>
#include <QString>

namespace zt {

// Runs Script with the system's python3 (-c), within two minutes; what it printed goes to
// Out when given. False, with the reason in Why, when it cannot run or fails.
bool RunPython(const QString &Script, QString &Why, QByteArray *Out = nullptr);

} // namespace zt
