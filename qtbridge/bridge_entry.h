#pragma once

#include <cstddef>
#include <cstdint>

#include "picture/picture.h"

// The one function the bridge module exports: 1 with the picture in `out`,
// or 0 with the reason in `error`.
extern "C" int vfdconv_read_with_qt(int format, const std::uint8_t* data, std::size_t size, int width, int height,
                                    std::size_t budget, Picture* out, char* error, std::size_t errorSize);
using ReadWithQtEntry = decltype(&vfdconv_read_with_qt);

constexpr const char* kBridgeEntryName = "vfdconv_read_with_qt";
