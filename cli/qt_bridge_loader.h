#pragma once

#include "picture/picture_loader.h"

// Reads the formats that go through Qt by opening the bridge module on the
// first picture that needs it; the common formats never load Qt.
Picture ReadThroughQtBridge(PictureFormat format, const std::uint8_t* data, std::size_t size, Size visible);
