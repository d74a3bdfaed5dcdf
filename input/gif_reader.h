#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "input/byte_source.h"
#include "input/picture.h"
#include "input/row_sink.h"

// Decodes the top-left part of a GIF's first frame on its logical screen
// that the sink needs; the screen outside the frame, and the frame's
// transparent index, are transparent. A frame that is not interlaced is read
// only until the kept rows are in. Throws PictureFault naming the fault.
void ReadGif(ByteSource& source, RowSink& sink, std::size_t budget);

struct AnimationFrame {
    Picture picture;
    int delayMs = 0;
};

// Every frame of a GIF composed as a viewer shows it (each frame's disposal
// and transparent index applied), cut to `visible`; more than `maxFrames`
// frames, or more pixels than a part of `budget`, is refused.
std::vector<AnimationFrame> ReadGifFrames(ByteSource& source, Size visible, std::size_t budget, int maxFrames);
