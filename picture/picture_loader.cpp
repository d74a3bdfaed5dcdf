/*
 * Loads a picture from a path or from bytes in memory by sniffing the format and calling the
 * matching reader. LoadPicture reads the input and then goes through DecodePicture, as a caller
 * who already holds the bytes does. Input and picture faults both come out as LoadError, worded
 * with the name the caller gave.
 */
#include "picture/picture_loader.h"

#include "picture/bmp_reader.h"
#include "picture/gif_reader.h"
#include "picture/input_file.h"
#include "picture/jpeg_reader.h"
#include "picture/picture_fault.h"
#include "picture/png_reader.h"
#include "picture/tiff_reader.h"
#include "picture/webp_reader.h"

namespace {

[[noreturn]] void Refuse(const std::string& name, const std::string& reason)
{
    throw LoadError("Cannot load " + name + ": " + reason);
}

Picture Decode(const std::uint8_t* data, std::size_t size, Size visible, const OtherFormatReader& others)
{
    if (size == 0)
        throw PictureFault("the file is empty");
    RefuseNonPicture(data, size);
    switch (const PictureFormat format = SniffPictureFormat(data, size)) {
    case PictureFormat::Png: return ReadPngTopLeft(data, size, visible, kDecodeBudget);
    case PictureFormat::Jpeg: return ReadJpegTopLeft(data, size, visible, kDecodeBudget);
    case PictureFormat::Tiff: return ReadTiffTopLeft(data, size, visible, kDecodeBudget);
    case PictureFormat::WebP: return ReadWebpTopLeft(data, size, visible);
    case PictureFormat::Gif: return ReadGifTopLeft(data, size, visible, kDecodeBudget);
    case PictureFormat::Bmp: return ReadBmpTopLeft(data, size, visible);
    // Unknown data was refused above, so this branch meets recognised formats that have no case
    // here. They go to `others`, or are refused when it is empty.
    default:
        if (!others)
            throw PictureFault(std::string(DisplayName(format)) + " is not read here");
        return others(format, data, size, visible);
    }
}

}  // namespace

// Serves both as the check ReadInput runs on the first bytes, where `size` may be far less than
// the file's, and as Decode's test of the whole data.
void RefuseNonPicture(const std::uint8_t* data, std::size_t size)
{
    if (SniffPictureFormat(data, size) == PictureFormat::Unknown)
        throw PictureFault(std::string("not a picture in a format this program reads (") + kReadableFormats + ")");
}

Picture DecodePicture(const std::uint8_t* data, std::size_t size, const std::string& name, Size visible,
                      const OtherFormatReader& others)
{
    try {
        return Decode(data, size, visible, others);
    } catch (const PictureFault& fault) {
        Refuse(name, fault.what());
    }
}

Picture LoadPicture(const std::string& path, const std::string& name, Size visible, const OtherFormatReader& others)
{
    std::vector<std::uint8_t> bytes;
    try {
        bytes = ReadInput(path, kDecodeBudget, RefuseNonPicture);
    } catch (const InputError& error) {
        Refuse(name, error.what());
    } catch (const PictureFault& fault) {
        // RefuseNonPicture runs inside ReadInput, so its PictureFault arrives here and not in
        // DecodePicture.
        Refuse(name, fault.what());
    }
    return DecodePicture(bytes.data(), bytes.size(), name, visible, others);
}
