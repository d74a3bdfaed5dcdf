#pragma once

#include <cstddef>
#include <cstdio>
#include <exception>
#include <new>
#include <string>

#include "base/errors.h"

// A module installed with the program (see ProgramFile), and its one entry.
struct ModuleEntry {
    void* address = nullptr;  // the entry, or null
    std::string fault;  // why there is none: "which is not installed", ...
};

// Opens `file` and finds its entry `symbol`, which `what` names in the fault ("reader"). The
// module is kept open for the rest of the run: what it gave stays in use, and opening it again
// only finds it loaded.
ModuleEntry FindModuleEntry(const std::string& file, const char* symbol, const char* what);

// Runs `body` inside a module's C entry, so that nothing thrown crosses it: gives 1, or 0 with
// the reason in `error` and its ErrorKind in `kind`. `outOfMemory(error, errorSize)` words a
// std::bad_alloc, and `failed` what is thrown that is no exception.
template <typename Body, typename OutOfMemory>
int RunModuleEntry(char* error, std::size_t errorSize, int* kind, const char* failed, OutOfMemory outOfMemory,
                   Body body) noexcept
{
    try {
        body();
        return 1;
    } catch (const VfdError& fault) {
        std::snprintf(error, errorSize, "%s", fault.what());
        *kind = static_cast<int>(fault.Kind());
    } catch (const std::bad_alloc&) {
        outOfMemory(error, errorSize);
        *kind = static_cast<int>(ErrorKind::TooLarge);
    } catch (const std::exception& fault) {
        std::snprintf(error, errorSize, "%s", fault.what());
        *kind = static_cast<int>(ErrorKind::Internal);
    } catch (...) {
        std::snprintf(error, errorSize, "%s", failed);
        *kind = static_cast<int>(ErrorKind::Internal);
    }
    return 0;
}
