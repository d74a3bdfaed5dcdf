#include <gtest/gtest.h>

#include <QProcess>
#include <algorithm>

#include "command_runner.h"
#include "hostile_files.h"
#include "test_pictures.h"

namespace {

// Standard output, standard error and exit status of the real program.
std::string RunProgram(const QString& path)
{
    QProcess process;
    process.start(VFDCONV_PROGRAM, {path});
    process.waitForFinished(60000);
    return process.readAllStandardOutput().toStdString() + "|" + process.readAllStandardError().toStdString() + "|"
        + std::to_string(process.exitCode());
}

}  // namespace

// A hostile file is one line naming it and exit 1, in the test's process and
// in the real program alike; the one that is accepted gives the same bytes
// every time.
TEST(CommandLine, HostileAndBrokenFiles)
{
    TestFiles files;
    int n = 0;
    for (const HostileCase& c : HostileCases()) {
        ASSERT_TRUE(c.bytes.size() > 0 || std::string(c.name) == "empty file") << c.name;
        const QString path = files.Write(c.bytes, QString("hostile%1.png").arg(n++));
        const Outcome run = Command({path.toStdString()});
        if (c.error == nullptr) {
            EXPECT_EQ(run.status, 0) << c.name << ": " << run.err;
            const std::string first = RunProgram(path);
            EXPECT_EQ(first, RunProgram(path)) << c.name;
            EXPECT_EQ(first, run.out + "||0") << c.name;
            continue;
        }
        const std::string& message = run.err;
        EXPECT_EQ(run.status, 1) << c.name;
        EXPECT_EQ(run.out, "") << c.name;
        const std::string expected = "vfdconv: " + path.toStdString() + ": cannot load: ";
        EXPECT_EQ(message.rfind(expected, 0), 0u) << c.name << ": " << message;
        EXPECT_NE(message.find(c.error), std::string::npos) << c.name << ": " << message;
        EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << c.name;
        EXPECT_EQ(RunProgram(path), "|" + message + "|1") << c.name;
    }
}
