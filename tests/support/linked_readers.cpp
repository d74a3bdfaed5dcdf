#include "linked_readers.h"

#include "input/picture_fault.h"
#include "qtbridge/qt_reader.h"
#include "tiff/tiff_reader.h"

OutsideReaders LinkedReaders()
{
    return {[](const std::string& module, PictureFormat format, ByteSource& source, Size visible) {
        if (module == "tiff")
            return ReadTiffTopLeft(source, visible, kDecodeBudget);
        if (module == "qtbridge")
            return ReadWithQt(format, source, visible, kDecodeBudget);
        throw PictureFault("no module " + module + " is linked in");
    }};
}
