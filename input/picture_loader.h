#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/errors.h"
#include "input/byte_source.h"
#include "input/formats.h"
#include "input/gif_reader.h"
#include "input/picture.h"

class LoadError : public VfdError {
public:
    explicit LoadError(const std::string& message, ErrorKind kind = ErrorKind::Damaged) : VfdError(message, kind) { }
};

// The most memory one picture may take to decode, and so the largest file.
constexpr std::size_t kDecodeBudget = std::size_t(512) << 20;

// The readers that live above this layer, passed in by each program. Each
// throws PictureFault naming the fault; a format whose reader is missing is
// refused.
struct OutsideReaders {
    // TIFF, read from the source as far as the view needs.
    std::function<Picture(ByteSource& source, Size visible)> tiff;
    // The formats that have no reader of their own.
    std::function<Picture(PictureFormat format, ByteSource& source, Size visible)> others;
};

// The top-left `visible` pixels of the picture, exactly as a whole decode
// would give them; a smaller picture comes back at its own size. The format
// is sniffed from the content and only the allowed formats are read.
// LoadError ("Cannot load NAME: reason") names the picture.
Picture DecodePicture(const std::uint8_t* data, std::size_t size, const std::string& name, Size visible,
                      const OutsideReaders& readers);

// The same for a source that is read only as far as the view needs.
Picture DecodeSource(ByteSource& source, const std::string& name, Size visible, const OutsideReaders& readers);

// A file, or standard input for "-", opened to be decoded; `name` stands for
// it in messages. One that cannot be read, or holds more than `limit` bytes,
// is refused with a LoadError.
std::unique_ptr<ByteSource> OpenPicture(const std::string& path, const std::string& name, std::size_t limit);

// DecodeSource for a file opened with OpenPicture.
Picture LoadPicture(const std::string& path, const std::string& name, Size visible, const OutsideReaders& readers);

// The frames of an animated GIF as a viewer shows them. A picture of
// another format, or of one frame, is refused.
constexpr int kMaxFrames = 1000;
std::vector<AnimationFrame> DecodeAnimation(ByteSource& source, const std::string& name, Size visible);
