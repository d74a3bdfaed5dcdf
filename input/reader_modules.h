#pragma once

#include <string>

#include "input/formats.h"
#include "input/picture_loader.h"
#include "input/reader_module_entry.h"

// The readers that the programs open as modules on the first picture
// that needs them, so that a conversion loads only its own format's
// libraries: libtiff for a TIFF.
OutsideReaders ReaderModules();

// The entry of the module `module` (as the format table names it) installed
// with the program, which a picture of `format` needs. A module that is not
// there, or not one of ours, is refused naming it.
ReadPictureEntry OpenReaderModule(const std::string& module, PictureFormat format);
