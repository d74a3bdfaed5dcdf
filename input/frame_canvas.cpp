/*
 * Composes an animation's frames on one canvas and tells the visitor which part changed. For each
 * frame the GIF reader calls CheckRoom, then Start for the first or Clear or Restore as the last
 * frame asks, then Decoding, Save where needed, Drawing and Show. Drawing, Clear and Show
 * dereference the canvas that Start creates, so Start must come first. Two rectangles grow with
 * each change: Show empties one, Save the other.
 */
#include "input/frame_canvas.h"

#include <algorithm>

#include "input/picture_fault.h"
#include "input/row_sink.h"

void FrameCanvas::CheckRoom() const
{
    // Counts frames already shown, so a file with exactly maxFrames passes and the next frame is
    // refused.
    if (frames_ == limits_.maxFrames)
        throw PictureFault("the " + format_ + " has more than " + std::to_string(limits_.maxFrames) + " frames",
                           ErrorKind::TooLarge);
}

void FrameCanvas::TooMuch() const
{
    throw PictureFault("the " + format_ + "'s frames are more than the "
                           + std::to_string(std::uint64_t(double(limits_.decodeBudget) / 4))
                           + " pixels this program decodes of an animation",
                       ErrorKind::TooLarge);
}

void FrameCanvas::Start(Size screen, Size visible, Size drawn)
{
    kept_ = VisiblePart(screen, visible);
    CheckPixelRows(screen, kept_, limits_);
    // Four 16-bit samples a pixel.
    if (8 * double(kept_.width) * double(kept_.height) > double(limits_.decodeBudget) / 4)
        throw TooLargeToDecode("the " + format_ + "'s screen is " + std::to_string(kept_.width) + " x "
                                   + std::to_string(kept_.height) + " pixels in view",
                               8 * double(kept_.width) * double(kept_.height), double(limits_.decodeBudget) / 4);
    // Frames are decoded as far as kept_, but only this smaller part takes memory.
    const Size held = VisiblePart(kept_, drawn);
    canvas_.emplace(held.width, held.height, 8);
    changed_ = {0, 0, held.width, held.height};
}

void FrameCanvas::Changing(const FramePlace& place)
{
    const int left = std::max(place.left, 0), top = std::max(place.top, 0);
    // Added in 64 bits, since a place may reach past the int range; the minimum brings it back to
    // the canvas.
    const int right = std::min<std::int64_t>(std::int64_t(place.left) + place.width, canvas_->Width());
    const int bottom = std::min<std::int64_t>(std::int64_t(place.top) + place.height, canvas_->Height());
    if (left >= right || top >= bottom)
        return;
    for (FramePlace* grown : {&changed_, &sinceSave_}) {
        // An empty rectangle is replaced, not joined, or its 0, 0 corner would stretch the result
        // to the canvas's origin.
        if (grown->Empty()) {
            *grown = {left, top, right - left, bottom - top};
            continue;
        }
        // The smallest box around both: 10 x 10 at 0, 0 joined with 5 x 5 at 20, 5 gives 25 x 10
        // at 0, 0.
        const int x0 = std::min(grown->left, left), y0 = std::min(grown->top, top);
        const int x1 = std::max(grown->left + grown->width, right), y1 = std::max(grown->top + grown->height, bottom);
        *grown = {x0, y0, x1 - x0, y1 - y0};
    }
}

Picture& FrameCanvas::Drawing(const FramePlace& place)
{
    Changing(place);
    return *canvas_;
}

void FrameCanvas::Decoding(double pixels)
{
    decoded_ += pixels;
    if (decoded_ > double(limits_.decodeBudget) / 4)
        TooMuch();
}

void FrameCanvas::Clear(const FramePlace& place)
{
    Changing(place);
    Picture& canvas = *canvas_;
    for (int y = std::max(place.top, 0); y < std::min(place.top + place.height, canvas.Height()); ++y)
        for (int x = std::max(place.left, 0); x < std::min(place.left + place.width, canvas.Width()); ++x)
            canvas.Set(x, y, 0, 0, 0, 0);
}

void FrameCanvas::Save()
{
    saved_ = canvas_;
    sinceSave_ = {};
}

void FrameCanvas::Restore()
{
    // With nothing saved, the canvas stays as it is.
    if (!saved_)
        return;
    canvas_ = saved_;
    // What was drawn since is put back: that has changed again.
    Changing(sinceSave_);
}

void FrameCanvas::Show(const FrameVisitor& visit, int delayMs)
{
    visit(*canvas_, delayMs, changed_);
    changed_ = {};
    ++frames_;
}

void BlendOver(const std::uint8_t* rgba, std::uint16_t* canvas)
{
    const int alpha = rgba[3];
    if (alpha == 0)
        return;
    if (alpha == 255) {
        // What the weighting below gives, without its divisions.
        for (int c = 0; c < 4; ++c)
            canvas[c] = rgba[c];
        return;
    }
    const int behind = canvas[3] * (255 - alpha);  // the canvas's share, times 255
    const int total = alpha * 255 + behind;  // the blended alpha, times 255
    // Half of total is added to round. Colour 200 at alpha 128 over an opaque 100: behind is
    // 32385, total 65025, and the result 150. Total is never 0 here, as alpha is at least 1.
    for (int c = 0; c < 3; ++c)
        canvas[c] = static_cast<std::uint16_t>((rgba[c] * alpha * 255 + canvas[c] * behind + total / 2) / total);
    canvas[3] = static_cast<std::uint16_t>((total + 127) / 255);
}
