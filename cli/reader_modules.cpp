/*
 * Supplies the TIFF and Qt readers from modules loaded at run time. ReaderModules hands out two
 * plain functions; the first call of either opens its own module through OpenModule and keeps the
 * entry function for later calls. Failure to open or to read comes out as PictureFault.
 */
#include "cli/reader_modules.h"

#include <dlfcn.h>

#include "cli/program_files.h"
#include "picture/picture_fault.h"
#include "qtbridge/bridge_entry.h"
#include "tiff/tiff_entry.h"

namespace {

// `Entry` must be the exact function type the module exports under `entryName`: dlsym returns an
// untyped pointer, so the cast checks nothing.
template <typename Entry> Entry OpenModule(const char* file, const char* entryName)
{
    const std::optional<std::string> path = ProgramFile(file);
    if (!path)
        throw PictureFault(std::string("the reader for this format (") + file + ") is not installed");
    // Kept open for the rest of the run: the libraries it loads stay in use.
    void* module = ::dlopen(path->c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr)
        throw PictureFault(std::string("the reader for this format could not be loaded (") + ::dlerror() + ")");
    auto entry = reinterpret_cast<Entry>(::dlsym(module, entryName));
    if (entry == nullptr)
        throw PictureFault(std::string("the reader for this format is damaged (") + ::dlerror() + ")");
    return entry;
}

Picture ReadTiff(ByteSource& source, Size visible)
{
    // A throwing OpenModule leaves the static unset, so the next TIFF tries again.
    static const ReadTiffEntry entry = OpenModule<ReadTiffEntry>("vfdconv-tiff.so", kTiffEntryName);
    Picture picture(1, 1, 8);
    char error[512] = {};
    if (!entry(&source, visible.width, visible.height, kDecodeBudget, &picture, error, sizeof error))
        throw PictureFault(error);
    return picture;
}

Picture ReadThroughQt(PictureFormat format, const std::uint8_t* data, std::size_t size, Size visible)
{
    static const ReadWithQtEntry entry = OpenModule<ReadWithQtEntry>("vfdconv-qtbridge.so", kBridgeEntryName);
    Picture picture(1, 1, 8);
    char error[512] = {};
    if (!entry(static_cast<int>(format), data, size, visible.width, visible.height, kDecodeBudget, &picture, error,
               sizeof error))
        throw PictureFault(error);
    return picture;
}

}  // namespace

// Building the pair opens no module.
OutsideReaders ReaderModules() { return {ReadTiff, ReadThroughQt}; }
