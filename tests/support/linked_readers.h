#pragma once

#include "input/picture_loader.h"

// The TIFF reader linked in, as the window has it.
OutsideReaders LinkedReaders();
