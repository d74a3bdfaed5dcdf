#pragma once

#include <cstddef>
#include <cstdint>

#include "base/limits.h"
#include "input/byte_source.h"
#include "input/frame_canvas.h"
#include "input/picture.h"
#include "input/row_sink.h"

// Decodes the top-left part of a GIF's first frame on its logical screen
// that the sink needs; the screen outside the frame, and the frame's
// transparent index, are transparent. A frame that is not interlaced is read
// only until the kept rows are in; an interlaced one is read whole, within
// the decode budget. Throws PictureFault naming the fault.
void ReadGif(ByteSource& source, RowSink& sink, const Limits& limits);

// Every frame of a GIF composed as a viewer shows it (each frame's disposal
// and transparent index applied) on one canvas cut to `visible`, handed to
// `visit` in turn; each frame is decoded only as far as its rows in view,
// the rest passed over by its blocks' lengths. The canvas is the top-left
// `drawn` part of the one in view: the frames are decoded as far, and
// refused alike, however little of them a caller needs. More than
// limits.maxFrames frames, or more pixels than a part of the decode budget,
// is refused. Returns the number of frames.
int ReadGifFrames(ByteSource& source, Size visible, const Limits& limits, const FrameVisitor& visit,
                  Size drawn = kWholeView);
