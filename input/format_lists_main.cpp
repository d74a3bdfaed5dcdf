// Prints the lists that files outside the code take from the format table,
// so that the desktop entry, the man page and the package follow it when a
// format is added.
#include <cstdio>
#include <string>

#include "input/formats.h"

int main(int argc, char** argv)
{
    const std::string what = argc == 2 ? argv[1] : "";
    std::string list;
    if (what == "--mime-types")
        list = DesktopMimeTypes();
    else if (what == "--packages")
        list = ReaderPackages(false);
    else if (what == "--opened-packages")
        list = ReaderPackages(true);
    else if (what == "--readable")
        list = kReadableFormats;
    else {
        std::fprintf(stderr, "usage: vfdconv_formats --mime-types | --packages | --opened-packages | --readable\n");
        return 2;
    }
    std::printf("%s\n", list.c_str());
    return 0;
}
