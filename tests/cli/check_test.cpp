#include <gtest/gtest.h>

#include "command_runner.h"
#include "picture_writers.h"
#include "test_pictures.h"

namespace {

// An initialiser of 280 bytes, all 0 but the first.
std::string Bytes(int first)
{
    std::string list = "{" + std::to_string(first);
    for (int i = 1; i < 280; ++i)
        list += ",0";
    return list + "}";
}

}  // namespace

// With several arrays in the file, a picture whose array is missing is named,
// and the pictures after it are still checked.
TEST(Check, AMissingArrayIsNamed)
{
    TestFiles files;
    // Black over black: every dot dark, every byte 0.
    const QImage black = SolidPicture(140, 16, Qt::black);
    const std::string boot = files.Save(black, "boot.png").toStdString();
    const std::string extra = files.Save(black, "extra.png").toStdString();
    const std::string idle = files.Save(black, "idle.png").toStdString();
    const std::string text
        = "const uint8_t boot[280] = " + Bytes(0) + ";\nconst uint8_t idle[280] = " + Bytes(0x80) + ";\n";
    const std::string arrays = files.Write(QByteArray::fromStdString(text), "screens.h").toStdString();

    const Outcome run = Command({"--check", arrays, "--background", "black", boot, extra, idle});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err,
              "vfdconv: " + arrays + ": 2 arrays for 3 pictures\nvfdconv: " + arrays
                  + ": no array named extra\nvfdconv: " + arrays + ": 1 of 2,240 dots differ from " + idle
                  + " (first at column 0, row 1)\n");
    EXPECT_EQ(Command({"--check", arrays, "--background", "black", boot}).status, 0);
}

// An array of one number of frames against an animation of another: the
// counts, on one line.
TEST(Check, FrameCountsThatDiffer)
{
    const QList<QRgb> colours{qRgb(0, 0, 0)};
    QImage black(140, 16, QImage::Format_Indexed8);
    black.setColorTable(colours);
    black.fill(0u);
    const struct {
        int arrayFrames, gifFrames;
    } cases[] = {{3, 2}, {2, 3}};
    TestFiles files;
    for (const auto& c : cases) {
        std::string text = "rom unsigned char logo[" + std::to_string(c.arrayFrames) + "][280]={";
        for (int f = 0; f < c.arrayFrames; ++f)
            text += Bytes(0) + ",";
        text += "};";
        const std::string arrays
            = files.Write(QByteArray::fromStdString(text), QString("anim%1.h").arg(c.arrayFrames)).toStdString();
        const std::vector<GifFrame> frames(std::size_t(c.gifFrames), GifFrame{black, 0, 0, 1, -1, 10});
        const std::string gif
            = files.Write(EncodeAnimatedGif(140, 16, colours, frames), QString("anim%1.gif").arg(c.gifFrames))
                  .toStdString();
        const Outcome run = Command({"--check", arrays, "--frames", gif});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err,
                  "vfdconv: " + arrays + ": " + std::to_string(c.arrayFrames) + " frames, " + gif + " gives "
                      + std::to_string(c.gifFrames) + "\n");
    }
}
