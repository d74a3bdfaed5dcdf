/*
 * Runs the program as a child process over a table of command lines, all in one temporary folder
 * of generated pictures, and compares the results with a text fixture. Each run is reduced to
 * named entries of a status and a hash or message, and the fixture is parsed into the same kind of
 * map, so the test compares two maps, in both directions. The cases share the folder and must run
 * in table order, because later ones check or decode files that earlier ones wrote.
 */
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <map>
#include <vector>

#include "pin_pictures.h"

// Every output of the program, for the test's own pictures, is byte for byte
// what the landed program printed or wrote, so that moving code around cannot
// change one unnoticed. A change meant to alter an output edits the lines it
// alters in the fixture, and says why.

namespace {

const char* const kFixture = VFDCONV_SOURCE_DIR "/tests/cli/landed_outputs.txt";

// One run of the program from the pictures' folder, with names relative to
// it, so that the names the outputs hold do not depend on the folder.
struct Case {
    // The key of the case's entries in the fixture. It must hold no space, since ReadFixture ends
    // the name at the first one.
    QString name;
    QStringList args;
    QString output = {};  // the file given to -o; empty for standard output
};

std::vector<Case> Cases(const QStringList& pictures)
{
    std::vector<Case> cases;
    for (const QString& picture : pictures) {
        // Only the last suffix goes: png_rgba8_large.png gives png_rgba8_large, so its "bin" case
        // writes png_rgba8_large.bin, which cases further down read by that name.
        const QString stem = QFileInfo(picture).completeBaseName();
        const std::vector<Case> table{
            {"plain", {picture}},
            {"name-threshold", {"--name", "x", "--threshold", "100", picture}},
            {"invert", {"--invert", picture}},
            {"background-header", {"--background", "#102030", "--header", picture}},
            {"type-header", {"--type", "const uint8_t", "--header", picture}},
            {"preview", {"--preview", picture}},
            {"bin", {"--format", "bin", "-o", stem + ".bin", picture}, stem + ".bin"},
            {"dots", {"--preview", "-o", stem + "-dots.png", picture}, stem + "-dots.png"},
        };
        for (const Case& c : table)
            cases.push_back({c.name + "/" + picture, c.args, c.output});
    }
    for (const QString animation : {kPinAnimation, kPinLargeAnimation}) {
        const QString array = QFileInfo(animation).completeBaseName() + "-frames.h";
        cases.push_back({"frames/" + animation, {"--frames", animation}});
        cases.push_back({"frames-background/" + animation, {"--frames", "--background", "black", animation}});
        cases.push_back({"frames-header/" + animation, {"--frames", "--header", "-o", array, animation}, array});
        // Both checks read the array that frames-header has just written, so they have to stay
        // after it.
        cases.push_back({"frames-check-same/" + animation, {"--check", array, "--frames", animation}});
        cases.push_back(
            {"frames-check-other/" + animation, {"--check", array, "--frames", "--background", "black", animation}});
    }
    const QStringList several{"png_rgba8_small.png", "jpeg_baseline_large.jpg", kPinAnimation, "tiff_rgba_large.tif",
                              "xpm_small.xpm"};
    cases.push_back({"several", several});
    cases.push_back({"several-header", QStringList{"--header", "--type", "const uint8_t", "-o", "screens.h"} + several,
                     "screens.h"});
    cases.push_back({"several-check", QStringList{"--check", "screens.h", "--type", "const uint8_t"} + several});
    cases.push_back({"several-check-one", {"--check", "screens.h", "xpm_small.xpm"}});

    // An array of a picture, drawn back and checked against it and another.
    cases.push_back({"array", {"-o", "logo.h", "png_rgba8_large.png"}, "logo.h"});
    cases.push_back({"decode", {"--decode", "logo.h", "-o", "decoded.png"}, "decoded.png"});
    cases.push_back({"decode-preview", {"--decode", "logo.h", "--preview"}});
    // This .bin comes from the "bin" case of png_rgba8_large.png in the first loop, so that
    // picture must stay among the pictures.
    cases.push_back({"decode-bin-preview", {"--decode", "png_rgba8_large.bin", "--preview"}});
    cases.push_back({"check-same", {"--check", "logo.h", "png_rgba8_large.png"}});
    cases.push_back({"check-bin-same", {"--check", "png_rgba8_large.bin", "png_rgba8_large.png"}});
    cases.push_back({"check-other", {"--check", "logo.h", "jpeg_baseline_large.jpg"}});
    cases.push_back({"check-bin-other", {"--check", "png_rgba8_large.bin", "webp_lossless_small.webp"}});
    return cases;
}

QString Sha256(const QByteArray& bytes) { return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex(); }

// A message on one line of the fixture: backslashes and line feeds escaped.
QString Escaped(const QByteArray& text)
{
    QString escaped = QString::fromUtf8(text);
    // Backslashes go first. In the other order the backslash of a freshly escaped line feed would
    // be doubled too, and a line feed would read like a typed backslash and n.
    escaped.replace("\\", "\\\\").replace("\n", "\\n");
    return escaped;
}

// The status is text because it is not always an exit code: "crashed" marks a run that did not end
// normally, and "-" a picture. The value is a SHA-256 in hex, an escaped message, "none" or "-".
struct Entry {
    QString status, value;
    bool operator==(const Entry&) const = default;
};
using Entries = std::map<QString, Entry>;

// A case's entries: the SHA-256 of its output, and what it printed beside
// that output, if anything.
void RunCase(const QString& folder, const Case& c, Entries& entries)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Set over the inherited environment, so that messages do not follow the machine's locale and
    // Qt needs no display.
    env.insert("LC_ALL", "C");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(folder);
    process.start(VFDCONV_PROGRAM, c.args);
    // A program that cannot start, runs past 60 seconds or crashes lands here alike. Its other
    // entries are then left out, so a message the fixture holds for it is reported as not made.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit) {
        entries[c.name] = {"crashed", "-"};
        return;
    }
    const QString status = QString::number(process.exitCode());
    const QByteArray out = process.readAllStandardOutput(), err = process.readAllStandardError();
    if (c.output.isEmpty()) {
        entries[c.name] = {status, Sha256(out)};
    } else {
        QFile file(QDir(folder).filePath(c.output));
        // A file that cannot be opened becomes "none", which differs from the hash of an empty
        // file.
        entries[c.name] = {status, file.open(QIODevice::ReadOnly) ? Sha256(file.readAll()) : "none"};
        // Recorded only when there is something, so output that newly appears here shows up as an
        // entry the fixture lacks.
        if (!out.isEmpty())
            entries[c.name + ":stdout"] = {status, Sha256(out)};
    }
    if (!err.isEmpty())
        entries[c.name + ":stderr"] = {status, Escaped(err)};
}

// Lines of "name status value"; a line starting with # is a comment.
Entries ReadFixture()
{
    Entries entries;
    QFile file(kFixture);
    // An unreadable fixture gives an empty map, which the test refuses before it runs anything.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return entries;
    for (const QString& line : QString::fromUtf8(file.readAll()).split('\n')) {
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QStringList parts = line.split(' ');
        if (parts.size() < 3) {
            ADD_FAILURE() << "a line of the fixture without its three fields: " << line.toStdString();
            continue;
        }
        // Messages contain spaces, so everything after the second one is joined again: "x:stderr 1
        // a b" splits into four parts and yields the value "a b". If a name occurs twice, the
        // later line wins.
        entries[parts[0]] = {parts[1], parts.mid(2).join(' ')};
    }
    return entries;
}

// The same form as a line of the fixture, so the "now" line of a failure can be copied into it.
std::string Line(const QString& name, const Entry& entry)
{
    return (name + ' ' + entry.status + ' ' + entry.value).toStdString();
}

}  // namespace

TEST(Program, OutputsAreTheLandedOnes)
{
    const Entries landed = ReadFixture();
    ASSERT_FALSE(landed.empty()) << kFixture << " holds no outputs";
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QStringList pictures = WritePinPictures(folder.path());
    ASSERT_FALSE(pictures.isEmpty());

    Entries now;
    for (const QString& picture : pictures) {
        QFile file(folder.filePath(picture));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << picture.toStdString();
        // Hashed before any case runs, so that a changed input can be told from a changed program.
        now["picture:" + picture] = {"-", Sha256(file.readAll())};
    }
    for (const Case& c : Cases(pictures))
        RunCase(folder.path(), c, now);

    // This pass finds entries that are gone or changed, and the one after it those that are new.
    // The failures do not stop the test, so one run lists every difference.
    for (const auto& [name, entry] : landed) {
        const auto found = now.find(name);
        if (found == now.end()) {
            ADD_FAILURE() << name.toStdString()
                          << ": in the fixture, but not made now\n  landed: " << Line(name, entry);
        } else if (found->second != entry) {
            const std::string why = name.startsWith("picture:")
                ? " (the test's picture is not the one the fixture was made from: its encoders changed, so the "
                  "outputs of this picture may differ for that alone)"
                : "";
            ADD_FAILURE() << name.toStdString() << why << "\n  landed: " << Line(name, entry)
                          << "\n  now: " << Line(name, found->second);
        }
    }
    for (const auto& [name, entry] : now)
        if (!landed.contains(name))
            ADD_FAILURE() << name.toStdString() << ": not in the fixture\n  now: " << Line(name, entry);
}
