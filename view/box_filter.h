#pragma once

#include <cstdint>
#include <vector>

// One axis of the box filter: `source` pixels spread over `target` cells,
// cell t landing on display cell at + t, of which only 0..span-1 are kept.
// In units where a source pixel is `target` long and a cell `source` long,
// every overlap is a whole number, and a cell's overlaps add up to `source`.
class BoxAxis {
public:
    struct Share {
        std::int32_t cell;  // on the display
        std::uint32_t weight;
    };

    BoxAxis(std::int64_t source, std::int64_t target, std::int64_t at, int span);

    std::int64_t Source() const { return source_; }
    // The display cells the picture covers: [FirstCell, EndCell).
    int FirstCell() const { return firstCell_; }
    int EndCell() const { return endCell_; }
    // The source pixels that reach a kept cell: [FirstSource, EndSource).
    std::int64_t FirstSource() const { return firstSource_; }
    std::int64_t EndSource() const { return endSource_; }

    // The kept cells that source pixel c overlaps, appended to `shares`.
    void SharesOf(std::int64_t c, std::vector<Share>& shares) const;
    // The source pixels that overlap display cells [low, high]: [first, end).
    void SourcesOf(int low, int high, std::int64_t& first, std::int64_t& end) const;

private:
    std::int64_t source_, target_, at_;
    int firstCell_ = 0, endCell_ = 0;
    std::int64_t firstSource_ = 0, endSource_ = 0;
};

// The shares of every source pixel of one axis, worked out once, as runs
// of neighbouring pixels that each give one cell the same weight: shrinking,
// most pixels lie wholly inside a cell, so a run's pixels are summed first
// and weighed once. A pixel over more than one cell is a run of its own for
// each of them.
class ShareRuns {
public:
    struct Run {
        std::int64_t begin, end;  // pixels [begin, end)
        BoxAxis::Share share;
    };

    // For pixels 0..count-1, taken in reverse when `reversed`.
    ShareRuns(const BoxAxis& axis, std::int64_t count, bool reversed);
    const std::vector<Run>& Runs() const { return runs_; }
    // The pixels that have shares: [First, Last]; and the cells they reach.
    std::int64_t First() const { return first_; }
    std::int64_t Last() const { return last_; }
    int LowCell() const { return lowCell_; }
    int HighCell() const { return highCell_; }

private:
    std::vector<Run> runs_;
    std::int64_t first_ = 0, last_ = -1;
    int lowCell_ = 0, highCell_ = -1;
};

// The sums of the kept cells, a channel at a time, and their average
// rounded to the nearest with a half up.
class BoxSums {
public:
    BoxSums(int columns, int rows) : columns_(columns), sums_(std::size_t(3) * std::size_t(columns * rows)) { }
    std::uint64_t* At(int x, int y) { return sums_.data() + std::size_t(3) * std::size_t(y * columns_ + x); }
    // The average of one channel of cell (x, y) over `total` units of weight.
    std::uint8_t Average(int x, int y, int channel, std::uint64_t total) const;

private:
    int columns_;
    std::vector<std::uint64_t> sums_;
};
