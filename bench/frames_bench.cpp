// What --compress saves and costs: for a scrolling text, a GIF of moving shapes and noise, the
// bytes of each coding beside the raw frames and gzip -9 of them; the decoder's code on each
// compiler; and the most AVR cycles a frame takes to decode, counted in simavr.

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "frame_coding/frame_coding.h"
#include "picture_writers.h"
#include "view/conversion.h"

namespace {

using Dots = std::vector<std::vector<bool>>;  // [row][column]

// A strip of text-like glyphs: strokes on a 5 x 9 grid in rows 3..11, a dark column between them.
Dots TextStrip(int glyphs)
{
    // A fixed seed gives the same strip on every run, so that the sizes of two runs can be
    // compared.
    std::mt19937 random(26);
    Dots strip(16, std::vector<bool>(static_cast<std::size_t>(glyphs * 6), false));
    for (int g = 0; g < glyphs; ++g) {
        // One draw shapes the whole glyph: each of its low six bits switches one stroke. 9, for
        // example, has bits 1 and 8 set: the left edge and the top bar.
        const unsigned strokes = random();
        const auto set
            = [&](int x, int y) { strip[static_cast<std::size_t>(y)][static_cast<std::size_t>(g * 6 + x)] = true; };
        for (int y = 3; y < 12; ++y) {
            if (strokes & 1)
                set(0, y);
            if (strokes & 2)
                set(4, y);
            if (strokes & 4 && y < 7)
                set(2, y);
        }
        // x stops at 4, so column 5 of each 6-column cell stays dark and parts the glyphs.
        for (int x = 0; x < 5; ++x) {
            if (strokes & 8)
                set(x, 3);
            if (strokes & 16)
                set(x, 7);
            if (strokes & 32)
                set(x, 11);
        }
    }
    return strip;
}

// Frame k of a marquee: the strip between 140 dark columns each side, from column k.
std::vector<Dots> Marquee(const Dots& strip)
{
    const int width = static_cast<int>(strip.front().size());
    std::vector<Dots> frames;
    // The strip enters from a dark display and leaves until its last column stands at the left
    // edge: 60 glyphs are 360 columns and make 500 frames.
    for (int k = 0; k < width + 140; ++k) {
        Dots frame(16, std::vector<bool>(140, false));
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 140; ++x) {
                // The strip's column under display column x, negative before the strip and at
                // least width after it, where the dot stays dark. At k = 0 every x gives a
                // negative one; at k = 1 the right edge, x = 139, shows column 0.
                const int at = k + x - 140;
                frame[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)]
                    = at >= 0 && at < width && strip[static_cast<std::size_t>(y)][static_cast<std::size_t>(at)];
            }
        frames.push_back(frame);
    }
    return frames;
}

// Shapes that move and bounce: two boxes, a ball and a bar, each at its own speed.
std::vector<Dots> MovingShapes(int count)
{
    // Positions are in dots and speeds in dots a frame, as fractions, so that a slow shape keeps
    // its progress between frames: dy = 0.25 moves a box down one row in four frames.
    struct Shape {
        double x, y, dx, dy;
        int w, h;
        bool round;
    };
    std::vector<Shape> shapes{{10, 2, 1.5, 0.25, 12, 6, false},
                              {90, 8, -1, -0.5, 8, 5, false},
                              {50, 4, 2, 0.75, 7, 7, true},
                              {120, 0, -0.5, 0, 3, 16, false}};
    std::vector<Dots> frames;
    for (int f = 0; f < count; ++f) {
        Dots frame(16, std::vector<bool>(140, false));
        for (Shape& s : shapes) {
            for (int y = 0; y < s.h; ++y)
                for (int x = 0; x < s.w; ++x) {
                    // The dot's distance from the middle of the shape, which only a round one is
                    // cut by. The ball, 7 wide, keeps squares up to 12.25: (3, 1) gives 10 and is
                    // lit, (3, 2) gives 13 and is not.
                    const double cx = x - (s.w - 1) / 2.0, cy = y - (s.h - 1) / 2.0;
                    const int px = static_cast<int>(s.x) + x, py = static_cast<int>(s.y) + y;
                    if ((!s.round || cx * cx + cy * cy <= s.w * s.w / 4.0) && px >= 0 && px < 140 && py >= 0 && py < 16)
                        frame[static_cast<std::size_t>(py)][static_cast<std::size_t>(px)] = true;
                }
            s.x += s.dx;
            s.y += s.dy;
            // The speed turns once a shape is already past the edge, and the bounds test above
            // drops the dots outside. The next step takes it back to where it was, so it does not
            // turn twice: the ball at x = 134 would end at 141, loses its last column for one
            // frame and goes on to 132.
            if (s.x < 0 || s.x + s.w > 140)
                s.dx = -s.dx;
            if (s.y < 0 || s.y + s.h > 16)
                s.dy = -s.dy;
        }
        frames.push_back(frame);
    }
    return frames;
}

// About half the dots are lit, with no pattern between neighbours or frames, which leaves a coding
// next to nothing to save.
std::vector<Dots> Noise(int count)
{
    std::mt19937 random(7);
    std::vector<Dots> frames(static_cast<std::size_t>(count), Dots(16, std::vector<bool>(140, false)));
    for (Dots& frame : frames)
        for (auto& row : frame)
            for (std::size_t x = 0; x < row.size(); ++x)
                row[x] = random() & 1;
    return frames;
}

// Writes the dots as an animated GIF, so that the library call and the command line program in
// main both start from the same file.
QByteArray Gif(const std::vector<Dots>& frames)
{
    const QList<QRgb> colours{qRgb(0, 0, 0), qRgb(0, 0, 255)};
    std::vector<GifFrame> gif;
    for (const Dots& dots : frames) {
        QImage indexed(140, 16, QImage::Format_Indexed8);
        indexed.setColorTable(colours);
        // On an indexed image setPixel takes a place in the colour table, not a colour: 1 is the
        // blue of a lit dot, 0 the black of a dark one.
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 140; ++x)
                indexed.setPixel(x, y, dots[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] ? 1 : 0);
        gif.push_back({indexed, 0, 0, 1, -1, 4});
    }
    return EncodeAnimatedGif(140, 16, colours, gif);
}

// A status of -1 stands for a program that did not start or that crashed; otherwise it is the exit
// code.
struct Run {
    int status = -1;
    QByteArray output;
};

// Runs one program in `folder` with `input` on its standard input and collects its standard
// output. A failure is only reported in the status, so a caller that needs the result has to look
// at it or at what the program left behind.
Run Tool(const QString& folder, const QStringList& command, const QByteArray& input = {})
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(command.front(), command.mid(1));
    // A tool that is not installed gives the default Run, status -1 and no output, and the bench
    // goes on without its figure.
    if (!process.waitForStarted())
        return {};
    process.write(input);
    // gzip reads until its input ends, so without this it would wait for more until the time limit
    // of five minutes.
    process.closeWriteChannel();
    process.waitForFinished(300000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardOutput()};
}

// The decode function's own code, with the data in another unit (--source), so that nothing else
// is counted: GCC's, inlined into `play`, which calls it alone, compiled with -Os; SDCC's, which
// keeps a static function whether it is called or not, in a unit that only includes the header.
std::string DecoderSizes(const QString& folder, const QString& gif)
{
    std::string line;
    const struct {
        const char* target;
        const char* label;
    } targets[] = {{"avr", "AVR"}, {"arm", "Cortex-M3"}, {"sdcc", "8051"}};
    // Each target has a folder of its own, as the generated and compiled files carry the same
    // names for all three.
    for (const auto& t : targets) {
        const QString dir = folder + "/" + t.target;
        QDir().mkpath(dir);
        Tool(dir,
             {VFDCONV_PROGRAM, "--frames", "--header", "--compress", "auto", "--target", t.target, "--name", "anim",
              "-o", "anim.h", "--source", "anim.c", gif});
        const bool sdcc = QString(t.target) == "sdcc";
        const QString index = sdcc ? "unsigned int" : "uint16_t";
        QFile play(dir + "/play.c");
        play.open(QIODevice::WriteOnly);
        play.write(("#include \"anim.h\"\nvoid play(" + index + " i, unsigned char *image);\nvoid play(" + index
                    + " i, unsigned char *image) { anim_decode(i, image); }\n")
                       .toUtf8());
        play.close();
        // Stays in the table when a compiler is missing or its output holds no size.
        QString size = "?";
        if (QString(t.target) == "avr") {
            Tool(dir, {"avr-gcc", "-mmcu=atmega328p", "-Os", "-c", "play.c"});
            // With -S nm prints address, size, type and name, the numbers in hexadecimal:
            // "00000000 0000012c T play" gives 300 bytes. T is a global function in the code
            // section.
            const Run nm = Tool(dir, {"avr-nm", "-S", "play.o"});
            const QRegularExpressionMatch m = QRegularExpression("\\S+ (\\S+) T play").match(nm.output);
            size = m.hasMatch() ? QString::number(m.captured(1).toInt(nullptr, 16)) : size;
        } else if (!sdcc) {
            Tool(dir, {"arm-none-eabi-gcc", "-mcpu=cortex-m3", "-mthumb", "-Os", "-c", "play.c"});
            const Run nm = Tool(dir, {"arm-none-eabi-nm", "-S", "play.o"});
            const QRegularExpressionMatch m = QRegularExpression("\\S+ (\\S+) T play").match(nm.output);
            size = m.hasMatch() ? QString::number(m.captured(1).toInt(nullptr, 16)) : size;
        } else {
            QFile alone(dir + "/alone.c");
            alone.open(QIODevice::WriteOnly);
            alone.write("#include \"anim.h\"\n");
            alone.close();
            // With -c SDCC stops at alone.rel, an object file in text form, whose area line for
            // CSEG, the code segment, gives the size in hexadecimal.
            Tool(dir, {"sdcc", "-mmcs51", "--std-c99", "-c", "alone.c"});
            QFile rel(dir + "/alone.rel");
            rel.open(QIODevice::ReadOnly);
            const QRegularExpressionMatch m = QRegularExpression("A CSEG size (\\S+)").match(rel.readAll());
            size = m.hasMatch() ? QString::number(m.captured(1).toInt(nullptr, 16)) : size;
        }
        line += "| " + std::string(t.label) + " | " + size.toStdString() + " |\n";
    }
    return line;
}

// Timer 1 runs without a prescaler, so one tick is one cycle; it has 16 bits, so a count holds for
// a frame of up to 65,535 cycles. The largest goes out on the serial port as m and four
// hexadecimal digits. The wait for TXC0 lets the last character leave before the chip sleeps, and
// sleeping with interrupts off is what makes simavr end. The image's 280 bytes are 140 x 16 dots,
// eight to a byte.
constexpr const char* kCyclesFirmware = R"(#include <avr/io.h>
#include <avr/sleep.h>
#include <avr/interrupt.h>
#include "anim.h"
static void put(char c) { while (!(UCSR0A & (1 << UDRE0))); UDR0 = c; }
int main(void)
{
    static unsigned char image[280];
    static const char digits[] = "0123456789abcdef";
    uint16_t f, cycles, most = 0;
    UBRR0 = 8;
    UCSR0B = 1 << TXEN0;
    UCSR0C = 3 << UCSZ00;
    TCCR1B = 1 << CS10;
    for (f = 0; f < ANIM_FRAMES; ++f) {
        TCNT1 = 0;
        anim_decode(f, image);
        cycles = TCNT1;
        if (cycles > most)
            most = cycles;
    }
    put('m'); put(digits[most >> 12]); put(digits[(most >> 8) & 15]); put(digits[(most >> 4) & 15]); put(digits[most & 15]);
    put('\n');
    while (!(UCSR0A & (1 << TXC0)));
    cli();
    sleep_mode();
    for (;;) {}
}
)";

// The most cycles a frame of the header's animation takes on an ATmega328P, or -1. The timer's
// read after the call counts a few cycles of its own.
int MostCycles(const QString& dir)
{
    // Expects the caller to have put anim.h, made for AVR, into `dir`; the firmware includes it
    // from there.
    QFile firmware(dir + "/firmware.c");
    firmware.open(QIODevice::WriteOnly);
    firmware.write(kCyclesFirmware);
    firmware.close();
    // With no anim.h in the folder the build fails too, so a header that vfdconv did not write
    // ends here as -1.
    if (Tool(dir, {"avr-gcc", "-mmcu=atmega328p", "-Os", "-o", "firmware.elf", "firmware.c"}).status != 0)
        return -1;
    QProcess simavr;
    simavr.setWorkingDirectory(dir);
    // Both streams are read as one, so the figure is found on whichever simavr prints the serial
    // output.
    simavr.setProcessChannelMode(QProcess::MergedChannels);
    simavr.start("simavr", {"-m", "atmega328p", "-f", "16000000", "firmware.elf"});
    if (!simavr.waitForStarted())
        return -1;
    QByteArray console;
    // The leading m tells the figure from simavr's own messages: m01f4 is 500 cycles.
    const QRegularExpression most("m([0-9a-f]{4})");
    QElapsedTimer guard;
    guard.start();
    // Ends when the figure has arrived, when simavr has stopped or after five minutes. Output
    // comes in pieces, so the pattern is tried on all of it so far; each wait is at most a second,
    // which keeps the other two conditions checked.
    while (!most.match(console).hasMatch() && simavr.state() != QProcess::NotRunning && guard.elapsed() < 300000) {
        simavr.waitForReadyRead(1000);
        console += simavr.readAll();
    }
    // Once the figure is in, simavr may still be running; it is stopped and waited for, so that
    // none is left behind when the next coding is measured.
    if (simavr.state() != QProcess::NotRunning) {
        simavr.kill();
        simavr.waitForFinished();
    }
    const QRegularExpressionMatch m = most.match(console);
    return m.hasMatch() ? m.captured(1).toInt(nullptr, 16) : -1;
}

// Commas go where a multiple of three digits remains. The value has to be zero or more, as a minus
// sign would count as a digit; main sorts out the -1 of MostCycles before it calls this.
std::string Thousands(long long value)
{
    std::string digits = std::to_string(value), grouped;
    for (std::size_t i = 0; i < digits.size(); ++i)
        grouped += (i > 0 && (digits.size() - i) % 3 == 0 ? "," : "") + std::string(1, digits[i]);
    return grouped;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Holds the GIFs, headers and compiled files of the whole run, and is removed with them when
    // main returns.
    QTemporaryDir folder;
    const struct {
        const char* name;
        std::vector<Dots> frames;
    } animations[] = {
        {"scrolling text", Marquee(TextStrip(60))},
        {"moving shapes", MovingShapes(200)},
        {"noise", Noise(40)},
    };
    // Auto has to stay last: the ratio to gzip is taken from the total that the final pass of the
    // loop leaves in autoBytes.
    const struct {
        const char* word;
        FrameCoding coding;
    } codings[] = {{"rle", FrameCoding::Rle}, {"delta", FrameCoding::Delta}, {"auto", FrameCoding::Auto}};
    std::printf("| animation | frames | raw | gzip -9 | rle | delta | auto | auto / gzip | most AVR cycles a frame "
                "(rle, delta, auto) |\n"
                "|---|---|---|---|---|---|---|---|---|\n");
    std::string sizes;
    for (const auto& animation : animations) {
        const QString gif = folder.filePath(QString(animation.name).replace(' ', '_') + ".gif");
        QFile file(gif);
        file.open(QIODevice::WriteOnly);
        file.write(Gif(animation.frames));
        // Closing writes out what is still buffered; Convert and vfdconv open the file by its name
        // next.
        file.close();
        ConversionSettings settings;
        settings.frames = true;
        std::vector<DisplayImage> images;
        // The loop's reference to the member `frames` keeps the whole result of Convert alive
        // until the loop ends.
        for (const DisplayFrame& frame : Convert({gif.toStdString(), gif.toStdString()}, settings).frames)
            images.push_back(frame.image);
        // The images end to end, without offsets: the raw size in the table, and what gzip is
        // given to compress.
        QByteArray raw;
        for (const DisplayImage& image : images)
            raw.append(reinterpret_cast<const char*>(image.data()), static_cast<qsizetype>(image.size()));
        // With -n the name and time stay out of gzip's header, so they add nothing to its size.
        const Run gzip = Tool(folder.path(), {"gzip", "-9", "-c", "-n"}, raw);
        std::string line = "| " + std::string(animation.name) + " | " + std::to_string(images.size()) + " | "
            + Thousands(raw.size()) + " | " + Thousands(gzip.output.size()) + " | ";
        std::string cycles;
        long long autoBytes = 0;
        for (const auto& coding : codings) {
            const CodedFrames coded = EncodeFrames(images, coding.coding);
            // An offset takes 2 bytes as long as the coded data is at most 65,535 bytes long, and
            // 4 beyond that: 70,000 bytes with 500 offsets count as 72,000.
            const std::size_t offsetBytes = (coded.bytes.size() > 0xFFFF ? 4 : 2) * coded.offsets.size();
            const long long total = static_cast<long long>(coded.bytes.size() + offsetBytes);
            autoBytes = total;
            line += Thousands(total) + " | ";
            // A folder for each animation and coding, such as noise_rle, so that no firmware is
            // built with the anim.h of another.
            const QString dir = folder.filePath(QString(animation.name).replace(' ', '_') + "_" + coding.word);
            QDir().mkpath(dir);
            Tool(dir,
                 {VFDCONV_PROGRAM, "--frames", "--header", "--compress", coding.word, "--target", "avr", "--name",
                  "anim", "-o", "anim.h", gif});
            const int most = MostCycles(dir);
            cycles += (cycles.empty() ? "" : ", ") + (most < 0 ? std::string("over avr's bound") : Thousands(most));
        }
        char ratio[16];
        // Below 1.00 the auto coding, offsets included, is smaller than what gzip makes of the
        // same frames.
        std::snprintf(ratio, sizeof ratio, "%.2f",
                      static_cast<double>(autoBytes) / static_cast<double>(gzip.output.size()));
        std::printf("%s%s | %s |\n", line.c_str(), ratio, cycles.c_str());
        // Measured for the first animation only: DecoderSizes returns a row for each target even
        // when a size is unknown, so `sizes` is not empty afterwards.
        if (sizes.empty())
            sizes = DecoderSizes(folder.filePath("sizes"), gif);
    }
    std::printf("\nThe coded sizes count the offsets (2 bytes a frame).\n\n| decoder, -Os | bytes of code "
                "|\n|---|---|\n%s",
                sizes.c_str());
    return 0;
}
