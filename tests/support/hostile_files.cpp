/*
 * Builds files in memory that picture readers must refuse, plus a valid run-length TGA that they
 * must accept. Some builders patch or cut the output of a working encoder, others write a format's
 * bytes by hand, so a header can claim billions of pixels while the file stays small. HostileCases
 * pairs each result with a part of the expected reason, and the public builders also serve tests
 * that need one forged header alone.
 */
#include "hostile_files.h"

#include <png.h>
#include <zlib.h>

#include "picture_writers.h"
#include "test_pictures.h"

namespace {

// Keeps the leading part, rounded down to whole bytes: 101 bytes at 0.5 leave 50.
QByteArray Cut(const QByteArray& bytes, double fraction) { return bytes.left(qsizetype(bytes.size() * fraction)); }

// Overwrites four bytes in place, the highest first, so `at + 3` must lie within the array.
void Put32BigEndian(QByteArray& bytes, qsizetype at, quint32 value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char((value >> (24 - 8 * i)) & 0xFF);
}

}  // namespace

QByteArray PngClaiming(quint32 width, quint32 height, bool interlaced, int depth)
{
    // The depth goes to the encoder, so only size and interlacing are patched. The pixel data
    // still belongs to 20 x 20.
    QByteArray bytes = EncodePng(Opaque(20, 20), PNG_COLOR_TYPE_RGB, depth, false);
    // After the 8-byte signature come IHDR's length and type, so its width is at 16, its height at
    // 20 and its interlace byte at 28.
    Put32BigEndian(bytes, 16, width);
    Put32BigEndian(bytes, 20, height);
    bytes[28] = char(interlaced ? 1 : 0);
    // The checksum covers the 4 type bytes and 13 header bytes, 17 from offset 12. It must come
    // after the patches, or the file would be refused for its checksum and not for its claim.
    Put32BigEndian(bytes, 29, quint32(crc32(0, reinterpret_cast<const Bytef*>(bytes.constData() + 12), 17)));
    return bytes;
}

QByteArray JpegHeaderClaiming(quint16 width, quint16 height, const std::vector<JpegSampling>& components,
                              bool progressive, bool blankComment)
{
    // A segment's length counts its own two bytes but not the marker: a body of 15 bytes, as for a
    // frame of three components, gives 17.
    const auto marker = [](char code, const QByteArray& body) {
        const int length = int(body.size()) + 2;
        return QByteArray("\xFF", 1) + code + char(length >> 8) + char(length & 0xFF) + body;
    };
    QByteArray frame;
    frame += char(8);  // bits a sample
    frame += char(height >> 8);
    frame += char(height & 0xFF);
    frame += char(width >> 8);
    frame += char(width & 0xFF);
    frame += char(components.size());
    QByteArray scan(1, char(components.size()));
    for (std::size_t i = 0; i < components.size(); ++i) {
        frame += char(i + 1);
        // The horizontal factor takes the high four bits and the vertical the low four: 2 and 1
        // give 0x21.
        frame += char(components[i].horizontal << 4 | components[i].vertical);
        frame += char(0);  // quantisation table 0
        scan += char(i + 1);
        scan += char(0);  // Huffman tables 0
    }
    // A progressive file's first scan holds the DC values alone.
    scan += char(0);
    scan += char(progressive ? 0 : 63);
    scan += char(0);
    QByteArray bytes("\xFF\xD8", 2);
    if (blankComment)
        bytes += QByteArray("\xFF\xFE\0\0", 4);
    // One 8-bit quantisation table with number 0 and all 64 steps 1, the table each component
    // names.
    bytes += marker('\xDB', QByteArray(1, '\0') + QByteArray(64, '\1'));
    bytes += marker(progressive ? '\xC2' : '\xC0', frame);
    return bytes + marker('\xDA', scan);
}

namespace {

// A PNG whose compressed data fails its check.
QByteArray BrokenPng()
{
    // The byte hit lies past the chunk type and the two-byte zlib header, inside the compressed
    // data. XOR with a nonzero value is sure to change it, and the chunk's checksum is left as it
    // was.
    QByteArray bytes = EncodePng(Opaque(20, 20), PNG_COLOR_TYPE_RGB, 8, false);
    const qsizetype idat = bytes.indexOf("IDAT");
    bytes[idat + 10] = char(bytes[idat + 10] ^ 0x55);
    return bytes;
}

// An icon of one entry that holds `png`.
QByteArray IcoHolding(const QByteArray& png)
{
    // A 6-byte header and one 16-byte entry come before the PNG, hence its offset of 22. The entry
    // ends with the PNG's size and that offset, both little-endian.
    QByteArray out("\0\0\1\0\1\0", 6);
    out += QByteArray("\x14\x14\0\0\1\0\x20\0", 8);  // 20 x 20, one plane, 32 bits
    for (const quint32 v : {quint32(png.size()), quint32(22)})
        for (int i = 0; i < 4; ++i)
            out += char((v >> (8 * i)) & 0xFF);
    return out + png;
}

// A run-length TGA of 2 x 1 pixels whose one run paints `run` red pixels:
// valid with 2.
QByteArray RleTga(int run = 2)
{
    // An 18-byte header for run-length true colour, 24 bits a pixel, followed by one packet. The
    // packet's top bit marks a run and its low seven bits hold the count less one, so 2 gives 0x81
    // and 3 gives 0x82, one pixel too many. The colour is stored blue, green, red.
    QByteArray out(18, '\0');
    out[2] = 10;
    out[12] = 2;
    out[14] = 1;
    out[16] = 24;
    out[17] = 0x20;
    return out + char(0x80 + run - 1) + QByteArray("\0\0\xFF", 3);
}

QByteArray BmpClaiming(qint32 width, qint32 height)
{
    // Width and height are little-endian at 18 and 22. The pixel data keeps the size of 20 x 20.
    QByteArray bytes = EncodeWithQt(Opaque(20, 20), "bmp");
    for (int i = 0; i < 4; ++i) {
        bytes[18 + i] = char((width >> (8 * i)) & 0xFF);
        bytes[22 + i] = char((height >> (8 * i)) & 0xFF);
    }
    return bytes;
}

QByteArray GifClaiming(int width, int height)
{
    QByteArray bytes = EncodeGif(Indexed(20, 20, 256));
    const auto put16 = [&](qsizetype at, int v) {
        bytes[at] = char(v & 0xFF);
        bytes[at + 1] = char(v >> 8);
    };
    put16(6, width);
    put16(8, height);
    // The image descriptor follows the 13 bytes of signature and screen header and the 256 colours
    // of 3 bytes, at 781. This holds only while EncodeGif writes a full global palette and nothing
    // between. Screen and image get the same size, so the frame still fits its screen.
    const qsizetype descriptor = 13 + 3 * 256;
    put16(descriptor + 5, width);
    put16(descriptor + 7, height);
    return bytes;
}

// A progressive JPEG whose frame header claims width x height.
QByteArray ProgressiveJpegClaiming(int width, int height)
{
    QByteArray bytes = EncodeWithQt(Opaque(64, 64), "jpeg", true);
    // From the marker, two bytes of length and one of precision follow, so the height is at 5 and
    // the width at 7, high byte first.
    const qsizetype sof = bytes.indexOf("\xFF\xC2");
    if (sof < 0)
        return {};
    bytes[sof + 5] = char(height >> 8);
    bytes[sof + 6] = char(height & 0xFF);
    bytes[sof + 7] = char(width >> 8);
    bytes[sof + 8] = char(width & 0xFF);
    return bytes;
}

// A small progressive JPEG whose last scan is repeated until it has `scans`.
QByteArray JpegWithRepeatedScan(int scans)
{
    // The copied piece runs from the last scan's marker up to the end marker. If the encoder wrote
    // 10 scans, asking for 600 adds 590 copies; asking for no more than it wrote changes nothing.
    // Compressed data puts a zero after each 0xFF byte, so the searches cannot match inside it.
    const QByteArray bytes = EncodeWithQt(Opaque(64, 64), "jpeg", true);
    const qsizetype last = bytes.lastIndexOf("\xFF\xDA");
    const qsizetype end = bytes.lastIndexOf("\xFF\xD9");
    const int present = int(bytes.count("\xFF\xDA"));
    if (last < 0 || end < last)
        return {};
    QByteArray out = bytes.left(end);
    for (int i = present; i < scans; ++i)
        out += bytes.mid(last, end - last);
    return out + "\xFF\xD9";
}

}  // namespace

std::vector<HostileCase> HostileCases()
{
    const QImage noise = Noise(461, 61);
    // The lengths in the bytes are consistent: 24 for the whole file, 16 for its one element with
    // its 8-byte header. The explicit count of 16 keeps the zeros, which would otherwise end the
    // string.
    QByteArray icns("icns\0\0\0\x18is32\0\0\0\x10", 16);
    icns.append(QByteArray(8, '\x7F'));
    return {
        {"empty file", QByteArray(), "the file is empty"},
        {"text file", "this is not a picture\n", "not a picture in a format this program reads"},
        {"renamed ICNS", icns, "not a picture in a format this program reads"},
        {"truncated PNG", Cut(EncodePng(noise, PNG_COLOR_TYPE_RGB, 8, false), 0.5),
         "the PNG data is damaged or cut short"},
        {"truncated JPEG", Cut(EncodeWithQt(noise, "jpeg"), 0.3), "the JPEG data is damaged or cut short"},
        {"truncated BMP", Cut(EncodeWithQt(noise, "bmp"), 0.5), "the BMP data is cut short"},
        {"truncated RLE BMP", Cut(EncodeBmp(Indexed(461, 61, 256), {8, BmpOptions::Kind::Rle}), 0.5),
         "the BMP data is cut short"},
        {"truncated GIF", Cut(EncodeGif(Indexed(461, 61, 256)), 0.5), "the GIF data is damaged or cut short"},
        {"truncated TIFF", Cut(EncodeWithQt(noise, "tiff"), 0.5), "the TIFF data is damaged or cut short"},
        {"truncated WebP", Cut(EncodeWithQt(noise, "webp"), 0.5), "the WebP data is damaged"},
        {"truncated PPM", Cut(EncodeWithQt(noise, "ppm"), 0.5), "the PPM data is cut short (461 x 61 pixels need"},
        {"PPM header of 11000 x 11000", "P6\n11000 11000\n255\n", "the PPM data is cut short"},
        {"PGM header of 20000 x 20000", "P5 20000 20000 255\n", "the PGM data is cut short"},
        {"RLE TGA", RleTga(), nullptr},
        {"RLE TGA with a run past its last pixel", RleTga(3),
         "the TGA data is damaged (a packet runs past the last pixel)"},
        {"ICO holding a broken PNG", IcoHolding(BrokenPng()), "the ICO data is damaged"},
        // Only its top rows are decoded, and they are not there.
        {"ICO holding a 16-bit PNG of 20000 x 20000", IcoHolding(PngClaiming(20000, 20000, false, 16)),
         "the ICO data is damaged (picture 1: the PNG data is damaged or cut short"},
        {"PNG claiming 50000 x 50000", PngClaiming(50000, 50000), "the PNG data is damaged or cut short"},
        {"PNG claiming 2^31 - 1 wide", PngClaiming(0x7FFFFFFF, 1), "the PNG data is damaged or cut short"},
        {"interlaced PNG claiming 50000 x 50000", PngClaiming(50000, 50000, true),
         "the interlaced picture is 50000 x 50000 pixels"},
        {"BMP claiming 100000 x 100000", BmpClaiming(100000, 100000), "the BMP data is cut short"},
        {"GIF claiming 65535 x 65535", GifClaiming(65535, 65535), "the GIF data is damaged or cut short"},
        // Its scans hold too little data for the rows it claims.
        {"forged progressive JPEG", ProgressiveJpegClaiming(30000, 30000), "the JPEG data is damaged or cut short"},
        {"JPEG with 600 scans", JpegWithRepeatedScan(600), "the JPEG has more than 500 scans"},
        {"PPM claiming 12000 x 12000", "P6\n12000 12000\n255\n",
         "the picture is 12000 x 12000 pixels, which need 549.4 MiB to decode; the bound is 512 MiB"},
        {"zero-width BMP", BmpClaiming(0, 20), "the picture has no pixels (0 x 20)"},
        {"zero-width PNG", PngClaiming(0, 20), "the PNG data is damaged or cut short"},
    };
}

QByteArray PngWithEmptyChunks(const QByteArray& png, int count)
{
    // A chunk of length 0 is 12 bytes: length, type and a checksum over the type alone, high byte
    // first. The small first letter of the type marks it as ancillary, so a reader may skip it.
    QByteArray chunk("\0\0\0\0prIv", 8);
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>("prIv"), 4);
    for (int i = 3; i >= 0; --i)
        chunk.append(char(crc >> (8 * i)));
    // The signature takes 8 bytes and the whole IHDR chunk 25 (4 + 4 + 13 + 4). IHDR must stay
    // first, so the new chunks go in right behind it.
    QByteArray out = png.left(8 + 25);
    for (int i = 0; i < count; ++i)
        out += chunk;
    return out + png.mid(8 + 25);
}
