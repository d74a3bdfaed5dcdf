/*
 * Runs tools/real_logos.sh into an empty folder and compares its pictures with those in docs, then
 * reads the script's own text to check that README prints the same commands and shows their
 * pictures.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "command_runner.h"

// README's six ordinary inputs: the script draws the very pictures README shows, with the
// commands README gives, each of at most two options.
TEST(RealLogos, ReadmeShowsWhatTheScriptDraws)
{
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    const QString script = VFDCONV_SOURCE_DIR "/tools/real_logos.sh";
    QProcess run;
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start("sh", {script, VFDCONV_PROGRAM, out.path()});
    ASSERT_TRUE(run.waitForFinished(120000));
    ASSERT_EQ(run.exitCode(), 0) << run.readAll().toStdString();

    const QDir docs(VFDCONV_SOURCE_DIR "/docs");
    const QStringList drawn = QDir(out.path()).entryList({"real-*.png"}, QDir::Files, QDir::Name);
    // Both lists are sorted by name, so a picture missing or extra on either side fails here; the
    // count below catches one lost from both.
    EXPECT_EQ(drawn, docs.entryList({"real-*.png"}, QDir::Files, QDir::Name));
    EXPECT_EQ(drawn.size(), 12);
    for (const QString& name : drawn)
        EXPECT_EQ(ReadFile(out.filePath(name)), ReadFile(docs.filePath(name))) << name.toStdString();

    const QString readme = QString::fromUtf8(ReadFile(VFDCONV_SOURCE_DIR "/README.md"));
    const QString text = QString::fromUtf8(ReadFile(script));
    int commands = 0;
    const QRegularExpression line(R"(^dots (\S+) (.+)$)", QRegularExpression::MultilineOption);
    for (auto match = line.globalMatch(text); match.hasNext();) {
        const auto found = match.next();
        const QString options = found.captured(2);
        // The first option has no space before it, hence the + 1: "--trim --fit" holds one " --"
        // and counts as 2.
        EXPECT_LE(options.count(" --") + 1, 2) << options.toStdString();
        const QString command = "`vfdconv " + options + " " + found.captured(1) + "`";
        EXPECT_TRUE(readme.contains(command)) << command.toStdString();
        EXPECT_TRUE(readme.contains("](docs/real-" + QFileInfo(found.captured(1)).completeBaseName() + ".png)"))
            << command.toStdString();
        ++commands;
    }
    // Five inputs come from dots lines; the sixth is piped in on standard input, so its command is
    // checked by itself below.
    EXPECT_EQ(commands, 5);
    EXPECT_TRUE(text.contains(R"("$vfdconv" --quiet --trim --fit --preview -o "$out/real-badge.png" -)"));
    EXPECT_TRUE(readme.contains("`convert -background none badge.svg png:- \\| vfdconv --trim --fit -`"));
}
