#pragma once

#include <span>
#include <string>
#include <string_view>

#include "base/errors.h"

class WriteError : public VfdError {
public:
    explicit WriteError(const std::string& message, ErrorKind kind = ErrorKind::WriteFailed) : VfdError(message, kind)
    {
    }
};

// Writes a temporary file beside `path` and renames it over `path`, so that
// a failure never leaves a partial or emptied file there.
void WriteFileAtomically(const std::string& path, std::string_view content);

struct FileToWrite {
    std::string path;
    std::string_view content;
};

// Several files written as one: every temporary is written in full before
// any is renamed, so a failure while writing leaves each file as it was, and
// one that cannot be renamed has those before it put back. A device or FIFO
// among them is refused before anything is written: what goes into one
// cannot be taken back.
void WriteFilesAtomically(std::span<const FileToWrite> files);

// The name that writing `path` replaces: its symbolic links followed to the
// name they finally give, whether a file of that name exists yet or not.
std::string WrittenName(const std::string& path);

// Whether writing `path` goes into what is there as it is (a device or a
// FIFO) instead of replacing a file.
bool WritesInPlace(const std::string& path);
