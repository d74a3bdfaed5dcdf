/*
 * Checks reading through a byte source: at offsets out of order, up to a size limit, from a stream
 * that comes in small pieces or fails, and from a real pipe. Each test makes a known byte pattern,
 * feeds it through a slow buffer, a pipe or memory, and compares what comes back with the same
 * pattern. The slow buffer's count shows that a source does not read on to the end unasked.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sstream>
#include <streambuf>
#include <thread>
#include <unistd.h>

#include "input/input_file.h"

namespace {

std::vector<std::uint8_t> Bytes(std::size_t size)
{
    std::vector<std::uint8_t> bytes(size);
    // The values repeat every 251 bytes, a prime, so data shifted by a power of two, such as 4096,
    // does not match.
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 31 % 251);
    return bytes;
}

// Hands out its bytes a few at a time, as a slow pipe would, and counts
// what it has handed out; it can fail after a number of bytes.
class TrickleBuffer final : public std::streambuf {
public:
    // The buffer keeps its own bytes because the get area points straight into them; without
    // failAt it never fails.
    explicit TrickleBuffer(std::vector<std::uint8_t> bytes, std::size_t failAt = SIZE_MAX)
        : bytes_(std::move(bytes)), failAt_(failAt)
    {
    }
    std::size_t given = 0;

protected:
    // Runs when the get area is used up and exposes up to 7 bytes, stopping exactly at failAt_:
    // with 1000, 142 pieces of 7 reach 994, the next has 6, and the call after that throws.
    // Failure is tested before the end, so failAt_ 0 fails before the first byte.
    int_type underflow() override
    {
        if (given >= failAt_)
            throw std::runtime_error("the device went away");
        if (given >= bytes_.size())
            return traits_type::eof();
        const std::size_t piece = std::min<std::size_t>({7, bytes_.size() - given, failAt_ - given});
        char* start = reinterpret_cast<char*>(bytes_.data() + given);
        setg(start, start, start + piece);
        given += piece;
        return traits_type::to_int_type(*start);
    }

private:
    std::vector<std::uint8_t> bytes_;
    std::size_t failAt_;
};

std::vector<std::uint8_t> At(ByteSource& source, std::uint64_t offset, std::size_t count)
{
    std::vector<std::uint8_t> bytes(count);
    // Cut to the count ReadAt returns, so a short read shows as a shorter vector.
    bytes.resize(source.ReadAt(offset, bytes.data(), count));
    return bytes;
}

std::vector<std::uint8_t> Slice(const std::vector<std::uint8_t>& bytes, std::size_t from, std::size_t count)
{
    // Only the end is clipped; from must not lie past the end of bytes.
    return {bytes.begin() + std::ptrdiff_t(from), bytes.begin() + std::ptrdiff_t(std::min(bytes.size(), from + count))};
}

std::string RefusalOf(ByteSource& source, std::size_t limit)
{
    try {
        ReadInput(source, limit);
    } catch (const InputError& error) {
        return error.what();
    }
    return "read";
}

constexpr std::size_t kMegabyte = std::size_t(1) << 20;

}  // namespace

// A stream is read as far as a reader asks, in pieces however small, and
// what was read stays readable.
TEST(SequentialSource, ReadsAsAskedAndReadsBack)
{
    const std::vector<std::uint8_t> data = Bytes(300000);
    TrickleBuffer trickle(data);
    std::istream in(&trickle);
    const std::unique_ptr<ByteSource> source = StreamInput(in, kMegabyte);

    EXPECT_EQ(At(*source, 100, 50), Slice(data, 100, 50));
    // Must stand before the reads below, which take the stream to its end.
    EXPECT_LT(trickle.given, data.size()) << "read further than asked";
    // Goes back behind the previous read. The buffer cannot rewind, so these bytes have to come
    // from what the source kept.
    EXPECT_EQ(At(*source, 3, 20), Slice(data, 3, 20));
    EXPECT_EQ(At(*source, 299990, 100), Slice(data, 299990, 100));
    EXPECT_EQ(At(*source, 300000, 10), std::vector<std::uint8_t>{});
    EXPECT_EQ(source->Size(), data.size());
    EXPECT_EQ(ReadRange(*source, 0, 1 << 30), data);
    EXPECT_EQ(source->Failure(), "");
    EXPECT_EQ(trickle.given, data.size());
}

TEST(SequentialSource, LimitEmptyAndFailure)
{
    const struct {
        const char* name;
        std::size_t size;
        std::size_t failAt;
        const char* refusal;  // "read" when accepted
    } cases[] = {
        {"exactly the limit", kMegabyte, SIZE_MAX, "read"},
        {"one byte more", kMegabyte + 1, SIZE_MAX, "the input is more than the 1 MB this program reads"},
        {"far more", 3 * kMegabyte, SIZE_MAX, "the input is more than the 1 MB this program reads"},
        {"empty", 0, SIZE_MAX, "the input is empty"},
        {"failing after some bytes", 5000, 1000, "it could not be read"},
        {"failing at once", 5000, 0, "it could not be read"},
    };
    for (const auto& c : cases) {
        const std::vector<std::uint8_t> data = Bytes(c.size);
        TrickleBuffer trickle(data, c.failAt);
        std::istream in(&trickle);
        const std::unique_ptr<ByteSource> source = StreamInput(in, kMegabyte);
        EXPECT_EQ(RefusalOf(*source, kMegabyte), c.refusal) << c.name;
        EXPECT_EQ(source->Failure(), std::string(c.refusal) == "read" ? "" : c.refusal) << c.name;
        // Nothing past the limit is ever handed to a reader.
        EXPECT_LE(source->Size(), kMegabyte) << c.name;
        EXPECT_EQ(At(*source, kMegabyte, 10), std::vector<std::uint8_t>{}) << c.name;
        // A source refused for its length still gives its first bytes.
        if (c.size > 0 && c.failAt == SIZE_MAX) {
            EXPECT_EQ(At(*source, 0, 100), Slice(data, 0, 100)) << c.name;
        }
    }
}

// The descriptor of a real pipe, written a few bytes at a time: every read
// gets only a part, and the whole comes through; an empty pipe says so.
TEST(SequentialSource, PipeWrittenInPieces)
{
    const std::vector<std::uint8_t> data = Bytes(200000);
    for (const std::size_t size : {data.size(), std::size_t(0)}) {
        int ends[2];
        ASSERT_EQ(::pipe(ends), 0);
        // Writes from its own thread because 200000 bytes are more than a Linux pipe holds by
        // default, and a writer in the reading thread would block. Closing the write end gives the
        // reader its end of file; with size 0 the thread does nothing else.
        std::thread writer([&] {
            for (std::size_t at = 0; at < size; at += 3)
                if (::write(ends[1], data.data() + at, std::min<std::size_t>(3, size - at)) < 0)
                    break;
            ::close(ends[1]);
        });
        std::string refusal;
        std::vector<std::uint8_t> got;
        // A refusal is caught here so that the join below is reached: destroying a joinable thread
        // ends the program.
        try {
            got = ReadInput("/dev/fd/" + std::to_string(ends[0]), kMegabyte);
        } catch (const InputError& error) {
            refusal = error.what();
        }
        // Joined before the read end closes, as writing to a pipe without a reader raises SIGPIPE.
        writer.join();
        ::close(ends[0]);
        if (size > 0) {
            EXPECT_EQ(refusal, "");
            EXPECT_TRUE(got == data);
        } else {
            EXPECT_EQ(refusal, "nothing was written to it");
        }
    }
}

namespace {

// A source whose length is not to be asked for.
class NoSizeSource final : public ByteSource {
public:
    explicit NoSizeSource(const std::vector<std::uint8_t>& bytes) : memory_(bytes.data(), bytes.size()) { }
    std::uint64_t Size() const override
    {
        // Records a failure without stopping, so the caller still gets the true size.
        ADD_FAILURE() << "the size was asked for";
        return memory_.Size();
    }
    std::size_t ReadAt(std::uint64_t offset, std::uint8_t* to, std::size_t count) noexcept override
    {
        return memory_.ReadAt(offset, to, count);
    }

private:
    MemorySource memory_;
};

}  // namespace

TEST(ReadRange, NeedsNoSize)
{
    const std::vector<std::uint8_t> data = Bytes(200000);
    NoSizeSource source(data);
    EXPECT_EQ(ReadRange(source, 0, 10), Slice(data, 0, 10));
    // Asks for 2^40 bytes where 50000 are left: the count is an upper bound, and running out is no
    // error.
    EXPECT_EQ(ReadRange(source, 150000, std::size_t(1) << 40), Slice(data, 150000, 50000));
    EXPECT_EQ(ReadRange(source, 300000, 5), std::vector<std::uint8_t>{});
}
