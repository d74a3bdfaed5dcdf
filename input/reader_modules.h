#pragma once

#include "input/picture_loader.h"

// The readers that the programs open as modules on the first picture
// that needs them, so that a conversion loads only its own format's
// libraries: libtiff for a TIFF, Qt for the formats that go through Qt.
OutsideReaders ReaderModules();
