#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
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

// A file, or standard input for "-", as a source that a reader reads only as
// far as it needs: a regular file where it is asked, with pread(2); anything
// else (a pipe, a FIFO, a terminal) once, in chunks as the reader asks, and
// kept. A folder, a closed standard input or a regular file of more than
// `limit` bytes is refused at once with InputError; a FIFO without a writer
// reads as empty instead of waiting.
std::unique_ptr<ByteSource> OpenInput(const std::string& path, std::size_t limit);

// A stream read the way standard input is, for a caller that holds its input as one.
std::unique_ptr<ByteSource> StreamInput(std::istream& in, std::size_t limit);

// All of a source in memory of our own, read to its actual end; an empty
// input, one of more than `limit` bytes or a failed read is refused with
// InputError.
std::vector<std::uint8_t> ReadInput(ByteSource& source, std::size_t limit);
// The same for a file, or standard input for "-".
std::vector<std::uint8_t> ReadInput(const std::string& path, std::size_t limit);
