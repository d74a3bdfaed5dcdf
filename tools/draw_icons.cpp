// Draws the program's icons as pixel images: a dark display module whose
// dots spell a "V" on a grid, at each size the window and the desktop use.
// Run by `make icons`; the PNG files it writes are kept in app/icons/.
#include <QImage>
#include <QString>
#include <vector>

#include "picture_folder.h"

namespace {

// The lit dots of the 7 x 5 grid, a "V".
constexpr const char* kDots[5] = {"#.....#", "#.....#", ".#...#.", "..#.#..", "...#..."};

enum class Colours { Two, Sixteen, Full };

// The standard 16-colour palette: the small icons keep to it, so that they
// stay sharp on a desktop of few colours.
QList<QRgb> SixteenColours()
{
    return {qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
            qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
            qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
            qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};
}

QImage Draw(int size, Colours colours)
{
    const bool full = colours == Colours::Full;
    const QRgb back = full ? qRgba(0, 0, 0, 0) : qRgb(255, 255, 255);
    const QRgb body = colours == Colours::Two ? qRgb(0, 0, 0) : qRgb(0, 0, 128);
    const QRgb frame = colours == Colours::Two ? qRgb(0, 0, 0) : qRgb(128, 128, 128);
    const QRgb lit = colours == Colours::Two ? qRgb(255, 255, 255) : full ? qRgb(64, 224, 255) : qRgb(0, 255, 255);
    const QRgb dark = colours == Colours::Two ? qRgb(0, 0, 0) : full ? qRgb(0, 40, 96) : qRgb(0, 0, 128);
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(back);
    const int margin = size / 16, pitch = (size - 2 * margin) / 8;
    const int left = (size - 7 * pitch) / 2, top = (size - 5 * pitch) / 2;
    for (int y = margin; y < size - margin; ++y)
        for (int x = margin; x < size - margin; ++x) {
            const bool edge = x == margin || y == margin || x == size - margin - 1 || y == size - margin - 1;
            image.setPixel(x, y, edge ? frame : body);
        }
    const int dot = pitch > 2 ? pitch - std::max(1, pitch / 4) : pitch;
    for (int row = 0; row < 5; ++row)
        for (int column = 0; column < 7; ++column)
            for (int y = 0; y < dot; ++y)
                for (int x = 0; x < dot; ++x)
                    image.setPixel(left + column * pitch + x, top + row * pitch + y,
                                   kDots[row][column] == '#' ? lit : dark);
    if (colours == Colours::Two)
        return image.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
    if (colours == Colours::Sixteen)
        return image.convertToFormat(QImage::Format_Indexed8, SixteenColours(), Qt::ThresholdDither);
    return image;
}

}  // namespace

int main(int argc, char** argv)
{
    const struct {
        const char* name;
        int size;
        Colours colours;
    } icons[] = {
        {"vfdconv-32-2.png", 32, Colours::Two},      {"vfdconv-32-16.png", 32, Colours::Sixteen},
        {"vfdconv-16-16.png", 16, Colours::Sixteen}, {"vfdconv-48.png", 48, Colours::Full},
        {"vfdconv-64.png", 64, Colours::Full},       {"vfdconv-128.png", 128, Colours::Full},
        {"vfdconv-256.png", 256, Colours::Full},
    };
    std::vector<FolderPicture> pictures;
    for (const auto& icon : icons)
        pictures.push_back({icon.name, [icon] { return Draw(icon.size, icon.colours); }});
    return DrawIntoFolder(argc, argv, pictures);
}
