/*
 * Words a shortage of memory by the process's own soft limits.
 */
#include "input/memory_fault.h"

#include <algorithm>
#include <cstdio>
#include <sys/resource.h>

void NotEnoughMemory(const char* what, char* text, std::size_t size) noexcept
{
    rlim_t bound = RLIM_INFINITY;
    // The tighter limit wins; one that is unlimited or cannot be queried leaves bound alone.
    for (const int kind : {RLIMIT_AS, RLIMIT_DATA}) {
        rlimit limit{};
        if (::getrlimit(kind, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
            bound = std::min(bound, limit.rlim_cur);
    }
    if (bound == RLIM_INFINITY)
        std::snprintf(text, size, "%s than there is", what);
    else
        std::snprintf(text, size, "%s than this process may have (%llu MB)", what,
                      static_cast<unsigned long long>(bound >> 20));
}

std::string NotEnoughMemory(const char* what)
{
    // snprintf cuts longer text to 255 characters; only the returned string may allocate.
    char text[256];
    NotEnoughMemory(what, text, sizeof text);
    return text;
}
