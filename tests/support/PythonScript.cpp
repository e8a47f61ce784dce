/*
 * Runs a python3 snippet as a child process; output is kept only after a clean exit with code
 * zero.
 */
#include "PythonScript.h"

#include <QFileInfo>
#include <QProcess>

namespace zt {

bool RunPython(const QString &Script, QString &Why, QByteArray *Out)
{
    if (!QFileInfo::exists(QStringLiteral("/usr/bin/python3"))) {
        Why = QStringLiteral("no /usr/bin/python3");
        return false;
    }
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), Script});
    // A two-minute timeout, a crash or any non-zero exit counts as failure; Why then holds the
    // script's standard error followed by QProcess's own error text.
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        Why = QString::fromUtf8(p.readAllStandardError()) + p.errorString();
        return false;
    }
    if (Out)
        *Out = p.readAllStandardOutput();
    return true;
}

} // namespace zt
