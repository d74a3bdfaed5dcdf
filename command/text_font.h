#pragma once

#include <iosfwd>
#include <string>

#include "command/options.h"
#include "text/font_face.h"

// The font of --text or of --font-table, holding the glyphs of `codes`: --font's at --size, or a
// default, sized so that `lines` lines fit the display. What the loader says of its choice goes
// to `err` as notes, unless --quiet.
FontFace TextFont(const Options& options, const std::u32string& codes, int lines, std::ostream& err);

// The digits of the default font of two lines, 8 rows, that number the frames of a contact sheet
// whatever --font says.
FontFace FrameNumberFont(const Options& options);
