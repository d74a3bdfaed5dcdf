/*
 * Checks the frame coder from both ends: animations built dot by dot are encoded and decoded back,
 * and coded bytes written by hand are decoded against images worked out separately. The builders
 * at the top make whole sequences of frames, which the round-trip and cost tests pass through
 * EncodeFrames. The coded form is one byte stream plus, per frame, the offset where that frame
 * ends. Decoding changes an image in place, so a frame after the first may depend on what the one
 * before it left there.
 */
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>

#include "frame_coding/frame_coding.h"
#include "frame_coding/frame_decoder.h"

namespace {

using Frames = std::vector<DisplayImage>;
using DotOf = std::function<bool(int frame, int column, int row)>;

// The display's bytes of dots known by construction: upper band then lower, the top row in bit 7.
Frames Animation(int count, const DotOf& lit)
{
    Frames frames;
    for (int f = 0; f < count; ++f) {
        // Must start dark, since the loops below just OR lit dots in. The dot at row 10, column 3
        // lands in byte 10 / 8 * 140 + 3 = 143, as bit 0x80 >> 2 = 0x20.
        DisplayImage image{};
        for (int row = 0; row < 16; ++row)
            for (int column = 0; column < 140; ++column)
                if (lit(f, column, row))
                    image[static_cast<std::size_t>(row / 8 * 140 + column)]
                        |= static_cast<std::uint8_t>(0x80 >> row % 8);
        frames.push_back(image);
    }
    return frames;
}

// A strip of text-like marks, 140 dark columns on each side, seen through the display as it
// moves left by `step` columns a frame.
Frames Scroll(int step)
{
    const int marks = 200;
    // The marks begin at strip column 140, so frame 0 is dark. They are at most five columns wide
    // with gaps of two, and rows 3 to 12 cross from the upper band into the lower, so a shift has
    // to move both.
    const auto strip = [&](int column, int row) {
        const int x = column - 140;
        return x >= 0 && x < marks && x % 7 < 5 && row >= 3 && row <= 12 && (x * 31 + row * 17 + x / 7) % 5 < 3;
    };
    // Rounds (200 + 140) / step up, so the last frame still reaches the end of the marks: step 3
    // gives 342 / 3 = 114 frames, and frame 113 starts at strip column 339, where x is 199.
    return Animation((marks + 140 + step - 1) / step, [&](int f, int c, int r) { return strip(c + f * step, r); });
}

// The C++ standard fixes mt19937's output for a given seed, so each run gets the same bytes and a
// failure can be repeated.
Frames Noise(int count, unsigned seed)
{
    std::mt19937 random(seed);
    Frames frames(static_cast<std::size_t>(count));
    for (DisplayImage& image : frames)
        for (std::uint8_t& byte : image)
            byte = static_cast<std::uint8_t>(random());
    return frames;
}

struct Case {
    std::string name;
    Frames frames;
};

std::vector<Case> Cases()
{
    // In scroll_right the + 140 keeps the left side of % positive: c - f goes down to -19, and a
    // negative remainder would pass the < 2 test and light the dot.
    return {
        {"dark", Animation(3, [](int, int, int) { return false; })},
        {"lit", Animation(3, [](int, int, int) { return true; })},
        {"alternating", Animation(5, [](int f, int, int) { return f % 2 == 1; })},
        {"unchanged", Animation(4, [](int, int c, int r) { return (c * 3 + r) % 5 == 0; })},
        {"single", Noise(1, 7)},
        {"scroll1", Scroll(1)},
        {"scroll3", Scroll(3)},
        {"scroll_right", Animation(20, [](int f, int c, int r) { return (c - f + 140 + r) % 9 < 2; })},
        {"shapes",
         Animation(40,
                   [](int f, int c, int r) {
                       return (c >= f * 2 && c < f * 2 + 9 && r >= f % 10 && r < f % 10 + 5)
                           || (c - (100 - f) + r / 4) % 30 == 0;
                   })},
        {"noise", Noise(6, 1)},
    };
}

const struct {
    const char* name;
    FrameCoding coding;
} kCodings[] = {{"rle", FrameCoding::Rle}, {"delta", FrameCoding::Delta}, {"auto", FrameCoding::Auto}};

}  // namespace

TEST(FrameCoding, EveryCodingDecodesToTheFramesInOrder)
{
    for (const Case& animation : Cases())
        for (const auto& coding : kCodings) {
            SCOPED_TRACE(animation.name + " " + coding.name);
            const CodedFrames coded = EncodeFrames(animation.frames, coding.coding);
            // Fatal on a mismatch, because the size loop below indexes offsets by frame.
            ASSERT_EQ(coded.offsets.size(), animation.frames.size());
            EXPECT_EQ(DecodeFrames(coded), animation.frames);
            // No frame costs more than its raw bytes; the first stands on its own, whatever the image held.
            for (std::size_t f = 0; f < animation.frames.size(); ++f)
                EXPECT_LE(coded.offsets[f] - (f == 0 ? 0 : coded.offsets[f - 1]), 280u) << "frame " << f;
            DisplayImage lit;
            // Starting from a fully lit image exposes a first frame that skips bytes: they would
            // stay 0xFF.
            lit.fill(0xFF);
            DecodeFrame(coded, 0, lit);
            EXPECT_EQ(lit, animation.frames.front());
        }
}

// What each coding costs where its cost is known from the layout: a frame's ops fill the image
// from byte 0, a frame left as it was costs nothing, a run of dark bytes its head alone, a shift
// its head, its 0 and the two bands' columns that come in.
TEST(FrameCoding, KnownCosts)
{
    // Turns end offsets into sizes: offsets 3, 6, 9 give 3, 3, 3, and a frame that costs nothing
    // repeats the offset before it.
    const auto frameSizes = [](const Frames& frames, FrameCoding coding) {
        const CodedFrames coded = EncodeFrames(frames, coding);
        std::vector<std::uint32_t> sizes;
        for (std::size_t f = 0; f < coded.offsets.size(); ++f)
            sizes.push_back(coded.offsets[f] - (f == 0 ? 0 : coded.offsets[f - 1]));
        return sizes;
    };
    const Frames dark = Animation(3, [](int, int, int) { return false; });
    // 280 zeros: a dark run of 255 (head, count) and one of 25 (head).
    EXPECT_EQ(frameSizes(dark, FrameCoding::Rle), (std::vector<std::uint32_t>{3, 3, 3}));
    EXPECT_EQ(frameSizes(dark, FrameCoding::Auto), (std::vector<std::uint32_t>{3, 0, 0}));
    // Delta's first frame is coded as rle's.
    EXPECT_EQ(frameSizes(dark, FrameCoding::Delta), (std::vector<std::uint32_t>{3, 0, 0}));
    // 280 lit bytes: a run of 255 (head, byte, count) and one of 25 (head, byte).
    const Frames lit = Animation(2, [](int, int, int) { return true; });
    EXPECT_EQ(frameSizes(lit, FrameCoding::Rle), (std::vector<std::uint32_t>{5, 5}));
    const Frames noise = Noise(2, 3);
    // 280 is the size of the image itself: random bytes offer no savings, so the frame falls back
    // to its raw bytes.
    EXPECT_EQ(frameSizes(noise, FrameCoding::Auto), (std::vector<std::uint32_t>{280, 280}));
    const std::vector<std::uint32_t> scroll = frameSizes(Scroll(1), FrameCoding::Auto);
    // Frame 0 has no earlier image to shift. After it, a one-column shift costs 1 + 1 + 2 * 1 = 4
    // bytes; the three-column one below costs 1 + 1 + 2 * 3 = 8.
    for (std::size_t f = 1; f < scroll.size(); ++f)
        EXPECT_LE(scroll[f], 4u) << "frame " << f;
    const std::vector<std::uint32_t> scroll3 = frameSizes(Scroll(3), FrameCoding::Delta);
    for (std::size_t f = 1; f < scroll3.size(); ++f)
        EXPECT_LE(scroll3[f], 8u) << "frame " << f;
}

// Coded bytes written by hand from the ops' layout, and the image they must give.
TEST(FrameCoding, HandWrittenOps)
{
    // Byte i holds i, wrapping to 0 at 256, so a copied byte's value tells where it came from.
    DisplayImage before{};
    for (int i = 0; i < 280; ++i)
        before[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
    // The head's high bits choose the op and its low bits hold the count: 0x42 is a literal of 2,
    // 0x7F a run of 31, 0xBF a dark run of 63. In 0x60, 0x80 and 0xC0 the low bits are 0 and the
    // count comes last, after any value or distance. The distance is signed, so 0xFF means one
    // byte back; that copy rereads bytes it has just written, which spreads the 9. A frame of
    // exactly 280 bytes is the image itself, even where its bytes look like ops.
    struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::function<void(DisplayImage&)> change;
    } cases[] = {
        {"skip, literal", {0x02, 0x42, 0xAA, 0xBB}, [](DisplayImage& i) { i[2] = 0xAA, i[3] = 0xBB; }},
        {"run of 70", {0x60, 0x11, 70}, [](DisplayImage& i) { std::fill(i.begin(), i.begin() + 70, 0x11); }},
        {"run of 31", {0x7F, 0x22}, [](DisplayImage& i) { std::fill(i.begin(), i.begin() + 31, 0x22); }},
        {"dark runs of 63 and 70",
         {0xBF, 0x80, 70},
         [](DisplayImage& i) { std::fill(i.begin(), i.begin() + 133, std::uint8_t(0)); }},
        {"copy ahead of 100",
         {0xC0, 0x01, 100},
         [](DisplayImage& i) {
             for (std::size_t k = 0; k < 100; ++k)
                 i[k] = static_cast<std::uint8_t>(k + 1);
         }},
        {"copy ahead", {0xC3, 0x05}, [](DisplayImage& i) { i[0] = 5, i[1] = 6, i[2] = 7; }},
        {"copy back repeats", {0x41, 0x09, 0xC3, 0xFF}, [](DisplayImage& i) { i[0] = i[1] = i[2] = i[3] = 9; }},
        {"shift by 2",
         {0xC2, 0x00, 1, 2, 3, 4},
         [](DisplayImage& i) {
             // Each band moves on its own: bytes 140 and 141 drop off the lower band's left edge
             // instead of entering the upper one. The incoming columns are given upper band first.
             DisplayImage s{};
             for (int c = 0; c < 138; ++c)
                 s[static_cast<std::size_t>(c)] = i[static_cast<std::size_t>(c + 2)],
                 s[static_cast<std::size_t>(140 + c)] = i[static_cast<std::size_t>(142 + c)];
             s[138] = 1, s[139] = 2, s[278] = 3, s[279] = 4;
             i = s;
         }},
        {"raw", std::vector<std::uint8_t>(280, 0xC0), [](DisplayImage& i) { i.fill(0xC0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CodedFrames coded{c.bytes, {static_cast<std::uint32_t>(c.bytes.size())}};
        // Comparing whole images also checks that bytes past the last op keep their old values.
        DisplayImage image = before, want = before;
        c.change(want);
        DecodeFrame(coded, 0, image);
        EXPECT_EQ(image, want);
    }
}

TEST(FrameCoding, DamagedDataAreRefusedSayingWhere)
{
    // Messages count frames from 1, and the coded byte is how many bytes had been read when
    // decoding stopped. Five skips of 63 fail on the fifth, since it starts at 4 * 63 = 252 and
    // would end at 315, past 280. Offsets may not go backwards or pass the data's end, and the
    // last must equal the data's size.
    const struct {
        std::vector<std::uint8_t> bytes;
        std::vector<std::uint32_t> offsets;
        std::string message;
    } cases[] = {
        {{0x43, 1, 2}, {3}, "frame 1, coded byte 3: the frame's data end inside a literal op's bytes"},
        {{0x80}, {1}, "frame 1, coded byte 1: the frame's data end inside an op's count"},
        {{0x60}, {1}, "frame 1, coded byte 1: the frame's data end inside an op's value"},
        {{0x60, 0x11}, {2}, "frame 1, coded byte 2: the frame's data end inside an op's count"},
        {{0x01, 0x80, 0x00, 0x05}, {0, 4}, "frame 2, coded byte 3: an op of no bytes"},
        {{0x01, 0xC1, 0x00, 1, 2}, {5}, "frame 1, coded byte 4: a copy from 1 bytes away reaches outside the display"},
        {{0xC2, 0xFE}, {2}, "frame 1, coded byte 2: a copy from -2 bytes away reaches outside the display"},
        {{0x3F, 0x3F, 0x3F, 0x3F, 0x3F}, {5}, "frame 1, coded byte 5: an op of 63 bytes from display byte 252 runs"},
        {{0xBF, 0xBF, 0xBF, 0xBF, 0xBF}, {5}, "frame 1, coded byte 5: an op of 63 bytes from display byte 252 runs"},
        {{0xC0, 0, 200}, {3}, "frame 1, coded byte 3: a shift of 200 columns"},
        {{0xC1, 0, 5}, {3}, "frame 1, coded byte 3: the frame's data end inside a shift's columns"},
        {{0xC2, 0, 5}, {3}, "frame 1, coded byte 3: the frame's data end inside a literal op's bytes"},
        {{0x01}, {2}, "frame 1 ends at coded byte 2, outside 0..1"},
        {{0x01, 0x01}, {2, 1}, "frame 2 ends at coded byte 1, outside 2..2"},
        {{0x01, 0x01}, {1}, "the last frame ends at coded byte 1 of 2"},
        {{}, {}, "the offsets name no frame"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        try {
            DecodeFrames({c.bytes, c.offsets});
            ADD_FAILURE() << "decoded";
        } catch (const FrameCodingError& error) {
            // Compares just the start of the text, so a case may leave out the message's tail.
            EXPECT_EQ(std::string(error.what()).substr(0, c.message.size()), c.message);
            EXPECT_EQ(error.Kind(), ErrorKind::Damaged);
        }
    }
}
