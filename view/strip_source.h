#pragma once

#include "display/strip.h"
#include "view/conversion.h"

// Where the dots of a scroll come from, placed in the 16 rows at their full width; the strip
// around them, its frames and its header are the same whatever the source.
class StripSource {
public:
    virtual ~StripSource() = default;
    virtual DotRows Dots() const = 0;
};

// A picture placed with every placement option at its full width; --fit and --fill scale it to
// the 16 rows. Its colours become dots as a display's do: the channel, the threshold and the
// dither, which runs along the whole strip.
class PictureStrip final : public StripSource {
public:
    PictureStrip(ConversionInput input, ConversionSettings settings)
        : input_(std::move(input)), settings_(std::move(settings))
    {
    }
    DotRows Dots() const override;

private:
    ConversionInput input_;
    ConversionSettings settings_;
};
