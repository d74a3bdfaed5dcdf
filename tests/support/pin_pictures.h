#pragma once

#include <QString>
#include <QStringList>

// The pictures that pin what the program prints: every format it reads, in
// its variants, smaller and larger than the view, with alpha where the format
// has it. Each pixel comes from integer formulas and every encoder is given
// all its settings, so every run writes the same bytes.
//
// Writes them into `folder` and returns their file names in a fixed order;
// returns an empty list when one could not be written.
QStringList WritePinPictures(const QString& folder);

// The two animations among them, for --frames.
inline constexpr const char* kPinAnimation = "gif_animation_small.gif";
inline constexpr const char* kPinLargeAnimation = "gif_animation_large.gif";
