#include "input/picture_loader.h"

#include "input/gif_reader.h"
#include "input/input_file.h"
#include "input/picture_fault.h"

namespace {

[[noreturn]] void Refuse(const std::string& name, const std::string& reason, ErrorKind kind)
{
    throw LoadError("Cannot load " + name + ": " + reason, kind);
}

// Runs a read of `source`; a fault becomes a LoadError naming the picture,
// with the read's own failure as the reason when there was one, since that
// is what went wrong rather than damage.
template <typename Read> auto Named(ByteSource& source, const std::string& name, Read read) -> decltype(read())
{
    try {
        return read();
    } catch (const PictureFault& fault) {
        const std::string failure = source.Failure();
        if (!failure.empty())
            Refuse(name, failure, ErrorKind::Unreadable);
        Refuse(name, fault.what(), fault.Kind());
    }
}

// The file opened for reading, refused from its first bytes if it is no picture.
std::unique_ptr<ByteSource> OpenNamed(const std::string& path, const std::string& name, const Limits& limits)
{
    try {
        return OpenInput(path, limits.decodeBudget, RefuseNonPicture);
    } catch (const InputError& error) {
        Refuse(name, error.what(), error.Kind());
    } catch (const PictureFault& fault) {
        Refuse(name, fault.what(), fault.Kind());
    }
}

void Decode(ByteSource& source, RowSink& sink, const OutsideReaders& readers, const Limits& limits)
{
    const std::vector<std::uint8_t> first = ReadRange(source, 0, limits.firstBytes);
    if (first.empty())
        throw PictureFault("the file is empty");
    RefuseNonPicture(first.data(), first.size());
    const FormatEntry& entry = *FindFormat(SniffPictureFormat(first.data(), first.size()));
    if (entry.read != nullptr)
        return entry.read(source, sink, limits);
    if (!readers.read)
        throw PictureFault(std::string(entry.name) + " is not read here", ErrorKind::Unsupported);
    readers.read(entry.module, entry.format, source, sink, limits);
}

}  // namespace

void RefuseNonPicture(const std::uint8_t* data, std::size_t size)
{
    if (SniffPictureFormat(data, size) == PictureFormat::Unknown)
        throw PictureFault(std::string("not a picture in a format this program reads (") + kReadableFormats + ")",
                           ErrorKind::Unsupported);
}

void ReadPicture(ByteSource& source, const std::string& name, RowSink& sink, const OutsideReaders& readers,
                 const Limits& limits)
{
    Named(source, name, [&] { Decode(source, sink, readers, limits); });
}

Picture DecodeSource(ByteSource& source, const std::string& name, Size visible, const OutsideReaders& readers,
                     const Limits& limits)
{
    PictureCollector collector(visible);
    ReadPicture(source, name, collector, readers, limits);
    return Named(source, name, [&] { return std::move(collector).Result(); });
}

Picture DecodePicture(const std::uint8_t* data, std::size_t size, const std::string& name, Size visible,
                      const OutsideReaders& readers, const Limits& limits)
{
    MemorySource source(data, size);
    return DecodeSource(source, name, visible, readers, limits);
}

Picture LoadPicture(const std::string& path, const std::string& name, Size visible, const OutsideReaders& readers,
                    const Limits& limits)
{
    return DecodeSource(*OpenNamed(path, name, limits), name, visible, readers, limits);
}

namespace {

std::vector<AnimationFrame> ReadAnimation(ByteSource& source, Size visible, const Limits& limits)
{
    const std::vector<std::uint8_t> first = ReadRange(source, 0, limits.firstBytes);
    const PictureFormat format = SniffPictureFormat(first.data(), first.size());
    if (format != PictureFormat::Gif)
        throw PictureFault(std::string("frames are read from an animated GIF, and this is ")
                               + (format == PictureFormat::Unknown ? "not a picture" : DisplayName(format)),
                           ErrorKind::Unsupported);
    std::vector<AnimationFrame> frames = ReadGifFrames(source, visible, limits);
    if (frames.size() < 2)
        throw PictureFault("the GIF has one frame, not an animation", ErrorKind::Unsupported);
    return frames;
}

}  // namespace

std::vector<AnimationFrame> DecodeAnimation(const std::uint8_t* data, std::size_t size, const std::string& name,
                                            Size visible, const Limits& limits)
{
    MemorySource source(data, size);
    return Named(source, name, [&] { return ReadAnimation(source, visible, limits); });
}

std::vector<AnimationFrame> LoadAnimation(const std::string& path, const std::string& name, Size visible,
                                          const Limits& limits)
{
    const std::unique_ptr<ByteSource> source = OpenNamed(path, name, limits);
    return Named(*source, name, [&] { return ReadAnimation(*source, visible, limits); });
}
