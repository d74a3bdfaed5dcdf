/*
 * Finds a program file by resolving the running executable's folder and testing two paths built
 * from it.
 */
#include "base/program_files.h"

#include <climits>
#include <unistd.h>

#ifndef VFDCONV_PRIVATE_DIR
#define VFDCONV_PRIVATE_DIR "../libexec/vfdconv"
#endif

namespace {

std::string ExecutableFolder()
{
    char path[PATH_MAX];
    // readlink adds no terminator, so the returned length bounds the string.
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0)
        return {};
    const std::string self(path, static_cast<std::size_t>(length));
    return self.substr(0, self.rfind('/') + 1);
}

}  // namespace

std::optional<std::string> ProgramFile(const std::string& name)
{
    const std::string folder = ExecutableFolder();
    if (folder.empty())
        return std::nullopt;
    // The file beside the executable wins; from /usr/bin/ the default second folder is
    // /usr/bin/../libexec/vfdconv/.
    for (const std::string& candidate : {folder + name, folder + VFDCONV_PRIVATE_DIR "/" + name})
        if (::access(candidate.c_str(), F_OK) == 0)
            return candidate;
    return std::nullopt;
}
