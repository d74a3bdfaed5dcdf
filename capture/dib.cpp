#include "capture/dib.h"

#include <cstddef>
#include <cstring>

namespace {

struct Transfer {
    std::size_t rowBytes = 0;
    std::int32_t firstRow = 0;  // bitmap row of the block's first row
    std::int32_t lines = 0;
    bool topDown = true;
};

// Checks everything the copy relies on; lines == 0 means refuse.
Transfer Plan(HDC hdc, const Bitmap* bitmap, std::uint32_t start, std::uint32_t cLines, const void* bits,
              const BITMAPINFO* info, std::uint32_t usage)
{
    Transfer plan;
    if (hdc == nullptr || bitmap == nullptr || bits == nullptr || info == nullptr || usage != DIB_RGB_COLORS)
        return plan;
    const BITMAPINFOHEADER& h = info->bmiHeader;
    if (h.biSize != sizeof(BITMAPINFOHEADER) || h.biPlanes != 1 || h.biBitCount != 32
        || h.biCompression != BI_RGB || h.biWidth != bitmap->Width() || h.biWidth <= 0 || h.biHeight == 0)
        return plan;
    const std::int64_t height = h.biHeight < 0 ? -static_cast<std::int64_t>(h.biHeight) : h.biHeight;
    if (height != bitmap->Height() || bitmap->BytesPerLine() < 4 * h.biWidth)
        return plan;
    if (start >= height)
        return plan;
    const std::int64_t available = height - start;
    plan.lines = static_cast<std::int32_t>(cLines < available ? cLines : available);
    plan.rowBytes = 4 * static_cast<std::size_t>(h.biWidth);
    plan.topDown = h.biHeight < 0;
    plan.firstRow = static_cast<std::int32_t>(start);
    return plan;
}

// Block row i of a top-down block is bitmap row firstRow + i; a bottom-up
// block counts its rows from the bitmap's bottom.
std::size_t BitmapRow(const Transfer& plan, std::int32_t i, std::int32_t height)
{
    const std::int32_t row = plan.firstRow + i;
    return static_cast<std::size_t>(plan.topDown ? row : height - 1 - row);
}

}  // namespace

std::int32_t GetDIBits(HDC hdc, HBITMAP hbm, std::uint32_t start, std::uint32_t cLines, void* lpvBits,
                       BITMAPINFO* lpbmi, std::uint32_t usage)
{
    const Transfer plan = Plan(hdc, hbm, start, cLines, lpvBits, lpbmi, usage);
    if (plan.lines == 0)
        return 0;
    auto* out = static_cast<std::uint8_t*>(lpvBits);
    const auto stride = static_cast<std::size_t>(hbm->BytesPerLine());
    if (plan.topDown && stride == plan.rowBytes) {
        std::memcpy(out, hbm->Bits() + stride * static_cast<std::size_t>(plan.firstRow),
                    plan.rowBytes * static_cast<std::size_t>(plan.lines));
        return plan.lines;
    }
    for (std::int32_t i = 0; i < plan.lines; ++i)
        std::memcpy(out + plan.rowBytes * static_cast<std::size_t>(i),
                    hbm->Bits() + stride * BitmapRow(plan, i, hbm->Height()), plan.rowBytes);
    return plan.lines;
}

std::int32_t SetDIBits(HDC hdc, HBITMAP hbm, std::uint32_t start, std::uint32_t cLines, const void* lpvBits,
                       const BITMAPINFO* lpbmi, std::uint32_t usage)
{
    const Transfer plan = Plan(hdc, hbm, start, cLines, lpvBits, lpbmi, usage);
    if (plan.lines == 0)
        return 0;
    const auto* in = static_cast<const std::uint8_t*>(lpvBits);
    const auto stride = static_cast<std::size_t>(hbm->BytesPerLine());
    std::uint8_t* bits = hbm->MutableBits();
    if (plan.topDown && stride == plan.rowBytes) {
        std::memcpy(bits + stride * static_cast<std::size_t>(plan.firstRow), in,
                    plan.rowBytes * static_cast<std::size_t>(plan.lines));
        return plan.lines;
    }
    for (std::int32_t i = 0; i < plan.lines; ++i)
        std::memcpy(bits + stride * BitmapRow(plan, i, hbm->Height()),
                    in + plan.rowBytes * static_cast<std::size_t>(i), plan.rowBytes);
    return plan.lines;
}
