/*
 * Binds libwebp's entry points to pointers at run time, taking their types from its header, so
 * nothing here needs linking against the library. The constructor looks up each one and
 * SystemLibrary throws at the first that is missing, so a constructed object holds no null
 * pointer.
 */
#pragma once

#include <webp/decode.h>

#include "input/system_library.h"

// The functions of libwebp the WebP reader calls, found when a WebP comes.
struct WebpFunctions {
    explicit WebpFunctions(const SystemLibrary& library)
        : initDecoderConfigInternal(
            library.Find<decltype(WebPInitDecoderConfigInternal)>("WebPInitDecoderConfigInternal")),
          getFeaturesInternal(library.Find<decltype(WebPGetFeaturesInternal)>("WebPGetFeaturesInternal")),
          decode(library.Find<decltype(WebPDecode)>("WebPDecode")),
          freeDecBuffer(library.Find<decltype(WebPFreeDecBuffer)>("WebPFreeDecBuffer")),
          iDecode(library.Find<decltype(WebPIDecode)>("WebPIDecode")),
          iAppend(library.Find<decltype(WebPIAppend)>("WebPIAppend")),
          iUpdate(library.Find<decltype(WebPIUpdate)>("WebPIUpdate")),
          iDecGetRGB(library.Find<decltype(WebPIDecGetRGB)>("WebPIDecGetRGB")),
          iDelete(library.Find<decltype(WebPIDelete)>("WebPIDelete"))
    {
    }

    // What the header's inline forms do: they pass the version of the headers built against.
    bool InitDecoderConfig(WebPDecoderConfig* config) const
    {
        // Zero also comes back when the major part of the version differs from the loaded
        // library's.
        return initDecoderConfigInternal(config, WEBP_DECODER_ABI_VERSION) != 0;
    }
    VP8StatusCode GetFeatures(const std::uint8_t* data, std::size_t size, WebPBitstreamFeatures* features) const
    {
        // A version mismatch shows as VP8_STATUS_INVALID_PARAM.
        return getFeaturesInternal(data, size, features, WEBP_DECODER_ABI_VERSION);
    }

    // The compiler can't check the constructor's name strings against these types: a wrong pairing
    // would call through the wrong signature.
    decltype(&WebPInitDecoderConfigInternal) initDecoderConfigInternal;
    decltype(&WebPGetFeaturesInternal) getFeaturesInternal;
    decltype(&WebPDecode) decode;
    decltype(&WebPFreeDecBuffer) freeDecBuffer;
    decltype(&WebPIDecode) iDecode;
    decltype(&WebPIAppend) iAppend;
    decltype(&WebPIUpdate) iUpdate;
    decltype(&WebPIDecGetRGB) iDecGetRGB;
    decltype(&WebPIDelete) iDelete;
};
