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

// The decoder of the ops that frame_coding/frame_ops.h lays out, small on 8-bit chips: counts
// fit a byte, the coded bytes are read through a pointer (a post-increment load on AVR), a shift
// or a raw frame is two bands of a copy and its columns that come in, played as ops, and the
// copy's source is a pointer that moves with the image's. Every read of program memory stands
// alone, since pgm_read_byte is a macro.
constexpr const char* kDecoder = R"(
/* Turns image, holding frame index - 1 (anything, before a frame that is not a delta), into frame index. */
static inline void NAME_decode(U16 index, unsigned char image[280])
{
    BYTES *at = NAME_coded, *end = NAME_coded + READ_OFFSET(index);
    unsigned char *p = image, *q;
    unsigned char head, n, value = 140, phase = 0;
    if (index)
        at += READ_OFFSET(index - 1);
    if (end - at == 280)
        phase = 4; /* a raw frame */
    while (at != end) {
        if (phase) {
            if (phase & 1) {
                head = 0x40;
                n = value;
            } else {
                head = 0xC0;
                n = 140 - value;
            }
            --phase;
        } else {
            head = READ_BYTE(at);
            ++at;
            n = head & 63;
            if (head >= 0x60) {
                value = 0; /* a run of dark bytes */
                if (head & 0x40) {
                    if (!(head & 0x80))
                        n -= 32; /* a run's count has five bits */
                    value = READ_BYTE(at);
                    ++at;
                }
            }
            if (n == 0) {
                n = READ_BYTE(at);
                ++at;
            }
            if (head >= 0xC0 && value == 0) {
                value = n; /* a shift */
                phase = 4;
                continue;
            }
        }
        q = p + (signed char)value;
        while (n--) {
            if (head >= 0x40) {
                unsigned char b = value;
                if (head >= 0xC0)
                    b = *q;
                else if (head < 0x60) {
                    b = READ_BYTE(at);
                    ++at;
                }
                *p = b;
            }
            ++p;
            ++q;
        }
    }
}
)";

}  // namespace

std::string FramesDecoder(const std::string& name, const std::string& type, bool wideOffsets)
{
    const bool flash = HasTypeWord(type, "PROGMEM");
    const std::string u16 = Unsigned16Name(type);
    const std::string offsets = name + "_offsets";
    const std::string read = wideOffsets ? "pgm_read_dword(" : "pgm_read_word(";
    std::string text = Replaced(kDecoder, "NAME_", name + "_");
    for (const std::string index : {"index", "index - 1"})
        text = Replaced(text, "READ_OFFSET(" + index + ")",
                        flash ? read + offsets + " + " + index + ")" : offsets + "[" + index + "]");
    text = Replaced(text, "U16", u16);
    text = Replaced(text, "BYTES", PointedType(type));
    return Replaced(text, "READ_BYTE(at)", flash ? "pgm_read_byte(at)" : "*at");
}
