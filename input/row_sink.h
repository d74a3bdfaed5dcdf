#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "base/limits.h"
#include "input/picture.h"

// What a reader tells a sink before the first row.
struct RowFormat {
    Size size;  // of the whole picture
    int bits = 8;  // a channel: 8 or 16
    Picture::Alpha alpha = Picture::Alpha::Straight;
};

// One row of a picture: four samples a pixel (red, green, blue, alpha), each
// up to the format's bits, for the columns the sink keeps. A reader that
// holds an 8-bit row as bytes may give those instead of samples, to a sink
// that takes them.
struct PictureRow {
    int y = 0;
    const std::uint16_t* samples = nullptr;
    int width = 0;
    const std::uint8_t* bytes = nullptr;  // when `samples` is null
    // Pixel i is the row's column firstColumn + i * columnStep: other than
    // 0 and 1 only in a pass of an interlaced picture, to a sink that takes
    // them.
    int firstColumn = 0;
    int columnStep = 1;
};

// Where a reader delivers a picture, its top row first and then each row
// below it. A reader decodes no more columns and rows than the sink needs,
// and stops at the first row the sink wants no more after.
class RowSink {
public:
    virtual ~RowSink() = default;
    // How many columns and rows from the top left this sink keeps.
    virtual Size Needs() const = 0;
    // Once, before the first row.
    virtual void Begin(const RowFormat& format) = 0;
    // A row of Kept(...).width pixels; false when no more are wanted.
    virtual bool Take(const PictureRow& row) = 0;
    // Whether Take reads 8-bit rows from their bytes, which the reader then
    // need not widen: a sink that passes rows on to another does not.
    virtual bool TakesBytes() const { return false; }
    // Whether Take adds up an interlaced picture's passes as they come:
    // rows in any order, each of every columnStep-th pixel, a row's pixels
    // over several of them. Its false then means that no row below that one
    // is wanted, in any pass. A sink that averages the picture may; others
    // are given whole rows, top first.
    virtual bool TakesPasses() const { return false; }
    // How small a reader that can decode a picture of `full` size smaller
    // (libjpeg's DCT scaling) may make it: none for a sink that wants the
    // picture's own pixels, which is every sink but one that averages them.
    virtual std::optional<Size> LeastSize(Size full) const
    {
        (void)full;
        return std::nullopt;
    }
    // Begin for rows of the picture reduced to `format.size` from its own
    // `original` size, within what LeastSize allowed.
    virtual void BeginReduced(const RowFormat& format, Size original)
    {
        (void)original;
        Begin(format);
    }
};

// The part of a picture of `full` size that `sink` keeps: the width of
// every row, and how many rows there are at most.
inline Size Kept(Size full, const RowSink& sink) { return VisiblePart(full, sink.Needs()); }

// For a reader that holds the kept part of a picture of `full` size whole
// before its rows go out: refused, naming the size, when that part takes
// more than `budget` bytes, as a sink that keeps every column may ask.
void CheckHeldWhole(Size full, Size kept, std::size_t budget);

// Before the first row of a picture of `full` size, of which `kept` comes
// in rows: refused, naming the bound, when those are more pixels than
// limits.placedPixels. A sink that keeps every pixel of a picture (the
// placing one, an animation's canvas) checks it, and so does a reader that
// makes up pixels its data does not hold (a GIF's screen or a WebP's canvas
// around its first frame, transparent) for any sink, since made-up rows
// cost their time whatever the file's size.
void CheckPixelRows(Size full, Size kept, const Limits& limits);
// The same for a header whose sides may not fit a Size, named as it claims them.
void CheckPixelRows(std::uint64_t width, std::uint64_t height, Size kept, const Limits& limits);

// A row being filled, at the picture's own precision.
class RowBuffer {
public:
    explicit RowBuffer(int width) : samples_(std::size_t(4) * std::size_t(width > 0 ? width : 0)), width_(width) { }
    int Width() const { return width_; }
    std::uint16_t* Samples() { return samples_.data(); }
    void Set(int x, std::uint16_t red, std::uint16_t green, std::uint16_t blue, std::uint16_t alpha)
    {
        std::uint16_t* p = samples_.data() + 4 * std::size_t(x);
        p[0] = red;
        p[1] = green;
        p[2] = blue;
        p[3] = alpha;
    }
    // Copies the row's pixels from 8-bit RGBA bytes.
    void SetFrom8(const std::uint8_t* rgba)
    {
        for (std::size_t i = 0; i < samples_.size(); ++i)
            samples_[i] = rgba[i];
    }
    void Clear() { samples_.assign(samples_.size(), 0); }
    PictureRow Row(int y) const { return {y, samples_.data(), width_}; }

private:
    std::vector<std::uint16_t> samples_;
    int width_;
};

// Keeps the rows of the kept part as a Picture.
class PictureCollector final : public RowSink {
public:
    explicit PictureCollector(Size visible) : visible_(visible) { }
    Size Needs() const override { return visible_; }
    // Throws PictureFault when the kept part has no pixels.
    void Begin(const RowFormat& format) override;
    bool Take(const PictureRow& row) override;
    // The picture; throws PictureFault if no reader began one.
    Picture Result() &&;

private:
    Size visible_;
    std::optional<Picture> picture_;
};

// Delivers a picture that is already whole, such as an animation's frame
// composed on its canvas: the sink sees the picture's size as the whole.
void StreamPicture(const Picture& picture, RowSink& sink);

// The rows alone, for a reader that has begun the sink itself and reaches
// its top rows only once it holds them all.
void DeliverRows(const Picture& picture, RowSink& sink);
