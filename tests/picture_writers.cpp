/*
 * Encodes in-memory pictures as the bytes of whole picture files. EncodeWithQt leaves the format
 * to Qt and EncodePng drives libpng row by row, while the other encoders lay out headers,
 * checksums and blocks by hand, with zlib doing the deflating for the large PNG. Output collects
 * in an array local to the call, so calls share no state. EncodeWithQt and EncodePng report
 * failure as an empty array. The palette and GIF paths read pixel indices, so they need an indexed
 * picture.
 */
#include "picture_writers.h"

#include <QBuffer>
#include <QImageWriter>
#include <png.h>
#include <zlib.h>
#include <algorithm>
#include <vector>

namespace {

// libpng calls this whenever it has output. The I/O pointer is the QByteArray that EncodePng
// registers, and the cast here must match that type.
void Append(png_structp png, png_bytep data, size_t size)
{
    static_cast<QByteArray*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), qsizetype(size));
}

// PNG stores 16-bit samples high byte first, so 0x1234 goes out as 0x12, 0x34.
void Put16(std::vector<png_byte>& row, int value)
{
    row.push_back(png_byte(value >> 8));
    row.push_back(png_byte(value & 0xFF));
}

}  // namespace

QByteArray EncodeWithQt(const QImage& picture, const char* format, bool progressive)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setProgressiveScanWrite(progressive);
    if (!writer.write(picture))
        return {};
    return bytes;
}

QByteArray EncodePng(const QImage& picture, int colourType, int bitDepth, bool interlaced, bool transparency)
{
    QByteArray out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // An error inside a later libpng call jumps back to this point, which frees both structs and
    // gives the caller an empty array.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, Append, nullptr);
    png_set_IHDR(png, info, png_uint_32(picture.width()), png_uint_32(picture.height()), bitDepth, colourType,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    // Colours are read from this converted copy, but palette indices still come from `picture`,
    // because the conversion loses them.
    const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
    std::vector<png_color> palette;
    std::vector<png_byte> alphas;
    if (colourType == PNG_COLOR_TYPE_PALETTE) {
        for (const QRgb c : picture.colorTable()) {
            palette.push_back({png_byte(qRed(c)), png_byte(qGreen(c)), png_byte(qBlue(c))});
            alphas.push_back(png_byte(qAlpha(c)));
        }
        png_set_PLTE(png, info, palette.data(), int(palette.size()));
        if (transparency)
            png_set_tRNS(png, info, alphas.data(), int(alphas.size()), nullptr);
    } else if (transparency) {
        png_color_16 key{};  // black is transparent
        png_set_tRNS(png, info, nullptr, 0, &key);
    }
    png_write_info(png, info);
    // Gives 7 passes for Adam7 and 1 otherwise. With this handling on, libpng takes full rows in
    // each pass and picks the pixels that belong to it.
    const int passes = png_set_interlace_handling(png);
    const int maxValue = (1 << bitDepth) - 1;
    std::vector<std::vector<png_byte>> rows;
    for (int y = 0; y < picture.height(); ++y) {
        std::vector<png_byte> row;
        int bits = 0, acc = 0;
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb c = argb.pixel(x, y);
            std::vector<int> samples;
            if (colourType == PNG_COLOR_TYPE_PALETTE)
                samples = {picture.pixelIndex(x, y)};
            else if (colourType == PNG_COLOR_TYPE_GRAY)
                samples = {qGray(c)};
            else if (colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
                samples = {qGray(c), qAlpha(c)};
            else if (colourType == PNG_COLOR_TYPE_RGB)
                samples = {qRed(c), qGreen(c), qBlue(c)};
            else
                samples = {qRed(c), qGreen(c), qBlue(c), qAlpha(c)};
            for (int s : samples) {
                // Palette indices stay unscaled. At 4 bits a sample of 128 becomes (128 * 15 +
                // 127) / 255 = 8. At 16 bits it becomes 128 * 257 = 32896 less x % 7, so the low
                // byte can differ from the high one, and max() keeps black from going below zero.
                if (colourType != PNG_COLOR_TYPE_PALETTE)
                    s = bitDepth == 16 ? std::max(0, s * 257 - x % 7) : (s * maxValue + 127) / 255;
                if (bitDepth == 16) {
                    Put16(row, s);
                } else if (bitDepth == 8) {
                    row.push_back(png_byte(s));
                } else {
                    // Samples under 8 bits fill a byte from its high end: 2-bit samples 3, 0, 1, 2
                    // give 0xC6. Depths 1, 2 and 4 divide 8, so a byte fills exactly.
                    acc = (acc << bitDepth) | s;
                    bits += bitDepth;
                    if (bits == 8) {
                        row.push_back(png_byte(acc));
                        bits = acc = 0;
                    }
                }
            }
        }
        // A row ends on a whole byte, with the leftover bits moved to the top: 1-bit samples 1, 0,
        // 1 give 5 << 5 = 0xA0.
        if (bits > 0)
            row.push_back(png_byte(acc << (8 - bits)));
        rows.push_back(std::move(row));
    }
    for (int pass = 0; pass < passes; ++pass)
        for (auto& row : rows)
            png_write_row(png, row.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// Asks `colourAt` for one row at a time and deflates it at once, so the uncompressed picture is
// never held as a whole.
QByteArray EncodeLargePng(int width, int height, QRgb (*colourAt)(int x, int y))
{
    const auto put32 = [](QByteArray& to, quint32 v) {
        to.append(char(v >> 24)).append(char(v >> 16)).append(char(v >> 8)).append(char(v));
    };
    QByteArray out("\x89PNG\r\n\x1a\n", 8);
    // The length counts the data alone, while the CRC covers the four letters of the kind as well.
    const auto chunk = [&](const char* kind, const QByteArray& data) {
        const QByteArray body = QByteArray(kind, 4) + data;
        put32(out, quint32(data.size()));
        out.append(body);
        put32(out, quint32(crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size()))));
    };
    QByteArray header;
    put32(header, quint32(width));
    put32(header, quint32(height));
    header.append(char(8)).append(char(2)).append('\0').append('\0').append('\0');
    chunk("IHDR", header);

    z_stream z{};
    deflateInit(&z, 1);
    // Byte 0 of the row is its filter type. It stays 0, no filter, because the pixel writes start
    // at index 1.
    QByteArray row(1 + 3 * qsizetype(width), '\0');
    QByteArray packed(1 << 16, '\0');
    QByteArray data;
    // Runs one turn past the last row: that turn has no input and passes Z_FINISH, which makes
    // deflate flush what it still holds.
    for (int y = 0; y <= height; ++y) {
        const bool last = y == height;
        if (!last)
            for (int x = 0; x < width; ++x) {
                const QRgb c = colourAt(x, y);
                row[1 + 3 * x] = char(qRed(c));
                row[2 + 3 * x] = char(qGreen(c));
                row[3 + 3 * x] = char(qBlue(c));
            }
        z.next_in = reinterpret_cast<Bytef*>(row.data());
        z.avail_in = last ? 0 : uInt(row.size());
        // A full output buffer may mean that more is waiting, so deflate is called again until it
        // leaves room.
        do {
            z.next_out = reinterpret_cast<Bytef*>(packed.data());
            z.avail_out = uInt(packed.size());
            deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
            data.append(packed.constData(), packed.size() - qsizetype(z.avail_out));
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    chunk("IDAT", data);
    chunk("IEND", {});
    return out;
}

// Sizes go low byte first into 16 bits, so 461 (0x01CD) is stored as CD 01, and neither side may
// exceed 65535.
QByteArray EncodeTga(const QImage& picture)
{
    QByteArray out(18, '\0');
    out[2] = 2;  // uncompressed true colour
    out[12] = char(picture.width() & 0xFF);
    out[13] = char(picture.width() >> 8);
    out[14] = char(picture.height() & 0xFF);
    out[15] = char(picture.height() >> 8);
    out[16] = 24;
    out[17] = 0x20;  // top-down
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb c = picture.pixel(x, y);
            out.append(char(qBlue(c))).append(char(qGreen(c))).append(char(qRed(c)));
        }
    out.append(QByteArray(8, '\0'));  // no extension area, no developer area
    out.append("TRUEVISION-XFILE.", 17).append('\0');
    return out;
}

QByteArray EncodeGif(const QImage& indexed)
{
    QByteArray out("GIF89a");
    const auto put16 = [&](int v) { out.append(char(v & 0xFF)).append(char(v >> 8)); };
    put16(indexed.width());
    put16(indexed.height());
    out.append(char(0xF7)).append('\0').append('\0');  // global table of 256 colours
    QList<QRgb> table = indexed.colorTable();
    // The header promises 256 entries, so a shorter table is filled up with zeros, which are
    // black.
    table.resize(256);
    for (const QRgb c : table)
        out.append(char(qRed(c))).append(char(qGreen(c))).append(char(qBlue(c)));
    out.append(',');
    put16(0);
    put16(0);
    put16(indexed.width());
    put16(indexed.height());
    out.append('\0');
    // LZW with 9-bit codes throughout: a clear code before every 254 pixels
    // keeps the table from growing, so every pixel is a literal code.
    out.append(char(8));
    QByteArray codes;
    int acc = 0, bits = 0;
    const auto putCode = [&](int code) {
        // Codes enter above the bits still waiting and leave from the low end. 256 then 5 writes
        // 0x00 and keeps one bit, then writes 0x0B and keeps two.
        acc |= code << bits;
        bits += 9;
        while (bits >= 8) {
            codes.append(char(acc & 0xFF));
            acc >>= 8;
            bits -= 8;
        }
    };
    int run = 0;
    for (int y = 0; y < indexed.height(); ++y)
        for (int x = 0; x < indexed.width(); ++x) {
            if (run++ % 254 == 0)
                putCode(256);
            putCode(indexed.pixelIndex(x, y));
        }
    putCode(257);
    if (bits > 0)
        codes.append(char(acc & 0xFF));
    // A data block's length is a single byte, so 600 bytes of codes are split into blocks of 255,
    // 255 and 90.
    for (qsizetype i = 0; i < codes.size(); i += 255) {
        const QByteArray block = codes.mid(i, 255);
        out.append(char(block.size())).append(block);
    }
    out.append('\0').append(';');
    return out;
}
