#pragma once

#include <QFile>
#include <QProcess>
#include <QString>
#include <sstream>
#include <string>
#include <vector>

#include "cli/command_line.h"

// The command line run in the test's process, with `input` as standard input.
struct Outcome {
    int status;
    std::string out, err;
};

inline Outcome Command(const std::vector<std::string>& args, const std::string& input = {})
{
    std::istringstream in(input);
    std::ostringstream out, err;
    const int status = RunCommand(args, in, out, err);
    return {status, out.str(), err.str()};
}

inline QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// This build installed under `prefix`, as `cmake --install` does it: what went
// wrong, or "" when it went well.
inline std::string InstallBuild(const QString& prefix)
{
    QProcess install;
    install.setProcessChannelMode(QProcess::MergedChannels);
    install.start(CMAKE_COMMAND, {"--install", VFDCONV_BUILD_DIR, "--prefix", prefix});
    if (!install.waitForFinished(60000))
        return "cmake --install did not finish";
    if (install.exitStatus() != QProcess::NormalExit || install.exitCode() != 0)
        return "cmake --install failed: " + install.readAll().toStdString();
    return "";
}
