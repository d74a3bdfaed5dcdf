/*
 * Turns a font request into a loaded font by calling the one C entry of a separately opened
 * module, and turns that entry's status, text and kind back into a VfdError.
 */
#include "font/font_loader.h"

#include <string>

#include "base/program_module.h"
#include "font/font_module_entry.h"

namespace {

constexpr const char* kModuleFile = "vfdconv-font.so";

LoadFontEntry OpenFontModule()
{
    // The glyphs' memory comes from the module, which stays open for the run.
    const ModuleEntry found = FindModuleEntry(kModuleFile, kFontEntryName, "font loader");
    if (found.address == nullptr)
        throw VfdError(std::string("a font needs the module ") + kModuleFile + ", " + found.fault,
                       ErrorKind::Unsupported);
    return reinterpret_cast<LoadFontEntry>(found.address);
}

}  // namespace

LoadedFont LoadFont(const FontRequest& request)
{
    const LoadFontEntry entry = OpenFontModule();
    LoadedFont loaded;
    char error[1024] = {};
    // Starts as Internal, so an entry that failed without setting a kind would still convert to a
    // valid ErrorKind.
    int kind = static_cast<int>(ErrorKind::Internal);
    if (!entry(&request, &loaded, error, sizeof error, &kind))
        throw VfdError(error, static_cast<ErrorKind>(kind));
    return loaded;
}
