#pragma once

#include <climits>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "base/limits.h"
#include "input/picture.h"

// A `drawn` part that is all of the view.
constexpr Size kWholeView{INT_MAX, INT_MAX};

// A frame's rectangle on the canvas, which may reach past it.
struct FramePlace {
    int left = 0, top = 0, width = 0, height = 0;
    bool Empty() const { return width <= 0 || height <= 0; }
};

// Called with each frame as it is composed: the canvas is the reader's own
// and changes once the call returns. `changed` holds every pixel that may
// differ from the canvas of the call before (all of it for the first).
using FrameVisitor = std::function<void(const Picture& canvas, int delayMs, const FramePlace& changed)>;

// The one canvas an animation's frames are composed on, as a viewer
// composes them, and the bounds on that work: it starts transparent, holds
// the top-left part of the animation in view, and is refused, naming the
// format, when it or the rows its frames decode pass a quarter of the
// decode budget, or when there are more frames than limits.maxFrames; and,
// naming that bound, when the part in view has more pixels than a placed
// picture may have.
class FrameCanvas {
public:
    FrameCanvas(const char* format, const Limits& limits) : format_(format), limits_(limits) { }

    // Before a frame is read: refused when there is no room for another.
    void CheckRoom() const;
    // Once, with the first frame: the canvas of `screen` size, kept to its
    // top-left `visible` part, of which the top-left `drawn` part is held.
    void Start(Size screen, Size visible, Size drawn);
    bool Started() const { return canvas_.has_value(); }
    // The part in view, which frames are decoded as far as, whatever of it is held.
    Size Kept() const { return kept_; }
    // The canvas, for a frame to be drawn in its `place`.
    Picture& Drawing(const FramePlace& place);
    // Counts `pixels` more decoded; refused past the bound.
    void Decoding(double pixels);

    // Puts a place back to transparent.
    void Clear(const FramePlace& place);
    // Keeps the canvas as it is, for Restore to put back.
    void Save();
    void Restore();

    // Hands the canvas to `visit` and counts the frame.
    void Show(const FrameVisitor& visit, int delayMs);
    int Frames() const { return frames_; }

private:
    [[noreturn]] void TooMuch() const;
    // Adds the part of `place` on the canvas to what has changed.
    void Changing(const FramePlace& place);

    std::string format_;
    Limits limits_;
    std::optional<Picture> canvas_;
    std::optional<Picture> saved_;
    FramePlace changed_;  // since the last frame was shown
    FramePlace sinceSave_;  // what Restore puts back
    Size kept_;
    double decoded_ = 0;
    int frames_ = 0;
};

// A straight-alpha 8-bit RGBA pixel over a canvas pixel, as an animation's
// alpha blending has it: the rounded quotient of the colours weighted by
// their alphas, the canvas's share being what the pixel leaves of it.
void BlendOver(const std::uint8_t* rgba, std::uint16_t* canvas);
