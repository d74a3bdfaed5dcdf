/*
 * Finds an ICO's first picture and hands it to the PNG or the BMP reader, told apart by its first
 * eight bytes. A PNG is read straight from a view of the source that starts at the entry. A BMP
 * picture has no file header there, so ReadDib builds one in memory and joins it to the entry's
 * remaining bytes for the BMP reader. The decoded rows pass through a sink that applies the mask,
 * read from the same entry, before they reach the caller's sink.
 */
#include "input/ico_reader.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "input/bmp_reader.h"
#include "input/picture_fault.h"
#include "input/png_reader.h"

namespace {

std::uint32_t U16(const std::uint8_t* p) { return p[0] | (std::uint32_t(p[1]) << 8); }
std::uint32_t U32(const std::uint8_t* p) { return U16(p) | (U16(p + 2) << 16); }
void Put32(std::uint8_t* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

[[noreturn]] void Damaged(const std::string& what) { throw PictureFault("the ICO data is damaged (" + what + ")"); }

// The bytes of one entry, from where it starts.
class EntrySource final : public ByteSource {
public:
    EntrySource(ByteSource& source, std::uint64_t at) : source_(source), at_(at) { }
    std::uint64_t Size() const override
    {
        const std::uint64_t size = source_.Size();
        return size > at_ ? size - at_ : 0;
    }
    std::size_t ReadAt(std::uint64_t offset, std::uint8_t* to, std::size_t count) noexcept override
    {
        // An offset whose sum would wrap past 64 bits reads as the end of the data instead of
        // landing near the source's start.
        return offset > UINT64_MAX - at_ ? 0 : source_.ReadAt(at_ + offset, to, count);
    }
    std::string Failure() const override { return source_.Failure(); }

private:
    ByteSource& source_;
    std::uint64_t at_;
};

// An entry's BMP picture as the BMP file it would be: a file header and the
// entry's header (its height halved, since it counts the mask's rows too, and
// 32 bits given their alpha mask) in front of the entry's own palette and pixels.
class DibAsBmp final : public ByteSource {
public:
    DibAsBmp(ByteSource& entry, std::vector<std::uint8_t> head, std::uint64_t restAt)
        : entry_(entry), head_(std::move(head)), restAt_(restAt)
    {
    }
    std::uint64_t Size() const override
    {
        const std::uint64_t size = entry_.Size();
        return head_.size() + (size > restAt_ ? size - restAt_ : 0);
    }
    std::size_t ReadAt(std::uint64_t offset, std::uint8_t* to, std::size_t count) noexcept override
    {
        std::size_t done = 0;
        // A read may straddle the join: with a 54-byte head, 10 bytes asked at offset 50 take 4
        // from the head and the other 6 from restAt_.
        if (offset < head_.size()) {
            done = std::min<std::size_t>(count, head_.size() - std::size_t(offset));
            std::memcpy(to, head_.data() + offset, done);
            if (done == count)
                return done;
        }
        const std::uint64_t at = restAt_ + (offset + done - head_.size());
        return done + entry_.ReadAt(at, to + done, count - done);
    }
    std::string Failure() const override { return entry_.Failure(); }

private:
    ByteSource& entry_;
    std::vector<std::uint8_t> head_;
    std::uint64_t restAt_;
};

// Passes the BMP reader's rows on with the entry's transparency: a 32-bit
// picture's own alpha, straight as it is stored, or the AND mask.
class MaskedSink final : public RowSink {
public:
    MaskedSink(RowSink& out, ByteSource& entry, bool alphaBytes, std::uint64_t maskAt, std::uint64_t maskStride,
               std::int64_t height)
        : out_(out), masks_(entry), alphaBytes_(alphaBytes), maskAt_(maskAt), maskStride_(maskStride), height_(height)
    {
    }
    Size Needs() const override { return out_.Needs(); }
    void Begin(const RowFormat& format) override { out_.Begin(format); }
    bool Take(const PictureRow& row) override
    {
        if (alphaBytes_)
            return out_.Take(row);
        samples_.assign(row.samples, row.samples + 4 * std::size_t(row.width));
        // Only the bytes that hold pixels are asked for, not the row's padding: 20 pixels need 3
        // bytes of a 4-byte stride.
        const std::size_t need = (std::size_t(row.width) + 7) / 8;
        mask_.resize(need);
        // The mask is stored bottom row first, so of 32 rows, row 0 lies 31 strides in.
        const std::uint64_t at = maskAt_ + maskStride_ * std::uint64_t(height_ - 1 - row.y);
        if (masks_.ReadAt(at, mask_.data(), need) != need)
            throw PictureFault("the ICO data is cut short (the mask of row " + std::to_string(row.y) + " is missing)");
        // The highest bit is the leftmost pixel: x = 10 tests byte 1 shifted right by 5. A set bit
        // makes the pixel transparent; a clear one keeps the alpha that came with the row.
        for (int x = 0; x < row.width; ++x)
            if ((mask_[std::size_t(x) / 8] >> (7 - x % 8)) & 1)
                samples_[4 * std::size_t(x) + 3] = 0;
        return out_.Take({row.y, samples_.data(), row.width});
    }

private:
    RowSink& out_;
    // The mask rows lie after all the pixels: read through a window of their
    // own, they do not push the rows' window away at every row.
    BufferedSource masks_;
    bool alphaBytes_;
    std::uint64_t maskAt_, maskStride_;
    std::int64_t height_;
    std::vector<std::uint16_t> samples_;
    std::vector<std::uint8_t> mask_;
};

void ReadDib(ByteSource& entry, RowSink& sink, const Limits& limits)
{
    std::uint8_t info[40];
    if (entry.ReadAt(0, info, sizeof info) != sizeof info)
        throw PictureFault("the ICO data is cut short (the picture's header is missing)");
    const std::uint32_t infoSize = U32(info);
    if (infoSize < 40 || infoSize > 1024)
        Damaged("a picture's header of " + std::to_string(infoSize) + " bytes");
    const auto width = static_cast<std::int32_t>(U32(info + 4));
    const auto doubled = static_cast<std::int32_t>(U32(info + 8));
    const std::uint32_t bits = U16(info + 14);
    const std::uint32_t compression = U32(info + 16);
    const std::uint32_t used = U32(info + 32);
    // The stored height covers the picture and its mask, so it must be even: 64 means 32 rows.
    // Negative heights are refused too, so the mask arithmetic can count on rows stored bottom up.
    if (width <= 0 || doubled <= 1 || doubled % 2 != 0)
        Damaged("a picture of " + std::to_string(width) + " x " + std::to_string(doubled) + " with its mask");
    // A compressed picture's mask could not be found: it follows pixels of no known length.
    if (compression != 0 && compression != 3 && compression != 6)
        throw PictureFault("this ICO picture is not read (compression " + std::to_string(compression) + ")",
                           ErrorKind::Unsupported);
    const std::int32_t height = doubled / 2;
    const bool alphaBytes = bits == 32;
    // A count of 0, or one above what the depth can index, means the full palette: 4 bits with 20
    // used gives 16.
    const std::uint64_t colours = bits <= 8 ? (used == 0 || used > (1u << bits) ? (1u << bits) : used) : 0;
    // Masks after a short header; a longer one holds them, but it is cut to
    // its first 40 bytes here.
    const std::uint64_t masksAfter = infoSize >= 52 ? 0 : compression == 3 ? 12 : compression == 6 ? 16 : 0;
    std::uint8_t inner[16] = {};
    // A longer header keeps its colour masks at byte 40, within the part DibAsBmp leaves out, so
    // they are carried over into the head. 32-bit pictures get fixed masks instead.
    const std::size_t innerMasks = infoSize >= 52 && !alphaBytes && compression == 3 ? 12 : 0;
    if (innerMasks != 0 && entry.ReadAt(40, inner, innerMasks) != innerMasks)
        throw PictureFault("the ICO data is cut short (the picture's header is missing)");

    std::vector<std::uint8_t> head(14 + 40 + (alphaBytes ? 16 : innerMasks));
    head[0] = 'B';
    head[1] = 'M';
    std::memcpy(head.data() + 14, info, 40);
    Put32(head.data() + 14, 40);
    Put32(head.data() + 14 + 8, std::uint32_t(height));
    // The last of the four masks covers the top byte, which makes it alpha. Masks of the entry's
    // own stay in front of the pixels, and the pixel offset steps over them.
    if (alphaBytes) {
        Put32(head.data() + 14 + 16, 6);
        const std::uint32_t alphaMasks[] = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
        for (int i = 0; i < 4; ++i)
            Put32(head.data() + 54 + 4 * i, alphaMasks[i]);
    }
    std::memcpy(head.data() + 54, inner, innerMasks);
    const std::uint64_t tables = masksAfter + 4 * colours;
    Put32(head.data() + 10, std::uint32_t(head.size() + tables));
    DibAsBmp bmp(entry, std::move(head), infoSize);

    const std::uint64_t stride = (std::uint64_t(width) * bits + 31) / 32 * 4;
    // Counted from the entry's start, not in the joined file: 32 x 32 at 4 bits with a 40-byte
    // header and 16 colours gives 40 + 64 + 16 * 32 = 616.
    const std::uint64_t maskAt = infoSize + tables + stride * std::uint64_t(height);
    MaskedSink masked(sink, entry, alphaBytes, maskAt, (std::uint64_t(width) + 31) / 32 * 4, height);
    ReadBmp(bmp, masked, limits);
}

}  // namespace

void ReadIco(ByteSource& source, RowSink& sink, const Limits& limits)
{
    std::uint8_t directory[6 + 16];
    if (source.ReadAt(0, directory, sizeof directory) != sizeof directory)
        throw PictureFault("the ICO data is cut short (its directory is missing)");
    EntrySource entry(source, U32(directory + 6 + 12));
    // Zeroed, so that an entry shorter than the signature cannot match it; it goes on to ReadDib,
    // which reports the missing header.
    std::uint8_t magic[8] = {};
    entry.ReadAt(0, magic, sizeof magic);
    try {
        if (std::memcmp(magic, "\x89PNG\r\n\x1a\n", 8) == 0)
            ReadPng(entry, sink, limits);
        else
            ReadDib(entry, sink, limits);
    } catch (const PictureFault& fault) {
        // Only damage reported by the PNG or BMP reader is reworded to name the picture. Faults
        // already worded here, and those of other kinds, go on unchanged.
        const std::string what = fault.what();
        if (fault.Kind() != ErrorKind::Damaged || what.rfind("the ICO", 0) == 0)
            throw;
        throw PictureFault("the ICO data is damaged (picture 1: " + what + ")");
    }
}
