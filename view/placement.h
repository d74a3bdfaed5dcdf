#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "base/limits.h"
#include "display/display_geometry.h"
#include "input/frame_canvas.h"
#include "input/row_sink.h"
#include "view/box_filter.h"
#include "view/view_composition.h"

struct Point {
    int x = 0, y = 0;
    bool operator==(const Point&) const = default;
};

// Where a picture goes on the display: turned, then mirrored, then flipped,
// then scaled, then placed.
struct Placement {
    // Width and Height keep the aspect: the other side follows size's one.
    enum class Scale { None, Fit, Fill, Exact, Width, Height };
    int rotate = 0;  // clockwise: 0, 90, 180 or 270
    bool mirror = false;  // left to right
    bool flip = false;  // top to bottom
    Scale scale = Scale::None;
    Size size;  // with Scale::Exact, Width or Height
    // The pixel of the turned (and scaled) picture on the display's top-left dot.
    std::optional<Point> offset;
    bool center = false;

    bool operator==(const Placement&) const = default;
    // Whether the picture goes anywhere but at its own size at the top left.
    bool Moves() const { return !(*this == Placement{}); }
};

// The picture as it lands: its size once turned, its size on the display,
// and where its top-left pixel goes.
struct Landing {
    Size turned;
    Size size;
    Point at;
};

// What a picture is placed on: the display, or a strip of 16 rows as wide as the placed picture,
// where --fit and --fill scale the height to the rows and nothing bounds the width.
enum class Field { Display, Strip };

Landing Land(Size picture, const Placement& placement, Field field = Field::Display);

// What each column of a row costs a sink that reads the whole picture: its
// samples, the reader's copy and its shares.
constexpr std::size_t kPlacedBytesPerColumn = 64;

// One colour a dot, row by row from the top left.
using DotColours = std::array<Rgb, kDisplayColumns * kDisplayRows>;

// Takes every row of a picture, composes it over the background and adds
// it into the sums of the dots it lands on; only the sums and a table of
// one row's shares are kept, so a picture of any height is read in a
// bounded memory. A row wider than the decode budget allows is refused,
// and so is a picture of more pixels than a placed picture may have.
// An 8-bit row whose pixels are all opaque is its own colours: its bytes
// are summed as they come, without composing or widening them.
class PlacementSink final : public RowSink {
public:
    // On a strip, a placed width over the limits' strip is refused from the picture's size.
    PlacementSink(const Placement& placement, Rgb background, const Limits& limits, Field field = Field::Display);
    Size Needs() const override { return needs_; }
    void Begin(const RowFormat& format) override { BeginReduced(format, format.size); }
    void BeginReduced(const RowFormat& format, Size original) override;
    bool Take(const PictureRow& row) override;
    bool TakesBytes() const override { return true; }
    bool TakesPasses() const override { return true; }
    // Twice the scaled size, so that the box filter does the last step; a
    // picture placed at its own size is not reduced, but its rows still
    // stream through the sums.
    std::optional<Size> LeastSize(Size full) const override;

    // For the picture begun, changed in the part `changed` since: the sums
    // of the cells that part reaches are worked out again from the rows of
    // `picture`, the picture as it is now, and no others, which gives the
    // dots that streaming it whole would. With `origin`, the picture begun
    // is the part of `picture` from that pixel on (a cut), and `changed` is
    // in `picture`'s own pixels.
    void Update(const Picture& picture, const FramePlace& changed, Point origin = {});

    // The whole picture's size; throws PictureFault if no reader began one.
    Size PictureSize() const;
    DotColours Result() const;
    // Every cell of the field, row by row: FieldColumns() x 16.
    std::vector<Rgb> Cells() const;
    int FieldColumns() const { return columns_; }
    // What of the background the display's dots show: under a pixel that lets it through,
    // or where the picture does not land.
    BackgroundShown ShowsBackground() const;

private:
    // The cells a row's pixels are added to: those of the runs
    // [firstRun, endRun) along it from lowAlong to highAlong, and across
    // from lowAcross to highAcross.
    struct Window {
        std::size_t firstRun = 0, endRun = 0;
        int lowAlong = 0, highAlong = -1;
        int lowAcross = 0, highAcross = -1;
    };
    // Adds a row's pixels into the sums of the window's cells.
    void AddRow(const PictureRow& row, const Window& window);
    // Adds the row's pixels, composed, into line_; opaque ones as they are,
    // or false with line_ partly filled when a pixel is not. `Columns`
    // gives the row's pixels [first, end) in a run of columns.
    template <typename Sample, typename Columns>
    void AddComposed(const Sample* samples, const Columns& columns, const Window& window);
    template <typename Sample, typename Columns>
    bool AddOpaque(const Sample* samples, const Columns& columns, const Window& window);

    Placement placement_;
    Rgb background_;
    Limits limits_;
    Field field_;
    int columns_ = kDisplayColumns;  // of the field
    Size needs_;
    std::optional<RowFormat> format_;  // of the rows that come
    Size original_;
    std::optional<BoxAxis> xAxis_, yAxis_;
    std::optional<ShareRuns> along_;  // the shares of a row's pixels
    Window whole_;  // every cell
    bool alongIsX_ = true;  // a row of the picture runs along the display's rows
    bool acrossReversed_ = false;
    std::int64_t lastRow_ = -1;  // the last row that reaches a dot
    BoxSums sums_{kDisplayColumns, kDisplayRows};
    std::vector<std::uint64_t> line_;  // one row's sums along it, three channels a cell
    std::vector<BoxAxis::Share> across_;
    std::vector<char> lineShows_;  // a cell along the row that such a pixel of it reaches
    std::vector<char> showsBackground_;  // a cell that such a pixel reaches, row by row
};
