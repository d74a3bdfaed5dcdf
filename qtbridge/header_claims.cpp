/*
 * Compares what PNM, TGA and ICO headers claim with the bytes that are there, and throws a
 * PictureFault when the claim cannot be met. The needed size is worked out as a lower bound, so a
 * file is refused here for shortness only when it cannot hold its pixels. Headers that make no
 * sense to these checks pass without a fault, which leaves the verdict to the reader that decodes
 * them. PNG pictures inside an ICO are also held to the decode budget and decoded once for their
 * faults.
 */
#include "qtbridge/header_claims.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "input/picture_fault.h"
#include "input/png_reader.h"

namespace {

std::string SizeText(std::uint64_t width, std::uint64_t height)
{
    return std::to_string(width) + " x " + std::to_string(height);
}

[[noreturn]] void TooLarge(std::uint64_t width, std::uint64_t height)
{
    throw PictureFault("the picture is " + SizeText(width, height) + " pixels, more than this program decodes at once",
                       ErrorKind::TooLarge);
}

[[noreturn]] void CutShort(const char* format, std::uint64_t width, std::uint64_t height, std::uint64_t need,
                           std::size_t have)
{
    throw PictureFault(std::string("the ") + format + " data is cut short (" + SizeText(width, height)
                       + " pixels need at least " + std::to_string(need) + " bytes, the file has "
                       + std::to_string(have) + ")");
}

// Little-endian, as TGA and ICO store numbers: bytes 0x34 0x12 give 0x1234. The caller checks that
// the bytes exist.
std::uint32_t U16(const std::uint8_t* p) { return p[0] | (std::uint32_t(p[1]) << 8); }
std::uint32_t U32(const std::uint8_t* p) { return U16(p) | (U16(p + 2) << 16); }
// Big-endian, for the sizes in a PNG's IHDR.
std::uint32_t Big32(const std::uint8_t* p)
{
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

// The numbers of a PBM/PGM/PPM header, and where its samples start.
struct PnmHeader {
    char kind = 0;
    // A bitmap has no maxval field, so the 1 stays and counts as one byte a sample.
    std::uint64_t width = 0, height = 0, maxval = 1;
    std::size_t samples = 0;
};

// False when the header ends early or a field does not start with a digit; the fields read until
// then stay filled in.
bool ReadPnmHeader(const std::uint8_t* data, std::size_t size, PnmHeader& header)
{
    if (size < 3 || data[0] != 'P')
        return false;
    header.kind = static_cast<char>(data[1]);
    const bool bitmap = header.kind == '1' || header.kind == '4';
    std::size_t at = 2;
    std::uint64_t* const fields[] = {&header.width, &header.height, &header.maxval};
    const int count = bitmap ? 2 : 3;
    for (int i = 0; i < count; ++i) {
        // White space and comments may alternate before a number, so the loop goes round again
        // after each comment.
        for (;;) {
            while (at < size && std::isspace(data[at]))
                ++at;
            if (at < size && data[at] == '#') {
                while (at < size && data[at] != '\n')
                    ++at;
                continue;
            }
            break;
        }
        if (at >= size || !std::isdigit(data[at]))
            return false;
        std::uint64_t value = 0;
        while (at < size && std::isdigit(data[at]) && value < (std::uint64_t(1) << 40))
            value = value * 10 + (data[at++] - '0');
        *fields[i] = value;
    }
    // Exactly one byte is skipped, since a binary sample may itself look like white space. If the
    // data ends with the last digit, this lies one past the end.
    header.samples = at + 1;  // one white-space byte ends the header
    return true;
}

void CheckPnm(const char* format, const std::uint8_t* data, std::size_t size)
{
    PnmHeader h;
    if (!ReadPnmHeader(data, size, h) || h.width == 0 || h.height == 0)
        return;  // Qt's reader gives the fault
    const std::uint64_t pixels = h.width * h.height;
    const std::uint64_t sampleBytes = h.maxval > 255 ? 2 : 1;
    std::uint64_t need = 0;
    switch (h.kind) {
    case '1': need = pixels; break;  // one digit a pixel
    // The last sample needs no space after it: 4 pixels take at least 7 bytes.
    case '2': need = 2 * pixels - 1; break;  // a digit and a space
    case '3': need = 6 * pixels - 1; break;  // three of them
    // Rows are padded to whole bytes: 10 pixels take 2 bytes, so 3 such rows take 6.
    case '4': need = (h.width + 7) / 8 * h.height; break;
    case '5': need = pixels * sampleBytes; break;
    case '6': need = 3 * pixels * sampleBytes; break;
    default: return;
    }
    // Compared first because the subtraction is unsigned and the start may lie past the end.
    const std::size_t have = size > h.samples ? size - h.samples : 0;
    if (need > have)
        CutShort(format, h.width, h.height, need, have);
}

void CheckTga(const std::uint8_t* data, std::size_t size)
{
    if (size < 18)
        return;
    const unsigned type = data[2];
    if (type == 9 || type == 10 || type == 11)
        throw PictureFault("RLE-compressed TGA is not read", ErrorKind::Unsupported);
    if (type != 1 && type != 2 && type != 3)
        return;
    const std::uint64_t width = U16(data + 12), height = U16(data + 14);
    const std::uint64_t bits = data[16];
    // Entry bits round up to whole bytes: 256 entries of 24 bits take 768 bytes.
    const std::uint64_t palette = data[1] != 0 ? U16(data + 5) * ((data[7] + 7) / 8) : 0;
    // The pixels follow the 18-byte header, an identification field of data[0] bytes and the
    // palette.
    const std::uint64_t start = 18 + data[0] + palette;
    const std::uint64_t need = width * height * ((bits + 7) / 8);
    const std::size_t have = size > start ? size - start : 0;
    if (width > 0 && height > 0 && need > have)
        CutShort("TGA", width, height, need, have);
}

// An icon's entries may hold PNG pictures of any size: each is checked
// before Qt decodes it, and decoded here once, since libpng under Qt prints
// its faults on standard error.
void CheckIco(const std::uint8_t* data, std::size_t size, const Limits& limits)
{
    const std::size_t budget = limits.decodeBudget;
    if (size < 6)
        return;
    const std::uint32_t count = U16(data + 4);
    // The directory is 6 bytes and then 16 for each entry; the second condition stops at the first
    // entry that is not wholly in the file, whatever the count claims.
    for (std::uint32_t i = 0; i < count && 6 + 16 * (i + 1) <= size; ++i) {
        const std::uint8_t* entry = data + 6 + 16 * i;
        // Held in 64 bits so that adding 29 to a large offset cannot wrap round.
        const std::uint64_t at = U32(entry + 12);
        static const std::uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
        // 29 bytes are the signature (8), the chunk's length and type (8) and IHDR's 13 bytes of
        // data, which the lines below read from. Entries that are not PNG are left alone.
        if (at + 29 > size || std::memcmp(data + at, kPng, 8) != 0)
            continue;
        const std::uint64_t width = Big32(data + at + 16), height = Big32(data + at + 20);
        const std::uint64_t bytesPerPixel = data[at + 24] == 16 ? 8 : 4;
        // In double, because two 32-bit sides times 8 can exceed 64 bits. This stands outside the
        // try below, so the fault keeps its TooLarge kind.
        if (double(width) * double(height) * double(bytesPerPixel) > double(budget))
            TooLarge(width, height);
        // The entry's own length is cut to what the file still holds after its offset.
        MemorySource png(data + at, std::min<std::uint64_t>(U32(entry + 8), size - at));
        try {
            // The collected pixels are dropped; the decode is run for the faults it throws.
            PictureCollector whole({static_cast<int>(width), static_cast<int>(height)});
            ReadPng(png, whole, limits);
        } catch (const PictureFault& fault) {
            throw PictureFault("the ICO data is damaged (picture " + std::to_string(i + 1) + ": " + fault.what() + ")");
        }
    }
}

}  // namespace

void CheckHeaderClaims(PictureFormat format, const std::uint8_t* data, std::size_t size, const Limits& limits)
{
    switch (format) {
    case PictureFormat::Pbm:
    case PictureFormat::Pgm:
    case PictureFormat::Ppm: CheckPnm(DisplayName(format), data, size); break;
    case PictureFormat::Tga: CheckTga(data, size); break;
    case PictureFormat::Ico: CheckIco(data, size, limits); break;
    default: break;
    }
}
