#pragma once

#include <string>

#include "display/display_geometry.h"

// A 140 x 16 PNG of the display: lit dots blue, dark dots black.
std::string DotPicturePng(const DisplayImage& image);

// The dot matrix as the window draws it: a pitch of 8 px, 9 x 9 dots whose
// outlines are shared black lines, lit interiors blue, dark ones black.
std::string DotMatrixPng(const DisplayImage& image);
