#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/errors.h"
#include "base/limits.h"
#include "input/byte_source.h"

// Why an input could not be read: the reason alone, the caller names the input.
class InputError : public VfdError {
public:
    explicit InputError(const std::string& message, ErrorKind kind = ErrorKind::Unreadable)
        : VfdError(message, kind) { }
};

// Sees the first bytes of an input (up to kFirstBytes, fewer if the input is
// shorter) and throws to stop before the rest is read.
using FirstBytesCheck = std::function<void(const std::uint8_t* data, std::size_t size)>;
inline constexpr std::size_t kFirstBytes = kDefaultLimits.firstBytes;

// Reads a whole file, or standard input for "-", with read(2) into memory of
// our own, so a file that shrinks meanwhile cannot hurt. Pipes and other
// inputs of unknown size are read to their end; a FIFO without a writer
// reads as empty instead of waiting. More than `limit` bytes is refused.
std::vector<std::uint8_t> ReadInput(const std::string& path, std::size_t limit, const FirstBytesCheck& check = {});

// The same input as a source that a reader reads only as far as it needs:
// a regular file is read where it is asked, with pread(2); anything else is
// read whole first. The first bytes are checked before anything more is read.
std::unique_ptr<ByteSource> OpenInput(const std::string& path, std::size_t limit, const FirstBytesCheck& check = {});
