#pragma once

#include <cstddef>
#include <cstdint>

#include "base/limits.h"
#include "input/byte_source.h"
#include "input/frame_canvas.h"
#include "input/row_sink.h"

// Decodes only the top-left part of a still WebP that the sink needs
// (libwebp crops before it decodes), reading the file only as far as those
// rows need. Throws PictureFault naming the fault.
void ReadWebp(ByteSource& source, RowSink& sink, const Limits& limits);

// Every frame of an animated WebP composed as a viewer shows it (each
// frame's offset, blending and disposal, on a canvas that starts
// transparent) on one canvas cut to `visible`, handed to `visit` in turn;
// each frame is decoded only as far as its rows in view. The canvas is the
// top-left `drawn` part of the one in view, as a GIF's. More than
// limits.maxFrames frames, or more pixels than a part of the decode budget,
// is refused. Returns the number of frames; a still WebP is one, not handed
// over.
int ReadWebpFrames(ByteSource& source, Size visible, const Limits& limits, const FrameVisitor& visit,
                   Size drawn = kWholeView);
