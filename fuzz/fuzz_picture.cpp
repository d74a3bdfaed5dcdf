// Any bytes through the loader, the capture and the encoder: a picture that
// is accepted gives a well-formed array text, one that is refused gives a
// message, and nothing else may happen.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/headless_conversion.h"
#include "app/picture_loader.h"
#include "capture/pixel_buffer.h"
#include "display/encoder.h"

namespace {

[[noreturn]] void Fail(const char* what, const std::string& detail)
{
    std::fprintf(stderr, "%s: %s\n", what, detail.c_str());
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    static const HeadlessApplication app("fuzz_picture");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    try {
        CapturePictureData(std::string(reinterpret_cast<const char*>(data), size), "input");
    } catch (const LoadError& error) {
        if (std::string(error.what()).rfind("Cannot load input: ", 0) != 0 || std::string(error.what()).size() < 22)
            Fail("refusal without a message", error.what());
        return 0;
    } catch (const std::exception& error) {
        Fail("unexpected error", error.what());
    }

    const std::string text = FormatDisplayImage(EncodeDisplayImage(Module1::CapturedPixels()));
    int lines = 1;
    for (const char c : text)
        lines += c == '\n';
    if (text.size() < 1183 || text.size() > 1463 || lines != 36
        || text.rfind("rom unsigned char logo[]={", 0) != 0 || text.substr(text.size() - 2) != "};")
        Fail("malformed text", text);
    return 0;
}
