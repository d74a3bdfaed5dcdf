#include "view/conversion.h"

#include <memory>
#include <utility>

#include "capture/capture.h"
#include "input/input_file.h"
#include "view/view_geometry.h"
#include "view/view_surface.h"

namespace {

struct Drawn {
    DisplayImage image;
    std::optional<ViewImage> view;
    std::optional<CapturedCopy> capture;
};

// Both views exist only for the capture; their images are kept when the
// caller shows them.
Drawn Draw(const Picture& picture, const ConversionSettings& settings, bool keepViews)
{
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
        throw VfdError("Cannot read " + input.name + ": " + error.what(), error.Kind());
    }
}

ConversionResult Convert(const ConversionInput& input, const ConversionSettings& settings)
{
    std::unique_ptr<ByteSource> opened;
    ByteSource* const source = &OpenConversionInput(input, settings.limits.decodeBudget, opened);

    ConversionResult result;
    const auto add = [&](const Picture& picture, int delayMs) {
        Drawn drawn = Draw(picture, settings, settings.view && result.frames.empty());
        if (drawn.view) {
            result.view = std::move(drawn.view);
            result.capture = std::move(drawn.capture);
        }
        result.frames.push_back({drawn.image, delayMs});
    };
    if (settings.frames) {
        // Each frame is encoded as it is composed: only its bytes are kept.
        DecodeAnimation(*source, input.name, kViewInterior, settings.limits, add);
    } else {
        add(DecodeSource(*source, input.name, kViewInterior, settings.readers, settings.limits), 0);
    }
    return result;
}
