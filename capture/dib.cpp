/*
 * Copies whole scan lines between a bitmap and a caller's pixel block, in either direction. Both
 * entry points first pass their arguments to Plan, which answers with zero lines to refuse, or
 * with a row size, first row and line count that stay inside the bitmap. One memcpy then moves the
 * lines, and their number is returned.
 */
#include "capture/dib.h"

#include <cstddef>
#include <cstring>

namespace {

struct Transfer {
    std::size_t rowBytes = 0;
    std::int32_t firstRow = 0;
    std::int32_t lines = 0;  // 0: refuse
};

// Checks everything the copy relies on. Only what the capture uses is
// served: a top-down 32-bit block over a bitmap whose rows have no gaps.
Transfer Plan(HDC hdc, const Bitmap* bitmap, std::uint32_t start, std::uint32_t cLines, const void* bits,
              const BITMAPINFO* info, std::uint32_t usage)
{
    Transfer plan;
    if (hdc == nullptr || bitmap == nullptr || bits == nullptr || info == nullptr || usage != DIB_RGB_COLORS)
        return plan;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    if (h.biSize != sizeof(BITMAPINFOHEADER) || h.biPlanes != 1 || h.biBitCount != 32 || h.biCompression != BI_RGB
        || h.biWidth != bitmap->Width() || h.biWidth <= 0 || h.biHeight >= 0)
        return plan;
    // Widened before negating, because the lowest 32-bit height has no positive 32-bit
    // counterpart.
    const std::int64_t height = -static_cast<std::int64_t>(h.biHeight);
    if (height != bitmap->Height() || bitmap->BytesPerLine() != 4 * static_cast<std::int64_t>(h.biWidth))
        return plan;
    // Keeps available at 1 or more below, so the subtraction cannot go negative.
    if (start >= height)
        return plan;
    const std::int64_t available = height - start;
    // With 16 rows, start 10 and cLines 20, available is 6 and 6 lines are copied. A cLines of 0
    // ends as 0, the same answer as a refusal.
    plan.lines = static_cast<std::int32_t>(cLines < available ? cLines : available);
    plan.rowBytes = 4 * static_cast<std::size_t>(h.biWidth);
    plan.firstRow = static_cast<std::int32_t>(start);
    return plan;
}

}  // namespace

std::int32_t GetDIBits(HDC hdc, HBITMAP hbm, std::uint32_t start, std::uint32_t cLines, void* lpvBits,
                       BITMAPINFO* lpbmi, std::uint32_t usage)
{
    const Transfer plan = Plan(hdc, hbm, start, cLines, lpvBits, lpbmi, usage);
    if (plan.lines == 0)
        return 0;
    // Row start lands at the first byte of the caller's block, so the block needs room only for
    // the lines copied.
    std::memcpy(lpvBits, hbm->Bits() + plan.rowBytes * static_cast<std::size_t>(plan.firstRow),
                plan.rowBytes * static_cast<std::size_t>(plan.lines));
    return plan.lines;
}

std::int32_t SetDIBits(HDC hdc, HBITMAP hbm, std::uint32_t start, std::uint32_t cLines, const void* lpvBits,
                       const BITMAPINFO* lpbmi, std::uint32_t usage)
{
    const Transfer plan = Plan(hdc, hbm, start, cLines, lpvBits, lpbmi, usage);
    if (plan.lines == 0)
        return 0;
    std::memcpy(hbm->MutableBits() + plan.rowBytes * static_cast<std::size_t>(plan.firstRow), lpvBits,
                plan.rowBytes * static_cast<std::size_t>(plan.lines));
    return plan.lines;
}
