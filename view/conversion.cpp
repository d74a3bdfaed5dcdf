#include "view/conversion.h"

#include <climits>
#include <memory>
#include <utility>

#include "base/errors.h"
#include "capture/capture.h"
#include "input/input_file.h"
#include "input/picture_fault.h"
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

DotValues TonesOf(const DotColours& colours, const ConversionSettings& settings)
{
    DotValues values{};
    for (std::size_t i = 0; i < colours.size(); ++i)
        values[i] = ToneOf(colours[i], settings.channel);
    return values;
}

// The dots of a placed frame; the window also keeps the values of the first, which it shows.
DisplayImage DotsOf(const DotColours& colours, const ConversionSettings& settings, ConversionResult& result)
{
    const DotValues values = TonesOf(colours, settings);
    if (settings.view && !result.placedValues)
        result.placedValues = values;
    return DitherDots(values, settings.dither, settings.lit);
}

// A placed frame is scaled from the whole screen; the reader bounds what
// the frames hold.
constexpr Size kWholeScreen{INT_MAX, INT_MAX};

ConversionResult ConvertPlaced(ByteSource& source, const std::string& name, const ConversionSettings& settings)
{
    ConversionResult result;
    if (settings.frames) {
        // Each frame is placed as it is composed: the first whole, then only
        // the cells the part that changed reaches; only the dots are kept.
        std::optional<PlacementSink> sink;
        DecodeAnimation(source, name, kWholeScreen, settings.limits,
                        [&](const Picture& picture, int delayMs, const FramePlace& changed) {
                            if (!sink) {
                                sink.emplace(settings.placement, settings.background, settings.limits);
                                Named(name, [&] { StreamPicture(picture, *sink); });
                            } else {
                                sink->Update(picture, changed);
                            }
                            result.frames.push_back(
                                {DotsOf(Named(name, [&] { return sink->Result(); }), settings, result), delayMs});
                        });
        return result;
    }
    PlacementSink sink(settings.placement, settings.background, settings.limits);
    ReadPicture(source, name, sink, settings.readers, settings.limits);
    result.picture = Named(name, [&] { return sink.PictureSize(); });
    result.frames.push_back({DotsOf(sink.Result(), settings, result), 0});
    return result;
}

}  // namespace

ByteSource& OpenConversionInput(const ConversionInput& input, std::size_t limit, std::unique_ptr<ByteSource>& opened)
{
    if (const auto* path = std::get_if<std::string>(&input.from))
        opened = OpenPicture(*path, input.name, limit);
    else if (auto* const* stream = std::get_if<std::istream*>(&input.from))
        opened = StreamInput(**stream, limit);
    else
        return *std::get<ByteSource*>(input.from);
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
    std::unique_ptr<ByteSource> opened;
    ByteSource* const source = &OpenConversionInput(input, settings.limits.decodeBudget, opened);

    if (settings.Placed())
        return ConvertPlaced(*source, input.name, settings);

    ConversionResult result;
    const auto add = [&](const Picture& picture, int delayMs) {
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
            *source, input.name, kViewInterior, settings.limits,
            [&](const Picture& picture, int delayMs, const FramePlace&) { add(picture, delayMs); },
            settings.view ? kViewInterior : kDisplayArea);
    } else if (!settings.view) {
        // Only the display's part of the view is kept, composed as it comes.
        ComposingSink composing(kViewInterior, kDisplayArea, settings.background);
        ReadPicture(*source, input.name, composing, settings.readers, settings.limits);
        const ViewImage composed = Named(input.name, [&] { return std::move(composing).Result(); });
        result.frames.push_back({EncodeComposed(composed, settings), 0});
        result.picture = composing.PictureSize();
    } else {
        PictureCollector collector(kViewInterior);
        Measured measured(collector);
        ReadPicture(*source, input.name, measured, settings.readers, settings.limits);
        add(Named(input.name, [&] { return std::move(collector).Result(); }), 0);
        result.picture = measured.Whole();
    }
    return result;
}
