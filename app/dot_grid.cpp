/*
 * Keeps one colour value per dot and paints the whole grid from that store. Writes arrive through
 * DotArray, which checks the member and hands out a DotShape that calls SetFill. Storing a colour
 * requests no repaint, so Refresh has to follow a batch of writes.
 */
#include "app/dot_grid.h"

#include <QPainter>

#include "base/errors.h"

namespace {

QColor FromColourValue(std::uint32_t value)
{
    // Red is the low byte, unlike in QRgb: 0x0000C000 gives red 0, green 192, blue 0.
    return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                  static_cast<int>((value >> 16) & 0xFF));
}

}  // namespace

DotGrid::DotGrid(QWidget* parent) : QWidget(parent)
{
    for (auto& row : fill_)
        row.fill(kStartFill);
    // The last dot needs its full 9 pixels, not just the pitch: 8 * 139 + 9 = 1121 wide and 8 * 15
    // + 9 = 129 high.
    setFixedSize(kPitch * (kMembers - 1) + kDotSize, kPitch * (kRows - 1) + kDotSize);
}

void DotGrid::SetFill(int row, int member, std::uint32_t colour)
{
    fill_.at(static_cast<std::size_t>(row)).at(static_cast<std::size_t>(member)) = colour;
}

std::uint32_t DotGrid::Fill(int row, int member) const
{
    return fill_.at(static_cast<std::size_t>(row)).at(static_cast<std::size_t>(member));
}

void DotGrid::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The outlines of all dots together cover every eighth line across and
    // down, so one fill draws them and each dot adds its 7 x 7 interior.
    painter.fillRect(rect(), palette().color(QPalette::WindowText));
    for (int row = 0; row < kRows; ++row)
        for (int member = 0; member < kMembers; ++member)
            painter.fillRect(kPitch * member + 1, kPitch * row + 1, kDotSize - 2, kDotSize - 2,
                             FromColourValue(fill_[static_cast<std::size_t>(row)][static_cast<std::size_t>(member)]));
}

DotShape DotArray::operator()(std::int16_t member) const
{
    if (member < 0 || member >= DotGrid::kMembers)
        throw SubscriptError();
    return DotShape(grid_, row_, member);
}
