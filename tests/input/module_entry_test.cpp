#include <gtest/gtest.h>

#include <dlfcn.h>
#include <new>
#include <string>

#include "input/picture_loader.h"
#include "input/reader_module_entry.h"

// Whatever a module's reader throws stays in the module: its entry gives 0, one line of reason and the kind, and a
// failed allocation is told as memory that ran short, never as the runtime's "std::bad_alloc".
TEST(ReaderModuleEntry, NothingThrownLeavesAModule)
{
    void* module = ::dlopen(THROWING_MODULE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << ::dlerror();
    const auto entry = reinterpret_cast<ReadPictureEntry>(::dlsym(module, kReaderEntryName));
    ASSERT_NE(entry, nullptr);
    const struct {
        int throws;
        ErrorKind kind;
        std::string reason;
    } cases[] = {
        {0, ErrorKind::Damaged, "the data is damaged"},
        {1, ErrorKind::TooLarge, "the picture takes more memory to read than "},
        {2, ErrorKind::Internal, "a library's own words"},
        {3, ErrorKind::Internal, "the reader failed"},
    };
    for (const auto& c : cases) {
        char error[512] = {};
        int kind = -1;
        EXPECT_EQ(entry(c.throws, nullptr, nullptr, nullptr, error, sizeof error, &kind), 0) << c.throws;
        EXPECT_EQ(kind, static_cast<int>(c.kind)) << c.throws;
        EXPECT_EQ(std::string(error).substr(0, c.reason.size()), c.reason) << c.throws;
    }
    char error[512] = {};
    int kind = -1;
    EXPECT_EQ(entry(4, nullptr, nullptr, nullptr, error, sizeof error, &kind), 1);
    ::dlclose(module);
}

namespace {

class NoSink final : public RowSink {
public:
    Size Needs() const override { return {140, 16}; }
    void Begin(const RowFormat&) override { }
    bool Take(const PictureRow&) override { return false; }
};

}  // namespace

// Memory that runs short in a reader or in what takes its rows is told as that, naming the picture, in one line:
// the runtime's own text never reaches a user.
TEST(ReaderModuleEntry, MemoryThatRunsShortIsOneLine)
{
    const std::uint8_t tiff[] = {'I', 'I', 42, 0, 8, 0, 0, 0, 0, 0};
    MemorySource source(tiff, sizeof tiff);
    NoSink sink;
    const OutsideReaders runsShort{
        [](const std::string&, PictureFormat, ByteSource&, RowSink&, const Limits&) { throw std::bad_alloc(); }};
    try {
        ReadPicture(source, "big.tif", sink, runsShort);
        ADD_FAILURE() << "read";
    } catch (const LoadError& error) {
        EXPECT_EQ(error.Kind(), ErrorKind::TooLarge);
        EXPECT_EQ(
            std::string(error.what()).rfind("big.tif: cannot load: the picture takes more memory to read than ", 0), 0u)
            << error.what();
    }
}
