/*
 * Makes TIFF files for tests by having libtiff write to a temporary path and reading the bytes
 * back. TempTiff opens the file and sets the tags of a TiffLayout, which has to happen before any
 * image data is written. EncodeTiff then packs samples with Put and passes libtiff whole scanlines
 * or tiles, while EncodeZeroTiff deflates zeros itself and stores them raw as a single block. Both
 * end in Finish, which closes the file before reading it. Failures to open, write or read back are
 * thrown as runtime_error.
 */
#include "tiff_writer.h"

#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <tiffio.h>
#include <zlib.h>

namespace {

struct TiffClose {
    void operator()(TIFF* tif) const { TIFFClose(tif); }
};

// Half precision by rounding to nearest, for the values a test chooses.
std::uint16_t ToHalf(float value)
{
    // Zero is handled apart because frexp gives it the fraction 0, from which the mantissa below
    // would come out as -1024. Negative zero keeps its sign.
    if (value == 0.0f)
        return std::signbit(value) ? 0x8000 : 0;
    const std::uint16_t sign = value < 0 ? 0x8000 : 0;
    int exponent = 0;
    const float fraction = std::frexp(std::fabs(value), &exponent);  // in [0.5, 1)
    // The fraction lies in [0.5, 1) where a half's significand lies in [1, 2), so the bias of 15
    // becomes 14. For 1.0, frexp gives 0.5 and exponent 1: biased is 15, the mantissa 0 and the
    // result 0x3C00.
    int biased = exponent + 14;
    // Subnormals count in units of 2^-24. One that rounds up to 1024 becomes 0x0400, which is
    // rightly the smallest normal half.
    if (biased <= 0)  // subnormal
        return std::uint16_t(sign | std::uint16_t(std::lround(std::ldexp(std::fabs(value), 24))));
    // Exponent 31 is kept for infinity, so larger values end there.
    if (biased >= 31)
        return std::uint16_t(sign | 0x7C00);
    // Scales to 11 significant bits and takes off the leading one, which a half does not store.
    // For 1.5 this is 1536 - 1024 = 512, giving 0x3E00.
    long mantissa = std::lround(std::ldexp(fraction, 11)) - 1024;
    // Rounding can carry into the next power of two. 65520 scales to 2047.5 and rounds to 2048, so
    // the mantissa returns to 0 and the exponent goes from 30 to 31, which is infinity.
    if (mantissa == 1024) {
        mantissa = 0;
        ++biased;
    }
    return std::uint16_t(sign | (biased << 10) | mantissa);
}

// Writes a sample at index i of a row of packed samples.
void Put(std::vector<std::uint8_t>& row, std::size_t i, const TiffLayout& layout, double value)
{
    const int bits = layout.bitsPerSample;
    // The memcpy branches store samples in the host's byte order; libtiff swaps them when the
    // file's order differs.
    if (layout.sampleFormat == SAMPLEFORMAT_IEEEFP) {
        if (bits == 16) {
            const std::uint16_t half = ToHalf(float(value));
            std::memcpy(row.data() + 2 * i, &half, 2);
        } else if (bits == 32) {
            const float f = float(value);
            std::memcpy(row.data() + 4 * i, &f, 4);
        } else if (bits == 64) {
            std::memcpy(row.data() + 8 * i, &value, 8);
        }
        // Other widths stay zero: only their refusal is tested.
        return;
    }
    // Drops any fraction; an integer sample has to be zero or more, as a negative double has no
    // defined conversion to an unsigned type.
    const auto v = static_cast<std::uint64_t>(value);
    if (bits == 8) {
        row[i] = std::uint8_t(v);
    } else if (bits == 16) {
        const auto s = std::uint16_t(v);
        std::memcpy(row.data() + 2 * i, &s, 2);
    } else if (bits == 32) {
        const auto s = std::uint32_t(v);
        std::memcpy(row.data() + 4 * i, &s, 4);
    } else {
        // Packs other widths from the highest bit down, across byte borders if need be. Bits are
        // only ever set, so the row has to start zeroed. A 4-bit 5 at index 1 sets bits 5 and 7 of
        // the first byte, making it 0x05.
        for (int b = 0; b < bits; ++b) {
            const std::size_t bit = i * std::size_t(bits) + std::size_t(b);
            if ((v >> (bits - 1 - b)) & 1)
                row[bit / 8] = std::uint8_t(row[bit / 8] | (0x80 >> (bit % 8)));
        }
    }
}

class TempTiff {
public:
    explicit TempTiff(const TiffLayout& layout) : path_(dir_.filePath("t.tif").toStdString())
    {
        // BigTIFF in big-endian order gives "w8b".
        std::string mode = "w";
        if (layout.bigTiff)
            mode += '8';
        mode += layout.bigEndian ? 'b' : 'l';
        tif_.reset(TIFFOpen(path_.c_str(), mode.c_str()));
        if (!tif_)
            throw std::runtime_error("libtiff cannot write " + path_);
        TIFF* t = tif_.get();
        // TIFFSetField is variadic and cannot convert its arguments, so each is cast to the type
        // libtiff reads for that tag.
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, std::uint32_t(layout.width));
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, std::uint32_t(layout.height));
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, std::uint16_t(layout.bitsPerSample));
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, std::uint16_t(layout.samplesPerPixel));
        TIFFSetField(t, TIFFTAG_SAMPLEFORMAT, std::uint16_t(layout.sampleFormat));
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, std::uint16_t(layout.photometric));
        TIFFSetField(t, TIFFTAG_ORIENTATION, std::uint16_t(layout.orientation));
        // Has to precede the JPEG colour mode, a setting that exists only once the JPEG codec is
        // chosen.
        TIFFSetField(t, TIFFTAG_COMPRESSION, std::uint16_t(layout.compression));
        // YCbCr is given as RGB for libjpeg to turn; stored as it is, a sample a pixel each.
        if (layout.photometric == PHOTOMETRIC_YCBCR && layout.compression == COMPRESSION_JPEG)
            TIFFSetField(t, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
        else if (layout.photometric == PHOTOMETRIC_YCBCR)
            TIFFSetField(t, TIFFTAG_YCBCRSUBSAMPLING, std::uint16_t(1), std::uint16_t(1));
        TIFFSetField(t, TIFFTAG_FILLORDER, std::uint16_t(layout.fillOrder));
        TIFFSetField(t, TIFFTAG_PLANARCONFIG,
                     std::uint16_t(layout.separate ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG));
        if (!layout.extraSamples.empty())
            TIFFSetField(t, TIFFTAG_EXTRASAMPLES, std::uint16_t(layout.extraSamples.size()),
                         layout.extraSamples.data());
        if (!layout.colourMap.empty()) {
            // The map holds all reds, then all greens, then all blues. libtiff reads 1 <<
            // bitsPerSample entries from each pointer, so an 8-bit palette needs 768 in all, and
            // the bit depth has to be set already.
            const std::size_t n = layout.colourMap.size() / 3;
            TIFFSetField(t, TIFFTAG_COLORMAP, layout.colourMap.data(), layout.colourMap.data() + n,
                         layout.colourMap.data() + 2 * n);
        }
        if (layout.tileWidth > 0) {
            // TIFF requires both tile sides to be multiples of 16.
            TIFFSetField(t, TIFFTAG_TILEWIDTH, std::uint32_t(layout.tileWidth));
            TIFFSetField(t, TIFFTAG_TILELENGTH, std::uint32_t(layout.tileHeight));
        } else {
            TIFFSetField(t, TIFFTAG_ROWSPERSTRIP,
                         std::uint32_t(layout.rowsPerStrip > 0 ? layout.rowsPerStrip : layout.height));
        }
    }
    TIFF* Get() { return tif_.get(); }
    QByteArray Finish()
    {
        // Closing writes out the remaining data and the directory, so it has to come before the
        // read. Get() returns null from here on.
        tif_.reset();
        QFile file(QString::fromStdString(path_));
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error("cannot read back " + path_);
        return file.readAll();
    }

private:
    // Declared first because path_ is built from it, and destroyed last, so that the file is
    // closed before its folder is removed.
    QTemporaryDir dir_;
    std::string path_;
    std::unique_ptr<TIFF, TiffClose> tif_;
};

}  // namespace

QByteArray EncodeTiff(const TiffLayout& layout, const std::function<double(int x, int y, int s)>& sampleAt)
{
    TempTiff out(layout);
    TIFF* t = out.Get();
    // Separate planes are written one after another with one sample a pixel; otherwise a single
    // pass carries all samples of each pixel.
    const int planes = layout.separate ? layout.samplesPerPixel : 1;
    const int perPixel = layout.separate ? 1 : layout.samplesPerPixel;
    const bool tiled = layout.tileWidth > 0;
    const int blockWidth = tiled ? layout.tileWidth : layout.width;
    // Rows are padded to whole bytes: 5 pixels of one 4-bit sample are 20 bits and take 3 bytes. A
    // tile's row has its full width even at the picture's right edge.
    const std::size_t rowBytes
        = (std::size_t(blockWidth) * std::size_t(perPixel) * std::size_t(layout.bitsPerSample) + 7) / 8;
    for (int plane = 0; plane < planes; ++plane) {
        if (!tiled) {
            for (int y = 0; y < layout.height; ++y) {
                // A new row each time, because Put needs zeroed bits and libtiff may swap bytes in
                // the buffer it is given.
                std::vector<std::uint8_t> row(rowBytes);
                for (int x = 0; x < layout.width; ++x)
                    for (int s = 0; s < perPixel; ++s)
                        Put(row, std::size_t(x) * std::size_t(perPixel) + std::size_t(s), layout,
                            sampleAt(x, y, layout.separate ? plane : s));
                if (TIFFWriteScanline(t, row.data(), std::uint32_t(y), std::uint16_t(plane)) < 0)
                    throw std::runtime_error("libtiff cannot write a row");
            }
            continue;
        }
        for (int top = 0; top < layout.height; top += layout.tileHeight)
            for (int left = 0; left < layout.width; left += layout.tileWidth) {
                // Tiles at the right and bottom edges keep zeros outside the picture. With
                // 16-pixel tiles and a width of 20, the second tile fills 4 columns and leaves 12
                // at zero.
                std::vector<std::uint8_t> tile(rowBytes * std::size_t(layout.tileHeight));
                for (int r = 0; r < layout.tileHeight && top + r < layout.height; ++r) {
                    std::vector<std::uint8_t> row(rowBytes);
                    for (int c = 0; c < layout.tileWidth && left + c < layout.width; ++c)
                        for (int s = 0; s < perPixel; ++s)
                            Put(row, std::size_t(c) * std::size_t(perPixel) + std::size_t(s), layout,
                                sampleAt(left + c, top + r, layout.separate ? plane : s));
                    std::memcpy(tile.data() + rowBytes * std::size_t(r), row.data(), rowBytes);
                }
                if (TIFFWriteTile(t, tile.data(), std::uint32_t(left), std::uint32_t(top), 0, std::uint16_t(plane)) < 0)
                    throw std::runtime_error("libtiff cannot write a tile");
            }
    }
    return out.Finish();
}

QByteArray EncodeZeroTiff(const TiffLayout& given)
{
    TiffLayout layout = given;
    layout.compression = COMPRESSION_ADOBE_DEFLATE;
    // Makes the strip as tall as the picture. Only block 0 is written below, so a tiled layout
    // needs a tile that covers the whole picture.
    layout.rowsPerStrip = 0;
    TempTiff out(layout);
    const bool tiled = layout.tileWidth > 0;
    const std::uint64_t width = std::uint64_t(tiled ? layout.tileWidth : layout.width);
    const std::uint64_t height = std::uint64_t(tiled ? layout.tileHeight : layout.height);
    // Counted in 64 bits, since the unpacked size may pass 32: 100000 x 100000 pixels of 8-bit RGB
    // make 30000000000 bytes.
    const std::uint64_t rowBytes
        = (width * std::uint64_t(layout.samplesPerPixel) * std::uint64_t(layout.bitsPerSample) + 7) / 8;
    std::uint64_t left = rowBytes * height;

    z_stream z{};
    deflateInit(&z, Z_BEST_COMPRESSION);
    // One mebibyte of zeros is fed again and again, so memory grows only with the packed output.
    const std::vector<std::uint8_t> zeros(std::size_t(1) << 20);
    std::vector<std::uint8_t> packed;
    std::vector<std::uint8_t> chunk(std::size_t(1) << 16);
    int state = Z_OK;
    while (state != Z_STREAM_END) {
        const std::size_t take = std::size_t(std::min<std::uint64_t>(left, zeros.size()));
        z.next_in = const_cast<Bytef*>(zeros.data());
        z.avail_in = uInt(take);
        // Lowered before deflate runs, so that 0 marks the last piece and selects Z_FINISH. 2.5
        // MiB go in as 1, 1 and 0.5 MiB, and only the third finishes the stream.
        left -= take;
        // A full chunk may mean that more output is waiting, so deflate runs again before new
        // input is given; the last piece repeats until the stream ends.
        do {
            z.next_out = chunk.data();
            z.avail_out = uInt(chunk.size());
            state = deflate(&z, left == 0 ? Z_FINISH : Z_NO_FLUSH);
            packed.insert(packed.end(), chunk.data(), chunk.data() + (chunk.size() - z.avail_out));
        } while (z.avail_out == 0 || (left == 0 && state != Z_STREAM_END));
    }
    deflateEnd(&z);
    // The raw calls store the bytes as they are; the encoding calls would deflate them a second
    // time.
    const tmsize_t written = tiled ? TIFFWriteRawTile(out.Get(), 0, packed.data(), tmsize_t(packed.size()))
                                   : TIFFWriteRawStrip(out.Get(), 0, packed.data(), tmsize_t(packed.size()));
    if (written < 0)
        throw std::runtime_error("libtiff cannot write the data");
    return out.Finish();
}
