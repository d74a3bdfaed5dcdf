#pragma once

#include <string>
#include <vector>

#include "display/encoder.h"
#include "text/font_face.h"

// A 140 x 16 PNG of the display: lit dots blue, dark dots black.
std::string DotPicturePng(const DisplayImage& image);

// The dot matrix as the window draws it: a pitch of 8 px, 9 x 9 dots whose
// outlines are shared black lines, lit interiors blue, dark ones black.
std::string DotMatrixPng(const DisplayImage& image);

// How a picture of frames draws each one: as the dot matrix, or as the 140 x 16 dots.
enum class FrameDrawing { DotMatrix, Dots };

// Every frame one below the other, drawn as `drawing` draws one, with a grey gap between them,
// each numbered from 1 at its left in `digits` (a font holding 0 to 9), each pixel of the
// number's 16 rows as tall and wide as a dot is drawn. One frame is the picture of that frame
// alone. Refused over `mostFrames` frames.
std::string ContactSheetPng(const std::vector<DisplayFrame>& frames, FrameDrawing drawing, int mostFrames,
                            const FontFace& digits);
