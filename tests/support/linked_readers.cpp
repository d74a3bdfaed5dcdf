#include "linked_readers.h"

#include "qtbridge/qt_reader.h"
#include "tiff/tiff_reader.h"

OutsideReaders LinkedReaders()
{
    return {[](ByteSource& source, Size visible) { return ReadTiffTopLeft(source, visible, kDecodeBudget); },
            [](PictureFormat format, ByteSource& source, Size visible) {
                return ReadWithQt(format, source, visible, kDecodeBudget);
            }};
}
