#pragma once

#include "input/picture_loader.h"

// The TIFF reader and Qt's readers linked in, as the window has them.
OutsideReaders LinkedReaders();
