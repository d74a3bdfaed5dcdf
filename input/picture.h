#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct Size {
    int width = 0;
    int height = 0;
    bool operator==(const Size&) const = default;
};

// Decoded pixels at the picture's own sample precision: four samples a pixel
// (red, green, blue, alpha), each 0..Max(): the part of a picture that a
// sink kept, or an animation's canvas.
class Picture {
public:
    enum class Alpha { Straight, Premultiplied };

    // Throws PictureFault for a size with no pixels.
    Picture(int width, int height, int bits, Alpha alpha = Alpha::Straight);

    int Width() const { return width_; }
    int Height() const { return height_; }
    int Bits() const { return bits_; }
    Alpha AlphaKind() const { return alpha_; }
    std::uint32_t Max() const { return bits_ == 16 ? 65535u : 255u; }

    std::uint16_t* Row(int y) { return samples_.data() + std::size_t(4) * std::size_t(width_) * std::size_t(y); }
    const std::uint16_t* Row(int y) const
    {
        return samples_.data() + std::size_t(4) * std::size_t(width_) * std::size_t(y);
    }
    void Set(int x, int y, std::uint16_t red, std::uint16_t green, std::uint16_t blue, std::uint16_t alpha)
    {
        std::uint16_t* p = Row(y) + 4 * x;
        p[0] = red;
        p[1] = green;
        p[2] = blue;
        p[3] = alpha;
    }

    bool operator==(const Picture&) const = default;

private:
    int width_;
    int height_;
    int bits_;
    Alpha alpha_;
    std::vector<std::uint16_t> samples_;
};

// The part of a picture of `full` size that a view of `visible` size shows.
inline Size VisiblePart(Size full, Size visible)
{
    return {full.width < visible.width ? full.width : visible.width,
            full.height < visible.height ? full.height : visible.height};
}
