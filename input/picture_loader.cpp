#include "input/picture_loader.h"

#include "input/font_sniff.h"

#include "input/input_file.h"
#include "input/memory_fault.h"
#include "input/picture_fault.h"

#include <new>
#include <type_traits>

namespace {

[[noreturn]] void Refuse(const std::string& name, const std::string& reason, ErrorKind kind)
{
    throw LoadError(Refusal(name, "cannot load", reason), kind);
}

// Runs a read of `source`; a fault becomes a LoadError naming the picture,
// with the read's own failure as the reason when there was one, since that
// is what went wrong rather than damage. A read that failed is refused even
// when the reader made do with what came before it.
template <typename Read> auto Named(ByteSource& source, const std::string& name, Read read) -> decltype(read())
{
    const auto refuseFailedRead = [&] {
        if (const std::string failure = source.Failure(); !failure.empty())
            Refuse(name, failure, ErrorKind::Unreadable);
    };
    try {
        if constexpr (std::is_void_v<decltype(read())>) {
            read();
            refuseFailedRead();
        } else {
            auto result = read();
            refuseFailedRead();
            return result;
        }
    } catch (const PictureFault& fault) {
        const std::string failure = source.Failure();
        if (!failure.empty())
            Refuse(name, failure, ErrorKind::Unreadable);
        Refuse(name, fault.what(), fault.Kind());
    } catch (const std::bad_alloc&) {
        Refuse(name, NotEnoughMemory(kPictureTakesMemory), ErrorKind::TooLarge);
    }
}

// The input's first bytes, read and sniffed once on the way to a reader;
// an empty input or one that is no picture is refused.
const FormatEntry& SniffReadable(BufferedSource& source, const Limits& limits)
{
    const std::span<const std::uint8_t> first = source.Head(limits.firstBytes);
    if (first.empty())
        throw PictureFault("the file is empty");
    const FormatEntry* entry = FindFormat(SniffPictureFormat(first.data(), first.size()));
    if (const char* font = entry == nullptr ? FontKindOf(first.data(), first.size()) : nullptr)
        throw PictureFault(std::string(font) + ", not a picture: text is drawn with vfdconv --text TEXT --font FILE",
                           ErrorKind::Unsupported);
    if (entry == nullptr)
        throw PictureFault(std::string("not a picture in a format this program reads (") + kReadableFormats + ")",
                           ErrorKind::Unsupported);
    return *entry;
}

void Decode(ByteSource& input, RowSink& sink, const OutsideReaders& readers, const Limits& limits)
{
    // Every reader reads through one window, whatever the size of its reads.
    BufferedSource source(input);
    const FormatEntry& entry = SniffReadable(source, limits);
    if (entry.read != nullptr)
        return entry.read(source, sink, limits);
    // A format without a built-in reader goes to the one the caller supplied, which is told the
    // module and format. A caller that supplied none gets Unsupported, since the file itself may
    // be sound.
    if (!readers.read)
        throw PictureFault(std::string(entry.name) + " is not read here", ErrorKind::Unsupported);
    readers.read(entry.module, entry.format, source, sink, limits);
}

}  // namespace

std::unique_ptr<ByteSource> OpenPicture(const std::string& path, const std::string& name, std::size_t limit)
{
    try {
        return OpenInput(path, limit);
    } catch (const InputError& error) {
        // There is no source yet for Named to question, so an InputError is translated here and
        // keeps its kind.
        Refuse(name, error.what(), error.Kind());
    }
}

void ReadPicture(ByteSource& source, const std::string& name, RowSink& sink, const OutsideReaders& readers,
                 const Limits& limits)
{
    Named(source, name, [&] { return Decode(source, sink, readers, limits); });
}

namespace {

int ReadAnimation(ByteSource& input, Size visible, const Limits& limits, const FrameVisitor& visit, Size drawn)
{
    BufferedSource source(input);
    const FormatEntry& entry = SniffReadable(source, limits);
    if (entry.frames == nullptr)
        throw PictureFault("frames are read from a " + AnimatedFormats() + ", and this is " + entry.name,
                           ErrorKind::Unsupported);
    const int frames = entry.frames(source, visible, limits, visit, drawn);
    if (frames < 2)
        throw PictureFault(std::string("the ") + entry.name + " has one frame, not an animation",
                           ErrorKind::Unsupported);
    return frames;
}

}  // namespace

int DecodeAnimation(ByteSource& source, const std::string& name, Size visible, const Limits& limits,
                    const FrameVisitor& visit, Size drawn)
{
    return Named(source, name, [&] { return ReadAnimation(source, visible, limits, visit, drawn); });
}
