#include "input/reader_modules.h"

#include <dlfcn.h>

#include "base/program_files.h"
#include "input/picture_fault.h"

ReadPictureEntry OpenReaderModule(const std::string& module, PictureFormat format)
{
    const std::string file = "vfdconv-" + module + ".so";
    const std::string needs = std::string(DisplayName(format)) + " needs the module " + file;
    const std::optional<std::string> path = ProgramFile(file);
    if (!path)
        throw PictureFault(needs + ", which is not installed", ErrorKind::Unsupported);
    // Kept open for the rest of the run: the libraries it loads stay in use.
    // Opening it again for the next picture only finds it loaded.
    void* handle = ::dlopen(path->c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
        throw PictureFault(needs + ", which could not be loaded (" + ::dlerror() + ")", ErrorKind::Unsupported);
    auto entry = reinterpret_cast<ReadPictureEntry>(::dlsym(handle, kReaderEntryName));
    if (entry == nullptr)
        throw PictureFault(needs + ", which has no reader in it (" + ::dlerror() + ")", ErrorKind::Unsupported);
    return entry;
}

namespace {

// A module gives back the kept part as a picture, which is then delivered.
void ReadThroughModule(const std::string& module, PictureFormat format, ByteSource& source, RowSink& sink,
                       const Limits& limits)
{
    const ReadPictureEntry entry = OpenReaderModule(module, format);
    const Size needs = sink.Needs();
    Picture picture(1, 1, 8);
    char error[512] = {};
    int kind = static_cast<int>(ErrorKind::Internal);
    if (!entry(static_cast<int>(format), &source, needs.width, needs.height, &limits, &picture, error, sizeof error,
               &kind))
        throw PictureFault(error, static_cast<ErrorKind>(kind));
    StreamPicture(picture, sink);
}

}  // namespace

OutsideReaders ReaderModules() { return {ReadThroughModule}; }
