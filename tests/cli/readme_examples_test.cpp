/*
 * Takes the fenced examples out of README.md, runs them through sh in a scratch folder and looks
 * for the logo's packed bytes in the program an example builds. ReadmeExamples parses the README
 * anew for each test; the parameterised test writes an example's files, joins its run blocks into
 * one script and hands that to RunCommands. Logo and LogoBytes state one dot rule twice, as a
 * picture and as bytes, so they must change together.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <map>

#include "command_runner.h"
#include "test_pictures.h"

// README's build examples, run as written: each fenced block after a comment
// "<!-- example NAMES: FILE -->" is FILE in the folder of each example it
// names, and FILE "run" is commands for sh, run there with this build's
// vfdconv on PATH, and this build installed into a prefix that
// CMAKE_PREFIX_PATH names, where find_package(vfdconv) finds it.

namespace {

struct Block {
    QString file, text;
};

// Blocks stay in README order under each name, which is the order their commands later run in. An
// unreadable README gives an empty map, and the callers then fail on the missing examples.
std::map<QString, std::vector<Block>> ReadmeExamples()
{
    QFile readme(VFDCONV_SOURCE_DIR "/README.md");
    if (!readme.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    const QStringList lines = QString::fromUtf8(readme.readAll()).split('\n');
    static const QRegularExpression marker("^<!-- example ([a-z ]+): (\\S+) -->$");
    std::map<QString, std::vector<Block>> examples;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QRegularExpressionMatch match = marker.match(lines[i]);
        if (!match.hasMatch())
            continue;
        if (i + 1 >= lines.size() || !lines[i + 1].startsWith("```")) {
            ADD_FAILURE() << "README: no fenced block after " << lines[i].toStdString();
            continue;
        }
        QString text;
        // Adding 2 steps over the marker and the opening fence. The loop stops on the closing
        // fence, so the outer ++i moves on to the line after it.
        for (i += 2; i < lines.size() && lines[i] != "```"; ++i)
            text += lines[i] + "\n";
        for (const QString& name : match.captured(1).split(' ', Qt::SkipEmptyParts))
            examples[name].push_back({match.captured(2), text});
    }
    return examples;
}

// The logo of the examples, with dots known by construction; `flipped` changes one.
QImage Logo(bool flipped = false)
{
    return PatternPicture(140, 16, [flipped](int x, int y) {
        const bool lit = (x + y) % 3 == 0 || x == 70;
        // Here != is an exclusive or that turns over one dot: 12 + 4 is 16, which leaves 1 when
        // divided by 3, so the dot is dark in the plain logo and lit in the flipped one.
        return lit != (flipped && x == 12 && y == 4) ? QColor(0, 0, 255) : QColor(0, 0, 0);
    });
}

// Each byte is eight rows of one column with the top row in the high bit, and 2 bands of 140 make
// 280 bytes. Column 0 of the first band has rows 0, 3 and 6 lit, so it is 0x80 | 0x10 | 0x02 =
// 0x92; column 70 is 0xFF.
QByteArray LogoBytes()
{
    QByteArray bytes;
    for (int band = 0; band < 2; ++band)
        for (int column = 0; column < 140; ++column) {
            int byte = 0;
            for (int i = 0; i < 8; ++i) {
                const int row = band * 8 + i;
                byte |= (column + row) % 3 == 0 || column == 70 ? 0x80 >> i : 0;
            }
            bytes += char(byte);
        }
    return bytes;
}

struct Ran {
    int status;
    std::string output;
};

Ran RunCommands(const QString& folder, const QString& commands, const QString& prefix)
{
    QProcess shell;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PATH", QFileInfo(VFDCONV_PROGRAM).absolutePath() + ":" + env.value("PATH"));
    env.insert("CMAKE_PREFIX_PATH", prefix);
    shell.setProcessEnvironment(env);
    shell.setWorkingDirectory(folder);
    shell.setProcessChannelMode(QProcess::MergedChannels);
    // With -e the script ends at a failing command and returns its status; otherwise a later
    // success would hide it.
    shell.start("sh", {"-e", "-c", commands});
    // After five minutes the shell is killed, which counts as a crash exit and so gives status -1.
    if (!shell.waitForFinished(300000))
        shell.kill();
    shell.waitForFinished();
    return {shell.exitStatus() == QProcess::NormalExit ? shell.exitCode() : -1, shell.readAll().toStdString()};
}

struct Example {
    const char* name;
    const char* built;  // the program it builds, which holds the logo's bytes; or nullptr
};

class ReadmeExample : public testing::TestWithParam<Example> { };

}  // namespace

TEST_P(ReadmeExample, RunsAsWritten)
{
    const Example& example = GetParam();
    const std::map<QString, std::vector<Block>> examples = ReadmeExamples();
    const auto found = examples.find(example.name);
    ASSERT_NE(found, examples.end()) << "README.md has no example " << example.name;
    TestFiles files;
    const QString folder = files.Path("");
    files.Save(Logo(), "logo.png");
    files.Save(Logo(), "photo.jpg");
    QDir().mkpath(files.Path("assets"));
    QDir().mkpath(files.Path("src"));
    files.Save(Logo(), "assets/logo.png");
    // The CI check's committed header.
    ASSERT_EQ(
        Command({"--header", "-o", files.Path("src/logo.h").toStdString(), files.Path("assets/logo.png").toStdString()})
            .status,
        0);
    QString commands;
    // One shell runs all the run blocks, so a folder change or variable in one holds in the next.
    for (const Block& block : found->second) {
        if (block.file == "run")
            commands += block.text;
        else
            files.Write(block.text.toUtf8(), block.file);
    }
    ASSERT_FALSE(commands.isEmpty()) << "README.md's example " << example.name << " runs nothing";
    const QString prefix = files.Path("prefix");
    ASSERT_EQ(InstallBuild(prefix), "");
    const Ran ran = RunCommands(folder, commands, prefix);
    ASSERT_EQ(ran.status, 0) << commands.toStdString() << ran.output;
    if (example.built != nullptr) {
        const QByteArray program = ReadFile(files.Path(example.built));
        ASSERT_FALSE(program.isEmpty()) << example.built << " was not built";
        EXPECT_TRUE(program.contains(LogoBytes())) << example.built << " does not hold the logo's bytes";
    }
    // The committed header still holds the old dots, so the same commands must now fail: one dot
    // of 140 x 16 = 2,240 has changed.
    if (std::string(example.name) == "ci") {
        files.Save(Logo(true), "assets/logo.png");
        const Ran stale = RunCommands(folder, commands, prefix);
        EXPECT_EQ(stale.status, 1);
        EXPECT_NE(
            stale.output.find("src/logo.h: 1 of 2,240 dots differ from assets/logo.png (first at column 12, row 5)"),
            std::string::npos)
            << stale.output;
    }
}

// The names become test name suffixes, so they may hold only letters, digits and underscores. A
// new one also goes in the list in EveryExampleIsRun.
INSTANTIATE_TEST_SUITE_P(Readme, ReadmeExample,
                         testing::Values(Example{"first", "firmware"}, Example{"make", "firmware"},
                                         Example{"cmake", "build/firmware"}, Example{"ci", nullptr},
                                         Example{"avr", "firmware.elf"}, Example{"arm", "firmware.elf"},
                                         Example{"text", nullptr}, Example{"scroll", nullptr}),
                         [](const testing::TestParamInfo<Example>& info) { return std::string(info.param.name); });

// An example that no test runs could drift unseen.
TEST(Readme, EveryExampleIsRun)
{
    const std::map<QString, std::vector<Block>> examples = ReadmeExamples();
    ASSERT_FALSE(examples.empty()) << "no examples found in README.md";
    for (const auto& [name, blocks] : examples)
        EXPECT_TRUE(QStringList({"first", "make", "cmake", "ci", "avr", "arm", "text", "scroll"}).contains(name))
            << "README.md's example " << name.toStdString() << " is run by no test";
}
