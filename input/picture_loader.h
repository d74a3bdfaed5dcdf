#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/errors.h"
#include "base/limits.h"
#include "input/byte_source.h"
#include "input/formats.h"
#include "input/frame_canvas.h"
#include "input/picture.h"
#include "input/row_sink.h"

class LoadError : public VfdError {
public:
    explicit LoadError(const std::string& message, ErrorKind kind = ErrorKind::Damaged) : VfdError(message, kind) { }
};

// The readers that live above this layer, passed in by each program: `read`
// reads a picture of `format` into the sink with the reader in the module
// the format table names ("tiff"), from the source as far as the
// sink needs and within the limits. It throws PictureFault naming the fault;
// without it, the formats of modules are refused.
struct OutsideReaders {
    std::function<void(const std::string& module, PictureFormat format, ByteSource& source, RowSink& sink,
                       const Limits& limits)>
        read;
};

// Delivers the picture's rows to the sink, top first, as far as the sink
// needs and wants them, exactly as a whole decode would give them. The
// format is sniffed from the content and only the allowed formats are read,
// within `limits`. LoadError ("NAME: cannot load: reason") names the picture.
void ReadPicture(ByteSource& source, const std::string& name, RowSink& sink, const OutsideReaders& readers,
                 const Limits& limits = kDefaultLimits);

// A file, or standard input for "-", opened to be decoded; `name` stands for
// it in messages. One that cannot be read, or holds more than `limit` bytes,
// is refused with a LoadError.
std::unique_ptr<ByteSource> OpenPicture(const std::string& path, const std::string& name, std::size_t limit);

// The frames of an animation (a format with a frame reader) as a viewer
// shows them, each handed to `visit` as it is composed, so that only one
// canvas is held; returns the number of frames. The canvas is cut to its
// top-left `drawn` part, for a caller that needs no more of it. A picture
// of another format, or of one frame, is refused.
int DecodeAnimation(ByteSource& source, const std::string& name, Size visible, const Limits& limits,
                    const FrameVisitor& visit, Size drawn = kWholeView);
