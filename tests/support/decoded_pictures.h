#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/limits.h"
#include "input/byte_source.h"
#include "input/picture.h"
#include "input/picture_loader.h"

// Whole pictures and frames, as tests compare them: the programs stream
// rows into their sinks and never hold these.

// The default decode budget, for the tests that read with the defaults.
inline constexpr std::size_t kDecodeBudget = kDefaultLimits.decodeBudget;

// The top-left `visible` pixels of the picture, read as ReadPicture reads
// them; a smaller picture comes back at its own size.
Picture DecodeSource(ByteSource& source, const std::string& name, Size visible, const OutsideReaders& readers,
                     const Limits& limits = kDefaultLimits);

// The same for bytes in memory.
Picture DecodePicture(const std::uint8_t* data, std::size_t size, const std::string& name, Size visible,
                      const OutsideReaders& readers, const Limits& limits = kDefaultLimits);

// The same for a file opened with OpenPicture.
Picture LoadPicture(const std::string& path, const std::string& name, Size visible, const OutsideReaders& readers,
                    const Limits& limits = kDefaultLimits);

struct AnimationFrame {
    Picture picture;
    int delayMs = 0;
};

// Every frame of an animation, as DecodeAnimation composes them.
std::vector<AnimationFrame> DecodeAnimation(ByteSource& source, const std::string& name, Size visible,
                                            const Limits& limits = kDefaultLimits);
