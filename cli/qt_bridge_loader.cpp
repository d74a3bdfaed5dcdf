/*
 * Finds the Qt reader module among the program's files, resolves its entry function, and hands
 * each picture's bytes to it, turning failures into PictureFault.
 */
#include "cli/qt_bridge_loader.h"

#include <dlfcn.h>

#include "cli/program_files.h"
#include "picture/picture_fault.h"
#include "qtbridge/bridge_entry.h"

namespace {

constexpr const char* kBridgeModule = "vfdconv-qtbridge.so";

ReadWithQtEntry OpenBridge()
{
    const std::optional<std::string> path = ProgramFile(kBridgeModule);
    if (!path)
        throw PictureFault(std::string("the reader for this format (") + kBridgeModule + ") is not installed");
    // Kept open for the rest of the run: the readers it loads stay in use.
    void* module = ::dlopen(path->c_str(), RTLD_NOW | RTLD_LOCAL);
    // RTLD_NOW makes a missing symbol fail here, with a message, rather than in the middle of a
    // read.
    if (module == nullptr)
        throw PictureFault(std::string("the reader for this format could not be loaded (") + ::dlerror() + ")");
    auto entry = reinterpret_cast<ReadWithQtEntry>(::dlsym(module, kBridgeEntryName));
    if (entry == nullptr)
        throw PictureFault(std::string("the reader for this format is damaged (") + ::dlerror() + ")");
    return entry;
}

}  // namespace

Picture ReadThroughQtBridge(PictureFormat format, const std::uint8_t* data, std::size_t size, Size visible)
{
    // Opened once; if opening throws, the static stays uninitialised and the next call tries
    // again.
    static const ReadWithQtEntry entry = OpenBridge();
    Picture picture(1, 1, 8);
    char error[512] = {};
    // False means failure, with the reason left in `error`; `picture` counts only on true.
    if (!entry(static_cast<int>(format), data, size, visible.width, visible.height, kDecodeBudget, &picture, error,
               sizeof error))
        throw PictureFault(error);
    return picture;
}
