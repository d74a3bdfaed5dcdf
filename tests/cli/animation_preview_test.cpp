#include <gtest/gtest.h>

#include <QImage>
#include <gif_lib.h>
#include <memory>

#include "command_runner.h"
#include "picture_writers.h"
#include "test_pictures.h"

// Animations drawn before flashing: an animated GIF read back with giflib's decoder, a contact
// sheet of every frame, and --decode of every frame of a frames header or binary. Each frame's
// dots are known by construction: a 140 x 16 GIF whose frame f lights the dots of FrameDot(f).

namespace {

bool FrameDot(int frame, int column, int row) { return (column + 3 * row + 2 * frame) % 7 < 2; }

// The window's dot matrix: dot (column, row) has its centre at 8 * column + 4, 8 * row + 4.
constexpr int kMatrixWidth = 8 * 139 + 9, kMatrixHeight = 8 * 15 + 9;

std::string Animation(TestFiles& files, const std::vector<int>& delaysCs)
{
    const QList<QRgb> colours{qRgb(0, 0, 0), qRgb(0, 0, 255)};
    std::vector<GifFrame> frames;
    for (std::size_t f = 0; f < delaysCs.size(); ++f) {
        QImage indexed(140, 16, QImage::Format_Indexed8);
        indexed.setColorTable(colours);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 140; ++x)
                indexed.setPixel(x, y, FrameDot(int(f), x, y) ? 1 : 0);
        frames.push_back({indexed, 0, 0, 1, -1, delaysCs[f]});
    }
    return files.Write(EncodeAnimatedGif(140, 16, colours, frames), "anim.gif").toStdString();
}

struct CloseGif {
    void operator()(GifFileType* gif) const
    {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};

// Every frame of a GIF as giflib composes it (each image drawn over the one before, which its
// disposal keeps) as colours, and each frame's delay in hundredths; whether it loops for ever.
struct ReadGif {
    std::vector<std::vector<QRgb>> frames;
    std::vector<int> delays;
    bool loops = false;
    int width = 0, height = 0;
};

ReadGif ReadBack(const std::string& path)
{
    int error = 0;
    const std::unique_ptr<GifFileType, CloseGif> gif(DGifOpenFileName(path.c_str(), &error));
    ReadGif read;
    if (!gif || DGifSlurp(gif.get()) != GIF_OK) {
        ADD_FAILURE() << "giflib cannot read " << path;
        return read;
    }
    read.width = gif->SWidth;
    read.height = gif->SHeight;
    std::vector<QRgb> canvas(std::size_t(read.width * read.height), 0);
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& image = gif->SavedImages[i];
        for (int e = 0; e < image.ExtensionBlockCount; ++e) {
            const ExtensionBlock& block = image.ExtensionBlocks[e];
            if (block.Function == APPLICATION_EXT_FUNC_CODE && block.ByteCount == 11
                && std::string(reinterpret_cast<const char*>(block.Bytes), 11) == "NETSCAPE2.0"
                && e + 1 < image.ExtensionBlockCount) {
                const ExtensionBlock& data = image.ExtensionBlocks[e + 1];
                read.loops = data.ByteCount == 3 && data.Bytes[0] == 1 && data.Bytes[1] == 0 && data.Bytes[2] == 0;
            }
        }
        GraphicsControlBlock control{};
        EXPECT_EQ(DGifSavedExtensionToGCB(gif.get(), i, &control), GIF_OK);
        read.delays.push_back(control.DelayTime);
        const GifImageDesc& desc = image.ImageDesc;
        const ColorMapObject* map = desc.ColorMap != nullptr ? desc.ColorMap : gif->SColorMap;
        for (int y = 0; y < desc.Height; ++y)
            for (int x = 0; x < desc.Width; ++x) {
                const GifColorType colour = map->Colors[image.RasterBits[y * desc.Width + x]];
                canvas[std::size_t((desc.Top + y) * read.width + desc.Left + x)]
                    = qRgb(colour.Red, colour.Green, colour.Blue);
            }
        read.frames.push_back(canvas);
    }
    return read;
}

// Whether a drawing of the dot matrix shows FrameDot(frame), every pixel of it: a dot's 7 x 7
// interior blue when lit, and black when dark and on the outlines between dots.
void ExpectMatrix(const std::function<QRgb(int x, int y)>& pixel, int frame, const std::string& what)
{
    int wrong = 0;
    for (int y = 0; y < kMatrixHeight; ++y)
        for (int x = 0; x < kMatrixWidth; ++x) {
            const bool inside = x % 8 != 0 && y % 8 != 0 && x / 8 < 140 && y / 8 < 16;
            const bool lit = inside && FrameDot(frame, x / 8, y / 8);
            wrong += pixel(x, y) != (lit ? qRgb(0, 0, 255) : qRgb(0, 0, 0));
        }
    EXPECT_EQ(wrong, 0) << what << " frame " << frame;
}

}  // namespace

TEST(AnimationPreview, AnAnimatedGifOfTheDotMatrix)
{
    TestFiles files;
    // 30 ms is 3 hundredths; 1 ms rounds up to the least, 2; 1000 ms 100; 4.6 hundredths 5.
    const std::string anim = Animation(files, {3, 1, 100, 1});
    const std::string gif = files.Path("anim.preview.gif").toStdString();
    const Outcome run = Command({"--frames", "--preview", "-o", gif, anim});
    ASSERT_EQ(run.status, 0) << run.err;
    const ReadGif read = ReadBack(gif);
    EXPECT_EQ(read.width, kMatrixWidth);
    EXPECT_EQ(read.height, kMatrixHeight);
    EXPECT_TRUE(read.loops);
    ASSERT_EQ(read.frames.size(), 4u);
    EXPECT_EQ(read.delays, (std::vector<int>{3, 2, 100, 2}));
    for (int f = 0; f < 4; ++f)
        ExpectMatrix([&](int x, int y) { return read.frames[std::size_t(f)][std::size_t(y * kMatrixWidth + x)]; }, f,
                     "GIF");

    // --delay in milliseconds, to the nearest hundredth.
    const std::string wide
        = files.Save(PatternPicture(10, 16, [](int, int) { return QColor(0, 0, 255); }), "wide.png").toStdString();
    for (const auto& [ms, hundredths] : std::vector<std::pair<std::string, int>>{{"44", 4}, {"46", 5}, {"19", 2}}) {
        const Outcome scroll = Command({"--scroll", "--step", "50", "--delay", ms, "--preview", "-o", gif, wide});
        ASSERT_EQ(scroll.status, 0) << scroll.err;
        const ReadGif frames = ReadBack(gif);
        EXPECT_EQ(frames.delays, std::vector<int>(3, hundredths)) << ms;  // ceil(150 / 50) frames
    }
}

TEST(AnimationPreview, AContactSheetOfEveryFrame)
{
    TestFiles files;
    const std::string anim = Animation(files, {10, 10, 10});
    const QString sheet = files.Path("sheet.png");
    const Outcome run = Command({"--frames", "--preview", "-o", sheet.toStdString(), anim});
    ASSERT_EQ(run.status, 0) << run.err;
    const QImage read(sheet);
    // The frames one below the other, 8 grey rows between them, their numbers at their left.
    const int pitch = kMatrixHeight + 8, margin = read.width() - kMatrixWidth;
    ASSERT_EQ(read.height(), 3 * pitch - 8);
    ASSERT_GE(margin, 8 * 3);
    for (int f = 0; f < 3; ++f)
        ExpectMatrix([&](int x, int y) { return read.pixel(margin + x, f * pitch + y); }, f, "sheet");
    for (const int y : {kMatrixHeight, pitch - 1, 2 * pitch - 8})
        EXPECT_EQ(read.pixel(500, y), qRgb(128, 128, 128)) << y;
}

// --decode of a frames header, and of the frames' raw bytes, draws every frame: a picture of the
// 140 x 16 dots of each, or the text preview of each.
TEST(AnimationPreview, DecodeDrawsEveryFrame)
{
    TestFiles files;
    const std::string anim = Animation(files, {10, 20, 30, 40});
    const std::string header = files.Path("anim.h").toStdString(), binary = files.Path("anim.bin").toStdString();
    ASSERT_EQ(Command({"--frames", "--header", "-o", header, anim}).status, 0);
    ASSERT_EQ(Command({"--frames", "--format", "bin", "-o", binary, anim}).status, 0);
    // Each frame's 16 rows, a blank line between frames.
    std::string preview;
    for (int f = 0; f < 4; ++f) {
        preview += f > 0 ? "\n" : "";
        for (int row = 0; row < 16; ++row) {
            for (int column = 0; column < 140; ++column)
                preview += FrameDot(f, column, row) ? '#' : '.';
            preview += "\n";
        }
    }
    for (const std::string& array : {header, binary}) {
        const Outcome text = Command({"--decode", array, "--preview"});
        ASSERT_EQ(text.status, 0) << text.err;
        EXPECT_EQ(text.out, preview) << array;

        const QString png = files.Path("decoded.png");
        ASSERT_EQ(Command({"--decode", array, "-o", png.toStdString()}).status, 0);
        const QImage read(png);
        const int margin = read.width() - 140;
        ASSERT_EQ(read.height(), 4 * 24 - 8) << array;
        ASSERT_GE(margin, 3) << array;
        int wrong = 0;
        for (int f = 0; f < 4; ++f)
            for (int row = 0; row < 16; ++row)
                for (int column = 0; column < 140; ++column)
                    wrong += read.pixel(margin + column, 24 * f + row)
                        != (FrameDot(f, column, row) ? qRgb(0, 0, 255) : qRgb(0, 0, 0));
        EXPECT_EQ(wrong, 0) << array;
    }

    // Bytes that are no C text and no whole displays: one line, nothing drawn.
    const QByteArray bytes = ReadFile(QString::fromStdString(binary));
    const std::string cut = files.Write(bytes.left(3 * 280 + 17), "cut.bin").toStdString();
    const QString png = files.Path("cut.png");
    const Outcome refused = Command({"--decode", cut, "-o", png.toStdString()});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, "vfdconv: " + cut + ": 857 bytes are no C text, and no whole number of 280-byte displays\n");
    EXPECT_FALSE(QFileInfo::exists(png));
}

// --decode --preview -o NAME.gif animates every frame of a frames header, a coded one and a
// binary, as --frames --preview -o NAME.gif draws them, each for its delay in the header's
// NAME_delays_ms, or 40 ms where the input holds none.
TEST(AnimationPreview, DecodeAnimatesEveryFrame)
{
    TestFiles files;
    // 30 ms is 3 hundredths, 1 ms the least, 2, and 1000 ms 100.
    const std::string anim = Animation(files, {3, 1, 100, 1});
    const std::vector<int> own{3, 2, 100, 2}, fallback(4, 4);
    const std::string gif = files.Path("decoded.gif").toStdString();
    const std::string direct = files.Path("direct.gif").toStdString();
    ASSERT_EQ(Command({"--frames", "--preview", "-o", direct, anim}).status, 0);
    const ReadGif expected = ReadBack(direct);
    struct Case {
        std::string file;
        std::vector<std::string> writes;
        std::vector<int> delays;
    };
    const std::vector<Case> cases{
        {"anim.h", {"--frames", "--header"}, own},
        {"coded.h", {"--frames", "--header", "--compress", "auto"}, own},
        {"named.h", {"--frames", "--header", "--compress", "delta", "--name", "spin"}, own},
        {"plain.h", {"--frames"}, fallback},  // C text of frames, with its delays in comments only
        {"anim.bin", {"--frames", "--format", "bin"}, fallback},
    };
    for (const Case& c : cases) {
        const std::string array = files.Path(QString::fromStdString(c.file)).toStdString();
        std::vector<std::string> writes = c.writes;
        writes.insert(writes.end(), {"-o", array, anim});
        ASSERT_EQ(Command(writes).status, 0) << c.file;
        const Outcome run = Command({"--decode", array, "--preview", "-o", gif});
        ASSERT_EQ(run.status, 0) << c.file << ": " << run.err;
        const ReadGif read = ReadBack(gif);
        EXPECT_EQ(read.delays, c.delays) << c.file;
        EXPECT_TRUE(read.loops) << c.file;
        ASSERT_EQ(read.frames.size(), 4u) << c.file;
        EXPECT_EQ(read.frames, expected.frames) << c.file;
        for (int f = 0; f < 4; ++f)
            ExpectMatrix([&](int x, int y) { return read.frames[std::size_t(f)][std::size_t(y * kMatrixWidth + x)]; },
                         f, c.file);
    }

    // Delays that are not one a frame: one line, nothing drawn. A delay past what a GIF holds is
    // shown as its longest, 65,535 hundredths.
    std::string dark;
    for (int i = 0; i < 280; ++i)
        dark += "0,";
    const std::string frames = "{" + dark + "},{" + dark + "},";
    const std::string two = "unsigned char x[2][280]={" + frames + "};\n";
    const std::string wrong
        = files.Write(QByteArray::fromStdString(two + "unsigned long x_delays_ms[3]={1,2,3};\n"), "wrong.h")
              .toStdString();
    const std::string cut = files.Path("cut.gif").toStdString();
    const Outcome refused = Command({"--decode", wrong, "--preview", "-o", cut});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, "vfdconv: " + wrong + ": x_delays_ms holds 3 delays for 2 frames\n");
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(cut)));
    const std::string longest
        = files.Write(QByteArray::fromStdString(two + "unsigned long x_delays_ms[2]={4294967295,655359};\n"), "long.h")
              .toStdString();
    ASSERT_EQ(Command({"--decode", longest, "--preview", "-o", gif}).status, 0);
    EXPECT_EQ(ReadBack(gif).delays, (std::vector<int>{65535, 65535}));
}

// A contact sheet numbers its frames from 1 at their left, in the default font of two lines: each
// number's dots are those of --text in that font's file, left-aligned, a pixel of them a pixel of
// the 140 x 16 dots and 8 x 8 of the dot matrix, on the gap's grey with a column of it each side.
TEST(AnimationPreview, AContactSheetNumbersItsFrames)
{
    TestFiles files;
    const std::string anim = Animation(files, std::vector<int>(12, 10));
    const std::string header = files.Path("anim.h").toStdString();
    ASSERT_EQ(Command({"--frames", "--header", "-o", header, anim}).status, 0);
    const auto numberDots = [](int number) {
        const Outcome text = Command({"--text", std::to_string(number), "--font",
                                      "/usr/share/fonts/X11/misc/spleen-5x8.pcf.gz", "--align", "left", "--preview"});
        EXPECT_EQ(text.status, 0) << text.err;
        return text.out;  // 16 lines of 140 marks and a line feed
    };
    const QRgb grey = qRgb(128, 128, 128), white = qRgb(255, 255, 255);
    struct Sheet {
        std::vector<std::string> command;
        int frameWidth, frameHeight, scale;
    };
    const QString png = files.Path("sheet.png");
    for (const Sheet& sheet :
         {Sheet{{"--decode", header, "-o", png.toStdString()}, 140, 16, 1},
          Sheet{{"--frames", "--preview", "-o", png.toStdString(), anim}, kMatrixWidth, kMatrixHeight, 8}}) {
        ASSERT_EQ(Command(sheet.command).status, 0) << sheet.command.front();
        const QImage read(png);
        const int margin = read.width() - sheet.frameWidth, pitch = sheet.frameHeight + 8;
        ASSERT_EQ(read.height(), 12 * pitch - 8);
        int widest = 0;  // of the numbers' ink, in the font's pixels
        for (const int number : {1, 9, 10, 12}) {
            const std::string dots = numberDots(number);
            int wrong = 0;
            for (int y = 0; y < sheet.frameHeight; ++y)
                for (int x = 0; x < margin; ++x) {
                    const int row = y / sheet.scale, column = x / sheet.scale - 1;
                    const bool inside = x >= sheet.scale && row < 16 && column < 140;
                    const bool ink = inside && dots[std::size_t(row * 141 + column)] == '#';
                    if (ink)
                        widest = std::max(widest, column + 1);
                    wrong += read.pixel(x, (number - 1) * pitch + y) != (ink ? white : grey);
                }
            EXPECT_EQ(wrong, 0) << sheet.command.front() << " frame " << number;
        }
        EXPECT_GE(margin, (widest + 1) * sheet.scale);
    }
}
