#include "input/reader_modules.h"

#include <dlfcn.h>

#include "base/program_files.h"
#include "input/picture_fault.h"
#include "input/reader_module_entry.h"

namespace {

// Opens a reader module installed with the program, by its name.
ReadPictureEntry OpenReaderModule(const std::string& name)
{
    const std::string file = "vfdconv-" + name + ".so";
    const std::optional<std::string> path = ProgramFile(file);
    if (!path)
        throw PictureFault("the reader for this format (" + file + ") is not installed");
    // Kept open for the rest of the run: the libraries it loads stay in use.
    void* module = ::dlopen(path->c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr)
        throw PictureFault(std::string("the reader for this format could not be loaded (") + ::dlerror() + ")");
    auto entry = reinterpret_cast<ReadPictureEntry>(::dlsym(module, kReaderEntryName));
    if (entry == nullptr)
        throw PictureFault(std::string("the reader for this format is damaged (") + ::dlerror() + ")");
    return entry;
}

Picture ReadThrough(ReadPictureEntry entry, PictureFormat format, ByteSource& source, Size visible)
{
    Picture picture(1, 1, 8);
    char error[512] = {};
    if (!entry(static_cast<int>(format), &source, visible.width, visible.height, kDecodeBudget, &picture, error,
               sizeof error))
        throw PictureFault(error);
    return picture;
}

Picture ReadTiff(ByteSource& source, Size visible)
{
    static const ReadPictureEntry entry = OpenReaderModule("tiff");
    return ReadThrough(entry, PictureFormat::Tiff, source, visible);
}

Picture ReadThroughQt(PictureFormat format, ByteSource& source, Size visible)
{
    static const ReadPictureEntry entry = OpenReaderModule("qtbridge");
    return ReadThrough(entry, format, source, visible);
}

}  // namespace

OutsideReaders ReaderModules() { return {ReadTiff, ReadThroughQt}; }
