#pragma once

#include <climits>
#include <optional>
#include <string>

#include "base/limits.h"
#include "input/frame_canvas.h"
#include "input/row_sink.h"
#include "view/placement.h"
#include "view/view_composition.h"

// A rectangle of a picture's own pixels, before any turn; its corner may lie
// outside the picture (a negative offset).
struct Cut {
    Size size;
    Point at;
    bool operator==(const Cut&) const = default;
};

// Passes on the rows of `cut` (what of it lies in the picture) as a picture
// of their own; the inner sink never sees the rest. A cut that leaves no
// pixel is refused, naming `given` (the option as typed).
class CutSink final : public RowSink {
public:
    CutSink(RowSink& inner, Cut cut, std::string given, const Limits& limits)
        : inner_(inner), cut_(cut), given_(std::move(given)), limits_(limits)
    {
    }
    Size Needs() const override;
    void Begin(const RowFormat& format) override;
    bool Take(const PictureRow& row) override;
    bool TakesBytes() const override { return inner_.TakesBytes(); }
    // A sink that streams the whole picture, as the inner one does, at its own
    // size: the cut is in the file's pixels.
    std::optional<Size> LeastSize(Size full) const override
    {
        return inner_.LeastSize(full) ? std::optional(full) : std::nullopt;
    }
    // The whole picture's size, and the part of it kept.
    Size Whole() const { return whole_; }
    Cut Kept() const { return kept_; }

private:
    RowSink& inner_;
    Cut cut_;
    std::string given_;
    Limits limits_;
    Size whole_;
    Cut kept_;
};

// The smallest rectangle that holds every pixel whose colour over the
// background differs from the top-left pixel's; the whole picture when
// there is none. Keeps no rows.
class TrimSink final : public RowSink {
public:
    TrimSink(Rgb background, const Limits& limits) : background_(background), limits_(limits) { }
    Size Needs() const override;
    void Begin(const RowFormat& format) override;
    bool Take(const PictureRow& row) override;
    bool TakesBytes() const override { return true; }
    // It streams the whole picture, at its own size.
    std::optional<Size> LeastSize(Size full) const override { return full; }
    // Throws PictureFault if no reader began a picture.
    Cut Trimmed() const;

private:
    template <typename Sample> void Scan(const Sample* samples, int y, int width);

    Rgb background_;
    Limits limits_;
    std::optional<RowFormat> format_;
    std::optional<Rgb> corner_;
    int left_ = INT_MAX, top_ = INT_MAX, right_ = -1, bottom_ = -1;
};

// What of `cut` lies in a picture of `whole` size; refused, naming `given`
// (the option as typed), when that is no pixel.
Cut KeptPart(const Cut& cut, Size whole, const std::string& given);

// The trim of an animation's frames: the smallest rectangle that holds
// every pixel of every frame, within the crop, whose colour over the
// background differs from the first frame's top-left pixel there. After
// the first frame only the part each frame changed is looked at.
class FramesTrim {
public:
    FramesTrim(Rgb background, std::optional<Cut> crop, std::string given)
        : background_(background), crop_(crop), given_(std::move(given))
    {
    }
    void Add(const Picture& frame, const FramePlace& changed);
    // In the frames' own pixels; the crop's part when nothing differs.
    Cut Trimmed() const;

private:
    Rgb background_;
    std::optional<Cut> crop_;
    std::string given_;
    std::optional<Cut> area_;
    Rgb corner_;
    int left_ = INT_MAX, top_ = INT_MAX, right_ = -1, bottom_ = -1;
};
