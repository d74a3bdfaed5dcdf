/*
 * Opens a shared library at run time and looks up its functions by name, turning either failure
 * into an Unsupported PictureFault whose text starts with needs_.
 */
#include "input/system_library.h"

#include <dlfcn.h>

#include "input/picture_fault.h"

SystemLibrary::SystemLibrary(const char* soname, PictureFormat format)
    : needs_(std::string(DisplayName(format)) + " needs the library " + soname)
{
    // RTLD_NOW makes unresolved symbols fail here, not in the middle of a decode.
    handle_ = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr)
        throw PictureFault(needs_ + ", which could not be loaded (" + ::dlerror() + ")", ErrorKind::Unsupported);
}

void* SystemLibrary::Address(const char* name) const
{
    void* address = ::dlsym(handle_, name);
    if (address == nullptr)
        throw PictureFault(needs_ + ", which has no " + name + " (" + ::dlerror() + ")", ErrorKind::Unsupported);
    return address;
}
