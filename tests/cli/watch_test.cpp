#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <csignal>
#include <cstdio>
#include <functional>

#include "command_runner.h"
#include "display/array_reader.h"
#include "test_pictures.h"

namespace {

// The program under --watch, and all it has printed so far.
class Watcher {
public:
    Watcher(const QString& folder, const QStringList& args)
    {
        process_.setWorkingDirectory(folder);
        process_.start(VFDCONV_PROGRAM, args);
    }
    ~Watcher()
    {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(10000);
        }
    }

    // Waits, generously, until standard output or error holds `text` `times` times.
    bool Printed(const std::string& text, int times, bool onError = false)
    {
        const QDeadlineTimer deadline(60000);
        while (Count(text, onError) < times) {
            if (deadline.hasExpired() || process_.state() == QProcess::NotRunning)
                return false;
            Pump(100);
        }
        return true;
    }

    // How many times standard output or error holds `text` so far.
    int Count(const std::string& text, bool onError = false)
    {
        Read();
        const std::string& seen = onError ? err_ : out_;
        int found = 0;
        for (std::size_t at = seen.find(text); at != std::string::npos; at = seen.find(text, at + 1))
            ++found;
        return found;
    }

    // Takes in what the program prints within `milliseconds`, returning sooner when it prints.
    void Pump(int milliseconds) { process_.waitForReadyRead(milliseconds); }

    // Sends the signal and waits for the program to end; its exit status, or -1 if it did not end normally.
    int Stop(int signal)
    {
        ::kill(static_cast<pid_t>(process_.processId()), signal);
        if (!process_.waitForFinished(60000) || process_.exitStatus() != QProcess::NormalExit)
            return -1;
        Read();
        return process_.exitCode();
    }

    const std::string& Out() const { return out_; }
    const std::string& Err() const { return err_; }

private:
    void Read()
    {
        out_ += process_.readAllStandardOutput().toStdString();
        err_ += process_.readAllStandardError().toStdString();
    }

    QProcess process_;
    std::string out_, err_;
};

// Every byte of the array in the file, or -1 when the bytes differ or the file holds no array.
int TheByte(const QString& path)
{
    try {
        const DisplayImage image = ReadDisplayArrays(ReadFile(path).toStdString()).front().frames.front();
        return std::all_of(image.begin(), image.end(), [&](std::uint8_t b) { return b == image[0]; }) ? image[0] : -1;
    } catch (const ArrayFormatError&) {
        return -1;
    }
}

// Puts a file in place as editors save: written beside it, then renamed over it.
void SaveByRename(TestFiles& files, const QByteArray& bytes, const QString& name)
{
    const QString beside = files.Write(bytes, "watched/." + name + ".swp");
    ASSERT_EQ(std::rename(beside.toLocal8Bit().constData(), files.Path("watched/" + name).toLocal8Bit().constData()),
              0);
}

QByteArray Png(const QImage& picture)
{
    TestFiles scratch;
    return ReadFile(scratch.Save(picture, "p.png"));
}

// Black lights no dot: every byte 0x00; pure blue lights every dot: every byte 0xFF.
const QByteArray& Dark()
{
    static const QByteArray dark = Png(SolidPicture(140, 16, Qt::black));
    return dark;
}
const QByteArray& Lit()
{
    static const QByteArray lit = Png(SolidPicture(140, 16, Qt::blue));
    return lit;
}

// Does `step` about every 10 ms, taking in what the watch prints, until `done` holds or a generous time has passed;
// whether `done` came to hold.
bool EveryTenMsUntil(Watcher& watch, const std::function<void()>& step, const std::function<bool()>& done)
{
    const QDeadlineTimer deadline(20000);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        step();
        watch.Pump(10);
    }
    return true;
}

// Waits, generously, for the output's bytes to become `byte`.
bool Becomes(Watcher& watch, const QString& output, int byte)
{
    const QDeadlineTimer deadline(60000);
    while (TheByte(output) != byte) {
        if (deadline.hasExpired())
            return false;
        watch.Pump(50);
    }
    return true;
}

}  // namespace

// Each save of the picture is converted again; a failed run keeps the last good file, a deleted picture is said
// and awaited, and SIGINT ends the watch with status 0.
TEST(Program, WatchConvertsEachSave)
{
    TestFiles files;
    QDir().mkpath(files.Path("watched"));
    files.Write(Dark(), "watched/logo.png");
    const QString output = files.Path("watched/logo.h");
    const std::string written = "logo.h: written from logo.png\n";

    Watcher watch(files.Path("watched"), {"--watch", "-o", "logo.h", "logo.png"});
    ASSERT_TRUE(watch.Printed(written, 1)) << watch.Err();
    EXPECT_EQ(TheByte(output), 0x00);

    SaveByRename(files, Lit(), "logo.png");
    ASSERT_TRUE(watch.Printed(written, 2)) << watch.Err();
    EXPECT_EQ(TheByte(output), 0xFF);

    SaveByRename(files, "not a picture", "logo.png");
    ASSERT_TRUE(watch.Printed("vfdconv: logo.png: cannot load: not a picture", 1, true)) << watch.Err();
    EXPECT_EQ(TheByte(output), 0xFF);

    ASSERT_TRUE(QFile::remove(files.Path("watched/logo.png")));
    ASSERT_TRUE(watch.Printed("logo.png: deleted, waiting for it to come back\n", 1)) << watch.Out();
    files.Write(Dark(), "watched/logo.png");  // written in place this time
    ASSERT_TRUE(watch.Printed(written, 3)) << watch.Err();
    EXPECT_EQ(TheByte(output), 0x00);

    EXPECT_EQ(watch.Stop(SIGINT), 0);
    EXPECT_EQ(watch.Out(), written + written + "logo.png: deleted, waiting for it to come back\n" + written);
    EXPECT_EQ(std::count(watch.Err().begin(), watch.Err().end(), '\n'), 1) << watch.Err();
}

TEST(Program, WatchEndsAtSigterm)
{
    TestFiles files;
    QDir().mkpath(files.Path("watched"));
    files.Write(Lit(), "watched/logo.png");
    Watcher watch(files.Path("watched"), {"--watch", "--preview", "-o", "dots.png", "logo.png"});
    ASSERT_TRUE(watch.Printed("dots.png: written from logo.png\n", 1)) << watch.Err();
    EXPECT_EQ(watch.Stop(SIGTERM), 0);
    EXPECT_EQ(watch.Err(), "");
}

// Saves that keep coming, every 10 ms, are run while they come, not only once they stop; the last one is run.
TEST(Program, WatchKeepsUpWithSavesThatKeepComing)
{
    TestFiles files;
    QDir().mkpath(files.Path("watched"));
    files.Write(Dark(), "watched/logo.png");
    const std::string written = "logo.h: written from logo.png\n";
    Watcher watch(files.Path("watched"), {"--watch", "-o", "logo.h", "logo.png"});
    ASSERT_TRUE(watch.Printed(written, 1)) << watch.Err();

    int saves = 0;
    const auto save = [&] { SaveByRename(files, ++saves % 2 == 0 ? Dark() : Lit(), "logo.png"); };
    EXPECT_TRUE(EveryTenMsUntil(watch, save, [&] { return watch.Count(written) >= 4; }))
        << "runs while " << saves << " saves came: " << watch.Count(written) - 1;
    EXPECT_TRUE(Becomes(watch, files.Path("watched/logo.h"), saves % 2 == 0 ? 0x00 : 0xFF));
    EXPECT_EQ(watch.Stop(SIGINT), 0);
    EXPECT_EQ(watch.Err(), "");
}

// Files written beside the picture, one of them named after it, run nothing and do not hold back the picture's save.
TEST(Program, WatchHeedsOnlyItsPictures)
{
    TestFiles files;
    QDir().mkpath(files.Path("watched"));
    files.Write(Dark(), "watched/logo.png");
    const std::string written = "logo.h: written from logo.png\n";
    Watcher watch(files.Path("watched"), {"--watch", "-o", "logo.h", "logo.png"});
    ASSERT_TRUE(watch.Printed(written, 1)) << watch.Err();

    int writes = 0;
    const auto unrelated = [&] {
        files.Write(QByteArray::number(++writes), "watched/notes.txt");
        SaveByRename(files, Lit(), "logo.png~");
    };
    const QDeadlineTimer second(1000);
    EveryTenMsUntil(watch, unrelated, [&] { return second.hasExpired(); });
    EXPECT_EQ(watch.Count(written), 1) << "runs from " << writes << " writes of other files";

    SaveByRename(files, Lit(), "logo.png");
    EXPECT_TRUE(EveryTenMsUntil(watch, unrelated, [&] { return watch.Count(written) >= 2; }))
        << "no run of the save while other files were written " << writes << " times";
    EXPECT_EQ(TheByte(files.Path("watched/logo.h")), 0xFF);
    EXPECT_EQ(watch.Stop(SIGINT), 0);
    EXPECT_EQ(watch.Out(), written + written);
    EXPECT_EQ(watch.Err(), "");
}

// A folder on the picture's path deleted and made anew, twice, is watched again: from inside the folder (names are read
// there again, the output too), from its parent, and from above a deleted ancestor.
TEST(Program, WatchFollowsItsFolderMadeAnew)
{
    struct Case {
        QString start;  // where the watch starts, under the test's folder
        QString picture;  // from there
        QString deleted;  // the folder deleted and made again, under the test's folder
    };
    for (const Case& c : {Case{"watched", "logo.png", "watched"}, Case{"", "watched/logo.png", "watched"},
                          Case{"", "deep/watched/logo.png", "deep"}}) {
        SCOPED_TRACE(c.picture.toStdString() + " from '" + c.start.toStdString() + "'");
        TestFiles files;
        const QString picture = (c.start.isEmpty() ? "" : c.start + "/") + c.picture;
        const QString output = (c.start.isEmpty() ? "" : c.start + "/") + "logo.h";
        QDir().mkpath(QFileInfo(files.Path(picture)).path());
        files.Write(Dark(), picture);
        const std::string written = "logo.h: written from " + c.picture.toStdString() + "\n";
        const std::string deleted = c.picture.toStdString() + ": deleted, waiting for it to come back\n";
        Watcher watch(files.Path(c.start), {"--watch", "-o", "logo.h", c.picture});
        ASSERT_TRUE(watch.Printed(written, 1)) << watch.Err();
        for (int round = 1; round <= 2; ++round) {
            ASSERT_TRUE(QDir(files.Path(c.deleted)).removeRecursively());
            ASSERT_TRUE(watch.Printed(deleted, round)) << watch.Out() << watch.Err();
            QDir().mkpath(QFileInfo(files.Path(picture)).path());
            files.Write(round == 1 ? Lit() : Dark(), picture);
            ASSERT_TRUE(watch.Printed(written, round + 1)) << watch.Out() << watch.Err();
            EXPECT_EQ(TheByte(files.Path(output)), round == 1 ? 0xFF : 0x00);
        }
        EXPECT_EQ(watch.Stop(SIGINT), 0);
        EXPECT_EQ(watch.Err(), "");
    }
}
