/*
 * Sends the module name "tiff" to the linked-in ReadTiff and answers any other name with a
 * PictureFault.
 */
#include "linked_readers.h"

#include "input/picture_fault.h"
#include "tiff/tiff_reader.h"

OutsideReaders LinkedReaders()
{
    return {[](const std::string& module, PictureFormat, ByteSource& source, RowSink& sink, const Limits& limits) {
        if (module == "tiff")
            return ReadTiff(source, sink, limits);
        throw PictureFault("no module " + module + " is linked in");
    }};
}
