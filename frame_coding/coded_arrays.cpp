/*
 * Finds the coded animations among a text's number lists by pairing names, and decodes them. The
 * pairing is done in one place, so that the test for coded bytes and the decoding agree on which
 * lists belong together. The limits on values and frame count are checked before any frame is
 * decoded.
 */
#include "frame_coding/coded_arrays.h"

#include <string_view>

#include "base/limits.h"
#include "frame_coding/frame_decoder.h"

namespace {

constexpr std::string_view kCoded = "_coded", kOffsets = "_offsets";

// The first list of that name wins; the pointer is into the caller's vector and lasts as long as
// that does.
const NumberArray* Named(const std::vector<NumberArray>& lists, const std::string& name)
{
    for (const NumberArray& list : lists)
        if (list.name == name)
            return &list;
    return nullptr;
}

// The animation's name, if `name` is the coded bytes of one.
std::string AnimationOf(const std::string& name, const std::vector<NumberArray>& lists)
{
    // A list named just "_coded" is turned down, because an empty animation name is the answer for
    // none.
    if (name.size() <= kCoded.size() || !name.ends_with(kCoded))
        return {};
    const std::string animation = name.substr(0, name.size() - kCoded.size());
    return Named(lists, animation + std::string(kOffsets)) ? animation : std::string();
}

}  // namespace

bool IsCodedBytes(const std::string& name, const std::vector<NumberArray>& lists)
{
    return !AnimationOf(name, lists).empty();
}

std::vector<DisplayArray> DecodedArrays(const std::vector<NumberArray>& lists)
{
    std::vector<DisplayArray> arrays;
    for (const NumberArray& list : lists) {
        const std::string animation = AnimationOf(list.name, lists);
        if (animation.empty())
            continue;
        CodedFrames coded;
        for (const std::uint32_t value : list.values) {
            // The lists hold 32-bit numbers, so 256 would otherwise be cut to 0 without a word.
            if (value > 0xFF)
                throw FrameCodingError(list.name + ": the value " + std::to_string(value) + " is no byte");
            coded.bytes.push_back(static_cast<std::uint8_t>(value));
        }
        // The pointer cannot be null: AnimationOf gave a name because it found this list.
        coded.offsets = Named(lists, animation + std::string(kOffsets))->values;
        // Empty frames take two characters of text each: the count is what bounds the work.
        const std::size_t frames = coded.offsets.size();
        if (frames > static_cast<std::size_t>(kDefaultLimits.maxFrames))
            throw VfdError(animation + std::string(kOffsets) + ": " + std::to_string(frames) + " frames, over the "
                               + std::to_string(kDefaultLimits.maxFrames) + " an animation may have",
                           ErrorKind::TooLarge);
        try {
            arrays.push_back({animation, DecodeFrames(coded)});
        } catch (const FrameCodingError& error) {
            // The decoder knows the frame and the byte but not the array, so its name is put in
            // front here.
            throw FrameCodingError(list.name + ": " + error.what());
        }
    }
    return arrays;
}
