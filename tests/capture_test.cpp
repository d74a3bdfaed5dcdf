/*
 * Tests a capture that leaves its pixels in the shared Module1::PixelBuffer and returns only the
 * bitmap header. Views held in memory stand in for the window's, so pixels and failures can be set
 * up directly. The checks follow the pixels from the source view into the buffer and on to the
 * copy view. Since the buffer outlives a single capture, the tests also check that a failed one
 * leaves the previous contents in place.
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
    MemoryView(int width, int height, std::uint8_t fill = 0) : bitmap_(width, height, fill) {}

    // Make the interior disagree with the bitmap, so that the transfers refuse it.
    void ReportInterior(float width, float height)
    {
        // Only the reported size changes; the bitmap keeps its real dimensions, and that
        // difference is what makes a transfer fail.
        reportedWidth_ = width;
        reportedHeight_ = height;
    }
    void SetPixel(int x, int y, std::uint8_t blue, std::uint8_t green, std::uint8_t red)
    {
        // The bitmap is stored row by row, so y is scaled by the width before the four bytes a
        // pixel are applied.
        std::uint8_t* p = bitmap_.MutableBits() + 4 * (y * bitmap_.Width() + x);
        p[0] = blue;
        p[1] = green;
        p[2] = red;
    }
    const std::vector<std::uint8_t>& Pixels() const { return bitmap_.pixels; }
    int shown = 0;

    // Zero counts as a reported size; only a negative value falls back to the bitmap.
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
        // No padding is needed, as rows of four-byte pixels already end on a four-byte boundary.
        std::int32_t BytesPerLine() const override { return 4 * width; }
        const std::uint8_t* Bits() const override { return pixels.data(); }
        std::uint8_t* MutableBits() override { return pixels.data(); }
        int width;
        int height;
        std::vector<std::uint8_t> pixels;
    };

    DeviceContext dc_;
    MemoryBitmap bitmap_;
    float reportedWidth_ = -1;
    float reportedHeight_ = -1;
};

// The buffer is shared by the whole program, so it is emptied before and after each test;
// otherwise a capture from one test could satisfy or upset the checks of the next.
class CaptureTest : public ::testing::Test {
protected:
    void SetUp() override { Module1::PixelBuffer.reset(); }
    void TearDown() override { Module1::PixelBuffer.reset(); }
};

}  // namespace

TEST_F(CaptureTest, SourceViewFiguresAndLayout)
{
    MemoryView from(461, 61), to(461, 61);
    const BITMAPINFO bmi = CaptureInterior(from, to);

    unsigned char bytes[44];
    // Copying the bytes out allows reads at any offset without aliasing or alignment trouble.
    std::memcpy(bytes, &bmi, sizeof bytes);
    const auto u32 = [&](int offset) {
        std::uint32_t v;
        std::memcpy(&v, bytes + offset, 4);
        return v;
    };
    EXPECT_EQ(u32(0), 40u);
    EXPECT_EQ(static_cast<std::int32_t>(u32(4)), 461);
    EXPECT_EQ(static_cast<std::int32_t>(u32(8)), -61);
    EXPECT_EQ(u32(12), 1u | (32u << 16));  // biPlanes, then biBitCount
    EXPECT_EQ(u32(16), 0u);
    // The size covers the view's 61 rows only, although the buffer below has 62.
    EXPECT_EQ(u32(20), 112484u);  // 1,844 bytes a row x 61 rows
    for (int offset = 24; offset < 44; offset += 4)
        EXPECT_EQ(u32(offset), 0u) << "offset " << offset;

    // Dereferencing relies on the capture above having filled the buffer, which SetUp had emptied.
    PixelArray& buffer = *Module1::PixelBuffer;
    EXPECT_EQ(buffer.Channels(), 4);
    EXPECT_EQ(buffer.Columns(), 461);
    EXPECT_EQ(buffer.Rows(), 62);
    EXPECT_EQ(buffer.size(), 114328u);
    EXPECT_EQ(&buffer(1, 140, 16) - buffer.data(), 28216);
    // The last element: 3 + 4 x 460 + 1844 x 61 = 114327, one less than the size.
    EXPECT_EQ(&buffer(4, 461, 62) - buffer.data(), 114327);
    EXPECT_EQ(to.shown, 1);
}

TEST_F(CaptureTest, PixelsArriveBlueFirstAndTheCopyViewGetsThem)
{
    MemoryView from(461, 61), to(461, 61, 0x55);
    from.SetPixel(0, 0, 0, 128, 255);  // red 255, green 128, blue 0
    // Zero-based (139, 15) in the view is (140, 16) in the array, whose subscripts start at one.
    from.SetPixel(139, 15, 200, 10, 20);
    from.SetPixel(460, 60, 1, 2, 3);
    CaptureInterior(from, to);

    const PixelArray& buffer = *Module1::PixelBuffer;
    EXPECT_EQ(buffer(1, 1, 1), 0);
    EXPECT_EQ(buffer(2, 1, 1), 128);
    EXPECT_EQ(buffer(3, 1, 1), 255);
    EXPECT_EQ(buffer(1, 140, 16), 200);
    EXPECT_EQ(buffer(3, 461, 61), 3);
    // Row 62 has no counterpart in the view, so it must still hold zeros after the transfer.
    for (int x = 1; x <= 461; ++x)
        for (int c = 1; c <= 4; ++c)
            ASSERT_EQ(buffer(c, x, 62), 0) << "spare row, column " << x;
    EXPECT_EQ(to.Pixels(), from.Pixels());
    EXPECT_EQ(0, std::memcmp(buffer.data(), to.Pixels().data(), to.Pixels().size()));
}

TEST_F(CaptureTest, EveryCaptureStartsFromAFreshBlock)
{
    MemoryView bright(461, 61, 0xFF), to(461, 61);
    CaptureInterior(bright, to);
    ASSERT_EQ((*Module1::PixelBuffer)(1, 1, 1), 0xFF);

    // Smaller than the first view, so a buffer that kept its old size would fail the column and
    // row checks.
    MemoryView dark(300, 20, 0x00), smallTo(300, 20);
    CaptureInterior(dark, smallTo);
    const PixelArray& buffer = *Module1::PixelBuffer;
    EXPECT_EQ(buffer.Columns(), 300);
    EXPECT_EQ(buffer.Rows(), 21);
    for (std::size_t i = 0; i < buffer.size(); ++i)
        ASSERT_EQ(buffer.data()[i], 0) << "byte " << i;
    // Column 301 was valid in the 461-wide capture; the bounds must follow the new one.
    EXPECT_THROW(buffer(1, 301, 1), SubscriptError);
}

TEST_F(CaptureTest, TooWideViewOverflowsBeforeAnythingChanges)
{
    MemoryView first(461, 61, 0x42), to(461, 61, 0x42);
    CaptureInterior(first, to);
    // Remembering the address lets the test tell an untouched buffer from one that was reallocated
    // with the same contents.
    const std::uint8_t* block = Module1::PixelBuffer->data();

    MemoryView wide(8192, 2, 0x11), wideTo(8192, 2, 0x77);
    // A row of 8192 pixels takes 32768 bytes, past the signed 16-bit limit of 32767. The exception
    // must come before the buffer is replaced, which the next three checks confirm.
    EXPECT_THROW(CaptureInterior(wide, wideTo), OverflowError);
    EXPECT_EQ(Module1::PixelBuffer->data(), block);
    EXPECT_EQ(Module1::PixelBuffer->Columns(), 461);
    EXPECT_EQ((*Module1::PixelBuffer)(1, 1, 1), 0x42);
    EXPECT_EQ(wideTo.shown, 0);
    EXPECT_EQ(wideTo.Pixels().front(), 0x77);

    MemoryView widest(8191, 2, 0x11), widestTo(8191, 2);
    // One pixel less gives 32764 bytes a row, and two rows of that are accepted.
    EXPECT_EQ(CaptureInterior(widest, widestTo).bmiHeader.biSizeImage, 32764u * 2);
}

TEST_F(CaptureTest, FailedReadIsAnErrorAndKeepsThePreviousCapture)
{
    // The three fills differ, so each later check can tell whose pixels it sees: 0x42 from the
    // first capture, 0x99 from the failed source, 0x33 from the untouched copy.
    MemoryView first(461, 61, 0x42), to(461, 61, 0x42);
    CaptureInterior(first, to);

    MemoryView mismatched(461, 61, 0x99), mismatchedTo(461, 61, 0x33);
    mismatched.ReportInterior(462, 61);  // the bitmap is not the interior's size
    EXPECT_THROW(CaptureInterior(mismatched, mismatchedTo), CaptureReadError);
    // Still the first capture's value, so the failed read did not publish its block.
    EXPECT_EQ((*Module1::PixelBuffer)(1, 1, 1), 0x42);
    EXPECT_EQ(mismatchedTo.shown, 0);
    EXPECT_EQ(mismatchedTo.Pixels().front(), 0x33);
}

TEST_F(CaptureTest, ViewWithoutInteriorIsASubscriptError)
{
    MemoryView empty(0, 61), to(0, 61);
    EXPECT_THROW(CaptureInterior(empty, to), SubscriptError);
    // With no earlier capture to keep, the failure leaves the buffer empty.
    EXPECT_FALSE(Module1::PixelBuffer.has_value());
    try {
        // Asking for the pixels of an empty buffer raises the same error as a bad subscript.
        Module1::CapturedPixels();
        FAIL();
    } catch (const SubscriptError& error) {
        EXPECT_STREQ(error.what(), "Subscript out of range");
    }
}

TEST(PixelArray, EveryAccessChecksItsSubscripts)
{
    PixelArray buffer(4, 3, 2);
    // Array dimensions are 4, 3 and 2; each entry breaks a single bound, with zero invalid because
    // counting starts at one.
    const struct {
        int c, x, y;
    } outside[] = {{0, 1, 1}, {5, 1, 1}, {1, 0, 1}, {1, 4, 1}, {1, 1, 0}, {1, 1, 3}};
    for (const auto& s : outside)
        EXPECT_THROW(buffer(s.c, s.x, s.y), SubscriptError) << s.c << "," << s.x << "," << s.y;
    buffer(4, 3, 2) = 7;
    // The highest valid subscripts reach the last of the 24 bytes.
    EXPECT_EQ(buffer.data()[buffer.size() - 1], 7);
    EXPECT_EQ(PixelArray::Offset(2, 3, 2, 4, 3), 1u + 8u + 12u);
}
