#include "font/font_loader.h"

#include <dlfcn.h>

#include <optional>
#include <string>

#include "base/program_files.h"
#include "font/font_module_entry.h"

namespace {

constexpr const char* kModuleFile = "vfdconv-font.so";

LoadFontEntry OpenFontModule()
{
    const std::string needs = std::string("a font needs the module ") + kModuleFile;
    const std::optional<std::string> path = ProgramFile(kModuleFile);
    if (!path)
        throw VfdError(needs + ", which is not installed", ErrorKind::Unsupported);
    // Kept open for the rest of the run, as the reader modules are: the
    // glyphs' memory came from it, and opening it again only finds it loaded.
    void* handle = ::dlopen(path->c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
        throw VfdError(needs + ", which could not be loaded (" + ::dlerror() + ")", ErrorKind::Unsupported);
    auto entry = reinterpret_cast<LoadFontEntry>(::dlsym(handle, kFontEntryName));
    if (entry == nullptr)
        throw VfdError(needs + ", which has no font loader in it (" + ::dlerror() + ")", ErrorKind::Unsupported);
    return entry;
}

}  // namespace

LoadedFont LoadFont(const FontRequest& request)
{
    const LoadFontEntry entry = OpenFontModule();
    LoadedFont loaded;
    char error[1024] = {};
    int kind = static_cast<int>(ErrorKind::Internal);
    if (!entry(&request, &loaded, error, sizeof error, &kind))
        throw VfdError(error, static_cast<ErrorKind>(kind));
    return loaded;
}
