#pragma once

#include <string>

#include "input/formats.h"

// A library of the system that a reader opens when its format comes, so a
// run loads only the libraries of the pictures it reads. Kept open for the
// rest of the run, as the reader modules are.
class SystemLibrary {
public:
    // Refused as Unsupported, naming the format and the library, if it cannot be opened.
    SystemLibrary(const char* soname, PictureFormat format);

    // One of its functions, typed by its declaration: Find<decltype(jpeg_read_header)>("jpeg_read_header").
    template <typename Function> Function* Find(const char* name) const
    {
        return reinterpret_cast<Function*>(Address(name));
    }

private:
    void* Address(const char* name) const;

    void* handle_ = nullptr;
    std::string needs_;
};
