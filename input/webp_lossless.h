#pragma once

#include "input/byte_source.h"
#include "input/webp_functions.h"
#include <cstdint>

// Decodes the rows `config` crops from the lossless chunk whose payload of
// `size` bytes starts at `at`, reading only its first bytes: true when its
// pixels are in config.output. False when they are not there, the chunk is
// cut short or damaged: the caller's incremental decode then says which.
bool DecodeLosslessTop(const WebpFunctions& webp, ByteSource& source, std::uint64_t at, std::uint32_t size,
                       WebPDecoderConfig& config);
