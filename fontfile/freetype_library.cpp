/*
 * Gives FreeType an allocator that charges a fixed budget, closes faces with their owners and
 * turns FreeType's error codes into words. FreeType hands the same memory record to all three
 * callbacks, and its user pointer leads them to the budget inside the library object. The
 * constructor must therefore fill that record before it makes the library, and the object must
 * stay where it is while the library lives.
 */
#include "fontfile/freetype_library.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include FT_MODULE_H

#include "base/errors.h"

namespace {

// Each block carries its size before it, so that free and realloc can give
// it back to the budget; the header keeps the block aligned for any type.
constexpr std::size_t kHeader = alignof(std::max_align_t);

FreeTypeLibrary::Budget& BudgetOf(FT_Memory memory) { return *static_cast<FreeTypeLibrary::Budget*>(memory->user); }

std::size_t SizeOf(void* block) { return *reinterpret_cast<std::size_t*>(static_cast<char*>(block) - kHeader); }

void* Allocate(FT_Memory memory, long size)
{
    auto& budget = BudgetOf(memory);
    const auto bytes = static_cast<std::size_t>(size);
    // The header is tested first so that the subtraction cannot wrap. With 100 bytes left and a
    // header of 16, a request for 84 passes and one for 85 is refused.
    if (size <= 0 || budget.left < kHeader || bytes > budget.left - kHeader) {
        budget.refused = true;
        return nullptr;
    }
    auto* raw = static_cast<char*>(std::malloc(kHeader + bytes));
    // A failed malloc leaves the refused flag alone, so OverBudget tells the budget's refusals
    // from the system's.
    if (raw == nullptr)
        return nullptr;
    budget.left -= kHeader + bytes;
    *reinterpret_cast<std::size_t*>(raw) = bytes;
    return raw + kHeader;
}

void Free(FT_Memory memory, void* block)
{
    if (block == nullptr)
        return;
    // The size is read out of the header, so this has to come before the block is freed.
    BudgetOf(memory).left += kHeader + SizeOf(block);
    std::free(static_cast<char*>(block) - kHeader);
}

void* Reallocate(FT_Memory memory, long, long newSize, void* block)
{
    if (block == nullptr)
        return Allocate(memory, newSize);
    auto& budget = BudgetOf(memory);
    const std::size_t old = SizeOf(block);
    const auto bytes = static_cast<std::size_t>(newSize);
    // The header is already paid for, so growth needs just the difference: from 100 to 160 bytes
    // takes 60 from the budget. On a refusal the old block stays valid and charged, as realloc's
    // callers expect.
    if (newSize <= 0 || (bytes > old && bytes - old > budget.left)) {
        budget.refused = true;
        return nullptr;
    }
    auto* raw = static_cast<char*>(std::realloc(static_cast<char*>(block) - kHeader, kHeader + bytes));
    if (raw == nullptr)
        return nullptr;
    budget.left = budget.left + old - bytes;
    *reinterpret_cast<std::size_t*>(raw) = bytes;
    return raw + kHeader;
}

}  // namespace

FreeTypeLibrary::FreeTypeLibrary(std::size_t budget) : budget_{budget, false}
{
    memory_.user = &budget_;
    memory_.alloc = Allocate;
    memory_.free = Free;
    memory_.realloc = Reallocate;
    if (FT_New_Library(&memory_, &library_) != 0)
        throw std::bad_alloc();
    // FT_New_Library registers no font drivers, so without this call no font would open.
    FT_Add_Default_Modules(library_);
}

FreeTypeLibrary::~FreeTypeLibrary() { FT_Done_Library(library_); }

OpenFace::~OpenFace()
{
    // The library frees the faces still open when it goes, so an OpenFace must be gone before its
    // library.
    if (face_ != nullptr)
        FT_Done_Face(face_);
}

OpenFace& OpenFace::operator=(OpenFace&& other) noexcept
{
    // Without this test a self-move would close the face and then lose it.
    if (this != &other) {
        if (face_ != nullptr)
            FT_Done_Face(face_);
        face_ = other.face_;
        other.face_ = nullptr;
    }
    return *this;
}

std::string FreeTypeErrorText(FT_Error error)
{
    switch (error) {
    case FT_Err_Unknown_File_Format: return "not a font that FreeType reads";
    case FT_Err_Invalid_File_Format: return "a damaged font";
    case FT_Err_Invalid_Table: return "a damaged font (a table that is not what it claims)";
    case FT_Err_Invalid_Offset: return "a damaged font (an offset past its end)";
    case FT_Err_Out_Of_Memory: return "the font takes more memory to load";
    case FT_Err_Cannot_Open_Resource: return "the file could not be opened";
    // What a file too short for any driver ends with.
    case FT_Err_Invalid_Stream_Read:
    case FT_Err_Invalid_Stream_Seek:
    case FT_Err_Invalid_Stream_Skip:
    case FT_Err_Invalid_Stream_Operation: return "not a font that FreeType reads, or one cut short";
    default: break;
    }
    char text[64];
    // Two digits at least: code 5 reads 0x05. Eight digits still fit the buffer.
    std::snprintf(text, sizeof text, "a damaged font (FreeType error 0x%02X)", static_cast<unsigned>(error));
    return text;
}

bool IsNoFont(FT_Error error)
{
    // These are the codes that FreeTypeErrorText words as "not a font that FreeType reads"; keep
    // the two in step.
    return error == FT_Err_Unknown_File_Format || error == FT_Err_Invalid_Stream_Read
        || error == FT_Err_Invalid_Stream_Seek || error == FT_Err_Invalid_Stream_Skip
        || error == FT_Err_Invalid_Stream_Operation;
}
