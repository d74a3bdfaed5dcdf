#pragma once

#include <QWidget>
#include <array>
#include <cstdint>

// The 16 x 140 dots of the display, painted by this one widget. Dot (row N,
// member i) is a 9 x 9 square at (8 i, 8 N): neighbours share their outline.
class DotGrid : public QWidget {
public:
    static constexpr int kRows = 16;
    static constexpr int kMembers = 140;
    static constexpr int kPitch = 8;
    static constexpr int kDotSize = 9;
    // Green, as a colour value with red in the low byte.
    static constexpr std::uint32_t kStartFill = 0x0000C000;

    explicit DotGrid(QWidget* parent);

    // Stores the fill of one dot (colour value 0x00BBGGRR); paints nothing.
    void SetFill(int row, int member, std::uint32_t colour);
    std::uint32_t Fill(int row, int member) const;
    // One repaint after a whole update.
    void Refresh() { update(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::array<std::array<std::uint32_t, kMembers>, kRows> fill_;
};

// A dot of the grid, as the preview sets it.
class DotShape {
public:
    DotShape(DotGrid& grid, int row, int member) : grid_(grid), row_(row), member_(member) { }
    void SetFillColor(std::uint32_t colour) { grid_.SetFill(row_, member_, colour); }

private:
    DotGrid& grid_;
    int row_;
    int member_;
};

// One row of dots, Dot0 (top) to Dot15 (bottom), members 0 to 139.
class DotArray {
public:
    DotArray(DotGrid& grid, int row) : grid_(grid), row_(row) { }
    // SubscriptError outside 0..139.
    DotShape operator()(std::int16_t member) const;

private:
    DotGrid& grid_;
    int row_;
};
