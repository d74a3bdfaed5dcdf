#include "view/conversion.h"

#include <bit>
#include <climits>
#include <memory>
#include <utility>

#include "base/errors.h"
#include "base/printable.h"
#include "capture/capture.h"
#include "display/dot_packing.h"
#include "input/input_file.h"
#include "input/picture_fault.h"
#include "view/settings_words.h"
#include "view/view_geometry.h"
#include "view/view_surface.h"

namespace {

struct Drawn {
    DisplayImage image;
    std::optional<ViewImage> view;
    std::optional<CapturedCopy> capture;
};

// The display's own part of the view: all that a caller that shows no view needs.
constexpr Size kDisplayArea{kDisplayColumns, kDisplayRows};

// The captured pixels are the composed ones, so a caller that shows no view
// gets the same bytes from the display's part alone, composed directly: its
// blue bytes through the threshold, as the capture's would be.
DisplayImage EncodeComposed(const ViewImage& composed, const ConversionSettings& settings)
{
    DotValues blue{};
    for (int y = 0; y < kDisplayRows; ++y)
        for (int x = 0; x < kDisplayColumns; ++x)
            blue[std::size_t(y * kDisplayColumns + x)] = composed.Pixel(x, y).blue;
    return DitherDots(blue, Dither::None, settings.lit);
}

// Both views exist only for the capture; their images are kept when the
// caller shows them.
Drawn Draw(const Picture& picture, const ConversionSettings& settings, bool keepViews)
{
    if (!settings.view)
        return {EncodeComposed(ComposeView(&picture, kDisplayArea, settings.background), settings), std::nullopt,
                std::nullopt};
    ViewSurface picFrom(kViewInterior, settings.background);
    ViewSurface picTo(kViewInterior, settings.background);
    picFrom.SetPicture(picture);
    Capture capture = CaptureInterior(picFrom, picTo);
    Drawn drawn{EncodeDisplayImage(capture.pixels, settings.lit), std::nullopt, std::nullopt};
    if (keepViews) {
        drawn.view = picFrom.PersistentImage();
        drawn.capture = CapturedCopy{std::move(capture.pixels), picTo.PersistentImage()};
    }
    return drawn;
}

// Passes every row on, and keeps the whole picture's size that the reader tells.
class Measured final : public RowSink {
public:
    explicit Measured(RowSink& inner) : inner_(inner) { }
    Size Needs() const override { return inner_.Needs(); }
    void Begin(const RowFormat& format) override
    {
        whole_ = format.size;
        inner_.Begin(format);
    }
    bool Take(const PictureRow& row) override { return inner_.Take(row); }
    Size Whole() const { return whole_; }

private:
    RowSink& inner_;
    Size whole_;
};

// A fault after the read names the picture as the read's own would.
template <typename Step> auto Named(const std::string& name, Step step) -> decltype(step())
{
    try {
        return step();
    } catch (const PictureFault& fault) {
        throw LoadError(Refusal(name, "cannot load", fault.what()), fault.Kind());
    }
}

// The values of a frame's dots, before the threshold decides them.
struct TonedFrame {
    DotValues values;
    int delayMs = 0;
};

DotValues ValuesOf(const DotColours& colours, const ConversionSettings& settings, const GammaTable& gamma)
{
    DotValues values{};
    for (std::size_t i = 0; i < colours.size(); ++i)
        values[i] = gamma[ToneOf(colours[i], settings.channel)];
    return values;
}

int LitDots(const DisplayImage& image)
{
    int lit = 0;
    for (const std::uint8_t byte : image)
        lit += std::popcount(byte);
    return lit;
}

// The threshold, the dither and the inversion, each decided once for all the frames.
void Decide(const std::vector<TonedFrame>& toned, const ConversionSettings& settings, ConversionResult& result)
{
    LitTest lit = settings.lit;
    if (settings.autoThreshold) {
        ToneHistogram histogram{};
        for (const TonedFrame& frame : toned)
            for (const std::uint8_t value : frame.values)
                ++histogram[value];
        lit.threshold = OtsuThreshold(histogram);
        result.threshold = lit.threshold;
    }
    if (settings.autoInvert)
        lit.invert = false;
    std::uint64_t lighted = 0;
    for (const TonedFrame& frame : toned) {
        result.frames.push_back({DitherDots(frame.values, settings.dither, lit), frame.delayMs});
        lighted += std::uint64_t(LitDots(result.frames.back().image));
    }
    // All 280 bytes are dots, so inverting a display is inverting its bytes.
    if (settings.autoInvert && 2 * lighted > std::uint64_t(kDisplayDots) * toned.size()) {
        result.inverted = true;
        for (DisplayFrame& frame : result.frames)
            for (std::uint8_t& byte : frame.image)
                byte = static_cast<std::uint8_t>(~byte);
    }
}

// The two mistakes a result shows most often: the background lighting the
// dots through transparent pixels, and a placement or channel whose dots
// all come out the same.
void AddNotes(ConversionResult& result, const ConversionSettings& settings, const BackgroundShown& shown)
{
    const int lit = LitDots(result.Image());
    int litThrough = 0;
    for (int y = 0; y < kDisplayRows; ++y)
        for (int x = 0; x < kDisplayColumns; ++x)
            litThrough += shown.dots[std::size_t(y * kDisplayColumns + x)] && DotIsLit(result.Image(), y + 1, x);
    const int threshold = result.threshold.value_or(settings.lit.threshold);
    const bool inverted = settings.autoInvert ? result.inverted : settings.lit.invert;
    const bool backgroundLit
        = (MakeGammaTable(settings.gamma)[ToneOf(settings.background, settings.channel)] > threshold) != inverted;
    if (shown.transparent && 2 * litThrough > lit && backgroundLit && 10 * lit > 9 * kDisplayDots) {
        result.notes.push_back(WithThousands(lit) + " of " + WithThousands(kDisplayDots)
                               + " dots are lit, most by the background " + HexColour(settings.background)
                               + " under its transparent pixels (see --background black or --invert auto)");
        return;
    }
    if (!settings.Placed())
        return;
    const std::uint8_t first = result.Image().front();
    for (const DisplayFrame& frame : result.frames)
        for (const std::uint8_t byte : frame.image)
            if (byte != first || (first != 0 && first != 0xFF))
                return;
    result.notes.push_back(std::string("every dot is ") + (first == 0 ? "dark" : "lit") + " with "
                           + ShellCommand(SettingsArguments(settings))
                           + (settings.autoThreshold ? "" : " (see --threshold auto)"));
}

// Delivers the input's rows to a sink: read from its bytes, or streamed from the picture drawn.
class Rows {
public:
    Rows(const ConversionInput& input, const ConversionSettings& settings) : input_(input), settings_(settings)
    {
        if (const auto* picture = std::get_if<const Picture*>(&input.from)) {
            picture_ = *picture;
            if (settings.frames)
                throw LoadError(
                    Refusal(input.name, "cannot load", "it is one picture, and frames are read from a GIF or WebP"),
                    ErrorKind::Unsupported);
        } else {
            source_ = &OpenConversionInput(input, settings.limits.decodeBudget, opened_);
        }
    }
    void Into(RowSink& sink)
    {
        if (picture_ != nullptr)
            Named(input_.name, [&] { StreamPicture(*picture_, sink); });
        else
            ReadPicture(*source_, input_.name, sink, settings_.readers, settings_.limits);
    }
    ByteSource& Frames() { return *source_; }

private:
    const ConversionInput& input_;
    const ConversionSettings& settings_;
    const Picture* picture_ = nullptr;
    std::unique_ptr<ByteSource> opened_;
    ByteSource* source_ = nullptr;
};

// A placed frame is scaled from the whole screen; the reader bounds what
// the frames hold.
constexpr Size kWholeScreen{INT_MAX, INT_MAX};

std::string CropGiven(const ConversionSettings& settings)
{
    return "--crop " + (settings.crop ? CutWords(*settings.crop) : std::string());
}

// Where a trim found the picture within a cut, in the picture's own pixels.
Cut Within(const Cut& outer, const Cut& inner)
{
    return {inner.size, {outer.at.x + inner.at.x, outer.at.y + inner.at.y}};
}

// Reads the picture into the sink, cut by --crop and --trim: a trim reads it once to find what
// differs, and again to place it. Gives the whole picture's size.
Size ReadPlaced(Rows& rows, const std::string& name, const ConversionSettings& settings, PlacementSink& sink)
{
    std::optional<Cut> part = settings.crop;
    if (settings.trim) {
        TrimSink trim(settings.background, settings.limits);
        if (part) {
            CutSink cut(trim, *part, CropGiven(settings), settings.limits);
            rows.Into(cut);
            part = Within(cut.Kept(), Named(name, [&] { return trim.Trimmed(); }));
        } else {
            rows.Into(trim);
            part = Named(name, [&] { return trim.Trimmed(); });
        }
    }
    if (!part) {
        rows.Into(sink);
        return Named(name, [&] { return sink.PictureSize(); });
    }
    CutSink cut(sink, *part, CropGiven(settings), settings.limits);
    rows.Into(cut);
    return cut.Whole();
}

ConversionResult ConvertPlaced(Rows& rows, const std::string& name, const ConversionSettings& settings)
{
    ConversionResult result;
    const GammaTable gamma = MakeGammaTable(settings.gamma);
    std::vector<TonedFrame> toned;
    // Of the first frame, whose dots the notes count.
    std::optional<BackgroundShown> showsBackground;
    const auto place = [&](const PlacementSink& sink, int delayMs) {
        toned.push_back({ValuesOf(Named(name, [&] { return sink.Result(); }), settings, gamma), delayMs});
        if (!showsBackground)
            showsBackground = sink.ShowsBackground();
    };
    if (settings.frames) {
        // A trim is the union over every frame, so the frames are read twice.
        std::optional<Cut> part = settings.crop;
        if (settings.trim) {
            FramesTrim trim(settings.background, settings.crop, CropGiven(settings));
            DecodeAnimation(rows.Frames(), name, kWholeScreen, settings.limits,
                            [&](const Picture& picture, int, const FramePlace& changed) {
                                Named(name, [&] { trim.Add(picture, changed); });
                            });
            part = Named(name, [&] { return trim.Trimmed(); });
        }
        // Each frame is placed as it is composed: the first whole, then only
        // the cells the part that changed reaches; only the dots are kept.
        std::optional<PlacementSink> sink;
        Point origin;  // of the cut part on the screen
        DecodeAnimation(rows.Frames(), name, kWholeScreen, settings.limits,
                        [&](const Picture& picture, int delayMs, const FramePlace& changed) {
                            if (sink) {
                                sink->Update(picture, changed, origin);
                            } else if (part) {
                                sink.emplace(settings.placement, settings.background, settings.limits);
                                CutSink cut(*sink, *part, CropGiven(settings), settings.limits);
                                Named(name, [&] { StreamPicture(picture, cut); });
                                origin = cut.Kept().at;
                            } else {
                                sink.emplace(settings.placement, settings.background, settings.limits);
                                Named(name, [&] { StreamPicture(picture, *sink); });
                            }
                            place(*sink, delayMs);
                        });
    } else {
        PlacementSink sink(settings.placement, settings.background, settings.limits);
        result.picture = ReadPlaced(rows, name, settings, sink);
        place(sink, 0);
    }
    // The window shows the values the first frame's dots were taken from.
    if (settings.view && !toned.empty())
        result.placedValues = toned.front().values;
    Decide(toned, settings, result);
    AddNotes(result, settings, showsBackground.value_or(BackgroundShown{}));
    return result;
}

}  // namespace

ByteSource& OpenConversionInput(const ConversionInput& input, std::size_t limit, std::unique_ptr<ByteSource>& opened)
{
    if (const auto* path = std::get_if<std::string>(&input.from))
        opened = OpenPicture(*path, input.name, limit);
    else if (auto* const* stream = std::get_if<std::istream*>(&input.from))
        opened = StreamInput(**stream, limit);
    else if (auto* const* source = std::get_if<ByteSource*>(&input.from))
        return **source;
    else
        throw LoadError(Refusal(input.name, "cannot load", "it is drawn, not read"), ErrorKind::Internal);
    return *opened;
}

std::vector<std::uint8_t> ReadWholeInput(const ConversionInput& input, std::size_t limit)
{
    try {
        std::unique_ptr<ByteSource> opened;
        if (const auto* path = std::get_if<std::string>(&input.from))
            return ReadInput(*path, limit);
        return ReadInput(OpenConversionInput(input, limit, opened), limit);
    } catch (const InputError& error) {
        throw VfdError(Refusal(input.name, "cannot read", error.what()), error.Kind());
    }
}

ConversionResult Convert(const ConversionInput& input, const ConversionSettings& settings)
{
    Rows rows(input, settings);
    if (settings.Placed())
        return ConvertPlaced(rows, input.name, settings);

    ConversionResult result;
    std::optional<BackgroundShown> showsBackground;
    const auto add = [&](const Picture& picture, int delayMs) {
        if (!showsBackground)
            showsBackground = ShowsBackground(picture);
        Drawn drawn = Draw(picture, settings, settings.view && result.frames.empty());
        if (drawn.view) {
            result.view = std::move(drawn.view);
            result.capture = std::move(drawn.capture);
        }
        result.frames.push_back({drawn.image, delayMs});
    };
    // The view's part is read even when only the display's is shown: a
    // decoder's edges (JPEG's upsampling, where a read is cut short) fall
    // where the window's do, so both give the same bytes and refusals.
    if (settings.frames) {
        // Each frame is encoded as it is composed: only its bytes are kept,
        // and without the views only the display's part of it is drawn.
        DecodeAnimation(
            rows.Frames(), input.name, kViewInterior, settings.limits,
            [&](const Picture& picture, int delayMs, const FramePlace&) { add(picture, delayMs); },
            settings.view ? kViewInterior : kDisplayArea);
    } else if (!settings.view) {
        // Only the display's part of the view is kept, composed as it comes.
        ComposingSink composing(kViewInterior, kDisplayArea, settings.background);
        rows.Into(composing);
        const ViewImage composed = Named(input.name, [&] { return std::move(composing).Result(); });
        result.frames.push_back({EncodeComposed(composed, settings), 0});
        result.picture = composing.PictureSize();
        showsBackground = composing.ShowsBackground();
    } else {
        PictureCollector collector(kViewInterior);
        Measured measured(collector);
        rows.Into(measured);
        add(Named(input.name, [&] { return std::move(collector).Result(); }), 0);
        result.picture = measured.Whole();
    }
    AddNotes(result, settings, showsBackground.value_or(BackgroundShown{}));
    return result;
}

PlacedStrip PlaceOnStrip(const ConversionInput& input, const ConversionSettings& settings)
{
    Rows rows(input, settings);
    PlacementSink sink(settings.placement, settings.background, settings.limits, Field::Strip);
    ReadPlaced(rows, input.name, settings, sink);
    std::vector<Rgb> cells = Named(input.name, [&] { return sink.Cells(); });
    return {sink.FieldColumns(), std::move(cells)};
}
