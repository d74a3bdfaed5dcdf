#pragma once

#include <cstddef>
#include <string>

#include <ft2build.h>
#include FT_FREETYPE_H

// A FreeType library whose allocations together stay within a bound, so
// that a hostile font runs out of this budget instead of the process's.
class FreeTypeLibrary {
public:
    explicit FreeTypeLibrary(std::size_t budget);
    ~FreeTypeLibrary();
    FreeTypeLibrary(const FreeTypeLibrary&) = delete;
    FreeTypeLibrary& operator=(const FreeTypeLibrary&) = delete;

    FT_Library Get() const { return library_; }
    // Whether an allocation was refused for the budget since the library was made.
    bool OverBudget() const { return budget_.refused; }

    struct Budget {
        std::size_t left = 0;
        bool refused = false;
    };

private:
    Budget budget_;
    FT_MemoryRec_ memory_{};
    FT_Library library_ = nullptr;
};

// One face of a font, closed with the object.
class OpenFace {
public:
    OpenFace() = default;
    explicit OpenFace(FT_Face face) : face_(face) { }
    ~OpenFace();
    OpenFace(OpenFace&& other) noexcept : face_(other.face_) { other.face_ = nullptr; }
    OpenFace& operator=(OpenFace&& other) noexcept;
    OpenFace(const OpenFace&) = delete;
    OpenFace& operator=(const OpenFace&) = delete;

    FT_Face Get() const { return face_; }
    FT_Face operator->() const { return face_; }

private:
    FT_Face face_ = nullptr;
};

// FreeType's error as words: this build of FreeType holds no strings of its own.
std::string FreeTypeErrorText(FT_Error error);
// Whether opening a file failed because no driver took it, rather than on a damaged font.
bool IsNoFont(FT_Error error);
