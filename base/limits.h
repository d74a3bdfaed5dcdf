#pragma once

#include <cstddef>
#include <cstdint>

// Every bound on what one run may read, decode or hold. A program uses the
// defaults; a test sets small ones to reach a bound without huge files.
struct Limits {
    // The most memory one picture may take to decode, and so the largest
    // file: a 12000 x 12000 picture at 8 bits a channel and then some.
    std::size_t decodeBudget = std::size_t(512) << 20;
    // The first bytes of an input, which the sniff sees: more than any
    // format's header needs before its pixels, and no more than the window
    // the readers read through, where the sniff sees them.
    std::size_t firstBytes = 64 * 1024;
    // The most frames of an animation: far more than a display animation
    // needs, few enough that their bytes stay small.
    int maxFrames = 1000;
    // More scans than any real JPEG encoder writes; each one is a pass over the data.
    int maxJpegScans = 500;
    // The widest or tallest PNG: libpng's own default.
    std::size_t maxPngSide = 1000000;
    // The most chunks of a PNG read before its kept rows are in. Each costs
    // its reads, checks and a restart of the inflate, about 0.3 us however
    // small it is, so that rows split into chunks of a few bytes took
    // seconds. Encoders write chunks of kilobytes: this many hold more than
    // the rows below allow, and take some 50 ms.
    std::size_t maxPngChunks = 100000;
    // An array text is a few kilobytes; anything far larger is not one.
    std::size_t arrayText = std::size_t(4) << 20;
    // An XPM is scanned to its closing brace, however little of it the view
    // takes: the most bytes up to that brace are far more than an icon's few
    // kilobytes, the most colours more than any icon has and few enough to
    // parse quickly, and the most characters a pixel more than those colours need.
    std::size_t xpmBytes = std::size_t(8) << 20;
    std::uint64_t xpmColours = 65536;
    std::uint64_t xpmCharacters = 4;
    // The most pixels of a placed picture, or of an animation's screen or
    // canvas: every pixel of the rows costs its time whatever the file's
    // size (a canvas claimed in a few bytes is made up transparent), and
    // the slowest rows, a 12000 x 12000 PNG of noise inflated and averaged,
    // take some 2 s (a TIFF's, 32-bit float RGB, about as long). That picture,
    // which a placement reads whole, is the largest allowed.
    std::uint64_t placedPixels = std::uint64_t(12000) * 12000;
    // The most bytes of coefficients libjpeg may hold for a progressive
    // JPEG, which needs every block's (64 of 2 bytes) whatever the scale
    // when it is placed, or when its frame cannot be cut to the rows in
    // view: a 16-megapixel picture with full-resolution colour, or twice
    // that with the usual half-resolution colour.
    std::size_t jpegCoefficients = std::size_t(96) << 20;
    // Fonts: the largest file, or gzip-compressed file inflated (a CJK
    // collection is some 20 MB), the most memory FreeType may take to open
    // one and draw its glyphs (a BDF is parsed whole), together well within
    // 100 MB; the most glyphs a font may hold or a run may ask for (a whole
    // plane, as Unifont has), and the widest glyph bitmap (no more than the
    // display shows). Kerning costs a lookup for each pair of the glyphs asked for.
    std::uint64_t fontBytes = std::uint64_t(32) << 20;
    std::size_t fontMemory = std::size_t(32) << 20;
    std::size_t fontGlyphs = 65536;
    int glyphColumns = 140;
    std::uint64_t kerningPairs = std::uint64_t(1) << 20;
    // The widest strip that a picture scrolls through, with the display's width of dark columns on
    // both sides: a 16-bit offset reaches every column of it.
    std::int64_t stripColumns = 65535;
    // The most frames a picture of frames draws (an animated GIF, or a contact sheet of some
    // 137 rows of 1121 pixels a frame): a scroll of a picture 1,860 columns wide, a column a frame.
    int previewFrames = 2000;

    // The most bytes of rows (as RGBA, a byte before each) that libpng may
    // inflate, unfilter and transform for one picture, over the rows it has
    // to read to reach the kept ones: an eighth of the budget. That is time
    // more than memory: about 10 ns a byte at the slowest (every sample a
    // Huffman-coded literal, every row Paeth-filtered), so 64 MB take about
    // 0.65 s and twice as much would pass a second.
    std::size_t InflatedRows() const { return decodeBudget / 8; }
};

// The defaults, for code that is given no other.
inline constexpr Limits kDefaultLimits{};
