/*
 * Runs GifLzw over GIF image data and compares the indices or the fault it gives.
 * ImagesGiflibReads takes a GIF apart into StoredImages, whose blocks go to GifLzw and whose
 * indices are the expected result; the same data is also recut into other block sizes and read
 * with stretches skipped. CodeWriter builds streams code by code for states that need exact
 * control, such as a full table or an undefined code. GifLzw pulls its input through a callback
 * that hands out one block per call.
 */
#include <gtest/gtest.h>

#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <algorithm>
#include <cstring>
#include <gif_lib.h>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "input/gif_lzw.h"
#include "picture_writers.h"
#include "test_pictures.h"

// Our LZW decoder against giflib, on the GIFs of another project's suite and
// on those this project's tests write, and on data made here whose indices
// are known from the way it was made.

namespace {

// A reading position over bytes held elsewhere. giflib keeps a pointer to it, so it and the bytes
// must outlive the Gif opened on them.
struct Memory {
    const QByteArray* bytes;
    qsizetype at = 0;
};

int ReadMemory(GifFileType* gif, GifByteType* out, int count)
{
    auto* memory = static_cast<Memory*>(gif->UserData);
    // Near the end fewer bytes than asked for are given, and at the end 0, which giflib takes as a
    // failed read.
    const int n = static_cast<int>(std::min<qsizetype>(count, memory->bytes->size() - memory->at));
    std::memcpy(out, memory->bytes->constData() + memory->at, std::size_t(n));
    memory->at += n;
    return n;
}

struct Close {
    void operator()(GifFileType* gif) const { DGifCloseFile(gif, nullptr); }
};
using Gif = std::unique_ptr<GifFileType, Close>;

Gif Open(Memory& memory)
{
    int error = 0;
    return Gif(DGifOpen(&memory, ReadMemory, &error));
}

// One image's data as stored: its code size and sub-blocks, and the indices
// giflib decodes from it, in the order they are stored.
struct StoredImage {
    int codeSize = 0;
    std::vector<std::vector<std::uint8_t>> blocks;
    std::vector<std::uint8_t> indices;
};

// Every image of `gif` up to the first that giflib cannot read.
std::vector<StoredImage> ImagesGiflibReads(const QByteArray& gif)
{
    std::vector<StoredImage> images;
    // Two handles read the same bytes in step, because a handle gives an image's data once: `raw`
    // gives the stored blocks, `lines` the decoded indices. Each record has to be consumed on
    // both, or they would stand at different places. Being declared before the handles, the two
    // Memory objects are destroyed after them.
    Memory rawMemory{&gif}, lineMemory{&gif};
    const Gif raw = Open(rawMemory), lines = Open(lineMemory);
    if (!raw || !lines)
        return images;
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(raw.get(), &type) == GIF_ERROR || DGifGetRecordType(lines.get(), &type) == GIF_ERROR
            || type == TERMINATE_RECORD_TYPE)
            return images;
        if (type == EXTENSION_RECORD_TYPE) {
            for (GifFileType* g : {raw.get(), lines.get()}) {
                int code = 0;
                GifByteType* block = nullptr;
                if (DGifGetExtension(g, &code, &block) == GIF_ERROR)
                    return images;
                while (block != nullptr)
                    if (DGifGetExtensionNext(g, &block) == GIF_ERROR)
                        return images;
            }
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE || DGifGetImageDesc(raw.get()) == GIF_ERROR
            || DGifGetImageDesc(lines.get()) == GIF_ERROR)
            return images;
        StoredImage image;
        GifByteType* block = nullptr;
        if (DGifGetCode(raw.get(), &image.codeSize, &block) == GIF_ERROR)
            return images;
        while (block != nullptr) {
            // block[0] is the length and the data follows it: a block of 3 is copied from block +
            // 1 up to, not including, block + 4. It is copied because giflib reuses its buffer for
            // the next block.
            image.blocks.emplace_back(block + 1, block + 1 + block[0]);
            if (DGifGetCodeNext(raw.get(), &block) == GIF_ERROR)
                return images;
        }
        const int width = lines->Image.Width, height = lines->Image.Height;
        image.indices.resize(std::size_t(width) * std::size_t(height));
        // giflib gives an interlaced image's rows in stored order, one pass after another. They
        // are kept so, since LZW codes know nothing of rows.
        for (int y = 0; y < height; ++y)
            if (DGifGetLine(lines.get(), image.indices.data() + std::size_t(y) * std::size_t(width), width)
                == GIF_ERROR)
                return images;
        images.push_back(std::move(image));
    }
}

// Decodes `count` indices from the blocks with our decoder.
std::optional<std::vector<std::uint8_t>> OurDecode(int codeSize, const std::vector<std::vector<std::uint8_t>>& blocks,
                                                   std::size_t count)
{
    // An empty span tells the decoder that the data has ended. The spans point into `blocks`,
    // which outlives the decoder.
    std::size_t next = 0;
    GifLzw lzw(codeSize, [&]() -> std::span<const std::uint8_t> {
        if (next == blocks.size())
            return {};
        return blocks[next++];
    });
    std::vector<std::uint8_t> out(count);
    if (lzw.Read(out.data(), out.size()) != GifLzw::Fault::None)
        return std::nullopt;
    return out;
}

std::vector<QByteArray> OwnGifs()
{
    std::vector<QByteArray> gifs{EncodeGif(Indexed(461, 61, 256)), EncodeGif(Indexed(140, 16, 2)),
                                 EncodeGif(Indexed(300, 90, 256), {true, 3}), EncodeGif(Indexed(5, 3, 4))};
    std::vector<GifFrame> frames;
    frames.push_back({Indexed(40, 20, 8), 0, 0, 1, -1, 10, false, true});
    frames.push_back({Indexed(17, 9, 8), 5, 3, 2, 1, 20, true, true});
    gifs.push_back(EncodeAnimatedGif(60, 30,
                                     {qRgb(0, 0, 0), qRgb(255, 255, 255), qRgb(255, 0, 0), qRgb(0, 255, 0),
                                      qRgb(0, 0, 255), qRgb(9, 9, 9), qRgb(90, 90, 90), qRgb(200, 1, 2)},
                                     frames));
    return gifs;
}

std::vector<QByteArray> GifsToCompare()
{
    // Our own come first, so in a failure message files 0 to 4 are from OwnGifs(), and higher
    // numbers follow the order in which the directory is walked.
    std::vector<QByteArray> gifs = OwnGifs();
    // A missing directory yields no files and no error, which is why the tests count what they
    // compared.
    QDirIterator files(VFDCONV_PIXBUF_TESTS, {"*.gif"}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        gifs.push_back(file.readAll());
    }
    return gifs;
}

TEST(GifLzw, GivesGiflibsIndicesOnEveryImageGiflibReads)
{
    const std::vector<QByteArray> gifs = GifsToCompare();
    int compared = 0;
    for (std::size_t i = 0; i < gifs.size(); ++i)
        for (const StoredImage& image : ImagesGiflibReads(gifs[i])) {
            const auto ours = OurDecode(image.codeSize, image.blocks, image.indices.size());
            ASSERT_TRUE(ours.has_value()) << "file " << i;
            EXPECT_EQ(*ours, image.indices) << "file " << i;
            ++compared;
        }
    // The suite's GIFs are there, not only our own.
    EXPECT_GT(compared, 60);
}

// The same data in sub-blocks of other sizes, down to a byte: the codes
// run across the blocks' edges at every bit.
TEST(GifLzw, ReadsCodesAcrossSubBlocksOfAnySize)
{
    int compared = 0;
    for (const QByteArray& gif : OwnGifs())
        for (const StoredImage& image : ImagesGiflibReads(gif)) {
            std::vector<std::uint8_t> data;
            for (const auto& block : image.blocks)
                data.insert(data.end(), block.begin(), block.end());
            // With one byte a block, a 12-bit code that starts at bit 5 takes 3 bits from one
            // block, 8 from the next and 1 from a third.
            for (const std::size_t size : {1, 2, 7, 8, 9, 13, 64}) {
                std::vector<std::vector<std::uint8_t>> blocks;
                for (std::size_t at = 0; at < data.size(); at += size)
                    blocks.emplace_back(data.begin() + std::ptrdiff_t(at),
                                        data.begin() + std::ptrdiff_t(std::min(at + size, data.size())));
                EXPECT_EQ(OurDecode(image.codeSize, blocks, image.indices.size()), image.indices)
                    << "image " << compared << " in blocks of " << size;
            }
            ++compared;
        }
    EXPECT_GT(compared, 4);
}

// A reader's way through an image: `read` indices kept, then `skip`
// decoded and not kept, over and over, so that strings are cut at every
// kind of place.
struct Pieces {
    std::size_t read;
    std::size_t skip;
};

class GifLzwPieces : public testing::TestWithParam<Pieces> { };

TEST_P(GifLzwPieces, KeepsGiflibsIndicesWhereTheyAreRead)
{
    const Pieces pieces = GetParam();
    int compared = 0;
    for (const QByteArray& gif : GifsToCompare())
        for (const StoredImage& image : ImagesGiflibReads(gif)) {
            std::size_t next = 0;
            // One decoder lasts for the whole image: what a piece leaves of a string must carry
            // over to the next.
            GifLzw lzw(image.codeSize, [&]() -> std::span<const std::uint8_t> {
                if (next == image.blocks.size())
                    return {};
                return image.blocks[next++];
            });
            std::vector<std::uint8_t> out(pieces.read);
            // Both steps are clipped to what is left, so a piece that would run past the image
            // causes no fault. With Pieces{2, 5} and 10 indices, 0 and 1 are read, 2 to 6 skipped,
            // 7 and 8 read, and the last one skipped. The loop ends because `read` is at least 1
            // in the pieces used.
            for (std::size_t at = 0; at < image.indices.size();) {
                const std::size_t read = std::min(pieces.read, image.indices.size() - at);
                ASSERT_EQ(lzw.Read(out.data(), read), GifLzw::Fault::None) << compared << " at " << at;
                ASSERT_TRUE(std::equal(out.begin(), out.begin() + std::ptrdiff_t(read),
                                       image.indices.begin() + std::ptrdiff_t(at)))
                    << compared << " at " << at;
                at += read;
                const std::size_t skip = std::min(pieces.skip, image.indices.size() - at);
                ASSERT_EQ(lzw.Skip(skip), GifLzw::Fault::None) << compared << " at " << at;
                at += skip;
            }
            ++compared;
        }
    EXPECT_GT(compared, 60);
}

INSTANTIATE_TEST_SUITE_P(ReadAndSkip, GifLzwPieces,
                         testing::Values(Pieces{1, 0}, Pieces{3, 0}, Pieces{2, 5}, Pieces{17, 1}, Pieces{1, 300},
                                         Pieces{461, 1539}),
                         [](const testing::TestParamInfo<Pieces>& info) {
                             return "Read" + std::to_string(info.param.read) + "Skip" + std::to_string(info.param.skip);
                         });

// Writes codes as a GIF encoder does, widening them as the table grows.
class CodeWriter {
public:
    // A decoder starts with a fresh table, whether or not the data begins
    // with a clear code.
    explicit CodeWriter(int codeSize, bool clearFirst = true) : codeSize_(codeSize)
    {
        if (clearFirst) {
            Clear();
            return;
        }
        // The state that Clear() leaves, without a code written. For code size 2, 4 is the clear
        // code, 5 the end code and 6 the first entry, and codes start 3 bits wide.
        bits_ = codeSize_ + 1;
        avail_ = (1 << codeSize_) + 2;
    }
    void Clear()
    {
        // Written before the reset, because the clear code still has the old width: 12 bits after
        // a full table.
        Put(1 << codeSize_);
        bits_ = codeSize_ + 1;
        avail_ = (1 << codeSize_) + 2;
        first_ = true;
    }
    // A code that the decoder follows with a new table entry, unless full.
    void Code(int code)
    {
        Put(code);
        // The first code after a clear has no string before it to extend, so it adds no entry.
        if (first_) {
            first_ = false;
            return;
        }
        if (avail_ < 4096)
            ++avail_;
        // For code size 2, the first three codes leave avail_ at 6, 7 and 8. As 8 does not fit in
        // 3 bits, the fourth code is 4 bits wide. At 4096 the width stays 12, the most that GIF
        // allows.
        if (avail_ == (1 << bits_) && bits_ < 12)
            ++bits_;
    }
    int Available() const { return avail_; }
    int Bits() const { return bits_; }
    // Call this once and last: leftover bits are written as a final byte but stay in pending_.
    // Blocks stop at 255 bytes because a GIF stores their length in one byte.
    std::vector<std::vector<std::uint8_t>> Blocks(bool withEnd)
    {
        if (withEnd)
            Put((1 << codeSize_) + 1);
        if (filled_ > 0)
            bytes_.push_back(static_cast<std::uint8_t>(pending_));
        std::vector<std::vector<std::uint8_t>> blocks;
        for (std::size_t at = 0; at < bytes_.size(); at += 255)
            blocks.emplace_back(bytes_.begin() + std::ptrdiff_t(at),
                                bytes_.begin() + std::ptrdiff_t(std::min(at + 255, bytes_.size())));
        return blocks;
    }

private:
    void Put(int code)
    {
        // Codes are packed from the low bit up. Clear 4, code 1 and end 5, at 3 bits each, give 4
        // + 8 + 320 = 332: the byte 0x4C goes out and 1 stays as the one bit filled. At most 7
        // bits are left between calls, so a 12-bit code fits in 32.
        pending_ |= std::uint32_t(code) << filled_;
        filled_ += bits_ == 0 ? codeSize_ + 1 : bits_;
        while (filled_ >= 8) {
            bytes_.push_back(static_cast<std::uint8_t>(pending_));
            pending_ >>= 8;
            filled_ -= 8;
        }
    }
    int codeSize_;
    int bits_ = 0;
    int avail_ = 0;
    bool first_ = true;
    std::uint32_t pending_ = 0;
    int filled_ = 0;
    std::vector<std::uint8_t> bytes_;
};

// Literal indices 0, 1, 2, 3, 0, ... until the table is full; entry 6, the
// first made, is then "0 1" and entry 7 "1 2". With the table full the
// codes stay 12 bits wide and no entry is made, until a clear code.
struct FullTable {
    std::vector<std::vector<std::uint8_t>> blocks;
    std::vector<std::uint8_t> indices;
};

FullTable FullTableData(bool clearAfter)
{
    CodeWriter writer(2);
    FullTable data;
    // The table starts at 6 and the first code adds nothing, so it takes 4091 codes to fill it.
    for (int i = 0; writer.Available() < 4096; ++i) {
        writer.Code(i % 4);
        data.indices.push_back(static_cast<std::uint8_t>(i % 4));
    }
    EXPECT_EQ(writer.Bits(), 12);
    // A decoder that went on adding entries, or widened to 13 bits, would lose its place here.
    // Each round gives 5 indices.
    for (int round = 0; round < 300; ++round) {
        writer.Code(6);
        data.indices.insert(data.indices.end(), {0, 1});
        writer.Code(round % 4);
        data.indices.push_back(static_cast<std::uint8_t>(round % 4));
        writer.Code(7);
        data.indices.insert(data.indices.end(), {1, 2});
    }
    if (clearAfter) {
        writer.Clear();
        // Entry 6 is made anew as "3 3" by the second code, so a table kept from before the clear
        // would show by giving "0 1".
        for (const int code : {3, 3, 6}) {
            writer.Code(code);
            data.indices.insert(data.indices.end(), code == 6 ? 2 : 1, 3);
        }
    }
    data.blocks = writer.Blocks(true);
    return data;
}

TEST(GifLzw, KeepsDecodingWithAFullTable)
{
    for (const bool clearAfter : {false, true}) {
        const FullTable data = FullTableData(clearAfter);
        const auto ours = OurDecode(2, data.blocks, data.indices.size());
        ASSERT_TRUE(ours.has_value()) << clearAfter;
        EXPECT_EQ(*ours, data.indices) << clearAfter;
    }
}

GifLzw::Fault FaultOf(const std::vector<std::vector<std::uint8_t>>& blocks, std::size_t count)
{
    std::size_t next = 0;
    GifLzw lzw(2, [&]() -> std::span<const std::uint8_t> {
        if (next == blocks.size())
            return {};
        return blocks[next++];
    });
    std::vector<std::uint8_t> out(count);
    return lzw.Read(out.data(), count);
}

TEST(GifLzw, NamesTheFaults)
{
    CodeWriter early(2);
    early.Code(1);
    EXPECT_EQ(FaultOf(early.Blocks(true), 5), GifLzw::Fault::EndTooSoon);
    // The clear code and 1 take 6 bits of a single byte. The 2 bits left are too few for another
    // code, so the data runs out.
    CodeWriter cut(2);
    cut.Code(1);
    EXPECT_EQ(FaultOf(cut.Blocks(false), 5), GifLzw::Fault::NoData);
    CodeWriter undefined(2);
    undefined.Code(1);
    undefined.Code(7);  // the next entry is 6
    EXPECT_EQ(FaultOf(undefined.Blocks(true), 5), GifLzw::Fault::BadCode);
    CodeWriter whole(2);
    whole.Code(1);
    whole.Code(6);  // the entry being made: "1 1"
    // The 3 indices are complete before the end code is reached, so reading exactly that many is
    // no fault.
    EXPECT_EQ(FaultOf(whole.Blocks(true), 3), GifLzw::Fault::None);
    CodeWriter entryFirst(2);
    entryFirst.Code(6);  // no string yet to make entry 6 of
    EXPECT_EQ(FaultOf(entryFirst.Blocks(true), 5), GifLzw::Fault::BadCode);
}

TEST(GifLzw, ReadsDataThatDoesNotBeginWithAClearCode)
{
    CodeWriter writer(2, false);
    // 6 is "2 3", 7 "3 2", and 8, the entry being made, "2 3 2".
    for (const int code : {2, 3, 6, 8})
        writer.Code(code);
    const std::vector<std::uint8_t> indices{2, 3, 2, 3, 2, 3, 2};
    EXPECT_EQ(OurDecode(2, writer.Blocks(true), indices.size()), indices);
}

}  // namespace
