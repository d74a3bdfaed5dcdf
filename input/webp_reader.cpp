#include "input/webp_reader.h"

#include <optional>
#include <string>
#include <vector>
#include <webp/decode.h>

#include "input/picture_fault.h"

namespace {

struct OutputGuard {
    WebPDecBuffer& buffer;
    ~OutputGuard() { WebPFreeDecBuffer(&buffer); }
};

std::string Reason(VP8StatusCode status)
{
    switch (status) {
    case VP8_STATUS_OUT_OF_MEMORY: return "out of memory";
    case VP8_STATUS_INVALID_PARAM: return "invalid parameter";
    case VP8_STATUS_BITSTREAM_ERROR: return "bitstream error";
    case VP8_STATUS_UNSUPPORTED_FEATURE: return "unsupported feature";
    case VP8_STATUS_SUSPENDED: return "suspended";
    case VP8_STATUS_USER_ABORT: return "aborted";
    case VP8_STATUS_NOT_ENOUGH_DATA: return "not enough data";
    default: return "unknown error";
    }
}

}  // namespace

void ReadWebp(ByteSource& source, RowSink& sink, const Limits& limits)
{
    const std::vector<std::uint8_t> bytes = ReadWhole(source, limits.decodeBudget);
    const std::uint8_t* data = bytes.data();
    const std::size_t size = bytes.size();
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config))
        throw PictureFault("libwebp could not start", ErrorKind::Internal);
    const OutputGuard guard{config.output};
    const VP8StatusCode features = WebPGetFeatures(data, size, &config.input);
    if (features != VP8_STATUS_OK)
        throw PictureFault("the WebP data is damaged (" + Reason(features) + ")");
    if (config.input.has_animation)
        throw PictureFault("animated WebP is not read", ErrorKind::Unsupported);

    const Size full{config.input.width, config.input.height};
    const Size kept = Kept(full, sink);
    config.options.use_cropping = 1;
    config.options.crop_left = 0;
    config.options.crop_top = 0;
    config.options.crop_width = kept.width;
    config.options.crop_height = kept.height;
    config.output.colorspace = MODE_RGBA;  // straight alpha
    // A sink that averages the whole picture may take it scaled down by
    // libwebp, only as far as it allows.
    Size delivered = kept;
    if (const std::optional<Size> least = sink.LeastSize(full); least && kept == full) {
        for (const int denominator : {8, 4, 2}) {
            const Size scaled{(full.width + denominator - 1) / denominator,
                              (full.height + denominator - 1) / denominator};
            if (scaled.width >= least->width && scaled.height >= least->height) {
                config.options.use_scaling = 1;
                config.options.scaled_width = scaled.width;
                config.options.scaled_height = scaled.height;
                delivered = scaled;
                break;
            }
        }
    }
    // libwebp decodes what comes out whole, at half a Picture's bytes.
    CheckHeldWhole(full, {delivered.width, (delivered.height + 1) / 2}, limits.decodeBudget);
    const VP8StatusCode status = WebPDecode(data, size, &config);
    if (status != VP8_STATUS_OK)
        throw PictureFault("the WebP data is damaged or cut short (" + Reason(status) + ")");

    const WebPRGBABuffer& rgba = config.output.u.RGBA;
    if (delivered == kept)
        sink.Begin({full, 8, Picture::Alpha::Straight});
    else
        sink.BeginReduced({delivered, 8, Picture::Alpha::Straight}, full);
    RowBuffer row(delivered.width);
    for (int y = 0; y < delivered.height; ++y) {
        row.SetFrom8(rgba.rgba + std::size_t(rgba.stride) * std::size_t(y));
        if (!sink.Take(row.Row(y)))
            return;
    }
}
