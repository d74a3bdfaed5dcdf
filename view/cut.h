#pragma once

#include <optional>
#include <string>

#include "base/limits.h"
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

// The smallest rectangle that holds both (a trim's union over frames).
Cut Union(const Cut& a, const Cut& b);

// The part of `picture` inside `cut`, which must lie within it.
Picture CutPicture(const Picture& picture, const Cut& cut);
