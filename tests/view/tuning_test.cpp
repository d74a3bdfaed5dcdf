#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "view/placement.h"
#include "view/settings_words.h"
#include "view/tone.h"

namespace {

// Otsu's threshold worked out the plain way, in long double: the first t of the largest
// w0 w1 (m0 - m1)^2.
int OtsuByBruteForce(const ToneHistogram& histogram)
{
    long double total = 0;
    for (const std::uint64_t count : histogram)
        total += static_cast<long double>(count);
    int best = 128;
    long double bestVariance = -1;
    for (int t = 0; t <= 254; ++t) {
        long double n0 = 0, s0 = 0, n1 = 0, s1 = 0;
        for (int v = 0; v < 256; ++v) {
            const auto count = static_cast<long double>(histogram[std::size_t(v)]);
            (v <= t ? n0 : n1) += count;
            (v <= t ? s0 : s1) += count * v;
        }
        if (n0 == 0 || n1 == 0)
            continue;
        const long double difference = s0 / n0 - s1 / n1;
        const long double variance = n0 / total * (n1 / total) * difference * difference;
        if (variance > bestVariance) {
            bestVariance = variance;
            best = t;
        }
    }
    return best;
}

ToneHistogram Histogram(std::initializer_list<std::pair<int, std::uint64_t>> counts)
{
    ToneHistogram histogram{};
    for (const auto& [value, count] : counts)
        histogram[std::size_t(value)] += count;
    return histogram;
}

}  // namespace

// Histograms whose threshold is known by construction.
TEST(Otsu, KnownHistograms)
{
    const struct {
        const char* what;
        ToneHistogram histogram;
        int threshold;
    } cases[] = {
        // Two clusters with nothing between them: every t from the top of the lower one to
        // below the upper one parts them alike, and the first is taken.
        {"two clusters", Histogram({{10, 300}, {20, 500}, {30, 200}, {200, 900}, {210, 340}}), 30},
        {"two values", Histogram({{0, 2000}, {255, 240}}), 0},
        // 0, 100 and 200 once each: t = 0 and t = 100 give the same variance, 2/9 of 150^2.
        {"a tie", Histogram({{0, 1}, {100, 1}, {200, 1}}), 0},
        {"one value", Histogram({{77, 2240}}), 128},
        {"all lit", Histogram({{255, 2240}}), 128},
        {"all dark", Histogram({{0, 2240}}), 128},
        {"no dots", ToneHistogram{}, 128},
        // A lone dot below a crowd: the crowd's own spread does not outweigh it.
        {"an outlier", Histogram({{0, 1}, {250, 1000}, {251, 1000}}), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OtsuThreshold(c.histogram), c.threshold) << c.what;
}

// Random histograms, small and of an animation's thousand frames (whose cross products need
// more than 128 bits), against the long double reference.
TEST(Otsu, MatchesTheReferenceOnRandomHistograms)
{
    std::mt19937_64 random(27);
    for (int round = 0; round < 400; ++round) {
        ToneHistogram histogram{};
        const std::uint64_t most = round % 2 == 0 ? 40 : 2240000;
        const int values = 2 + int(random() % 40);
        for (int i = 0; i < values; ++i)
            histogram[random() % 256] += 1 + random() % most;
        EXPECT_EQ(OtsuThreshold(histogram), OtsuByBruteForce(histogram)) << "round " << round;
    }
}

TEST(Gamma, EachValueFollowsTheFormula)
{
    for (const int thousandths : {100, 450, 1000, 1800, 2200, 10000}) {
        const GammaTable table = MakeGammaTable(thousandths);
        for (int v = 0; v < 256; ++v) {
            const double exact = 255.0 * std::pow(v / 255.0, 1000.0 / thousandths);
            EXPECT_EQ(table[std::size_t(v)], int(std::floor(exact + 0.5))) << thousandths << " " << v;
        }
    }
    // Hand-checked: 255 sqrt(64 / 255) = 127.75; 255 (128 / 255)^2 = 64.25; 255 (16 / 255)^0.5 = 63.87.
    EXPECT_EQ(MakeGammaTable(2000)[64], 128);
    EXPECT_EQ(MakeGammaTable(500)[128], 64);
    EXPECT_EQ(MakeGammaTable(2000)[16], 64);
    EXPECT_EQ(MakeGammaTable(1000)[200], 200);
    EXPECT_EQ(MakeGammaTable(100)[0], 0);
    EXPECT_EQ(MakeGammaTable(10000)[255], 255);
}

// --scale Wx and xH: the other side rounded as --fit rounds, a half down, never below 1.
TEST(Placement, AspectKeptByOneSide)
{
    const struct {
        Size picture;
        Placement::Scale scale;
        Size given, landed;
        int rotate = 0;
    } cases[] = {
        {{300, 40}, Placement::Scale::Width, {140, 0}, {140, 19}},  // 18.67
        {{300, 40}, Placement::Scale::Height, {0, 16}, {120, 16}},
        {{280, 25}, Placement::Scale::Width, {140, 0}, {140, 12}},  // 12.5, a half down
        {{280, 27}, Placement::Scale::Width, {140, 0}, {140, 13}},  // 13.5, a half down
        {{280, 29}, Placement::Scale::Width, {140, 0}, {140, 14}},  // 14.5
        {{279, 31}, Placement::Scale::Width, {140, 0}, {140, 16}},  // 15.56
        {{1000, 1}, Placement::Scale::Width, {140, 0}, {140, 1}},  // 0.14, at least 1
        {{1, 1000}, Placement::Scale::Height, {0, 16}, {1, 16}},
        {{40, 300}, Placement::Scale::Width, {140, 0}, {140, 19}, 90},  // turned first: 300 x 40
        {{7, 3}, Placement::Scale::Height, {0, 100000}, {100000, 100000}},  // 233333 is held to the bound
    };
    for (const auto& c : cases) {
        Placement placement;
        placement.scale = c.scale;
        placement.size = c.given;
        placement.rotate = c.rotate;
        const Landing landing = Land(c.picture, placement);
        EXPECT_EQ(landing.size, c.landed) << c.picture.width << "x" << c.picture.height;
        EXPECT_EQ(landing.at, Point{}) << c.picture.width << "x" << c.picture.height;
    }
}

// Words a shell reads back as they were, that never end or open a C comment.
TEST(ShellWords, QuotedWordsReadBackWhole)
{
    const char* const words[] = {
        "logo.png", "my logo.png", "it's.png", "'",           "''",        "*.png",      "a*/b",       "/*x*/",
        "**//**",   "$HOME",       "a\"b",     "back\\slash", "tab\there", "line\nfeed", "esc\x1b",    "#EFEFEF",
        "",         "with",        "-x",       "ünï.png",     "a'*/'b",    "\x7f",       "semi;colon", "(97)",
    };
    for (const char* word : words) {
        const std::string quoted = ShellQuoted(word);
        EXPECT_EQ(quoted.find("*/"), std::string::npos) << quoted;
        EXPECT_EQ(quoted.find("/*"), std::string::npos) << quoted;
        for (const char c : quoted)
            EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20 || c == 0x7f) << quoted;
        const auto back = ShellWords("x " + quoted + " y");
        ASSERT_TRUE(back.has_value()) << quoted;
        EXPECT_EQ(*back, (std::vector<std::string>{"x", word, "y"})) << quoted;
    }
    // Bare words stay bare; others are quoted.
    EXPECT_EQ(ShellQuoted("--fit"), "--fit");
    EXPECT_EQ(ShellQuoted("120x16-10+4"), "120x16-10+4");
    EXPECT_EQ(ShellQuoted("#EFEFEF"), "'#EFEFEF'");
    EXPECT_EQ(ShellQuoted("it's"), "'it'\\''s'");
    // What a shell makes of words it was given, and what it refuses.
    EXPECT_EQ(ShellWords("a\\ b \"c d\" $'e\\x41'"), (std::vector<std::string>{"a b", "c d", "eA"}));
    EXPECT_EQ(ShellWords("'open"), std::nullopt);
    EXPECT_EQ(ShellWords("\"open"), std::nullopt);
    EXPECT_EQ(ShellWords("end\\"), std::nullopt);
}
