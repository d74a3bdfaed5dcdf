/*
 * Gathers streamed pictures and animation frames into whole objects that tests can compare. Files
 * and bytes in memory both become a ByteSource and go through DecodeSource, so still pictures
 * share one path and one form of error.
 */
#include "decoded_pictures.h"

#include <utility>

#include "input/picture_fault.h"
#include "input/row_sink.h"

Picture DecodeSource(ByteSource& source, const std::string& name, Size visible, const OutsideReaders& readers,
                     const Limits& limits)
{
    PictureCollector collector(visible);
    ReadPicture(source, name, collector, readers, limits);
    // Only a fault raised while taking the result is turned into a LoadError naming the picture;
    // what ReadPicture throws passes through unchanged.
    try {
        return std::move(collector).Result();
    } catch (const PictureFault& fault) {
        throw LoadError(Refusal(name, "cannot load", fault.what()), fault.Kind());
    }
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
    // The opened source is a temporary that lives until the whole decode has returned.
    return DecodeSource(*OpenPicture(path, name, limits.decodeBudget), name, visible, readers, limits);
}

std::vector<AnimationFrame> DecodeAnimation(ByteSource& source, const std::string& name, Size visible,
                                            const Limits& limits)
{
    std::vector<AnimationFrame> frames;
    // Five arguments select the streaming overload, not this function again. Each canvas is copied
    // into its frame.
    DecodeAnimation(source, name, visible, limits, [&](const Picture& canvas, int delayMs, const FramePlace&) {
        frames.push_back({canvas, delayMs});
    });
    return frames;
}
