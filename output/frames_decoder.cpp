#include "output/frames_decoder.h"

#include "output/c_type_words.h"

namespace {

// Replaces every `from` in `text` with `to`.
std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The decoder of the ops that frame_coding/frame_ops.h lays out. Every read of program memory
// stands alone, since pgm_read_byte is a macro; the copy's index is an int, so that a step back
// is one on every width of unsigned int.
constexpr const char* kDecoder = R"(
/* Turns image, holding frame index - 1 (anything, before a frame that is not a delta), into frame index. */
static inline void NAME_decode(U16 index, unsigned char image[280])
{
    OFFSET at = READ_OFFSET(index), end = READ_OFFSET(index + 1);
    U16 q = 0, n;
    unsigned char head, value = 0, column;
    while (at != end) {
        if (end - at == 280) {
            head = 0x40; /* a raw frame */
            n = 280;
        } else {
            head = READ_BYTE(at);
            ++at;
            n = head & 63;
            if (n == 0) {
                n = READ_BYTE(at) + 64;
                ++at;
            }
            if (head & 0x80) {
                value = READ_BYTE(at);
                ++at;
            }
        }
        if (head >= 0xC0 && value == 0) {
            for (q = 0; q < 280; ++q) {
                column = q < 140 ? q : q - 140;
                if (column + n < 140) {
                    image[q] = image[q + n];
                } else {
                    image[q] = READ_BYTE(at);
                    ++at;
                }
            }
            q = 0;
            continue;
        }
        do {
            if (head >= 0xC0) {
                image[q] = image[(int)q + (signed char)value];
            } else if (head >= 0x80) {
                image[q] = value;
            } else if (head >= 0x40) {
                image[q] = READ_BYTE(at);
                ++at;
            }
            ++q;
        } while (--n);
    }
}
)";

}  // namespace

std::string FramesDecoder(const std::string& name, const std::string& type, bool wideOffsets)
{
    const bool flash = HasTypeWord(type, "PROGMEM");
    const std::string u16 = ValueType(type, 16), offset = ValueType(type, wideOffsets ? 32 : 16);
    const std::string offsets = name + "_offsets[";
    const std::string read = flash ? (wideOffsets ? "pgm_read_dword(&" : "pgm_read_word(&") : "";
    std::string text = Replaced(kDecoder, "NAME_", name + "_");
    text = Replaced(text, "READ_OFFSET(index)", read + offsets + "index]" + (flash ? ")" : ""));
    text = Replaced(text, "READ_OFFSET(index + 1)", read + offsets + "index + 1]" + (flash ? ")" : ""));
    text = Replaced(text, "U16", u16);
    text = Replaced(text, "OFFSET", offset);
    return Replaced(text, "READ_BYTE(at)", flash ? "pgm_read_byte(&" + name + "_coded[at])" : name + "_coded[at]");
}
