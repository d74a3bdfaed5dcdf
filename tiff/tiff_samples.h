#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "input/picture.h"
#include "input/row_sink.h"

// How a TIFF stores its samples, as far as reading them needs.
struct SampleLayout {
    enum class Colour { Grey, GreyInverted, Rgb, Palette, Cmyk, Other };
    Colour colour = Colour::Other;
    std::uint16_t bitsPerSample = 1;
    std::uint16_t samplesPerPixel = 1;
    std::uint16_t sampleFormat = 1;  // SAMPLEFORMAT_*
    bool separate = false;  // one plane a sample
    std::vector<std::uint16_t> extraSamples;  // EXTRASAMPLE_* of each sample after the colour ones
    std::vector<std::uint16_t> colourMap;  // red, green, blue entries in turn, for a palette
};

// One kept row of a picture gathered from a TIFF's row, strips or tiles in
// any order, then given as a row of straight or premultiplied RGBA at the
// samples' own precision: 8 bits, or 16 for deeper, 32-bit and float samples.
// Only a row is held, so a picture of any height streams through it.
class TiffSamples {
public:
    // Whether these samples are read here rather than through TIFFRGBAImage.
    // Throws PictureFault for a sample format no reader here reads, naming it.
    static bool Reads(const SampleLayout& layout);

    TiffSamples(SampleLayout layout, int width);

    const SampleLayout& Layout() const { return layout_; }
    // The planes to read: one, or one for each sample kept when they are separate.
    int Planes() const { return layout_.separate ? int(channels_.size()) : 1; }
    // The sample that a plane holds, as libtiff counts them.
    int PlaneSample(int plane) const { return layout_.separate ? channels_[std::size_t(plane)] : 0; }

    // Takes `width` pixels of one plane's part of the row from column `x`,
    // from data that holds them from its first byte.
    void TakeRun(int plane, int x, const std::uint8_t* data, int width);

    int Bits() const { return bits_; }
    Picture::Alpha AlphaKind() const { return associated_ ? Picture::Alpha::Premultiplied : Picture::Alpha::Straight; }
    // The row taken so far as RGBA.
    void FillRow(RowBuffer& row) const;

private:
    // One sample at index `i` of a row, scaled to the samples' precision (a palette's index as it is).
    std::uint16_t Sample(const std::uint8_t* data, std::size_t i, bool index) const;

    SampleLayout layout_;
    int width_;
    std::vector<int> channels_;  // the samples kept of each pixel: colour, then alpha if any
    bool alpha_ = false;
    bool associated_ = false;
    int sampleBits_ = 8;  // of the kept samples other than a palette's indices
    int bits_ = 8;  // of the rows given
    std::vector<std::uint16_t> row_;  // channels_.size() samples a kept pixel
};
