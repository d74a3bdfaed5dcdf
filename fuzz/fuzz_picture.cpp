// Any bytes through the conversion (our own readers and libtiff, the
// composition, the capture, the encoder, and placed): a picture that is accepted gives
// a well-formed array text, one that is refused gives a message, and
// nothing else may happen.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "decoded_pictures.h"
#include "display/encoder.h"
#include "input/picture_loader.h"
#include "linked_readers.h"
#include "view/conversion.h"
#include "view/view_geometry.h"

namespace {

[[noreturn]] void Fail(const char* what, const std::string& detail)
{
    std::fprintf(stderr, "%s: %s\n", what, detail.c_str());
    std::abort();
}

}  // namespace

namespace {

ConversionSettings Settings(bool frames)
{
    ConversionSettings settings;
    settings.readers = LinkedReaders();
    settings.frames = frames;
    return settings;
}

void CheckRefusal(const LoadError& error)
{
    const std::string head = "input: cannot load: ";
    if (std::string(error.what()).rfind(head, 0) != 0 || std::string(error.what()).size() < head.size() + 3)
        Fail("refusal without a message", error.what());
}

// Every frame's 280 items (1155 characters at least) in NAME[FRAMES][280].
void CheckFramesText(const std::string& text, std::size_t frames)
{
    const std::string head = "rom unsigned char logo[" + std::to_string(frames) + "][280]={";
    if (text.rfind(head, 0) != 0 || text.size() < head.size() + 1155 * frames || text.substr(text.size() - 2) != "};")
        Fail("malformed frames text", text.substr(0, 80));
}

// A picture of a format with a frame reader is also read as the frames of
// an animation, each a view's size at most.
void CheckAnimation(const std::uint8_t* data, std::size_t size)
{
    const FormatEntry* entry = FindFormat(SniffPictureFormat(data, size));
    if (entry == nullptr || entry->frames == nullptr)
        return;
    try {
        MemorySource frames(data, size);
        for (const AnimationFrame& frame : DecodeAnimation(frames, "input", kViewInterior))
            if (frame.picture.Width() > kViewInterior.width || frame.picture.Height() > kViewInterior.height)
                Fail("a frame larger than the view", std::to_string(frame.picture.Width()));
        MemorySource source(data, size);
        const ConversionResult result = Convert({source, "input"}, Settings(true));
        if (result.frames.size() < 2)
            Fail("an animation of one frame", std::to_string(result.frames.size()));
        CheckFramesText(FormatDisplayFrames(result.frames, "logo"), result.frames.size());
    } catch (const LoadError& error) {
        CheckRefusal(error);
    } catch (const std::exception& error) {
        Fail("unexpected error", error.what());
    }
}

// The same bytes placed, as the last two bytes choose: the whole picture
// read, turned, flipped, scaled, moved and dithered; a result or a refusal,
// nothing else.
void CheckPlaced(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return;
    const unsigned choice = data[size - 1];
    const unsigned more = size > 1 ? data[size - 2] : 0;
    ConversionSettings settings = Settings(false);
    settings.placement.rotate = 90 * int(choice & 3);
    settings.placement.mirror = (choice & 4) != 0;
    settings.placement.scale = static_cast<Placement::Scale>((choice >> 3) & 3);
    settings.placement.size = {1 + int(choice % 300), 1 + int(choice % 20)};
    settings.placement.flip = (more & 1) != 0;
    // The command line takes one of an offset and centring.
    if ((choice & 0x80) != 0)
        settings.placement.offset = Point{int(choice) - 200, int(choice % 16) - 8};
    else
        settings.placement.center = (more & 2) != 0;
    settings.channel = Channel::Luma;
    settings.dither = static_cast<Dither>((choice >> 5) & 3);
    try {
        MemorySource source(data, size);
        Convert({source, "input"}, settings);
    } catch (const LoadError& error) {
        CheckRefusal(error);
    } catch (const std::exception& error) {
        Fail("unexpected error", error.what());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CheckAnimation(data, size);
    CheckPlaced(data, size);
    std::optional<ConversionResult> result;
    try {
        MemorySource source(data, size);
        result = Convert({source, "input"}, Settings(false));
    } catch (const LoadError& error) {
        CheckRefusal(error);
        return 0;
    } catch (const std::exception& error) {
        Fail("unexpected error", error.what());
    }

    const std::string text = FormatDisplayImage(result->Image());
    int lines = 1;
    for (const char c : text)
        lines += c == '\n';
    if (text.size() < 1183 || text.size() > 1463 || lines != 36 || text.rfind("rom unsigned char logo[]={", 0) != 0
        || text.substr(text.size() - 2) != "};")
        Fail("malformed text", text);
    return 0;
}
