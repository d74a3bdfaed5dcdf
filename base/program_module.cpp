/*
 * Turns a module's file name into an address in three steps, path, dlopen and dlsym; the first to
 * fail gives null and its reason.
 */
#include "base/program_module.h"

#include <dlfcn.h>

#include <optional>

#include "base/program_files.h"

ModuleEntry FindModuleEntry(const std::string& file, const char* symbol, const char* what)
{
    const std::optional<std::string> path = ProgramFile(file);
    if (!path)
        return {nullptr, "which is not installed"};
    // RTLD_NOW makes an unresolved function fail here, with a reason, not at a later call.
    void* handle = ::dlopen(path->c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
        return {nullptr, std::string("which could not be loaded (") + ::dlerror() + ")"};
    void* entry = ::dlsym(handle, symbol);
    if (entry == nullptr)
        return {nullptr, std::string("which has no ") + what + " in it (" + ::dlerror() + ")"};
    return {entry, {}};
}
