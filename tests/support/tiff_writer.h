#pragma once

#include <QByteArray>
#include <cstdint>
#include <functional>
#include <tiff.h>
#include <vector>

// How a test's TIFF is laid out, in libtiff's own terms.
struct TiffLayout {
    int width = 1;
    int height = 1;
    int photometric = PHOTOMETRIC_RGB;
    int bitsPerSample = 8;
    int samplesPerPixel = 3;
    int sampleFormat = SAMPLEFORMAT_UINT;
    std::vector<std::uint16_t> extraSamples;  // written when not empty
    int orientation = ORIENTATION_TOPLEFT;
    int compression = COMPRESSION_NONE;
    bool separate = false;  // a plane a sample
    int rowsPerStrip = 0;  // 0: one strip
    int tileWidth = 0, tileHeight = 0;  // tiles instead of strips when set
    bool bigTiff = false;
    bool bigEndian = false;
    int fillOrder = FILLORDER_MSB2LSB;  // of the bits in a byte
    std::vector<std::uint16_t> colourMap;  // red, green and blue entries, for a palette
};

// A TIFF written by libtiff whose sample s of pixel (x, y) is
// sampleAt(x, y, s): the stored integer, or the float itself.
QByteArray EncodeTiff(const TiffLayout& layout, const std::function<double(int x, int y, int s)>& sampleAt);

// A TIFF whose one strip or one tile holds the whole picture, every sample
// zero, deflated: small on disk whatever its size, made without holding it.
QByteArray EncodeZeroTiff(const TiffLayout& layout);
