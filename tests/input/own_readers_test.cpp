#include <gtest/gtest.h>

#include <QImage>
#include <array>
#include <cmath>
#include <functional>
#include <png.h>
#include <string>
#include <vector>

#include "counting_source.h"
#include "decoded_pictures.h"
#include "input/picture_loader.h"
#include "linked_readers.h"
#include "picture_writers.h"
#include "view/view_composition.h"

// Small TGA, PNM, ICO/CUR, XBM and XPM files written byte by byte, each with
// the pixels it holds by construction.

namespace {

using Bytes = std::string;

// Keeps the low 16 bits only and puts the low byte first, the order of TGA, ICO and BMP numbers:
// 461 is 0x01CD and becomes CD 01.
void Le16(Bytes& b, unsigned v)
{
    b += char(v & 0xFF);
    b += char((v >> 8) & 0xFF);
}
// Goes out as two Le16 halves, the low one first, so 40 becomes 28 00 00 00.
void Le32(Bytes& b, std::uint32_t v)
{
    Le16(b, v & 0xFFFF);
    Le16(b, v >> 16);
}

// Samples are ints so that the same type can hold 8-bit and 16-bit values. The default alpha is
// opaque at 8 bits; the 16-bit fixtures leave it alone and have Expect write full alpha instead.
struct Rgba {
    int r, g, b, a = 255;
};

// A picture as it is shown, top row first.
struct Shown {
    int width, height;
    std::vector<Rgba> pixels;
    // x and y must lie inside the picture, and pixels must hold width times height entries. In a 3
    // x 2 picture At(1, 1) is pixels[4].
    Rgba At(int x, int y) const { return pixels[std::size_t(y * width + x)]; }
};

// The 3 x 2 picture most fixtures hold; its last two stored pixels repeat,
// so that a run-length form has a run, and one that crosses rows.
const Shown kColours{
    3,
    2,
    {{255, 0, 0, 255}, {0, 255, 0, 128}, {0, 0, 255, 0}, {10, 20, 30, 64}, {200, 200, 200, 255}, {200, 200, 200, 255}}};

// Samples are copied without scaling, so a Shown meant for 16 bits must already hold 16-bit
// values. With alpha false the alpha in the Shown is ignored and the full value of the depth is
// written, 255 or 65535; this lets one Shown serve both layouts that carry alpha and layouts that
// drop it.
Picture Expect(const Shown& s, bool alpha, int bits = 8, Picture::Alpha kind = Picture::Alpha::Straight)
{
    Picture p(s.width, s.height, bits, kind);
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x) {
            const Rgba c = s.At(x, y);
            p.Set(x, y, std::uint16_t(c.r), std::uint16_t(c.g), std::uint16_t(c.b),
                  std::uint16_t(alpha ? c.a : (bits == 16 ? 65535 : 255)));
        }
    return p;
}

// --- TGA ---

struct TgaLayout {
    // 1 is colour-mapped, 2 true colour and 3 grey; 9, 10 and 11 are the same three stored as
    // run-length packets.
    int type;
    int bits;
    int descriptor = 0x00;  // bit 5 top-down, bit 4 right-to-left, bits 0-3 attribute bits
    int idLength = 0;
    Bytes map = {};  // colour map entries, stored
    // mapFirst is the pixel value that selects the first stored entry. A mapLength of 0 also makes
    // the header say that there is no map.
    int mapFirst = 0, mapLength = 0, mapBits = 0;
    bool footer = false;
};

// The fields follow in file order, 18 bytes before the ID. The map is appended last, so the result
// ends exactly where pixel data must start; callers add pixels directly, or cut bytes off the end
// to shorten the map.
Bytes TgaHeader(const TgaLayout& l, int width, int height)
{
    Bytes b;
    b += char(l.idLength);
    b += char(l.mapLength > 0 ? 1 : 0);
    b += char(l.type);
    Le16(b, unsigned(l.mapFirst));
    Le16(b, unsigned(l.mapLength));
    b += char(l.mapBits);
    // The picture's x and y origin, both zero.
    Le16(b, 0);
    Le16(b, 0);
    Le16(b, unsigned(width));
    Le16(b, unsigned(height));
    b += char(l.bits);
    b += char(l.descriptor);
    // The ID is filled with a byte other than zero, so a reader that failed to step over it would
    // take 5A bytes for pixels and the comparison would show it.
    b += Bytes(std::size_t(l.idLength), '\x5A');
    return b + l.map;
}

// The stored pixels of `s` in the layout's order, each made by `encode`.
std::vector<Bytes> StoredPixels(const TgaLayout& l, const Shown& s, const std::function<Bytes(Rgba)>& encode)
{
    std::vector<Bytes> out;
    const bool topDown = (l.descriptor & 0x20) != 0, rightToLeft = (l.descriptor & 0x10) != 0;
    // r and c count in stored order and are mirrored into shown coordinates. With descriptor 0x10
    // on a 3 x 2 picture the first pixel stored is At(2, 1) and the last is At(0, 0); with 0x20
    // the order is simply that of the Shown.
    for (int r = 0; r < s.height; ++r)
        for (int c = 0; c < s.width; ++c)
            out.push_back(encode(s.At(rightToLeft ? s.width - 1 - c : c, topDown ? r : s.height - 1 - r)));
    return out;
}

// Run-length packets over the stored pixels as one sequence: equal
// neighbours make a repeat packet, the rest raw packets.
Bytes Packets(const std::vector<Bytes>& pixels)
{
    Bytes b;
    std::size_t i = 0;
    while (i < pixels.size()) {
        // A packet's header has seven bits for its count less one, hence the limit of 128 here and
        // for raw packets. Rows are not looked at, so a packet may cross from one row into the
        // next.
        std::size_t run = 1;
        while (i + run < pixels.size() && pixels[i + run] == pixels[i] && run < 128)
            ++run;
        if (run > 1) {
            b += char(0x80 | (run - 1));
            b += pixels[i];
            i += run;
            continue;
        }
        // A raw packet stops before a pixel that equals its successor, leaving that pair to the
        // next repeat packet. kColours stored bottom-up gives 00 and one pixel, 81 and one pixel
        // standing for two, then 02 and three pixels.
        std::size_t raw = 1;
        while (i + raw < pixels.size() && raw < 128
               && !(i + raw + 1 < pixels.size() && pixels[i + raw] == pixels[i + raw + 1]))
            ++raw;
        b += char(raw - 1);
        for (std::size_t k = 0; k < raw; ++k)
            b += pixels[i + k];
        i += raw;
    }
    return b;
}

// Types from 9 on are written as packets, the others pixel by pixel. The encode function must give
// as many bytes a pixel as the layout's bits call for; nothing here compares the two.
Bytes Tga(const TgaLayout& l, const Shown& s, const std::function<Bytes(Rgba)>& encode)
{
    const std::vector<Bytes> pixels = StoredPixels(l, s, encode);
    Bytes b = TgaHeader(l, s.width, s.height);
    if (l.type >= 9) {
        b += Packets(pixels);
    } else {
        for (const Bytes& p : pixels)
            b += p;
    }
    if (l.footer) {
        // Two 4-byte offsets of zero, then the 18-byte signature. The length is given explicitly
        // because the signature's closing zero byte belongs to the file.
        b += Bytes(8, '\0');
        b += Bytes("TRUEVISION-XFILE.\0", 18);
    }
    return b;
}

// TGA and BMP store blue first, so the colour 10, 20, 30 becomes 0A 14 1E read backwards: 1E 14
// 0A.
Bytes Bgr(Rgba c) { return {char(c.b), char(c.g), char(c.r)}; }
Bytes Bgra(Rgba c) { return {char(c.b), char(c.g), char(c.r), char(c.a)}; }
Bytes Grey(Rgba c) { return {char(c.r)}; }

// Five bits widened to eight as the format's readers do.
int Widen(int v) { return v << 3 | v >> 2; }

// A picture of 5-bit channels, with the 16-bit pixel of each and what it shows.
const int kFive[][4] = {{31, 0, 16, 1}, {0, 16, 31, 0}, {1, 2, 3, 1}, {16, 8, 4, 1}, {30, 15, 0, 0}, {7, 7, 7, 1}};

// The fourth number of a kFive entry is the attribute bit. It makes a pixel transparent only when
// withAlpha is set; otherwise every pixel is opaque whatever its bit says.
Shown FiveBitPicture(bool withAlpha)
{
    Shown s{3, 2, {}};
    for (const auto& v : kFive)
        s.pixels.push_back({Widen(v[0]), Widen(v[1]), Widen(v[2]), withAlpha && v[3] == 0 ? 0 : 255});
    return s;
}

// The 16-bit pixel of a shown colour of FiveBitPicture.
Bytes Packed16(Rgba c)
{
    // The colour is looked up so that the attribute bit comes from kFive and not from c.a. Thus
    // the opaque picture also stores zero bits, which a layout without attribute bits has to
    // ignore. The first entry, 31, 0, 16 with bit 1, packs to 0xFC10 and is stored as 10 FC.
    for (const auto& v : kFive)
        if (Widen(v[0]) == c.r && Widen(v[1]) == c.g && Widen(v[2]) == c.b) {
            Bytes b;
            Le16(b, unsigned(v[3] << 15 | v[0] << 10 | v[1] << 5 | v[2]));
            return b;
        }
    // A colour that is not in kFive adds no bytes, which would leave the stored picture short; use
    // this with the pictures of FiveBitPicture.
    return {};
}

// Grey and alpha, a byte each.
const Shown kGreyAlpha{2, 1, {{40, 40, 40, 200}, {255, 255, 255, 0}}};

// Three colours and black as a map after two unused first indices.
const Shown kMapped{3, 2, {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {0, 0, 0}, {0, 255, 0}, {0, 255, 0}}};
// The indices start at 2 to go with a mapFirst of 2, and their order must stay that of Map24: red
// 2, green 3, blue 4, black 5.
Bytes MapIndex(Rgba c) { return {char(c.r ? 2 : c.g ? 3 : c.b ? 4 : 5)}; }
Bytes Map24() { return Bgr({255, 0, 0}) + Bgr({0, 255, 0}) + Bgr({0, 0, 255}) + Bgr({0, 0, 0}); }

// --- ICO ---

// An icon (type 1) or cursor (type 2) whose first entry holds `picture`;
// a second entry points past the file and is never read.
Bytes Icon(const Bytes& picture, int type = 1)
{
    Bytes b;
    Le16(b, 0);
    Le16(b, unsigned(type));
    Le16(b, 2);
    // The directory is 6 bytes of header and two entries of 16, so the picture starts at byte 38.
    for (const std::uint32_t at : {std::uint32_t(6 + 32), std::uint32_t(0x7FFFFFF0)}) {
        // Width 3, height 2, no colour count and a reserved zero. These bytes stay the same for
        // whatever picture is passed in, even for the tall one made by Large, so the size expected
        // there has to come from the picture's own header.
        b += Bytes("\x03\x02\0\0", 4);
        Le16(b, 1);
        Le16(b, 32);
        Le32(b, std::uint32_t(picture.size()));
        Le32(b, at);
    }
    return b + picture;
}

// A BMP entry of `bits` for the 3 x 2 picture: its header, palette, stored
// rows (bottom-up, padded to 4 bytes) and the AND mask.
Bytes Dib(int bits, const Bytes& palette, const std::vector<Bytes>& rowsBottomUp, const Bytes& mask)
{
    // An icon's BMP entry has no file header; it begins with the 40-byte info header, whose first
    // field is its own size.
    Bytes b;
    Le32(b, 40);
    Le32(b, 3);
    Le32(b, 4);  // the picture's rows and the mask's
    Le16(b, 1);
    Le16(b, unsigned(bits));
    // Compression, image size, two resolutions and two colour counts. Compression is the first of
    // them, at byte 16 of the entry, and zero means plain rows.
    for (int i = 0; i < 6; ++i)
        Le32(b, 0);
    b += palette;
    for (Bytes row : rowsBottomUp) {
        // Rounds the row up to a multiple of 4 bytes: a 1-byte row of a 1-bit picture becomes 4
        // bytes, and a row of 12 stays as it is. The loop takes its rows by value because it pads
        // them.
        row.resize((row.size() + 3) / 4 * 4, '\0');
        b += row;
    }
    return b + mask;
}

// The AND mask rows, bottom-up, padded to 4 bytes: top row's middle pixel and
// bottom row's first pixel are transparent.
const Bytes kMask = Bytes("\x80\0\0\0", 4) + Bytes("\x40\0\0\0", 4);

// Clears the alpha of the two pixels that kMask marks: index 1 is the middle of the top row, index
// 3 the start of the bottom row. Change it together with kMask.
Shown Masked(Shown s)
{
    s.pixels[1].a = 0;
    s.pixels[3].a = 0;
    return s;
}

// A 24-bit entry stores no alpha, so the alpha values of kColours have to go before Masked puts in
// those of the mask.
Shown Opaque(Shown s)
{
    for (Rgba& c : s.pixels)
        c.a = 255;
    return s;
}

// Three pixels take 9 bytes, padded here to 12, so the result is two rows of 12, the bottom one
// first. Callers split it at byte 12 to hand Dib its rows.
Bytes Bgr24Rows(const Shown& s)
{
    Bytes bottom, top;
    for (int x = 0; x < 3; ++x) {
        top += Bgr(s.At(x, 0));
        bottom += Bgr(s.At(x, 1));
    }
    return bottom + Bytes(3, '\0') + top + Bytes(3, '\0');
}

// The mask is all zero, so transparency can come only from the alpha byte of each pixel. Rows of
// four-byte pixels need no padding.
Bytes Bgra32Entry(const Shown& s)
{
    std::vector<Bytes> rows(2);
    for (int x = 0; x < 3; ++x) {
        rows[0] += Bgra(s.At(x, 1));
        rows[1] += Bgra(s.At(x, 0));
    }
    return Dib(32, {}, rows, Bytes(8, '\0'));
}

Bytes PngEntry(const Shown& s)
{
    // The non-premultiplied format keeps colour and alpha apart, so the blue pixel of alpha 0
    // reaches the PNG with its colour and can be expected unchanged.
    QImage image(s.width, s.height, QImage::Format_ARGB32);
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x) {
            const Rgba c = s.At(x, y);
            image.setPixel(x, y, qRgba(c.r, c.g, c.b, c.a));
        }
    const QByteArray png = EncodePng(image, PNG_COLOR_TYPE_RGB_ALPHA, 8, false);
    return Bytes(png.constData(), std::size_t(png.size()));
}

// --- XBM ---

// Rows of 10 pixels: bit 0 of each value is the leftmost pixel, set bits black.
const Shown kBits = [] {
    // The strings show the rows as they look. The first, with x = 0, 2 and 9 set, is stored as 05
    // 02: bits 0 and 2 of one byte, then bit 1 of the next. The six bits left over are padding.
    Shown s{10, 2, {}};
    const char* rows[] = {"#.#......#", ".##.....#."};
    for (const char* row : rows)
        for (int x = 0; x < 10; ++x)
            s.pixels.push_back(row[x] == '#' ? Rgba{0, 0, 0} : Rgba{255, 255, 255});
    return s;
}();

// One file and the picture it must decode to, including its depth and its kind of alpha.
struct FixtureCase {
    const char* name;
    Bytes bytes;
    Picture expected;
};

std::vector<FixtureCase> FixtureCases()
{
    const Shown five = FiveBitPicture(false);
    const Shown fiveAlpha = FiveBitPicture(true);
    const Shown grey{3, 1, {{0, 0, 0}, {127, 127, 127}, {255, 255, 255}}};
    const Shown greyTwo{3, 2, {{0, 0, 0}, {9, 9, 9}, {9, 9, 9}, {9, 9, 9}, {255, 255, 255}, {255, 255, 255}}};
    const Shown bitsP1{3, 2, {{0, 0, 0}, {255, 255, 255}, {0, 0, 0}, {255, 255, 255}, {0, 0, 0}, {255, 255, 255}}};
    const Shown p4{10, 1, {}};
    Shown p4Row = p4;
    for (int x = 0; x < 10; ++x)
        p4Row.pixels.push_back(x == 0 || x == 9 ? Rgba{0, 0, 0} : Rgba{255, 255, 255});
    // A maxval of 15 takes each sample times 17; 20 is above it.
    const Shown fifteen{3, 1, {{0, 0, 0}, {119, 119, 119}, {255, 255, 255}}};
    const Shown deep{2, 1, {{0x1234, 0x1234, 0x1234}, {65535, 65535, 65535}}};
    // 1000 as the maxval: each sample times 65535 / 1000, rounded.
    const auto scaled = [](int v) { return (v * 65535 + 500) / 1000; };
    const Shown thousand{1, 1, {{scaled(0), scaled(500), scaled(999)}}};
    const Shown rgb{2, 1, {{255, 0, 0}, {1, 2, 3}}};
    Bytes shortWords = "#define w_width 20\n#define w_height 2\nstatic short w_bits[] = {\n";
    // X10: 16-bit words, bit 0 leftmost; a row of 20 pixels takes two.
    shortWords += "0x8001, 0x0008, 0x0003, 0x000c};\n";
    Shown words{20, 2, {}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 20; ++x) {
            const bool set = y == 0 ? (x == 0 || x == 15 || x == 19) : (x == 0 || x == 1 || x == 18 || x == 19);
            words.pixels.push_back(set ? Rgba{0, 0, 0} : Rgba{255, 255, 255});
        }
    const Bytes greyPalette = Bytes("\0\0\0\0", 4) + Bytes("\xFF\xFF\xFF\0", 4);
    // The colours of kColours with one alpha for all.
    const auto uniform = [](int alpha) {
        Shown s = kColours;
        for (Rgba& c : s.pixels)
            c.a = alpha;
        return s;
    };
    const Shown clear = uniform(0), faint = uniform(90);
    return {
        // TGA
        {"tga 24 bits bottom-up with an ID, no footer", Tga({2, 24, 0x00, 7}, kColours, Bgr), Expect(kColours, false)},
        {"tga 24 bits top-down with the footer", Tga({2, 24, 0x20, 0, {}, 0, 0, 0, true}, kColours, Bgr),
         Expect(kColours, false)},
        {"tga 24 bits right-to-left bottom-up", Tga({2, 24, 0x10}, kColours, Bgr), Expect(kColours, false)},
        {"tga 24 bits right-to-left top-down", Tga({2, 24, 0x30}, kColours, Bgr), Expect(kColours, false)},
        {"tga 32 bits with 8 attribute bits", Tga({2, 32, 0x28}, kColours, Bgra), Expect(kColours, true)},
        {"tga 32 bits without attribute bits, the fourth byte all 0, is opaque", Tga({2, 32, 0x20}, clear, Bgra),
         Expect(clear, false)},
        {"tga 32 bits without attribute bits, the fourth byte all 90, is opaque", Tga({2, 32, 0x00}, faint, Bgra),
         Expect(faint, false)},
        {"tga 32 bits without attribute bits, a graded fourth byte is alpha", Tga({2, 32, 0x20}, kColours, Bgra),
         Expect(kColours, true)},
        {"tga rle 32 bits without attribute bits, the fourth byte all 0, is opaque", Tga({10, 32, 0x00}, clear, Bgra),
         Expect(clear, false)},
        {"tga rle 32 bits without attribute bits, a graded fourth byte is alpha", Tga({10, 32, 0x00}, kColours, Bgra),
         Expect(kColours, true)},
        {"tga true colour with a colour map it does not use", Tga({2, 24, 0x00, 2, Map24(), 0, 4, 24}, kColours, Bgr),
         Expect(kColours, false)},
        {"tga rle true colour with a colour map of 16 bits",
         Tga({10, 24, 0x20, 0, Bytes(6, '\x55'), 0, 3, 16}, kColours, Bgr), Expect(kColours, false)},
        {"tga 16 bits widened by replication", Tga({2, 16, 0x20}, five, Packed16), Expect(five, false)},
        {"tga 16 bits with an alpha bit", Tga({2, 16, 0x21}, fiveAlpha, Packed16), Expect(fiveAlpha, true)},
        {"tga 15 bits", Tga({2, 15, 0x00}, five, Packed16), Expect(five, false)},
        {"tga colour-mapped", Tga({1, 8, 0x20, 3, Map24(), 2, 4, 24}, kMapped, MapIndex), Expect(kMapped, false)},
        {"tga colour-mapped, 16-bit map",
         Tga({1, 8, 0x00, 0, Packed16(five.At(0, 0)) + Packed16(five.At(1, 0)), 0, 2, 16},
             {2, 1, {five.At(1, 0), five.At(0, 0)}},
             [&](Rgba c) { return Bytes(1, char(c.r == five.At(0, 0).r ? 0 : 1)); }),
         Expect({2, 1, {five.At(1, 0), five.At(0, 0)}}, false)},
        {"tga grey", Tga({3, 8, 0x20}, grey, Grey), Expect(grey, false)},
        {"tga grey with alpha",
         Tga({3, 16, 0x28}, kGreyAlpha,
             [](Rgba c) {
                 return Bytes{char(c.r), char(c.a)};
             }),
         Expect(kGreyAlpha, true)},
        {"tga rle true colour with a run", Tga({10, 24, 0x00}, kColours, Bgr), Expect(kColours, false)},
        {"tga rle true colour top-down with the footer", Tga({10, 24, 0x20, 0, {}, 0, 0, 0, true}, kColours, Bgr),
         Expect(kColours, false)},
        {"tga rle 32 bits right-to-left", Tga({10, 32, 0x18}, kColours, Bgra), Expect(kColours, true)},
        {"tga rle 16 bits", Tga({10, 16, 0x00}, five, Packed16), Expect(five, false)},
        {"tga rle colour-mapped", Tga({9, 8, 0x00, 0, Map24(), 2, 4, 24}, kMapped, MapIndex), Expect(kMapped, false)},
        {"tga rle grey, runs across rows", Tga({11, 8, 0x20}, greyTwo, Grey), Expect(greyTwo, false)},
        // PNM
        {"pbm plain, a comment right after the magic", "P1#made by hand\n3 2\n1 0 1\n0 1 0\n", Expect(bitsP1, false)},
        {"pbm plain, bits without spaces", "P1\n3 2\n101\n010", Expect(bitsP1, false)},
        {"pbm raw, rows padded to bytes", Bytes("P4\n10 1\n\x80\x40", 10), Expect(p4Row, false)},
        {"pgm plain, maxval 15, a sample above it", "P2 3 1 15\n0 7\n20\n", Expect(fifteen, false)},
        {"pgm raw", Bytes("P5\n3 1\n255\n\0\x7F\xFF", 14), Expect(grey, false)},
        {"pgm raw, 16 bits", Bytes("P5 2 1 65535\n\x12\x34\xFF\xFF", 17), Expect(deep, false, 16)},
        {"ppm plain with comments between the numbers", "P3\n# size\n2 1 # maxval next\n255\n255 0 0\n1 2 3\n",
         Expect(rgb, false)},
        {"ppm raw, a comment right after the magic", Bytes("P6#c\n2 1 255\n\xFF\0\0\x01\x02\x03", 19),
         Expect(rgb, false)},
        {"ppm raw, maxval 1000 at 16 bits", Bytes("P6 1 1 1000\n\0\0\x01\xF4\x03\xE7", 18),
         Expect(thousand, false, 16)},
        // ICO and CUR
        {"ico 32-bit entry, its alpha straight", Icon(Bgra32Entry(kColours)), Expect(kColours, true)},
        {"ico 24-bit entry and its mask",
         Icon(Dib(24, {}, {Bgr24Rows(kColours).substr(0, 12), Bgr24Rows(kColours).substr(12)}, kMask)),
         Expect(Masked(Opaque(kColours)), true)},
        {"ico 1-bit entry and its mask", Icon(Dib(1, greyPalette, {Bytes(1, '\xA0'), Bytes(1, '\x40')}, kMask)),
         Expect(Masked({3, 2, {{0, 0, 0}, {255, 255, 255}, {0, 0, 0}, {255, 255, 255}, {0, 0, 0}, {255, 255, 255}}}),
                true)},
        {"cur 1-bit entry", Icon(Dib(1, greyPalette, {Bytes(1, '\xA0'), Bytes(1, '\x40')}, Bytes(8, '\0')), 2),
         Expect({3, 2, {{0, 0, 0}, {255, 255, 255}, {0, 0, 0}, {255, 255, 255}, {0, 0, 0}, {255, 255, 255}}}, false)},
        {"ico png entry", Icon(PngEntry(kColours)), Expect(kColours, true)},
        // XBM
        {"xbm char, rows padded to bytes",
         "#define b_width 10\n#define b_height 2\nstatic char b_bits[] = {\n 0x05, 0x02, 0x06, 0x01 };\n",
         Expect(kBits, false)},
        {"xbm unsigned char, decimal values and comments",
         "/* two rows */\n#define b_width 10\n#define b_height 2\n#define b_x_hot 1\n"
         "static unsigned char b_bits[] = { 5, 2, /* row 2 */ 6, 1 };\n",
         Expect(kBits, false)},
        {"xbm X10 short words", shortWords, Expect(words, false)},
    };
}

class FixtureTest : public testing::TestWithParam<FixtureCase> { };

// GoogleTest finds this by the argument's type and prints the name in place of the raw bytes of
// the case.
void PrintTo(const FixtureCase& c, std::ostream* out) { *out << c.name; }

// GoogleTest allows only letters, digits and underscores in a test's name, and the names in a
// suite must differ. Two cases that differ only in punctuation would collide. The cast is needed
// because isalnum is undefined for negative char values.
std::string CaseName(const std::string& text)
{
    std::string name = text;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

// The default view is larger than the small fixtures, so they are expected whole. The name "in" is
// what the refusal messages are checked against.
Picture Decode(const Bytes& bytes, Size visible = {461, 61})
{
    return DecodePicture(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), "in", visible,
                         LinkedReaders());
}

// Gives an empty string for equal pictures, so that a failed comparison prints the place and both
// values. Size, depth and alpha kind are compared first: the loops index both pictures by the size
// of want, and must not run when the two differ.
std::string FirstDifference(const Picture& got, const Picture& want)
{
    if (got.Width() != want.Width() || got.Height() != want.Height() || got.Bits() != want.Bits()
        || got.AlphaKind() != want.AlphaKind())
        return "size " + std::to_string(got.Width()) + "x" + std::to_string(got.Height()) + " at "
            + std::to_string(got.Bits()) + " bits";
    for (int y = 0; y < want.Height(); ++y)
        for (int x = 0; x < want.Width(); ++x)
            for (int c = 0; c < 4; ++c)
                if (got.Row(y)[4 * x + c] != want.Row(y)[4 * x + c])
                    return "at " + std::to_string(x) + "," + std::to_string(y) + " sample " + std::to_string(c) + ": "
                        + std::to_string(got.Row(y)[4 * x + c]) + " instead of "
                        + std::to_string(want.Row(y)[4 * x + c]);
    return "";
}

}  // namespace

TEST_P(FixtureTest, GivesThePixelsItHolds)
{
    const FixtureCase& c = GetParam();
    const Picture got = Decode(c.bytes);
    EXPECT_EQ(FirstDifference(got, c.expected), "");
}

INSTANTIATE_TEST_SUITE_P(OwnReaders, FixtureTest, testing::ValuesIn(FixtureCases()),
                         [](const testing::TestParamInfo<FixtureCase>& info) { return CaseName(info.param.name); });

namespace {

struct RefusalCase {
    const char* name;
    Bytes bytes;
    std::string reason;  // after "in: cannot load: "
    ErrorKind kind = ErrorKind::Damaged;
};

// Two colours are always defined, a as red and b as black, whatever the values string claims. That
// string holds width, height, number of colours and characters a pixel; rows brings its own quotes
// and commas.
Bytes Xpm(const Bytes& values, const Bytes& rows, bool closed = true)
{
    return "/* XPM */\nstatic char *x[] = {\n\"" + values + "\",\n\"a c #FF0000\",\n\"b c #000000\",\n" + rows
        + (closed ? "};\n" : "");
}

// An XBM of 8 x 100 pixels, written as Qt writes one, cut after `values` of its values.
Bytes TallXbm(int values)
{
    Bytes b = "#define t_width 8\n#define t_height 100\nstatic char t_bits[] = {\n";
    // A row is 8 pixels, so one value. Only the hundredth value is followed by the closing brace;
    // with fewer, the text ends after a comma.
    for (int i = 0; i < values; ++i)
        b += " 0x55" + Bytes(i + 1 < 100 ? "," : "};\n");
    return b;
}

// `count` plain samples, each `sample`, a space between them.
Bytes Wide(int count, const Bytes& sample = "9 ")
{
    Bytes b;
    for (int i = 0; i < count; ++i)
        b += sample;
    return b.substr(0, b.size() - 1);
}

std::vector<RefusalCase> RefusalCases()
{
    const Bytes tga = Tga({2, 24, 0x00}, kColours, Bgr);
    const Bytes rle = Tga({10, 24, 0x00}, kColours, Bgr);
    const Bytes mapped = Tga({1, 8, 0x20, 0, Map24(), 2, 4, 24}, kMapped, MapIndex);
    Bytes strayIndex = mapped;
    strayIndex[strayIndex.size() - 1] = 9;
    Bytes runPast = TgaHeader({10, 24, 0x00}, 3, 2);
    runPast += "\x87\1\2\3";
    const Bytes header = TgaHeader({1, 8, 0x20, 0, Map24(), 2, 4, 24}, 3, 2);
    const Bytes xpm = Xpm("2 2 2 1", "\"ab\",\n\"ba\"\n", false);
    const Bytes overBound = xpm + Bytes((std::size_t(8) << 20) - xpm.size(), ' ') + "}";
    Bytes rleIco = Icon(Dib(8, Bytes(1024, '\0'), {Bytes("\0\1", 2)}, {}));
    rleIco[6 + 32 + 16] = 1;  // the header's compression
    const Bytes ico = Icon(Dib(24, {}, {Bgr24Rows(kColours).substr(0, 12), Bgr24Rows(kColours).substr(12)}, {}));
    return {
        {"tga cut short", tga.substr(0, tga.size() - 1),
         "the TGA data is cut short (3 x 2 pixels need at least 18 bytes, the file has 17)"},
        {"tga rle cut short", rle.substr(0, rle.size() - 1), "the TGA data is cut short (row 1 is missing)"},
        {"tga colour map cut short", header.substr(0, header.size() - 1),
         "the TGA data is cut short (the colour map is cut short)"},
        {"tga run past the last pixel", runPast, "the TGA data is damaged (a packet runs past the last pixel)"},
        {"tga colour outside the map", strayIndex, "the TGA data is damaged (colour 9 is not in the colour map)"},
        {"tga of 8-bit true colour", TgaHeader({2, 8, 0x00}, 3, 2) + Bytes(6, '\0'),
         "this TGA is not read (8 bits a pixel, type 2)", ErrorKind::Unsupported},
        {"ppm cut short", Bytes("P6 2 1 255\n\1\2\3\4\5", 16),
         "the PPM data is cut short (2 x 1 pixels need at least 6 bytes, the file has 5)"},
        {"pgm plain cut short in the view", "P2 2 2 255\n1   2   3  ", "the PGM data is cut short (row 1 is missing)"},
        {"pbm plain with a 2", "P1 2 1\n12", "the PBM data is damaged (a bit is neither 0 nor 1)"},
        // Past the view's 461 columns, in the view's rows, samples are
        // passed over but still refused as they would be read.
        {"pgm plain damaged past the view's columns", "P2 500 2 255\n" + Wide(480) + " x " + Wide(519),
         "the PGM data is damaged (a sample is not a number)"},
        {"ppm plain damaged past the view's columns", "P3 500 1 255\n" + Wide(1400) + " -1 " + Wide(99),
         "the PPM data is damaged (a sample is not a number)"},
        {"pgm plain cut short past the view's columns", "P2 500 2 255\n" + Wide(999, "255 "),
         "the PGM data is cut short (row 1 is missing)"},
        {"pbm plain with a 2 past the view's columns", "P1 500 1\n" + Bytes(480, '0') + "2" + Bytes(19, '1'),
         "the PBM data is damaged (a bit is neither 0 nor 1)"},
        {"pbm plain cut short past the view's columns", "P1 500 2\n" + Bytes(499, '0') + "\n#" + Bytes(600, ' '),
         "the PBM data is cut short (row 0 is missing)"},
        {"pgm of maxval 0", Bytes("P5 1 1 0\n\0", 10), "the PGM data is damaged (maxval 0 is not from 1 to 65535)"},
        {"ppm with no white space after the header", "P6 1 1 255#\n\1\2\3",
         "the PPM data is damaged (the header does not end in white space)"},
        {"ico directory cut short", Bytes("\0\0\1\0\1\0\x10\x10", 8),
         "the ICO data is cut short (its directory is missing)"},
        {"ico mask cut short", ico, "the ICO data is cut short (the mask of row 0 is missing)"},
        {"ico of a run-length picture", rleIco, "this ICO picture is not read (compression 1)", ErrorKind::Unsupported},
        {"xbm cut short in the view",
         "#define b_width 10\n#define b_height 2\nstatic char b_bits[] = {\n 0x05, 0x02, 0x06",
         "the XBM data is cut short (row 1 is cut short)"},
        {"xbm cut short after the view", TallXbm(80), "the XBM data is cut short (the closing brace is missing)"},
        {"xbm cut short right after the view", TallXbm(62),
         "the XBM data is cut short (it ends before its last 39 values)"},
        {"xbm closed right after the view", TallXbm(61).substr(0, TallXbm(61).size() - 1) + "};\n",
         "the XBM data is cut short (it ends before its last 39 values)"},
        {"xbm closed below the view with values missing, a comment of commas among them",
         TallXbm(80).substr(0, TallXbm(80).size() - 1) + "/* " + Bytes(30, ',') + " */};\n",
         "the XBM data is cut short (it ends before its last 39 values)"},
        {"xbm closed with a trailing comma, a value missing", TallXbm(99) + " };\n",
         "the XBM data is cut short (it ends before its last 39 values)"},
        {"xbm without its height", "#define b_width 10\nstatic char b_bits[] = { 0x05 };\n",
         "the XBM data is damaged (its width or height is not defined)"},
        {"xpm with a row short", Xpm("2 2 2 1", "\"ab\",\n\"b\"\n"), "the XPM data is cut short (row 1 is short)"},
        {"xpm with a row missing", Xpm("2 2 2 1", "\"ab\"\n"), "the XPM data is cut short (row 1 is missing)"},
        {"xpm without its closing brace", Xpm("2 2 2 1", "\"ab\",\n\"ba\"\n", false),
         "the XPM data is cut short (the closing brace is missing)"},
        {"xpm of 70000 colours", Xpm("2 2 70000 3", ""),
         "the XPM has 70000 colours, more than the 65536 this program reads", ErrorKind::TooLarge},
        {"xpm of 5 characters a pixel", Xpm("2 2 2 5", ""),
         "the XPM has 5 characters a pixel, more than the 4 this program reads", ErrorKind::Unsupported},
        {"xpm over 8 MB", overBound,
         "the XPM is " + std::to_string(overBound.size()) + " bytes, more than the 8 MB this program reads of an XPM",
         ErrorKind::TooLarge},
    };
}

class RefusalTest : public testing::TestWithParam<RefusalCase> { };

void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.name; }

}  // namespace

TEST_P(RefusalTest, IsRefusedInOneLine)
{
    const RefusalCase& c = GetParam();
    try {
        Decode(c.bytes);
        ADD_FAILURE() << "read";
    } catch (const LoadError& error) {
        EXPECT_EQ(std::string(error.what()), "in: cannot load: " + c.reason);
        EXPECT_EQ(int(error.Kind()), int(c.kind)) << error.what();
    }
}

INSTANTIATE_TEST_SUITE_P(OwnReaders, RefusalTest, testing::ValuesIn(RefusalCases()),
                         [](const testing::TestParamInfo<RefusalCase>& info) { return CaseName(info.param.name); });

// An XPM of 8 MB through its closing brace, its bound, is read.
TEST(OwnReaders, AnXpmAtItsBoundIsRead)
{
    const Bytes xpm = Xpm("2 2 2 1", "\"ab\",\n\"ba\"\n", false);
    const Picture picture = Decode(xpm + Bytes((std::size_t(8) << 20) - 1 - xpm.size(), ' ') + "};\n");
    Picture want(2, 2, 8);
    want.Set(0, 0, 255, 0, 0, 255);
    want.Set(1, 0, 0, 0, 0, 255);
    want.Set(0, 1, 0, 0, 0, 255);
    want.Set(1, 1, 255, 0, 0, 255);
    EXPECT_EQ(FirstDifference(picture, want), "");
}

namespace {

// A picture of 600 x 3000 pixels, grey by column and row, in `format`.
Bytes Large(const std::string& format)
{
    // Tall enough that a few read-ahead windows are a small part of the file.
    const int w = 600, h = 12000;
    // Neighbours differ by 1 along a row and by 3 down a column, so a picture shifted by a pixel
    // or a row does not match.
    const auto grey = [](int x, int y) { return char((x + 3 * y) & 0xFF); };
    Bytes b;
    if (format == "pgm" || format == "pgm plain") {
        b = (format == "pgm" ? "P5 " : "P2 ") + std::to_string(w) + " " + std::to_string(h) + " 255\n";
        // In the plain form the char goes through uint8_t first, since a value above 127 may be
        // negative as a char and would be written with a minus sign.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                b += format == "pgm" ? Bytes(1, grey(x, y)) : std::to_string(std::uint8_t(grey(x, y))) + " ";
        return b;
    }
    if (format == "xbm") {
        b = "#define l_width " + std::to_string(w) + "\n#define l_height " + std::to_string(h)
            + "\nstatic char l_bits[] = {\n";
        // 600 pixels are exactly 75 bytes, so the rows have no padding and the values can be
        // counted across the whole picture.
        for (int i = 0; i < w / 8 * h; ++i)
            b += i + 1 < w / 8 * h ? "0x5a, " : "0x5a};\n";
        return b;
    }
    if (format == "ico") {
        // An 8-bit grey picture, bottom-up, and its mask.
        Bytes palette;
        for (int i = 0; i < 256; ++i)
            palette += Bytes{char(i), char(i), char(i), '\0'};
        Bytes dib;
        Le32(dib, 40);
        Le32(dib, std::uint32_t(w));
        Le32(dib, std::uint32_t(2 * h));
        Le16(dib, 1);
        Le16(dib, 8);
        for (int i = 0; i < 6; ++i)
            Le32(dib, 0);
        dib += palette;
        for (int r = h - 1; r >= 0; --r)
            for (int x = 0; x < w; ++x)
                dib += grey(x, r);
        // 600 bytes a row is already a multiple of 4. The mask takes (600 + 31) / 32 * 4 = 76
        // bytes a row and is all zero, so it hides nothing.
        return Icon(dib + Bytes(std::size_t((w + 31) / 32 * 4 * h), '\0'));
    }
    // A TGA, top-down for the run-length one, whose rows are packets of 128
    // and of 1 raw pixels.
    const bool runs = format == "tga rle";
    b = TgaHeader({runs ? 11 : 3, 8, runs ? 0x20 : 0x00}, w, h);
    for (int r = 0; r < h; ++r)
        for (int x = 0; x < w; x += runs ? 128 : 1) {
            // A row of 600 becomes four packets of 128 and one of 88, with the headers 7F and 57.
            // Packets end with the row here. Without runs the loop steps a single pixel and n is
            // not used.
            const int n = std::min(128, w - x);
            if (runs)
                b += char(n - 1);
            for (int k = 0; k < (runs ? n : 1); ++k)
                b += grey(x + k, runs ? r : h - 1 - r);
        }
    return b;
}

}  // namespace

// Only the rows a view shows are read, and their pixels are the picture's.
// An XBM's values below them are read too, though only to count them up to
// its closing brace: nothing else tells one cut short among them.
TEST(OwnReaders, ReadOnlyTheViewsRows)
{
    for (const std::string format : {"pgm", "pgm plain", "tga", "tga rle", "xbm", "ico"}) {
        const Bytes bytes = Large(format);
        CountingSource source(bytes);
        const Picture picture = DecodeSource(source, "in", {461, 61}, LinkedReaders());
        ASSERT_EQ(picture.Width(), 461) << format;
        ASSERT_EQ(picture.Height(), 61) << format;
        if (format != "xbm") {
            EXPECT_LT(source.bytes, bytes.size() / 10) << format;
        }
        for (int y = 0; y < 61; ++y)
            for (int x = 0; x < 461; ++x) {
                const int want = format == "xbm" ? ((0x5a >> (x % 8)) & 1 ? 0 : 255) : (x + 3 * y) & 0xFF;
                ASSERT_EQ(picture.Row(y)[4 * x], want) << format << " at " << x << "," << y;
            }
    }
}

// A tall run-length TGA stored from the bottom up: its packets below the
// view, runs and raw ones mixed, across rows and over many reads, are
// stepped over, and the packet that reaches the view's rows is read from
// where it starts.
TEST(OwnReaders, RunLengthTgaPassesThePacketsBelowTheView)
{
    const struct {
        const char* name;
        int type, bits;
        std::function<Bytes(Rgba)> encode;
    } cases[] = {{"grey", 11, 8, Grey}, {"24 bits", 10, 24, Bgr}, {"32 bits", 10, 32, Bgra}};
    Shown s{500, 1200, {}};
    // A fixed seed and unsigned arithmetic that wraps give the same picture in every run, so a
    // failure can be repeated.
    std::uint32_t state = 5;
    while (s.pixels.size() < std::size_t(s.width) * std::size_t(s.height)) {
        state = state * 1664525u + 1013904223u;
        // The grey comes from the top eight bits. About half of the draws repeat their pixel 1 to
        // 8 times and the rest give it once, which mixes repeat packets with raw ones.
        const int grey = int(state >> 24), repeat = int(state >> 8) % 2 == 0 ? 1 + int(state >> 12) % 8 : 1;
        for (int i = 0; i < repeat; ++i)
            s.pixels.push_back({grey, grey, grey});
    }
    // The last draw may go up to 7 pixels past the end; they are cut off so that the count fits
    // the size.
    s.pixels.resize(std::size_t(s.width) * std::size_t(s.height));
    for (const auto& c : cases) {
        const Bytes bytes = Tga({c.type, c.bits, 0x00}, s, c.encode);
        // The file has to be longer than several read windows, or the packets below the view could
        // all be passed inside one buffer.
        ASSERT_GT(bytes.size(), 4 * BufferedSource::kWindow) << c.name;
        CountingSource source(bytes);
        const Picture picture = DecodeSource(source, "in", {461, 61}, LinkedReaders());
        ASSERT_EQ(picture.Width(), 461) << c.name;
        ASSERT_EQ(picture.Height(), 61) << c.name;
        // Stored bottom-up, 1139 rows come before the first one shown, and a miscount in any of
        // their packets would shift these pixels.
        for (int y = 0; y < 61; ++y)
            for (int x = 0; x < 461; ++x)
                ASSERT_EQ(picture.Row(y)[4 * x], s.At(x, y).r) << c.name << " at " << x << "," << y;
    }
}

namespace {

// Straight-alpha `over` of one 8-bit pixel on another, in real numbers,
// rounded to the nearest: alpha a + b(1 - a), each colour weighted by its
// alpha (the one behind by what the one in front leaves of it).
std::array<int, 4> Over(std::array<int, 4> front, std::array<int, 4> behind)
{
    const double a = front[3] / 255.0, b = behind[3] / 255.0 * (1 - front[3] / 255.0);
    std::array<int, 4> out{};
    for (int c = 0; c < 3; ++c)
        out[std::size_t(c)] = int(std::lround((front[std::size_t(c)] * a + behind[std::size_t(c)] * b) / (a + b)));
    out[3] = int(std::lround(255 * (a + b)));
    return out;
}

}  // namespace

// Half-transparent frames blend as alpha over alpha: the first over the
// clear canvas keeps its own colour and alpha, the next over it weighs the
// two. A canvas taken as opaque would darken the first and make both opaque.
TEST(OwnReaders, WebpFramesBlendAtPartialAlpha)
{
    const std::array<int, 4> first{200, 100, 50, 128}, second{60, 180, 240, 128}, faint{0, 255, 0, 64};
    const auto picture = [](std::array<int, 4> left, std::array<int, 4> right) {
        QImage image(4, 2, QImage::Format_ARGB32);
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 4; ++x) {
                const std::array<int, 4>& c = x < 2 ? left : right;
                image.setPixel(x, y, qRgba(c[0], c[1], c[2], c[3]));
            }
        return image;
    };
    const QByteArray webp = MuxAnimatedWebp(4, 2,
                                            {
                                                {picture(first, first), 0, 0, false, true, 10},
                                                {picture(second, faint), 0, 0, false, true, 10},
                                            });
    MemorySource source(reinterpret_cast<const std::uint8_t*>(webp.constData()), std::size_t(webp.size()));
    const std::vector<AnimationFrame> frames = DecodeAnimation(source, "in", {461, 61});
    ASSERT_EQ(frames.size(), 2u);
    const auto at = [&](std::size_t frame, int x) {
        const std::uint16_t* p = frames[frame].picture.Row(1) + 4 * x;
        return std::array<int, 4>{p[0], p[1], p[2], p[3]};
    };
    const std::array<int, 4> clear{0, 0, 0, 0};
    EXPECT_EQ(at(0, 0), Over(first, clear));
    EXPECT_EQ(at(0, 0), first);  // nothing behind it to weigh
    EXPECT_EQ(at(1, 1), Over(second, Over(first, clear)));
    EXPECT_EQ(at(1, 3), Over(faint, Over(first, clear)));
}

// A 32-bit icon's alpha is composed straight, once: each of these pixels
// lands on the other side of a rounding when its colour is first
// premultiplied into 8 bits.
TEST(OwnReaders, AnIconsAlphaIsRoundedOnce)
{
    const int edges[][2] = {{152, 229}, {169, 212}, {173, 241}, {188, 196}, {191, 253}, {253, 191}};
    Shown s{3, 2, {}};
    for (const auto& e : edges)
        s.pixels.push_back({e[0], e[0], e[0], e[1]});
    const Picture picture = Decode(Icon(Bgra32Entry(s)));
    for (const Rgb background : {Rgb{0, 0, 0}, Rgb{255, 255, 255}}) {
        const ViewImage view = ComposeView(&picture, {3, 2}, background);
        for (int i = 0; i < 6; ++i) {
            const int c = edges[i][0], a = edges[i][1], b = background.red;
            const int want = (2 * (c * a + b * (255 - a)) + 255) / 510;
            EXPECT_EQ(view.Pixel(i % 3, i / 3).red, want) << c << " at alpha " << a << " over " << b;
        }
    }
}

// Plain rows far wider than the view: the samples past its columns are
// passed over without their values, and the next row starts where it
// should, whatever the numbers' lengths, blanks and comments, across the
// reader's buffers.
TEST(OwnReaders, PlainRowsWiderThanTheViewArePassedOver)
{
    const int width = 5000, height = 70;
    std::uint32_t state = 11;
    const auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    for (const int kind : {1, 2, 3}) {
        const int channels = kind == 3 ? 3 : 1;
        Bytes b = "P" + std::to_string(kind) + " " + std::to_string(width) + " " + std::to_string(height)
            + (kind == 1 ? "\n" : " 65535\n");
        std::vector<int> shown;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                for (int c = 0; c < channels; ++c) {
                    // Numbers of one digit to five.
                    const std::uint32_t shift = next() % 16;
                    const int value = kind == 1 ? int(next() % 2) : int((next() % 65536) >> shift);
                    if (x < 461 && y < 61 && c == 0)
                        shown.push_back(value);
                    b += std::to_string(value);
                    // Comments rare enough that most stretches of a few
                    // hundred bytes hold none.
                    const std::uint32_t gap = next() % 64;
                    b += gap == 0 ? "\n# a comment 1 2 3\n" : gap < 8 ? "\t\r\n" : gap < 24 && kind == 1 ? "" : " ";
                }
        const Picture picture = Decode(b);
        ASSERT_EQ(picture.Width(), 461) << kind;
        ASSERT_EQ(picture.Height(), 61) << kind;
        for (int y = 0; y < 61; ++y)
            for (int x = 0; x < 461; ++x) {
                const int value = shown[std::size_t(y) * 461 + std::size_t(x)];
                ASSERT_EQ(picture.Row(y)[4 * x], kind == 1 ? (value ? 0 : 255) : value)
                    << "P" << kind << " at " << x << "," << y;
            }
    }
}
