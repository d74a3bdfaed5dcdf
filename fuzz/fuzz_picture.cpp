// Any bytes through the readers (our own and Qt's), the composition, the
// capture and the encoder: a picture that is accepted gives a well-formed
// array text, one that is refused gives a message, and nothing else may
// happen.
#include <QCoreApplication>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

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

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Qt's image plugins (ICO, TGA) are found through the application.
    static const QCoreApplication app(*argc, *argv);
    return 0;
}

namespace {

// A GIF is also read as the frames of an animation.
void CheckAnimation(const std::uint8_t* data, std::size_t size)
{
    if (SniffPictureFormat(data, size) != PictureFormat::Gif)
        return;
    try {
        for (const AnimationFrame& frame : DecodeAnimation(data, size, "input", kViewInterior))
            if (frame.picture.Width() > kViewInterior.width || frame.picture.Height() > kViewInterior.height)
                Fail("a frame larger than the view", std::to_string(frame.picture.Width()));
    } catch (const LoadError& error) {
        if (std::string(error.what()).rfind("Cannot load input: ", 0) != 0)
            Fail("refusal without a message", error.what());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CheckAnimation(data, size);
    PixelArray pixels(4, 1, 1);
    try {
        pixels = CapturePicture(DecodePicture(data, size, "input", kViewInterior, LinkedReaders()), kDefaultButtonFace);
    } catch (const LoadError& error) {
        if (std::string(error.what()).rfind("Cannot load input: ", 0) != 0 || std::string(error.what()).size() < 22)
            Fail("refusal without a message", error.what());
        return 0;
    } catch (const std::exception& error) {
        Fail("unexpected error", error.what());
    }

    const std::string text = FormatDisplayImage(EncodeDisplayImage(pixels));
    int lines = 1;
    for (const char c : text)
        lines += c == '\n';
    if (text.size() < 1183 || text.size() > 1463 || lines != 36 || text.rfind("rom unsigned char logo[]={", 0) != 0
        || text.substr(text.size() - 2) != "};")
        Fail("malformed text", text);
    return 0;
}
