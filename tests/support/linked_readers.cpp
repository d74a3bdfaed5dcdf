#include "linked_readers.h"

#include "qtbridge/qt_reader.h"
#include "tiff/tiff_reader.h"

OutsideReaders LinkedReaders()
{
    return {[](ByteSource& source, Size visible) { return ReadTiffTopLeft(source, visible, kDecodeBudget); },
            [](PictureFormat format, const std::uint8_t* data, std::size_t size, Size visible) {
                return ReadWithQt(format, data, size, visible, kDecodeBudget);
            }};
}
