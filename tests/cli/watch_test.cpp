#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <csignal>
#include <cstdio>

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
        for (;;) {
            Read();
            const std::string& seen = onError ? err_ : out_;
            int found = 0;
            for (std::size_t at = seen.find(text); at != std::string::npos; at = seen.find(text, at + 1))
                ++found;
            if (found >= times)
                return true;
            if (deadline.hasExpired() || process_.state() == QProcess::NotRunning)
                return false;
            process_.waitForReadyRead(100);
        }
    }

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

}  // namespace

// Each save of the picture is converted again; a failed run keeps the last good file, a deleted picture is said
// and awaited, and SIGINT ends the watch with status 0.
TEST(Program, WatchConvertsEachSave)
{
    TestFiles files;
    QDir().mkpath(files.Path("watched"));
    // Black lights no dot: every byte 0x00; pure blue lights every dot: every byte 0xFF.
    const QByteArray dark = Png(SolidPicture(140, 16, Qt::black)), lit = Png(SolidPicture(140, 16, Qt::blue));
    files.Write(dark, "watched/logo.png");
    const QString output = files.Path("watched/logo.h");
    const std::string written = "logo.h: written from logo.png\n";

    Watcher watch(files.Path("watched"), {"--watch", "-o", "logo.h", "logo.png"});
    ASSERT_TRUE(watch.Printed(written, 1)) << watch.Err();
    EXPECT_EQ(TheByte(output), 0x00);

    SaveByRename(files, lit, "logo.png");
    ASSERT_TRUE(watch.Printed(written, 2)) << watch.Err();
    EXPECT_EQ(TheByte(output), 0xFF);

    SaveByRename(files, "not a picture", "logo.png");
    ASSERT_TRUE(watch.Printed("vfdconv: Cannot load logo.png: not a picture", 1, true)) << watch.Err();
    EXPECT_EQ(TheByte(output), 0xFF);

    ASSERT_TRUE(QFile::remove(files.Path("watched/logo.png")));
    ASSERT_TRUE(watch.Printed("logo.png: deleted, waiting for it to come back\n", 1)) << watch.Out();
    files.Write(dark, "watched/logo.png");  // written in place this time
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
    files.Write(Png(SolidPicture(140, 16, Qt::blue)), "watched/logo.png");
    Watcher watch(files.Path("watched"), {"--watch", "--preview", "-o", "dots.png", "logo.png"});
    ASSERT_TRUE(watch.Printed("dots.png: written from logo.png\n", 1)) << watch.Err();
    EXPECT_EQ(watch.Stop(SIGTERM), 0);
    EXPECT_EQ(watch.Err(), "");
}
