#include <gtest/gtest.h>

#include <array>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include "output/atomic_file.h"

namespace {

namespace fs = std::filesystem;

// A folder of its own for each test, removed after it.
struct Scratch {
    fs::path folder;
    Scratch()
    {
        std::string pattern = (fs::temp_directory_path() / "atomic-file-XXXXXX").string();
        folder = ::mkdtemp(pattern.data());
    }
    ~Scratch() { fs::remove_all(folder); }
    std::string operator/(const std::string& name) const { return (folder / name).string(); }
};

std::string Contents(const std::string& path)
{
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

// A pair of files with a device or a FIFO among them is refused before anything is written, wherever it stands
// and however it is named; two files alone are both written.
TEST(AtomicFile, PairWithADeviceWritesNothing)
{
    Scratch scratch;
    ASSERT_EQ(::mkfifo((scratch / "fifo").c_str(), 0600), 0);
    // A reader, so that a write into the FIFO shows as a failure here instead of waiting for one.
    const int reader = ::open((scratch / "fifo").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    fs::create_symlink("/dev/full", scratch / "full");
    std::ofstream(scratch / "a.h") << "old";
    const struct {
        const char* name;
        std::string other;
    } cases[] = {{"a device", "/dev/full"}, {"a FIFO", scratch / "fifo"}, {"a link to a device", scratch / "full"}};
    for (const auto& c : cases)
        for (const bool deviceFirst : {false, true}) {
            std::array<FileToWrite, 2> pair{FileToWrite{scratch / "a.h", "new"}, FileToWrite{c.other, "new"}};
            if (deviceFirst)
                std::swap(pair[0], pair[1]);
            try {
                WriteFilesAtomically(pair);
                ADD_FAILURE() << c.name << " was written";
            } catch (const WriteError& error) {
                EXPECT_EQ(std::string(error.what()),
                          c.other + ": cannot write: a device or FIFO cannot be written together with another file")
                    << c.name;
            }
            EXPECT_EQ(Contents(scratch / "a.h"), "old") << c.name;
            EXPECT_EQ(std::distance(fs::directory_iterator(scratch.folder), {}), 3) << c.name;  // no temporary
        }

    const std::array<FileToWrite, 2> files{FileToWrite{scratch / "a.h", "header"}, FileToWrite{scratch / "a.c", "c"}};
    WriteFilesAtomically(files);
    EXPECT_EQ(Contents(scratch / "a.h"), "header");
    EXPECT_EQ(Contents(scratch / "a.c"), "c");
    ::close(reader);
}

// The name a write replaces is the one its links finally give, relative to the folder of each link, whether that
// file exists or not; a name that is no link is itself.
TEST(AtomicFile, WrittenNameFollowsLinks)
{
    Scratch scratch;
    fs::create_directory(scratch / "d");
    fs::create_symlink("../made.c", scratch / "d/one");
    fs::create_symlink("d/one", scratch / "two");
    fs::create_symlink(scratch / "absent.c", scratch / "absolute");
    EXPECT_EQ(WrittenName(scratch / "two"), scratch / "d/../made.c");
    EXPECT_EQ(WrittenName(scratch / "absolute"), scratch / "absent.c");
    EXPECT_EQ(WrittenName(scratch / "plain.h"), scratch / "plain.h");
    EXPECT_FALSE(WritesInPlace(scratch / "two"));
    EXPECT_TRUE(WritesInPlace("/dev/null"));
}
