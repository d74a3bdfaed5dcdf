/*
 * Turns pictures into encoded files in memory, still or animated. PNG, JPEG and WebP mostly go
 * through their own libraries and EncodeWithQt through Qt's plugins, while TGA, GIF and BMP are
 * built byte by byte, which gives control over details such as interlacing, row order, header size
 * and run lengths. Both GIF encoders write the screen header and colour table, then pass their
 * frames to AppendGifFrame. EncodeBmp builds its pixels first, since the headers need their size.
 * Memory handed over by a C library is copied into the returned array and then freed.
 */
#include "picture_writers.h"

#include <QBuffer>
#include <QImageWriter>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <png.h>
#include <vector>
#include <webp/encode.h>
#include <webp/mux.h>
#include <zlib.h>

// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

namespace {

// The pointer comes from png_set_write_fn in EncodePng, where `out` has to stay alive until
// png_write_end returns.
void Append(png_structp png, png_bytep data, size_t size)
{
    static_cast<QByteArray*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), qsizetype(size));
}

void Put16(std::vector<png_byte>& row, int value)
{
    row.push_back(png_byte(value >> 8));
    row.push_back(png_byte(value & 0xFF));
}

}  // namespace

// The progressive flag matters only to formats whose Qt plugin supports it. A format that Qt
// cannot write gives an empty array.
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

// Sample depth and colour type must be a pair that PNG allows. For a palette file `picture` must
// be indexed, with its indices within `bitDepth` bits.
QByteArray EncodePng(const QImage& picture, int colourType, int bitDepth, bool interlaced, bool transparency)
{
    QByteArray out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, Append, nullptr);
    png_set_IHDR(png, info, png_uint_32(picture.width()), png_uint_32(picture.height()), bitDepth, colourType,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
    std::vector<png_color> palette;
    std::vector<png_byte> alphas;
    if (colourType == PNG_COLOR_TYPE_PALETTE) {
        for (const QRgb c : picture.colorTable()) {
            palette.push_back({png_byte(qRed(c)), png_byte(qGreen(c)), png_byte(qBlue(c))});
            alphas.push_back(png_byte(qAlpha(c)));
        }
        png_set_PLTE(png, info, palette.data(), int(palette.size()));
        // A palette file carries one alpha value for each table entry, in the same order as the
        // colours. The other colour types name a single transparent colour instead.
        if (transparency)
            png_set_tRNS(png, info, alphas.data(), int(alphas.size()), nullptr);
    } else if (transparency) {
        png_color_16 key{};  // black is transparent
        png_set_tRNS(png, info, nullptr, 0, &key);
    }
    png_write_info(png, info);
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
                // Rounds to the nearest level: at 2 bits a sample of 100 becomes (100 * 3 + 127) /
                // 255 = 1, and 255 becomes 3.
                if (colourType != PNG_COLOR_TYPE_PALETTE)
                    s = bitDepth == 16 ? std::max(0, s * 257 - x % 7) : (s * maxValue + 127) / 255;
                if (bitDepth == 16) {
                    Put16(row, s);
                } else if (bitDepth == 8) {
                    row.push_back(png_byte(s));
                } else {
                    acc = (acc << bitDepth) | s;
                    bits += bitDepth;
                    if (bits == 8) {
                        row.push_back(png_byte(acc));
                        bits = acc = 0;
                    }
                }
            }
        }
        if (bits > 0)
            row.push_back(png_byte(acc << (8 - bits)));
        rows.push_back(std::move(row));
    }
    // Interlacing needs the picture once for each pass, which is why the packed rows were kept
    // rather than written as they were made.
    for (int pass = 0; pass < passes; ++pass)
        for (auto& row : rows)
            png_write_row(png, row.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

QByteArray EncodeLargePng(int width, int height, QRgb (*colourAt)(int x, int y))
{
    const auto put32 = [](QByteArray& to, quint32 v) {
        to.append(char(v >> 24)).append(char(v >> 16)).append(char(v >> 8)).append(char(v));
    };
    QByteArray out("\x89PNG\r\n\x1a\n", 8);
    const auto chunk = [&](const char* kind, const QByteArray& data) {
        const QByteArray body = QByteArray(kind, 4) + data;
        put32(out, quint32(data.size()));
        out.append(body);
        put32(out, quint32(crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size()))));
    };
    QByteArray header;
    put32(header, quint32(width));
    put32(header, quint32(height));
    // 8 bits a sample, colour type 2 for RGB, then the standard compression and filter methods and
    // no interlacing.
    header.append(char(8)).append(char(2)).append('\0').append('\0').append('\0');
    chunk("IHDR", header);

    z_stream z{};
    deflateInit(&z, 1);
    QByteArray row(1 + 3 * qsizetype(width), '\0');
    QByteArray packed(1 << 16, '\0');
    QByteArray data;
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
        // z.avail_out is the unused part of `packed`, so just the bytes before it are added to the
        // data.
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

QByteArray EncodeCmykJpeg(int width, int height, const std::function<std::array<std::uint8_t, 4>(int x, int y)>& inkAt)
{
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr errors{};
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // Starting from a null buffer makes libjpeg allocate one and enlarge it as needed. `buffer`
    // and `size` hold their final values only after jpeg_finish_compress.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = 4;
    cinfo.in_color_space = JCS_CMYK;
    // The defaults depend on in_color_space, so it must be set before this call, and the quality
    // after it.
    jpeg_set_defaults(&cinfo);  // CMYK kept as it is, with an Adobe marker, no subsampling
    jpeg_set_quality(&cinfo, 100, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<JSAMPLE> row(std::size_t(4) * std::size_t(width));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::array<std::uint8_t, 4> ink = inkAt(x, y);
            // Inks are stored inverted, as Adobe's CMYK files have them: no ink is 255, and an ink
            // of 200 is stored as 55.
            for (int c = 0; c < 4; ++c)
                row[std::size_t(4 * x + c)] = JSAMPLE(255 - ink[std::size_t(c)]);
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    QByteArray out(reinterpret_cast<const char*>(buffer), qsizetype(size));
    // The library allocated this buffer with malloc and leaves it to the caller, even after the
    // compressor is destroyed.
    std::free(buffer);
    return out;
}

QByteArray EncodeWebp(const QImage& picture, bool lossless)
{
    // This format has its bytes in the order red, green, blue, alpha on any machine, as the WebP
    // calls expect. The row stride is passed along because Qt may pad rows.
    const QImage rgba = picture.convertToFormat(QImage::Format_RGBA8888);
    std::uint8_t* output = nullptr;
    const std::size_t size = lossless
        ? WebPEncodeLosslessRGBA(rgba.constBits(), rgba.width(), rgba.height(), int(rgba.bytesPerLine()), &output)
        : WebPEncodeRGBA(rgba.constBits(), rgba.width(), rgba.height(), int(rgba.bytesPerLine()), 90, &output);
    // A failed encode reports size 0, which makes the returned array empty.
    QByteArray out(reinterpret_cast<const char*>(output), qsizetype(size));
    WebPFree(output);
    return out;
}

QByteArray EncodeAnimatedWebp(const std::vector<QImage>& frames, const std::vector<int>& delaysMs)
{
    // The first frame sets the canvas size for all of them. An empty list throws here.
    const int width = frames.at(0).width(), height = frames.at(0).height();
    WebPAnimEncoderOptions options;
    WebPAnimEncoderOptionsInit(&options);
    const std::unique_ptr<WebPAnimEncoder, void (*)(WebPAnimEncoder*)> encoder(
        WebPAnimEncoderNew(width, height, &options), WebPAnimEncoderDelete);
    WebPConfig config;
    WebPConfigInit(&config);
    config.lossless = 1;
    int timestamp = 0;
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const QImage rgba = frames[i].convertToFormat(QImage::Format_RGBA8888);
        WebPPicture picture;
        WebPPictureInit(&picture);
        // Has the import keep ARGB pixels instead of converting them to YUV, which would lose
        // colour before the lossless encoder saw it.
        picture.use_argb = 1;
        picture.width = width;
        picture.height = height;
        WebPPictureImportRGBA(&picture, rgba.constBits(), int(rgba.bytesPerLine()));
        WebPAnimEncoderAdd(encoder.get(), &picture, timestamp, &config);
        WebPPictureFree(&picture);
        // The encoder wants the time at which a frame starts, not how long it lasts. Delays of 100
        // and 50 start the frames at 0 and 100 and end the animation at 150. A list with fewer
        // delays than frames throws.
        timestamp += delaysMs.at(i);
    }
    // A null frame closes the animation; its timestamp is what gives the last frame its duration.
    WebPAnimEncoderAdd(encoder.get(), nullptr, timestamp, nullptr);
    WebPData data;
    WebPDataInit(&data);
    WebPAnimEncoderAssemble(encoder.get(), &data);
    QByteArray out(reinterpret_cast<const char*>(data.bytes), qsizetype(data.size));
    WebPDataClear(&data);
    return out;
}

// Places frames exactly as told, with their own offsets, disposal and blending, whereas
// EncodeAnimatedWebp leaves such choices to the encoder.
QByteArray MuxAnimatedWebp(int width, int height, const std::vector<WebpFrame>& frames)
{
    const std::unique_ptr<WebPMux, void (*)(WebPMux*)> mux(WebPMuxNew(), WebPMuxDelete);
    for (const WebpFrame& frame : frames) {
        const QByteArray still = EncodeWebp(frame.picture, true);
        WebPMuxFrameInfo info{};
        info.bitstream = {reinterpret_cast<const std::uint8_t*>(still.constData()), std::size_t(still.size())};
        // The format stores offsets halved, so libwebp rounds an odd one down to the even number
        // below.
        info.x_offset = frame.left;
        info.y_offset = frame.top;
        info.duration = frame.delayMs;
        info.id = WEBP_CHUNK_ANMF;
        info.dispose_method = frame.dispose ? WEBP_MUX_DISPOSE_BACKGROUND : WEBP_MUX_DISPOSE_NONE;
        info.blend_method = frame.blend ? WEBP_MUX_BLEND : WEBP_MUX_NO_BLEND;
        // The final 1 asks for a copy of the bitstream, needed because `still` is destroyed at the
        // end of this turn and the file is assembled later.
        WebPMuxPushFrame(mux.get(), &info, 1);
    }
    // A transparent background and a loop count of 0, which means repeat for ever.
    WebPMuxAnimParams params{0, 0};
    WebPMuxSetAnimationParams(mux.get(), &params);
    WebPMuxSetCanvasSize(mux.get(), width, height);
    WebPData data;
    WebPDataInit(&data);
    WebPMuxAssemble(mux.get(), &data);
    QByteArray out(reinterpret_cast<const char*>(data.bytes), qsizetype(data.size));
    WebPDataClear(&data);
    return out;
}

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
    // These two zero offsets, the 17-character signature and a final zero make up the 26-byte
    // footer of a TGA 2.0 file.
    out.append(QByteArray(8, '\0'));  // no extension area, no developer area
    out.append("TRUEVISION-XFILE.", 17).append('\0');
    return out;
}

namespace {

// One image record, with its graphic control extension when it needs one.
void AppendGifFrame(QByteArray& out, const GifFrame& frame, bool control)
{
    const QImage& indexed = frame.indexed;
    const auto put16 = [&](int v) { out.append(char(v & 0xFF)).append(char(v >> 8)); };
    if (control && frame.control) {
        // Disposal sits in bits 2 to 4 and the transparency flag in bit 0: disposal 2 with a
        // transparent colour gives 9. An index of -1 means none, so the flag stays clear and the
        // index is written as 0.
        const int flags = (frame.disposal & 7) << 2 | (frame.transparentIndex >= 0 ? 1 : 0);
        // The 4 is the block's length: flags, two bytes of delay in hundredths of a second, and
        // the index. A zero then ends the extension.
        out.append("\x21\xF9\x04", 3).append(char(flags));
        put16(frame.delayCs);
        out.append(char(std::max(frame.transparentIndex, 0))).append('\0');
    }
    out.append(',');
    put16(frame.left);
    put16(frame.top);
    put16(indexed.width());
    put16(indexed.height());
    // Bit 6 tells the reader that rows come in interlaced order. Bit 7 stays clear, so the frame
    // uses the global colour table.
    out.append(frame.interlaced ? '\x40' : '\0');
    // LZW with 9-bit codes throughout: a clear code before every 254 pixels
    // keeps the table from growing, so every pixel is a literal code.
    out.append(char(8));
    QByteArray codes;
    int acc = 0, bits = 0;
    const auto putCode = [&](int code) {
        acc |= code << bits;
        bits += 9;
        // Fewer than 8 bits remain after this loop, so `acc` never holds more than 7 + 9 = 16.
        while (bits >= 8) {
            codes.append(char(acc & 0xFF));
            acc >>= 8;
            bits -= 8;
        }
    };
    std::vector<int> rows;
    for (int y = 0; y < indexed.height(); ++y)
        rows.push_back(y);
    if (frame.interlaced) {
        rows.clear();
        // GIF sends every eighth row from 0, every eighth from 4, every fourth from 2, then the
        // odd rows. Ten rows go out as 0, 8, 4, 2, 6, 1, 3, 5, 7, 9.
        const int starts[] = {0, 4, 2, 1}, steps[] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass)
            for (int y = starts[pass]; y < indexed.height(); y += steps[pass])
                rows.push_back(y);
    }
    int run = 0;
    for (const int y : rows)
        for (int x = 0; x < indexed.width(); ++x) {
            // The count runs on across rows, and the first pixel gets a clear code too. A reader
            // adds an entry for each pixel after the first, so 254 pixels fill 258 to 510 and the
            // code width stays at 9 bits.
            if (run++ % 254 == 0)
                putCode(256);
            putCode(indexed.pixelIndex(x, y));
        }
    putCode(257);
    // The bits left after the end code go out as a last byte, with zeros above them.
    if (bits > 0)
        codes.append(char(acc & 0xFF));
    for (qsizetype i = 0; i < codes.size(); i += 255) {
        const QByteArray block = codes.mid(i, 255);
        out.append(char(block.size())).append(block);
    }
    out.append('\0');
}

}  // namespace

// Frames are drawn with `colours`: the indices are written as they are and a frame's own colour
// table is ignored.
QByteArray EncodeAnimatedGif(int width, int height, const QList<QRgb>& colours, const std::vector<GifFrame>& frames)
{
    QByteArray out("GIF89a");
    const auto put16 = [&](int v) { out.append(char(v & 0xFF)).append(char(v >> 8)); };
    put16(width);
    put16(height);
    out.append(char(0xF7)).append('\0').append('\0');  // global table of 256 colours
    QList<QRgb> table = colours;
    // Pads a short list with black and drops entries beyond 256, to match the size given in the
    // header.
    table.resize(256);
    for (const QRgb c : table)
        out.append(char(qRed(c))).append(char(qGreen(c))).append(char(qBlue(c)));
    for (const GifFrame& frame : frames)
        AppendGifFrame(out, frame, true);
    return out.append(';');
}

QByteArray EncodeGif(const QImage& indexed, GifOptions options)
{
    QByteArray out("GIF89a");
    const auto put16 = [&](int v) { out.append(char(v & 0xFF)).append(char(v >> 8)); };
    put16(indexed.width());
    put16(indexed.height());
    out.append(char(0xF7)).append('\0').append('\0');  // global table of 256 colours
    QList<QRgb> table = indexed.colorTable();
    table.resize(256);
    for (const QRgb c : table)
        out.append(char(qRed(c))).append(char(qGreen(c))).append(char(qBlue(c)));
    GifFrame frame;
    frame.indexed = indexed;
    frame.interlaced = options.interlaced;
    frame.transparentIndex = options.transparentIndex;
    // AppendGifFrame writes the control extension only if this argument and frame.control both
    // hold, so a GIF without a transparent index has none.
    AppendGifFrame(out, frame, options.transparentIndex >= 0);
    return out.append(';');
}

namespace {

// Low byte first, as BMP wants its numbers: 2835 in four bytes is 13 0B 00 00.
void Put(QByteArray& out, quint32 value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.append(char((value >> (8 * i)) & 0xFF));
}

// One row of indices in RLE: runs of equal pixels, and literal stretches of
// three or more in absolute mode.
void RunLengthRow(QByteArray& out, const std::vector<int>& row, bool four)
{
    // The 8-bit row 7 7 7 1 2 3 becomes 03 07 for the run, 00 03 01 02 03 00 for the literals with
    // a padding byte, and 00 00 for the end of the row.
    std::size_t x = 0;
    while (x < row.size()) {
        std::size_t run = 1;
        while (x + run < row.size() && run < 255 && row[x + run] == row[x])
            ++run;
        // One or two remaining pixels also go out as runs, since absolute mode cannot hold fewer
        // than three: a zero followed by 0, 1 or 2 is an escape code. With 4 bits the index fills
        // both halves, so 5 is written as 0x55.
        if (run >= 2 || row.size() - x < 3) {
            out.append(char(run)).append(char(four ? row[x] << 4 | row[x] : row[x]));
            x += run;
            continue;
        }
        std::size_t literal = 1;
        // Stops in front of two equal pixels, leaving them for the next run, or at 254 pixels so
        // that the count fits in its byte.
        while (x + literal < row.size() && literal < 254
               && !(x + literal + 1 < row.size() && row[x + literal] == row[x + literal + 1]))
            ++literal;
        // Too short for absolute mode, so one pixel goes out as a run of 1 and the search starts
        // again at the next. The row 1 2 5 5 becomes 01 01, 01 02, 02 05.
        if (literal < 3) {
            out.append('\1').append(char(four ? row[x] << 4 | row[x] : row[x]));
            ++x;
            continue;
        }
        out.append('\0').append(char(literal));
        QByteArray bytes;
        for (std::size_t i = 0; i < literal; ++i) {
            // With 4 bits the even pixel takes the high half of a new byte and the odd one joins
            // it in the low half: 1, 2, 3 gives 0x12 0x30.
            if (!four)
                bytes.append(char(row[x + i]));
            else if (i % 2 == 0)
                bytes.append(char(row[x + i] << 4));
            else
                bytes[bytes.size() - 1] = char(bytes[bytes.size() - 1] | row[x + i]);
        }
        // Absolute stretches must fill whole 16-bit words. The count written above stays the
        // number of pixels, so a reader knows to skip the padding.
        if (bytes.size() % 2)
            bytes.append('\0');
        out.append(bytes);
        x += literal;
    }
    out.append('\0').append('\0');
}

}  // namespace

// For 8 bits or fewer `picture` must be indexed, with indices that fit in `o.bits`. The indices
// are not masked, so a larger one would spill into its neighbours.
QByteArray EncodeBmp(const QImage& picture, BmpOptions o)
{
    const int w = picture.width(), h = picture.height();
    const bool indexed = o.bits <= 8;
    const bool rle = o.kind == BmpOptions::Kind::Rle;
    const bool fields = o.kind == BmpOptions::Kind::BitFields;
    const bool os2 = o.headerSize == 12;
    const QList<QRgb> table = indexed ? picture.colorTable() : QList<QRgb>();
    const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);

    QByteArray pixels;
    for (int i = 0; i < h; ++i) {
        // BMP rows normally run from the bottom up: with a height of 3 they are taken as 2, 1, 0.
        const int y = o.topDown ? i : h - 1 - i;
        if (rle) {
            std::vector<int> row;
            for (int x = 0; x < w; ++x)
                row.push_back(picture.pixelIndex(x, y));
            // Compressed rows end with their own marker, so they skip the bit packing and the
            // padding to four bytes below.
            RunLengthRow(pixels, row, o.bits == 4);
            continue;
        }
        QByteArray row;
        int acc = 0, filled = 0;
        for (int x = 0; x < w; ++x) {
            const QRgb c = argb.pixel(x, y);
            if (indexed) {
                acc = acc << o.bits | picture.pixelIndex(x, y);
                filled += o.bits;
                if (filled == 8) {
                    row.append(char(acc));
                    acc = filled = 0;
                }
            } else if (o.bits == 16) {
                // Bit fields give green 6 bits, the plain form 5. Pure red is therefore 31 << 11 =
                // 0xF800 in one and 31 << 10 = 0x7C00 in the other.
                const quint32 v = fields
                    ? (quint32(qRed(c) >> 3) << 11 | quint32(qGreen(c) >> 2) << 5 | quint32(qBlue(c) >> 3))
                    : (quint32(qRed(c) >> 3) << 10 | quint32(qGreen(c) >> 3) << 5 | quint32(qBlue(c) >> 3));
                Put(row, v, 2);
            } else if (o.bits == 24) {
                row.append(char(qBlue(c))).append(char(qGreen(c))).append(char(qRed(c)));
            } else {
                // The bytes go out as blue, green, red, alpha. The real alpha is kept only with
                // bit fields; otherwise the fourth byte is 0xFF.
                Put(row, fields ? c : (c | 0xFF000000u), 4);
            }
        }
        if (filled > 0)
            row.append(char(acc << (8 - filled)));
        // Uncompressed rows take a multiple of four bytes: five pixels of 24 bits are 15 bytes and
        // get one more.
        while (row.size() % 4)
            row.append('\0');
        pixels.append(row);
    }
    // Zero and one mark the end of the whole bitmap, after the end marker of the last row.
    if (rle)
        pixels.append('\0').append('\1');

    QByteArray info;
    // The format's codes: 1 is RLE with 8 bits, 2 is RLE with 4, 3 is bit fields and 0 is
    // uncompressed. The 12-byte header has no place for it.
    const quint32 compression = rle ? (o.bits == 8 ? 1 : 2) : fields ? 3 : 0;
    if (os2) {
        Put(info, 12, 4);
        Put(info, quint32(w), 2);
        Put(info, quint32(h), 2);
        Put(info, 1, 2);
        Put(info, quint32(o.bits), 2);
    } else {
        Put(info, quint32(o.headerSize), 4);
        Put(info, quint32(w), 4);
        // A negative height tells the reader that the first stored row is the top one.
        Put(info, quint32(o.topDown ? -h : h), 4);
        Put(info, 1, 2);
        Put(info, quint32(o.bits), 2);
        Put(info, compression, 4);
        Put(info, quint32(pixels.size()), 4);
        Put(info, 2835, 4);
        Put(info, 2835, 4);
        Put(info, quint32(table.size()), 4);
        Put(info, 0, 4);
        // Red, green, blue, alpha. They must match how the pixels were packed above, so 16 bits
        // has 5, 6 and 5 bits and no alpha.
        const quint32 masks[] = {o.bits == 16 ? 0xF800u : 0x00FF0000u, o.bits == 16 ? 0x07E0u : 0x0000FF00u,
                                 o.bits == 16 ? 0x001Fu : 0x000000FFu, o.bits == 16 ? 0u : 0xFF000000u};
        if (o.headerSize >= 108) {
            for (const quint32 m : masks)
                Put(info, fields ? m : 0, 4);
            Put(info, 0x73524742, 4);  // sRGB
            // 40 bytes of basic fields, 16 of masks and 4 of colour space are written by now. The
            // zeros fill the rest: 48 bytes for a header of 108, 64 for one of 124.
            info.append(QByteArray(o.headerSize - 60, '\0'));
        } else if (fields) {
            // A shorter header has no room for masks, so three follow it. They count in
            // info.size(), which moves the pixel offset on by 12.
            for (int i = 0; i < 3; ++i)
                Put(info, masks[i], 4);
        }
    }
    QByteArray palette;
    for (const QRgb c : table) {
        palette.append(char(qBlue(c))).append(char(qGreen(c))).append(char(qRed(c)));
        // Entries have three bytes after the 12-byte header and four after the others.
        if (!os2)
            palette.append('\0');
    }
    QByteArray out("BM");
    // The pixels start after the 14-byte file header, the info header with any masks, and the
    // palette. A 40-byte header with 256 colours gives 14 + 40 + 1024 = 1078.
    const quint32 offset = quint32(14 + info.size() + palette.size());
    Put(out, offset + quint32(pixels.size()), 4);
    Put(out, 0, 4);
    Put(out, offset, 4);
    return out + info + palette + pixels;
}
