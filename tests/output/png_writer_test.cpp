#include <gtest/gtest.h>

#include <algorithm>
#include <png.h>

#include "output/atomic_file.h"
#include "output/png_writer.h"

// A PNG that libpng refuses to make is a write error of one line with libpng's reason, as a
// failed write of a file is, never an internal one; a PNG it makes reads back as given.
TEST(PngWriter, RefusedPictureIsAWriteError)
{
    // libpng's warnings name the fault of each, its one error all of them.
    const struct {
        int width, height;
    } cases[] = {{0, 16}, {140, 0}, {2000000, 1}};
    for (const auto& c : cases) {
        const std::vector<std::uint8_t> rgb(std::size_t(3) * std::size_t(std::max(c.width, 1)), 0);
        try {
            EncodeRgbPng(c.width, c.height, rgb);
            ADD_FAILURE() << c.width << " x " << c.height << " was written";
        } catch (const WriteError& error) {
            EXPECT_EQ(error.Kind(), ErrorKind::WriteFailed);
            EXPECT_EQ(std::string(error.what()), "cannot write the PNG picture: Invalid IHDR data");
        }
    }

    // 3 x 2 pixels of known values, read back by libpng's own reader.
    const std::vector<std::uint8_t> rgb{1, 2, 3, 40, 50, 60, 255, 0, 128, 7, 8, 9, 0, 0, 0, 200, 100, 50};
    const std::string bytes = EncodeRgbPng(3, 2, rgb);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()));
    image.format = PNG_FORMAT_RGB;
    ASSERT_EQ(image.width, 3u);
    ASSERT_EQ(image.height, 2u);
    std::vector<std::uint8_t> read(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, read.data(), 0, nullptr));
    EXPECT_EQ(read, rgb);
}
