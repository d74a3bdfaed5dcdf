/*
 * Runs the vfdconv commands that README prints beside its pictures and compares what they draw
 * with the pictures committed under docs. One test takes the preview commands of the first
 * section, also redrawing their source pictures with the sample program; the other takes the
 * commands of the section on text. In both, a regular expression picks the commands out of
 * README's text, so a command written in another form is not checked, and each test fails if too
 * few are found.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "command_runner.h"

// The pictures of README's first section are what they say: each command
// there that previews a picture (`vfdconv OPTIONS --preview NAME`) shows
// docs/NAME, drawn by the project's own vfdconv_draw_samples, and beside it
// docs/STEM-dots.png, which those options give with `--preview -o`.

namespace {

struct Preview {
    QStringList options;
    QString picture;
};

QString FirstSection()
{
    QFile readme(VFDCONV_SOURCE_DIR "/README.md");
    if (!readme.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    const QString text = QString::fromUtf8(readme.readAll());
    const qsizetype start = text.indexOf("\n## From a picture to your firmware\n");
    if (start < 0)
        return {};
    // The match at start is the newline before the heading, so without the + 1 this would find the
    // same heading again. With no later heading, the -1 below makes mid take the rest of the text.
    const qsizetype end = text.indexOf("\n## ", start + 1);
    return text.mid(start, end < 0 ? -1 : end - start);
}

std::vector<Preview> Previews(const QString& section)
{
    // MultilineOption makes ^ and $ match at each line. "vfdconv --fit --preview a.png" gives the
    // option --fit and the picture a.png; a line with anything after the picture's name does not
    // match.
    static const QRegularExpression command("^vfdconv ((?:\\S+ )*)--preview (\\S+)$",
                                            QRegularExpression::MultilineOption);
    std::vector<Preview> previews;
    for (QRegularExpressionMatchIterator it = command.globalMatch(section); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        previews.push_back({match.captured(1).split(' ', Qt::SkipEmptyParts), match.captured(2)});
    }
    return previews;
}

// Both sides get one pixel format, so that a difference in how a file stores its colours does not
// count as a difference in dots. A file that can't be loaded gives a null image, and two of those
// compare equal, so the tests check one side for null first.
QImage Pixels(const QString& path) { return QImage(path).convertToFormat(QImage::Format_ARGB32); }

}  // namespace

TEST(Readme, FirstPicturesAreTheProjectsOwnAndShowTheirDots)
{
    const QString section = FirstSection();
    ASSERT_FALSE(section.isEmpty()) << "README.md has no section \"From a picture to your firmware\"";
    const std::vector<Preview> previews = Previews(section);
    ASSERT_FALSE(previews.empty()) << "README's first section previews no picture";

    QTemporaryDir drawn;
    ASSERT_TRUE(drawn.isValid());
    QProcess draw;
    // Draws the samples once, for all the previews, into a folder that is removed when the test
    // ends.
    draw.start(VFDCONV_DRAW_SAMPLES, {drawn.path()});
    ASSERT_TRUE(draw.waitForFinished(60000));
    ASSERT_EQ(draw.exitCode(), 0) << draw.readAllStandardError().toStdString();

    const QString docs = VFDCONV_SOURCE_DIR "/docs/";
    for (const Preview& preview : previews) {
        const std::string name = preview.picture.toStdString();
        // For logo.png this is logo-dots.png, so the preview does not overwrite the sample drawn
        // into the same folder.
        const QString dots = QFileInfo(preview.picture).completeBaseName() + "-dots.png";
        EXPECT_TRUE(section.contains("](docs/" + preview.picture + ")")) << "README does not show " << name;
        EXPECT_TRUE(section.contains("](docs/" + dots + ")")) << "README does not show the dots of " << name;

        const QImage committed = Pixels(docs + preview.picture);
        ASSERT_FALSE(committed.isNull()) << "docs/" << name;
        EXPECT_TRUE(Pixels(drawn.filePath(preview.picture)) == committed)
            << "docs/" << name << " is not what vfdconv_draw_samples draws (make pictures)";

        std::vector<std::string> args;
        for (const QString& option : preview.options)
            args.push_back(option.toStdString());
        const QString made = drawn.filePath(dots);
        for (const std::string& more :
             {std::string("--preview"), std::string("-o"), made.toStdString(), (docs + preview.picture).toStdString()})
            args.push_back(more);
        const Outcome run = Command(args);
        ASSERT_EQ(run.status, 0) << name << ": " << run.err;
        const QImage shown = Pixels(docs + dots);
        ASSERT_FALSE(shown.isNull()) << "docs/" << dots.toStdString();
        EXPECT_TRUE(Pixels(made) == shown) << "docs/" << dots.toStdString() << " is not what README's command gives";
    }
}

// README's pictures of text are what the commands beside them draw: each line
// `vfdconv --text 'TEXT' OPTIONS --preview -o docs/NAME.png` of its section on text, run again,
// gives docs/NAME.png, and the section shows it.
TEST(Readme, TextPicturesAreWhatTheirCommandsDraw)
{
    QFile readme(VFDCONV_SOURCE_DIR "/README.md");
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly | QIODevice::Text));
    const QString text = QString::fromUtf8(readme.readAll());
    const qsizetype start = text.indexOf("\n## Text and fonts\n");
    ASSERT_GE(start, 0) << "README.md has no section \"Text and fonts\"";
    const QString section = text.mid(start, text.indexOf("\n## ", start + 1) - start);
    // The quotes belong to the shell and stay outside the capture, as the text is passed on as one
    // argument. The text may hold spaces but no single quote.
    static const QRegularExpression command("^vfdconv --text '([^']*)'((?: \\S+)*) --preview -o docs/(\\S+\\.png)$",
                                            QRegularExpression::MultilineOption);
    QTemporaryDir drawn;
    ASSERT_TRUE(drawn.isValid());
    int pictures = 0;
    for (QRegularExpressionMatchIterator it = command.globalMatch(section); it.hasNext(); ++pictures) {
        const QRegularExpressionMatch match = it.next();
        const QString name = match.captured(3);
        EXPECT_TRUE(section.contains("](docs/" + name + ")")) << "README does not show " << name.toStdString();
        std::vector<std::string> args{"--text", match.captured(1).toStdString()};
        for (const QString& option : match.captured(2).split(' ', Qt::SkipEmptyParts))
            args.push_back(option.toStdString());
        const QString made = drawn.filePath(name);
        args.insert(args.end(), {"--preview", "-o", made.toStdString()});
        const Outcome run = Command(args);
        ASSERT_EQ(run.status, 0) << name.toStdString() << ": " << run.err;
        const QImage committed = Pixels(VFDCONV_SOURCE_DIR "/docs/" + name);
        ASSERT_FALSE(committed.isNull()) << "docs/" << name.toStdString();
        EXPECT_TRUE(Pixels(made) == committed)
            << "docs/" << name.toStdString() << " is not what README's command draws";
    }
    // Without a lower bound, a change in how README writes its commands would leave the loop with
    // no matches and the test passing.
    EXPECT_GE(pictures, 3) << "README draws no text with each alignment";
}
