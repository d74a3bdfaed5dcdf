// Draws the sample pictures of README's first section as a user's would be:
// a white logo on a transparent background, larger than the display, and a
// photo. Run by `make pictures`, which turns them into the dots README shows;
// a test draws them again and checks the committed ones and their dots.
// Every pixel comes from arithmetic alone (no fonts, no sines), so that
// every build draws the same pixels.
#include <QImage>
#include <QString>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "picture_folder.h"

namespace {

struct Point {
    double x, y;
};

bool InPolygon(const Point* corners, std::size_t count, double x, double y)
{
    bool inside = false;
    for (std::size_t i = 0, j = count - 1; i < count; j = i++) {
        const Point& a = corners[i];
        const Point& b = corners[j];
        if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x)
            inside = !inside;
    }
    return inside;
}

bool InBox(double x, double y, double left, double top, double right, double bottom)
{
    return x >= left && x < right && y >= top && y < bottom;
}

bool InEllipse(double x, double y, double cx, double cy, double rx, double ry)
{
    const double dx = (x - cx) / rx, dy = (y - cy) / ry;
    return dx * dx + dy * dy <= 1;
}

// The logo's shapes at a point: a ring with a dot in it, and "VFD" in block letters.
bool InLogo(double x, double y)
{
    const double ring = (x - 32) * (x - 32) + (y - 32) * (y - 32);
    if ((ring <= 26 * 26 && ring >= 18 * 18) || ring <= 8 * 8)
        return true;
    static constexpr std::array<Point, 7> kV{{{72, 10}, {84, 10}, {94, 40}, {104, 10}, {116, 10}, {100, 54}, {88, 54}}};
    if (InPolygon(kV.data(), kV.size(), x, y))
        return true;
    if (InBox(x, y, 128, 10, 138, 54) || InBox(x, y, 128, 10, 162, 20) || InBox(x, y, 128, 28, 156, 37))
        return true;
    const bool outer = InBox(x, y, 174, 10, 190, 54) || (x >= 190 && InEllipse(x, y, 190, 32, 24, 22));
    const bool hole = InBox(x, y, 184, 20, 190, 44) || (x >= 190 && InEllipse(x, y, 190, 32, 14, 12));
    return outer && !hole;
}

// White where the shapes are, its alpha the part of the pixel they cover
// (4 x 4 samples), transparent elsewhere.
QImage Logo()
{
    QImage image(320, 64, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            int covered = 0;
            for (int sy = 0; sy < 4; ++sy)
                for (int sx = 0; sx < 4; ++sx)
                    covered += InLogo(x + (sx + 0.5) / 4, y + (sy + 0.5) / 4) ? 1 : 0;
            image.setPixel(x, y, qRgba(255, 255, 255, covered * 255 / 16));
        }
    return image;
}

// The height of a ridge at x, between the corners given at every 50 pixels.
double Ridge(const std::array<double, 13>& heights, double x)
{
    const double at = std::clamp(x / 50, 0.0, double(heights.size() - 1));
    const std::size_t i = std::min(std::size_t(at), heights.size() - 2);
    return heights[i] + (heights[i + 1] - heights[i]) * (at - double(i));
}

std::uint32_t Hash(std::uint32_t x, std::uint32_t y)
{
    std::uint32_t h = x * 0x9E3779B1u ^ y * 0x85EBCA77u;
    h ^= h >> 15;
    h *= 0x2C1B3C6Du;
    h ^= h >> 12;
    return h;
}

int Channel(double value) { return int(std::clamp(std::lround(value), 0L, 255L)); }

// A sunset over the hills and a lake, 600 x 400, with a photo's grain.
QImage Photo()
{
    static constexpr std::array<double, 13> kFar{170, 160, 150, 158, 172, 184, 190, 186, 170, 156, 150, 162, 176};
    static constexpr std::array<double, 13> kNear{208, 198, 188, 194, 204, 210, 212, 206, 196, 190, 196, 204, 210};
    constexpr double kHorizon = 215, kSunX = 300, kSunY = 186, kSunRadius = 24;
    QImage image(600, 400, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            // The lake mirrors the sky, darker, in bands of ripples.
            const bool lake = y >= kHorizon;
            const double seen = lake ? 2 * kHorizon - y : y;
            const double t = std::clamp(seen / kHorizon, 0.0, 1.0);
            double r = 30 + 215 * t, g = 40 + 120 * t * t, b = 110 - 40 * t;
            const double sun = std::sqrt((x - kSunX) * (x - kSunX) + (seen - kSunY) * (seen - kSunY));
            if (sun < kSunRadius) {
                r = 255, g = 240, b = 200;
            } else if (sun < 4 * kSunRadius) {
                const double glow = (4 * kSunRadius - sun) / (3 * kSunRadius);
                r += (255 - r) * glow * glow, g += (220 - g) * glow * glow, b += (160 - b) * glow * glow;
            }
            if (lake) {
                const double ripple = (y / 5) % 2 == 0 ? 0.6 : 0.7;
                r *= ripple, g *= ripple, b *= ripple;
            } else if (y >= Ridge(kNear, x)) {
                r = 20, g = 24, b = 30;
            } else if (y >= Ridge(kFar, x) && sun >= kSunRadius) {
                r = 60 + 0.3 * r, g = 40 + 0.2 * g, b = 60;
            }
            const double grain = double(Hash(std::uint32_t(x), std::uint32_t(y)) % 17) - 8;
            image.setPixel(x, y, qRgb(Channel(r + grain), Channel(g + grain), Channel(b + grain)));
        }
    return image;
}

}  // namespace

int main(int argc, char** argv) { return DrawIntoFolder(argc, argv, {{"logo.png", Logo}, {"photo.jpg", Photo, 90}}); }
