/*
 * Tests the capture of one picture view into a pixel block and on into a second view, using views
 * that live in plain memory. CaptureInterior returns the bitmap header together with the block, so
 * each test examines its own result. On success the copy view holds the source's pixels and is
 * shown once; the failure tests check that it was not shown. The transfer function and the
 * one-based pixel array are also tested on their own.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "capture/capture.h"
#include "capture/pixel_buffer.h"

namespace {

// A picture view without any toolkit: a block of 32-bit pixels.
class MemoryView : public CaptureView {
public:
    // The fill goes into all four bytes of each pixel, so a test can recognise untouched contents
    // by a single value.
    MemoryView(int width, int height, std::uint8_t fill = 0) : bitmap_(width, height, fill) { }

    // Make the interior disagree with the bitmap, so that the transfers refuse it.
    void ReportInterior(float width, float height)
    {
        reportedWidth_ = width;
        reportedHeight_ = height;
    }
    void SetPixel(int x, int y, std::uint8_t blue, std::uint8_t green, std::uint8_t red)
    {
        // Rows follow each other without padding, four bytes a pixel. For (139, 15) in a 461-wide
        // view the offset is 4 x (15 x 461 + 139) = 28216, the same byte that the array addresses
        // as (1, 140, 16). The fourth byte keeps its fill.
        std::uint8_t* p = bitmap_.MutableBits() + 4 * (y * bitmap_.Width() + x);
        p[0] = blue;
        p[1] = green;
        p[2] = red;
    }
    const std::vector<std::uint8_t>& Pixels() const { return bitmap_.pixels; }
    // Counts the ShowImage calls, which tells a test whether a capture got as far as displaying
    // the copy.
    int shown = 0;

    float InteriorWidth() const override { return reportedWidth_ >= 0 ? reportedWidth_ : float(bitmap_.Width()); }
    float InteriorHeight() const override { return reportedHeight_ >= 0 ? reportedHeight_ : float(bitmap_.Height()); }
    HDC hDC() override { return &dc_; }
    HBITMAP Image() override { return &bitmap_; }
    void ShowImage() override { ++shown; }

private:
    struct MemoryBitmap : Bitmap {
        MemoryBitmap(int w, int h, std::uint8_t fill)
            : width(w), height(h), pixels(std::size_t(4) * std::size_t(w) * std::size_t(h), fill)
        {
        }
        std::int32_t Width() const override { return width; }
        std::int32_t Height() const override { return height; }
        std::int32_t BytesPerLine() const override { return 4 * width; }
        const std::uint8_t* Bits() const override { return pixels.data(); }
        std::uint8_t* MutableBits() override { return pixels.data(); }
        int width;
        int height;
        std::vector<std::uint8_t> pixels;
    };

    DeviceContext dc_;
    MemoryBitmap bitmap_;
    // A negative value means that nothing was reported, and the interior then takes the bitmap's
    // own size.
    float reportedWidth_ = -1;
    float reportedHeight_ = -1;
};

}  // namespace

TEST(Capture, SourceViewFiguresAndLayout)
{
    MemoryView from(461, 61), to(461, 61);
    const Capture capture = CaptureInterior(from, to);
    const BITMAPINFO& bmi = capture.header;

    // 40 bytes of header and one four-byte colour entry. Reading them by offset checks the memory
    // layout itself, not just the named fields.
    unsigned char bytes[44];
    std::memcpy(bytes, &bmi, sizeof bytes);
    const auto u32 = [&](int offset) {
        std::uint32_t v;
        std::memcpy(&v, bytes + offset, 4);
        return v;
    };
    EXPECT_EQ(u32(0), 40u);
    EXPECT_EQ(static_cast<std::int32_t>(u32(4)), 461);
    // A negative height marks the rows as running from the top down.
    EXPECT_EQ(static_cast<std::int32_t>(u32(8)), -61);
    EXPECT_EQ(u32(12), 1u | (32u << 16));  // biPlanes, then biBitCount
    EXPECT_EQ(u32(16), 0u);
    EXPECT_EQ(u32(20), 112484u);  // 1,844 bytes a row x 61 rows
    for (int offset = 24; offset < 44; offset += 4)
        EXPECT_EQ(u32(offset), 0u) << "offset " << offset;

    PixelArray buffer = capture.pixels;
    EXPECT_EQ(buffer.Channels(), 4);
    EXPECT_EQ(buffer.Columns(), 461);
    // The block has one row more than the view's 61. That spare row is not counted in the image
    // size above: 4 x 461 x 62 = 114328 bytes against 112484.
    EXPECT_EQ(buffer.Rows(), 62);
    EXPECT_EQ(buffer.size(), 114328u);
    // Subscripts start at one and the channel varies fastest: 0 + 4 x 139 + 1844 x 15 = 28216.
    EXPECT_EQ(&buffer(1, 140, 16) - buffer.data(), 28216);
    EXPECT_EQ(&buffer(4, 461, 62) - buffer.data(), 114327);
    EXPECT_EQ(to.shown, 1);
}

TEST(Capture, PixelsArriveBlueFirstAndTheCopyViewGetsThem)
{
    // The copy starts with a different fill, so equal pixels afterwards can only come from the
    // transfer.
    MemoryView from(461, 61), to(461, 61, 0x55);
    from.SetPixel(0, 0, 0, 128, 255);  // red 255, green 128, blue 0
    from.SetPixel(139, 15, 200, 10, 20);
    from.SetPixel(460, 60, 1, 2, 3);
    const PixelArray buffer = CaptureInterior(from, to).pixels;
    EXPECT_EQ(buffer(1, 1, 1), 0);
    EXPECT_EQ(buffer(2, 1, 1), 128);
    EXPECT_EQ(buffer(3, 1, 1), 255);
    EXPECT_EQ(buffer(1, 140, 16), 200);
    EXPECT_EQ(buffer(3, 461, 61), 3);
    for (int x = 1; x <= 461; ++x)
        for (int c = 1; c <= 4; ++c)
            ASSERT_EQ(buffer(c, x, 62), 0) << "spare row, column " << x;
    EXPECT_EQ(to.Pixels(), from.Pixels());
    // The array's leading bytes match the view's byte for byte, because both store 1844 bytes a
    // row; the spare row lies beyond the compared length.
    EXPECT_EQ(0, std::memcmp(buffer.data(), to.Pixels().data(), to.Pixels().size()));
}

TEST(Capture, EveryCaptureStartsFromAFreshBlock)
{
    MemoryView bright(461, 61, 0xFF), to(461, 61);
    ASSERT_EQ(CaptureInterior(bright, to).pixels(1, 1, 1), 0xFF);

    MemoryView dark(300, 20, 0x00), smallTo(300, 20);
    const PixelArray buffer = CaptureInterior(dark, smallTo).pixels;
    EXPECT_EQ(buffer.Columns(), 300);
    EXPECT_EQ(buffer.Rows(), 21);
    // The loop covers the spare row too, the last 1200 of the 25200 bytes, where no view pixel
    // lands and leftovers from the bright capture would show.
    for (std::size_t i = 0; i < buffer.size(); ++i)
        ASSERT_EQ(buffer.data()[i], 0) << "byte " << i;
    EXPECT_THROW(buffer(1, 301, 1), SubscriptError);
}

TEST(Capture, TooWideViewOverflowsBeforeAnythingChanges)
{
    // 8192 pixels need 32768 bytes a row, one more than a signed 16-bit integer holds.
    MemoryView wide(8192, 2, 0x11), wideTo(8192, 2, 0x77);
    EXPECT_THROW(CaptureInterior(wide, wideTo), OverflowError);
    EXPECT_EQ(wideTo.shown, 0);
    EXPECT_EQ(wideTo.Pixels().front(), 0x77);

    // The widest view that fits: 8191 x 4 = 32764 bytes a row.
    MemoryView widest(8191, 2, 0x11), widestTo(8191, 2);
    EXPECT_EQ(CaptureInterior(widest, widestTo).header.bmiHeader.biSizeImage, 32764u * 2);
}

TEST(Capture, FailedTransfersAreErrors)
{
    MemoryView mismatched(461, 61, 0x99), mismatchedTo(461, 61, 0x33);
    mismatched.ReportInterior(462, 61);  // the bitmap is not the interior's size
    EXPECT_THROW(CaptureInterior(mismatched, mismatchedTo), CaptureReadError);
    EXPECT_EQ(mismatchedTo.shown, 0);
    EXPECT_EQ(mismatchedTo.Pixels().front(), 0x33);

    // Reading succeeds here, since the source agrees with its own interior; it is the 300-wide
    // target that cannot take a 461-wide block.
    MemoryView good(461, 61), narrowTo(300, 61, 0x33);
    EXPECT_THROW(CaptureInterior(good, narrowTo), CaptureWriteError);
    EXPECT_EQ(narrowTo.shown, 0);
}

TEST(Dib, TransfersServeOnlyTopDown32BitBlocks)
{
    MemoryView view(4, 3);
    // Each blue value encodes its place as 10 x row + column, so the first byte of a block reveals
    // which line it began with.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x)
            view.SetPixel(x, y, std::uint8_t(10 * y + x), 0, 0);
    const struct {
        const char* name;
        void (*change)(BITMAPINFOHEADER&);
        std::uint32_t start, lines;
        std::int32_t copied;
    } cases[] = {
        {"whole", [](BITMAPINFOHEADER&) {}, 0, 3, 3},
        {"from line 1, more asked than there are", [](BITMAPINFOHEADER&) {}, 1, 5, 2},
        {"past the last line", [](BITMAPINFOHEADER&) {}, 3, 1, 0},
        {"bottom-up", [](BITMAPINFOHEADER& h) { h.biHeight = 3; }, 0, 3, 0},
        {"24 bits", [](BITMAPINFOHEADER& h) { h.biBitCount = 24; }, 0, 3, 0},
        {"another width", [](BITMAPINFOHEADER& h) { h.biWidth = 5; }, 0, 3, 0},
        {"compressed", [](BITMAPINFOHEADER& h) { h.biCompression = 1; }, 0, 3, 0},
    };
    for (const auto& c : cases) {
        BITMAPINFO bmi{};
        bmi.bmiHeader.biSize = 40;
        bmi.bmiHeader.biWidth = 4;
        bmi.bmiHeader.biHeight = -3;
        bmi.bmiHeader.biPlanes = 1;
        bmi.bmiHeader.biBitCount = 32;
        c.change(bmi.bmiHeader);
        // Room for exactly 4 x 3 pixels of four bytes, prefilled with a value that no pixel of the
        // view has.
        std::vector<std::uint8_t> block(48, 0xEE);
        EXPECT_EQ(GetDIBits(view.hDC(), view.Image(), c.start, c.lines, block.data(), &bmi, DIB_RGB_COLORS), c.copied)
            << c.name;
        // The block starts at the first line asked for, and is untouched when nothing is copied.
        EXPECT_EQ(block[0], c.copied > 0 ? 10 * c.start : 0xEEu) << c.name;
    }
}

TEST(Capture, ViewWithoutInteriorIsASubscriptError)
{
    MemoryView empty(0, 61), to(0, 61);
    try {
        CaptureInterior(empty, to);
        FAIL();
    } catch (const SubscriptError& error) {
        EXPECT_STREQ(error.what(), "Subscript out of range");
    }
}

TEST(PixelArray, EveryAccessChecksItsSubscripts)
{
    PixelArray buffer(4, 3, 2);
    const struct {
        // One subscript at a time goes just below or just above its range, while the other two
        // stay valid.
        int c, x, y;
    } outside[] = {{0, 1, 1}, {5, 1, 1}, {1, 0, 1}, {1, 4, 1}, {1, 1, 0}, {1, 1, 3}};
    for (const auto& s : outside)
        EXPECT_THROW(buffer(s.c, s.x, s.y), SubscriptError) << s.c << "," << s.x << "," << s.y;
    buffer(4, 3, 2) = 7;
    EXPECT_EQ(buffer.data()[buffer.size() - 1], 7);
    // (2 - 1) + 4 x (3 - 1) + 4 x 3 x (2 - 1) = 21, with 4 channels and 3 columns as the strides.
    EXPECT_EQ(PixelArray::Offset(2, 3, 2, 4, 3), 1u + 8u + 12u);
}
