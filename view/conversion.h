#pragma once

#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "base/limits.h"
#include "capture/pixel_buffer.h"
#include "display/display_geometry.h"
#include "display/encoder.h"
#include "input/byte_source.h"
#include "input/picture_loader.h"
#include "input/reader_modules.h"
#include "view/cut.h"
#include "view/dither.h"
#include "view/placement.h"
#include "view/tone.h"
#include "view/view_composition.h"

// What is converted: a file, standard input for "-", a stream (read as
// standard input is), a source already open, or a picture already drawn
// (such as a text's), which is delivered to the conversion as a reader
// delivers its rows; `name` stands for it in messages.
struct ConversionInput {
    ConversionInput(std::string path, std::string name) : from(std::move(path)), name(std::move(name)) { }
    ConversionInput(std::istream& stream, std::string name) : from(&stream), name(std::move(name)) { }
    ConversionInput(ByteSource& source, std::string name) : from(&source), name(std::move(name)) { }
    ConversionInput(const Picture& picture, std::string name) : from(&picture), name(std::move(name)) { }

    std::variant<std::string, std::istream*, ByteSource*, const Picture*> from;
    std::string name;
};

// The input opened as a source, within `limit` bytes; a file that cannot be
// opened is refused with a LoadError naming it. `opened` keeps what was opened.
// Not for a picture already drawn.
ByteSource& OpenConversionInput(const ConversionInput& input, std::size_t limit, std::unique_ptr<ByteSource>& opened);

// The whole of an input, for a text such as an array file: "NAME: cannot
// read: reason" when it cannot be read, is empty or holds more than `limit` bytes.
std::vector<std::uint8_t> ReadWholeInput(const ConversionInput& input, std::size_t limit);

struct ConversionSettings {
    Rgb background = kDefaultButtonFace;  // what transparent pixels show
    LitTest lit;
    Limits limits;
    OutsideReaders readers = ReaderModules();
    bool frames = false;  // every frame of an animated GIF or WebP rather than the picture
    bool view = false;  // also the composed view and the captured copy (placed: the dots' values), for the window
    // Where the picture goes, which value of a dot's colour decides, and how
    // the values become dots. With any of them other than the default the
    // picture is placed without the views, which are then not kept.
    Placement placement;
    Channel channel = Channel::Blue;
    Dither dither = Dither::None;
    // Cut first, in the file's own pixels, then trimmed to what differs from
    // the top-left pixel; both before the turns.
    std::optional<Cut> crop;
    bool trim = false;
    int gamma = kPlainGamma;  // in thousandths, after the box filter and before the threshold
    // Otsu's threshold over every dot (of every frame) instead of lit.threshold,
    // and the dots inverted when more than half of them are lit.
    bool autoThreshold = false;
    bool autoInvert = false;

    bool Placed() const
    {
        return placement.Moves() || channel != Channel::Blue || dither != Dither::None || crop || trim
            || gamma != kPlainGamma || autoThreshold || autoInvert;
    }
};

// The capture as the window keeps and shows it.
struct CapturedCopy {
    PixelArray pixels;  // read from the composed view
    ViewImage copy;  // the copy view after the capture wrote the pixels into it
};

struct ConversionResult {
    // One for a picture, with no delay; one for each frame of an animation.
    std::vector<DisplayFrame> frames;
    // Only when the view was asked for; of the first frame of an animation.
    std::optional<ViewImage> view;
    std::optional<CapturedCopy> capture;
    // Placed, with the view asked for: the value of each dot of the first frame that the threshold
    // or the dither took, as the window shows them in place of a capture.
    std::optional<DotValues> placedValues;
    // The whole picture's size, of which only a part may reach the display;
    // empty for an animation.
    Size picture;
    // The threshold --threshold auto chose, and whether --invert=auto inverted the dots.
    std::optional<int> threshold;
    bool inverted = false;
    // What most likely went wrong, a sentence each without the picture's
    // name, for the command line to print and the window to show.
    std::vector<std::string> notes;

    const DisplayImage& Image() const { return frames.front().image; }
};

// The conversion that the window and the command line share. By default the
// picture is drawn at its own size over the background and its top left
// 140 x 16 pixels are encoded as the window's capture of them would be (the
// views and the capture themselves only with `view`); when Placed(), it is
// turned, scaled and placed onto the dots, and the channel and the dither
// decide them. With `frames` each frame goes the same way. Throws LoadError
// ("NAME: cannot load: reason") for an input that cannot be read, and
// VfdError for a step that fails; nothing is half done.
ConversionResult Convert(const ConversionInput& input, const ConversionSettings& settings);

// The picture placed on a strip of 16 rows as wide as it lands (Field::Strip), with every
// placement option: each cell's colour, row by row. A strip wider than the limits allow is
// refused from the picture's size, before its rows are read.
struct PlacedStrip {
    int columns = 0;
    std::vector<Rgb> cells;
};
PlacedStrip PlaceOnStrip(const ConversionInput& input, const ConversionSettings& settings);
