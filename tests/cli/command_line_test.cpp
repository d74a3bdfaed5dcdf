/*
 * Tests run the vfdconv command and its window and compare what they give. Many go through
 * Command, which takes the arguments and, if given, standard input, and returns status, output and
 * errors; others start the built, installed or packaged program as a process, where the
 * environment, the loaded libraries or a real shell matter. A test that needs pictures makes them
 * in its own TestFiles folder, and a plain conversion by Command is often the reference for the
 * rest. Further down, helpers turn --help, the man page and the shells' completions into sorted
 * lists that can be compared. Several tests call outside tools such as readelf, zsh, fish, man and
 * lintian, and fail where these cannot run.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <cstring>
#include <deque>
#include <map>
#include <png.h>
#include <sstream>
#include <unistd.h>

#include "app/form1.h"
#include "app/picture_view.h"
#include "cli/command_line.h"
#include "command/choices.h"
#include "command/exit_status.h"
#include "command/option_table.h"
#include "command_runner.h"
#include "picture_writers.h"
#include "test_pictures.h"

namespace {

// Gives the text the window shows for a picture, with nobody at the screen. The first seam answers
// the form with the path, and the second turns any message the form would show into a test
// failure.
std::string CodeBoxText(const QString& path)
{
    Form1 form{Form1::Seams{[&](QWidget*, const QString&) { return std::optional<QString>(path); },
                            [](QWidget*, const QString& text) { ADD_FAILURE() << text.toStdString(); }}};
    // The box is read as soon as click() returns, so this relies on the button's handler having
    // filled it by then. A conversion that went on in the background would give the old text here.
    form.Command1.click();
    return form.Text1.toPlainText().toStdString();
}

}  // namespace

// The command line and the window convert alike: for pictures of several
// formats, with alpha, larger and smaller than the view, what the command
// prints is what the window's code box shows.
TEST(CommandLine, PrintsWhatTheCodeBoxShows)
{
    // The command line composes over the colour the window's views show.
    ASSERT_EQ(ButtonFace(), kDefaultButtonFace);
    TestFiles files;
    // The alpha steps by 3 along a row, and 3 shares no factor with 256, so the first 256 columns
    // of a row already go through every alpha from 0 to 255. The picture is also larger than the
    // 140 by 16 display both ways.
    const QImage translucent = PatternPicture(300, 50, [](int x, int y) {
        return QColor((x * 9) % 256, (y * 17) % 256, (x + y * 5) % 256, (x * 3 + y) % 256);
    });
    // A GIF frame has a palette of at most 256 colours, so the pattern is reduced to indexed
    // colour before it is encoded.
    QImage indexed = TestPattern(500, 70).convertToFormat(QImage::Format_Indexed8);
    // Each file name goes with its encoded bytes. The sizes lie on both sides of the display's 140
    // by 16 dots, and 141 by 17 is over it by a single dot each way.
    const std::pair<const char*, QByteArray> cases[] = {
        {"small.png", EncodeWithQt(TestPattern(50, 10), "png")},
        {"large.png", EncodeWithQt(TestPattern(900, 300), "png")},
        {"just larger than the display.png", EncodeWithQt(TestPattern(141, 17), "png")},
        {"half blue.png", EncodeWithQt(SolidPicture(20, 20, QColor(0, 0, 255, 128)), "png")},
        {"translucent.png", EncodeWithQt(translucent, "png")},
        {"translucent 16-bit.png", EncodePng(translucent, PNG_COLOR_TYPE_RGBA, 16, false)},
        {"large.jpg", EncodeWithQt(TestPattern(800, 90), "jpeg")},
        {"small.bmp", EncodeWithQt(TestPattern(120, 20), "bmp")},
        {"large.gif", EncodeGif(indexed)},
        {"translucent.tif", EncodeWithQt(translucent, "tiff")},
        {"translucent.webp", EncodeWithQt(translucent, "webp")},
        {"small.ppm", EncodeWithQt(TestPattern(100, 40), "ppm")},
    };
    for (const auto& [name, bytes] : cases) {
        // An encoder that gave nothing stops the test here, before its empty file could look like
        // a fault of the conversion.
        ASSERT_FALSE(bytes.isEmpty()) << name;
        const QString path = files.Write(bytes, name);
        const Outcome run = Command({path.toStdString()});
        EXPECT_EQ(run.status, 0) << name << ": " << run.err;
        // The translucent square lights every dot, most of them by the background around it.
        const std::string note = "vfdconv: " + path.toStdString()
            + ": 2,240 of 2,240 dots are lit, most by the background #EFEFEF under its transparent pixels (see "
              "--background black or --invert auto)\n";
        // The name is made a std::string because == between two char pointers would compare
        // addresses. Every other picture must convert without a word on standard error.
        EXPECT_EQ(run.err, std::string(name) == "half blue.png" ? note : "") << name;
        // The command ends its output with a newline that the code box does not have, so one is
        // added before comparing.
        EXPECT_EQ(run.out, CodeBoxText(path) + "\n") << name;
    }
}

TEST(CommandLine, OutputFileAndStandardInput)
{
    // The array printed on standard output is the reference: -o must write the same bytes to its
    // file and print nothing, and a picture read from standard input must give them too.
    TestFiles files;
    const QString picture = files.Save(TestPattern(200, 30), "logo.png");
    const std::string expected = Command({picture.toStdString()}).out;
    ASSERT_FALSE(expected.empty());

    const QString output = files.Path("logo.h");
    Outcome run = Command({"-o", output.toStdString(), picture.toStdString()});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(ReadFile(output).toStdString(), expected);

    // A failed conversion leaves the existing file as it was, and no stray temporary.
    const QString broken = files.Write("not a picture", "broken.png");
    run = Command({"-o", output.toStdString(), broken.toStdString()});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(broken.toStdString()), std::string::npos) << run.err;
    // One newline means one line of message, however many steps failed behind it.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1);
    EXPECT_EQ(ReadFile(output).toStdString(), expected);
    // The three files are logo.png, logo.h and broken.png. Hidden files are listed as well, so a
    // temporary with a leading dot would make it four.
    EXPECT_EQ(QDir(files.Path("")).entryList(QDir::Files | QDir::Hidden).size(), 3);

    // The folder of the output does not exist, so the fault is one of writing. It exits 1 as a
    // picture that cannot be read does, not 2 as a wrong command line.
    run = Command({"-o", files.Path("no/such/folder/x.h").toStdString(), picture.toStdString()});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(": cannot write: "), std::string::npos) << run.err;

    // The second argument of Command is what the program finds on standard input, which the name
    // "-" stands for.
    run = Command({"-"}, ReadFile(picture).toStdString());
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, expected);
    run = Command({"-"}, "garbage");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("standard input"), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
}

TEST(CommandLine, NameThresholdInvertAndPreview)
{
    TestFiles files;
    // Blue 100 over the whole corner: dark by default, lit above threshold 99.
    const std::string grey = files.Save(SolidPicture(461, 61, QColor(0, 0, 100)), "grey.png").toStdString();
    // Sizes tell dark from lit here. A dark byte is printed 0x0 and a fully lit one 0xFF, one
    // character more, so the 280 bytes of a display take 1183 + 280 = 1463 characters when all are
    // lit. The 1 added to each is the final newline.
    const std::string dark = Command({grey}).out;
    EXPECT_EQ(dark.size(), 1183u + 1);

    // The name splash_2 is four characters longer than logo, the name an array has when none is
    // given, and nothing else in the text may change.
    Outcome run = Command({"--name", "splash_2", grey});
    EXPECT_EQ(run.out.substr(0, 33), "rom unsigned char splash_2[]={0x0");
    EXPECT_EQ(run.out.size(), dark.size() + 4);
    // A dot is lit when its blue is above the threshold, not equal to it: blue 100 is lit at 99
    // and dark at 100. Inverting the dark picture lights all of it, which gives the size seen at
    // 99.
    EXPECT_EQ(Command({"--threshold", "99", grey}).out.size(), 1463u + 1);
    EXPECT_EQ(Command({"--threshold", "100", grey}).out, dark);
    EXPECT_EQ(Command({"--invert", grey}).out.size(), 1463u + 1);

    run = Command({"--preview", grey});
    EXPECT_EQ(run.status, 0);
    // A preview is 16 lines of 140 characters, '.' for a dark dot and '#' for a lit one, so the
    // inverted picture must show 16 * 140 = 2240 of the latter.
    std::string darkRows;
    for (int r = 0; r < 16; ++r)
        darkRows += std::string(140, '.') + "\n";
    EXPECT_EQ(run.out, darkRows);
    run = Command({"--preview", "--invert", grey});
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '#'), 2240);
}

TEST(CommandLine, UsageErrorsExitTwo)
{
    // Each row is a command line and a part of the message it must give. The pictures named need
    // not exist, as these faults must be found in the arguments before any file is opened; a
    // missing picture would exit 1, not 2.
    const struct {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{}, "no picture named"},
        {{"--bogus", "x.png"}, "unknown option '--bogus'"},
        {{"-x", "x.png"}, "unknown option '-x'"},
        {{"--invert=yes", "x.png"}, "--invert takes no value"},
        {{"--help=x"}, "--help takes no value"},
        {{"--name", "2fast", "x.png"}, "C identifier"},
        {{"--name", "int", "x.png"}, "--name cannot be 'int': it is a keyword of C or C++"},
        {{"--name", "new", "x.png"}, "--name cannot be 'new': it is a keyword of C or C++"},
        {{"--name", "xor_eq", "x.png"}, "keyword of C or C++"},
        {{"--name", "_Bool", "x.png"}, "keyword of C or C++"},
        {{"--name", "_logo", "x.png"},
         "--name cannot be '_logo': a name that begins with '_' is reserved at file scope"},
        {{"--name", "__x", "x.png"}, "reserved at file scope"},
        {{"--name", "_X", "x.png"}, "reserved at file scope"},
        {{"--name=a-b", "x.png"}, "C identifier"},
        {{"--threshold", "256", "x.png"}, "0 to 255"},
        {{"--threshold=-1", "x.png"}, "0 to 255"},
        {{"x.png", "--threshold"}, "--threshold needs a value"},
        {{"-o"}, "-o needs a value"},
        {{"-oa.h", "--output=b.h", "x.png"}, "-o given twice"},
        {{"-o", "-", "x.png"}, "-o - would write a file named '-': leave -o out"},
        {{"--output=-", "--preview", "x.png"}, "-o - would write a file named '-'"},
        {{"--name", "x", "a.png", "b.png"}, "--name names one picture, not 2"},
        {{"a/logo.png", "b/logo.gif"}, "'a/logo.png' and 'b/logo.gif' would both be named logo"},
        {{"--decode", "a.h"}, "either -o PICTURE.png or --preview"},
        {{"--decode", "a.h", "--preview", "-o", "x.png"}, "either -o PICTURE.png or --preview"},
        {{"--decode", "a.h", "-o", "dots.bmp"}, "must end in .png"},
        {{"--preview", "-o", "dots.bmp", "x.png"}, "must end in .png"},
        {{"--background", "gry", "x.png"},
         "--background takes #RGB, #RRGGBB, RRGGBB or a CSS colour name, not 'gry': did you mean 'gray' or 'grey'?"},
        {{"--background", "Ornage", "x.png"}, "not 'Ornage': did you mean 'orange'?"},
        {{"--background", "darkslategry", "x.png"}, "did you mean 'darkslategray' or 'darkslategrey'?"},
        {{"--background", "xyzzy", "x.png"}, "CSS colour name, not 'xyzzy' (see"},
        {{"--background=#12345", "x.png"}, "CSS colour name, not '#12345' (see"},
        {{"--background=#gray", "x.png"}, "CSS colour name, not '#gray' (see"},
        {{"--background=fff", "x.png"}, "CSS colour name, not 'fff' (see"},
        {{"--background=", "x.png"}, "CSS colour name, not '' (see"},
        {{"--preview=dots", "x.png"}, "--preview takes ascii, blocks or braille, not 'dots'"},
        {{"--preview=", "x.png"}, "--preview takes ascii, blocks or braille, not ''"},
        {{"--preview=braille", "-o", "x.png", "x.png"},
         "--preview=braille prints text: -o NAME.png draws the dots with --preview alone"},
        {{"--type", "const char*", "x.png"}, "--type takes"},
        {{"--type", "x; int y", "x.png"}, "--type takes"},
        {{"--format", "hex", "x.png"}, "--format takes c or bin"},
        {{"--format=bin", "--header", "x.png"}, "no --header"},
        {{"--frames", "a.gif", "b.gif"}, "--frames reads one GIF or WebP, not 2"},
        {{"--check", "a.h", "-o", "b.h", "x.png"}, "--check writes nothing"},
        {{"--check", "", "x.png"}, "--check needs an array file, and its value is empty"},
        {{"--watch", "x.png"}, "--watch needs -o FILE"},
        {{"--watch", "-o", "a.h", "x.png", "-"}, "--watch cannot watch standard input"},
        {{"-", "-"}, "standard input is named 2 times ('-'), and it is read once"},
        {{"-", "x.png", "-", "-"}, "standard input is named 3 times"},
        {{"--check", "-", "-"}, "standard input is named 2 times"},
        {{"--watch", "--check", "a.h", "x.png"}, "--watch converts: it takes no --decode or --check"},
        {{"--watch", "--decode", "a.h", "--preview"}, "--watch converts: it takes no --decode or --check"},
        {{"--check=", "x.png"}, "--check needs an array file, and its value is empty"},
        {{"--source", "a.c", "x.png"}, "--source writes the definitions beside a header: it needs --header and -o"},
        {{"--header", "--source", "a.c", "x.png"}, "it needs --header and -o FILE.h"},
        {{"--source", "a.c", "-o", "a.h", "x.png"}, "it needs --header and -o FILE.h"},
        {{"--header", "--source", "a.h", "-o", "a.h", "x.png"}, "--source names the same file as -o"},
        {{"--header", "--source", "./a.h", "-o", "a.h", "x.png"}, "--source names the same file as -o"},
        {{"--header", "--source", "a.c", "--source", "b.c", "-o", "a.h", "x.png"}, "--source given twice"},
        {{"--header", "--source", "a.c", "-o", "a\"b.h", "x.png"}, "includes the header by its file name"},
        {{"--header", "--type", "unsigned char", "x.png"}, "one that is not const warns in every unit"},
        {{"--header", "--type", "volatile uint8_t", "-o", "a.h", "x.png"}, "give --type const, rom or __code"},
        {{"--header", "--type", "extern const uint8_t", "x.png"}, "--type takes no extern"},
        {{"--header", "--source", "a.c", "-o", "a.h", "--type", "static const uint8_t", "x.png"},
         "--type takes no static or extern"},
        {{"--header", "--source", "a.c", "-o", "a.png", "--preview", "x.png"}, "it takes no --preview or --decode"},
        {{"--decode", "a.h", "--header", "--source", "a.c", "-o", "a.png"}, "it takes no --preview or --decode"},
        {{"--header", "--name", "LOGO_H", "-o", "logo.h", "x.png"}, "the array LOGO_H would have the name of a macro"},
        {{"--header", "logo.png", "LOGO_WIDTH.png"}, "the array LOGO_WIDTH would have the name of a macro"},
        {{"--target", "pic", "x.png"}, "--target takes c18, xc8, avr, arm, sdcc, c, not 'pic'"},
        {{"--target=", "x.png"}, "--target takes c18, xc8, avr, arm, sdcc, c, not ''"},
        {{"--font", "DejaVu Sans", "x.png"}, "--font chooses the font of --text or --font-table, and neither is given"},
        {{"--size", "8", "x.png"}, "--size chooses the font of --text or --font-table"},
        {{"--font=", "x.png"}, "--font needs a font file or a fontconfig pattern, and its value is empty"},
        {{"--font", "a.bdf", "--font", "b.bdf", "x.png"}, "--font given twice"},
        {{"--size", "8", "--size=8", "x.png"}, "--size given twice"},
        {{"--size", "0", "x.png"}, "--size takes a whole number of pixels from 1 to 64, not '0'"},
        {{"--size", "65", "x.png"}, "from 1 to 64, not '65'"},
        {{"--size=-8", "x.png"}, "from 1 to 64, not '-8'"},
        {{"--size", "08x", "x.png"}, "from 1 to 64, not '08x'"},
        {{"--size=", "x.png"}, "from 1 to 64, not ''"},
    };
    for (const auto& c : cases) {
        const Outcome run = Command(c.args);
        // The first row has no arguments at all, so its first word cannot be read for the failure
        // message.
        const std::string what = c.args.empty() ? "(none)" : c.args[0];
        EXPECT_EQ(run.status, 2) << what;
        // Nothing may reach standard output on a usage error, or a redirected header would hold a
        // message or half an array.
        EXPECT_EQ(run.out, "") << what;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << what << ": " << run.err;
    }
    for (const char* help : {"--help", "-h"}) {
        EXPECT_EQ(Command({help}).status, 0);
        // rfind with position 0 can match only at the very start, so this asks whether the text
        // begins with the words.
        EXPECT_EQ(Command({help}).out.rfind("Usage: vfdconv", 0), 0u);
    }
    EXPECT_EQ(Command({"-V"}).out, Command({"--version"}).out);
    EXPECT_EQ(Command({"--version"}).out.rfind("vfdconv ", 0), 0u);
}

// Options go by their whole names: a part of one, which a later option could make ambiguous, is an
// unknown option; the forms of a value, the place of an option and "--" read as they always have.
TEST(CommandLine, OptionsGoByTheirWholeNames)
{
    // Counts the parts tried, so that an empty table, or one whose readers all changed, cannot let
    // the loops pass without testing anything.
    int parts = 0;
    for (const OptionSpec& option : OptionTable()) {
        if (option.reader != Reader::CommandLine)
            continue;
        // Takes every beginning of the name that is shorter than the name: for "invert" these are
        // i, in, inv, inve and inver.
        for (std::size_t length = 1; length < option.name.size(); ++length) {
            const std::string part = option.name.substr(0, length);
            // A beginning can be an option in its own right, as chars is of chars-file. Such a
            // part is valid and is skipped, and the whole table is searched, whichever reader the
            // other option has.
            const auto whole = [&](const OptionSpec& other) { return other.name == part; };
            if (std::any_of(OptionTable().begin(), OptionTable().end(), whole))
                continue;
            ++parts;
            // Each part is tried bare and with a value. The message must repeat the word as it was
            // typed, "=1" included, which the full comparison of the line below checks.
            for (const std::string& given : {"--" + part, "--" + part + "=1"}) {
                const Outcome run = Command({given, "x.png"});
                EXPECT_EQ(run.status, 2) << given;
                EXPECT_EQ(run.err, "vfdconv: unknown option '" + given + "' (see vfdconv --help)\n") << given;
            }
        }
    }
    EXPECT_GE(parts, 100) << "the option table was not read";

    TestFiles files;
    const std::string picture = files.Save(TestPattern(200, 30), "logo.png").toStdString();
    const Outcome first = Command({"--invert", "--threshold", "90", picture});
    ASSERT_EQ(first.status, 0) << first.err;
    // This output is the yardstick for the orders and spellings below: a value after '=' or as the
    // next word, options after the picture, and "--" before it.
    const std::string& inverted = first.out;
    const std::vector<std::vector<std::string>> same{
        {"--invert", "--threshold=90", picture},
        {picture, "--threshold", "90", "--invert"},
        {"--threshold", "90", "--invert", "--", picture},
    };
    for (const auto& args : same)
        EXPECT_EQ(Command(args).out, inverted) << args[0];
    // Shows that --invert changes this picture at all. Without that, the equal outputs above would
    // also come from a program that ignored the option.
    EXPECT_NE(Command({"--threshold", "90", picture}).out, inverted);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"-o" + files.Path("a.h").toStdString(), picture},
          std::vector<std::string>{"-o", files.Path("b.h").toStdString(), picture},
          std::vector<std::string>{"--output=" + files.Path("c.h").toStdString(), picture}})
        EXPECT_EQ(Command(args).status, 0) << args[0];
    // The three files were written by -oFILE, -o FILE and --output=FILE in turn, and each must
    // hold what the command prints without -o.
    for (const char* name : {"a.h", "b.h", "c.h"})
        EXPECT_EQ(ReadFile(files.Path(name)).toStdString(), Command({picture}).out) << name;
    // After "--" a word that looks like an option is a picture, and letters may go together.
    const Outcome dashed = Command({"--", "--invert"});
    // Status 1 with "cannot load" proves the word was taken as a file name; read as an option, it
    // would have left no picture named, which is a usage error with status 2.
    EXPECT_EQ(dashed.status, 1);
    EXPECT_EQ(dashed.err, "vfdconv: --invert: cannot load: no such file\n");
    // Of letters given together the first one decides: -Vh prints the version and -hV the help.
    EXPECT_EQ(Command({"-Vh"}).out, Command({"--version"}).out);
    EXPECT_EQ(Command({"-hV"}).out, Command({"--help"}).out);
}

// A usage fault exits 2 and points to --help; every other kind of failure exits 1 with its message alone.
TEST(CommandLine, ExitStatusOfEachKind)
{
    const struct {
        ErrorKind kind;
        int status;
        const char* line;
    } cases[] = {
        {ErrorKind::Usage, 2, "vfdconv: x (see vfdconv --help)\n"},
        {ErrorKind::Unreadable, 1, "vfdconv: x\n"},
        {ErrorKind::Unsupported, 1, "vfdconv: x\n"},
        {ErrorKind::Damaged, 1, "vfdconv: x\n"},
        {ErrorKind::TooLarge, 1, "vfdconv: x\n"},
        {ErrorKind::WriteFailed, 1, "vfdconv: x\n"},
        {ErrorKind::Mismatch, 1, "vfdconv: x\n"},
        {ErrorKind::Internal, 1, "vfdconv: x\n"},
    };
    // The kinds are fed straight to the two functions, so even those that are hard to cause from
    // outside are covered. Usage alone brings the pointer to --help, since the other faults are
    // not cured by reading it.
    for (const auto& c : cases) {
        EXPECT_EQ(ExitStatus(c.kind), c.status) << c.line;
        std::ostringstream err;
        ReportError(err, VfdError("x", c.kind));
        EXPECT_EQ(err.str(), c.line);
    }
}

// Every way of typing an option gives the same output.
TEST(CommandLine, OptionFormsAgree)
{
    TestFiles files;
    const std::string picture = files.Save(TestPattern(200, 30), "logo.png").toStdString();
    const std::string dashed = files.Save(TestPattern(200, 30), "-dash.png").toStdString();
    const std::string expected = Command({"--name", "x", "--threshold", "100", picture}).out;
    // Makes sure the reference is an array named x. If it were the empty output of a failed run,
    // every form that failed alike would compare equal.
    ASSERT_EQ(expected.rfind("rom unsigned char x[]={", 0), 0u);
    const std::vector<std::vector<std::string>> forms{
        {"--name=x", "--threshold=100", picture},
        {picture, "--name", "x", "--threshold", "100"},
        {"--threshold", "100", "--name", "x", "--", picture},
    };
    for (const auto& args : forms)
        EXPECT_EQ(Command(args).out, expected) << args[0];
    // After "--" a name that starts with a dash is a picture.
    const std::string a = files.Path("a.h").toStdString(), b = files.Path("b.h").toStdString();
    EXPECT_EQ(Command({"-o" + a, "--", dashed}).status, 0);
    EXPECT_EQ(Command({"--output", b, "--", dashed}).status, 0);
    // One file was written by -oFILE and the other by --output FILE; the next line ties both to
    // what the command prints.
    EXPECT_EQ(ReadFile(QString::fromStdString(a)), ReadFile(QString::fromStdString(b)));
    EXPECT_EQ(ReadFile(QString::fromStdString(a)).toStdString(), Command({"--", dashed}).out);
}

// Goes round the circle: picture to array, array to PNG, PNG to array again. Equal text at both
// ends means that no dot moved or changed. The file names differ, but a single picture's array is
// not named after its file, so the texts can match in full.
TEST(CommandLine, DecodeDrawsTheSameDots)
{
    TestFiles files;
    const std::string picture = files.Save(TestPattern(461, 61), "pattern.png").toStdString();
    const std::string text = Command({picture}).out;
    const QString array = files.Write(QByteArray::fromStdString(text), "pattern.h");

    const std::string png = files.Path("decoded.png").toStdString();
    Outcome run = Command({"--decode", array.toStdString(), "-o", png});
    ASSERT_EQ(run.status, 0) << run.err;
    // The PNG has one pixel for each dot, which is why converting it again needs no scaling that
    // could disturb the dots.
    EXPECT_EQ(QImage(QString::fromStdString(png)).size(), QSize(140, 16));
    EXPECT_EQ(Command({png}).out, text);

    run = Command({"--decode", array.toStdString(), "--preview"});
    EXPECT_EQ(run.out, Command({"--preview", picture}).out);

    // The array ends on its third line, and that is the line the message must name, since only the
    // closing brace shows that there are too few bytes. A full display is 140 columns of two
    // bytes, 280 in all.
    const QString shortArray = files.Write("rom unsigned char logo[]={\n0x1,0x2,\n};", "short.h");
    run = Command({"--decode", shortArray.toStdString(), "--preview"});
    EXPECT_EQ(run.status, 1);
    // A decode that fails must print no part of the preview.
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "vfdconv: " + shortArray.toStdString() + ": line 3: expected 280 bytes, found 2\n");
    run = Command({"--decode", files.Path("none.h").toStdString(), "--preview"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("none.h"), std::string::npos);
}

TEST(Program, RunsWithoutADisplay)
{
    TestFiles files;
    const QString picture = files.Save(TestPattern(200, 30), "logo.png");
    // QT_QPA_PLATFORM goes as well as the two display variables: a value such as offscreen, set
    // for the test run, would let the window open with no display.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.remove("QT_QPA_PLATFORM");

    QProcess command;
    command.setProcessEnvironment(env);
    command.start(VFDCONV_PROGRAM, {picture});
    ASSERT_TRUE(command.waitForFinished(30000));
    EXPECT_EQ(command.exitCode(), 0) << command.readAllStandardError().toStdString();
    EXPECT_EQ(command.readAllStandardOutput().toStdString(), Command({picture.toStdString()}).out);

    // With no arguments the program opens its window, which cannot work here. It must say so
    // itself.
    QProcess window;
    window.setProcessEnvironment(env);
    window.start(VFDCONV_PROGRAM, {});
    ASSERT_TRUE(window.waitForFinished(30000));
    // Qt aborts a program whose platform plugin cannot start, which would be a crash with several
    // lines of text. A normal exit with status 1 and a single line shows that the program noticed
    // first.
    EXPECT_EQ(window.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(window.exitCode(), 1);
    const QByteArray err = window.readAllStandardError();
    EXPECT_EQ(err.count('\n'), 1) << err.toStdString();
    EXPECT_TRUE(err.startsWith("vfdconv: no display")) << err.toStdString();
}

namespace {

// The shared objects the program loaded, as the dynamic loader reports them,
// and what it printed on standard output.
struct Loaded {
    QString err;  // with the loader's trace
    QByteArray out;
    int status;
};

// Runs a program with the loader's tracing on and no display. The trace also names libraries
// opened while the program runs, which a list of its linked libraries would lack, so it shows
// reader modules loaded on demand.
Loaded RunTracingLibraries(const QString& program, const QStringList& args)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The dynamic loader of glibc writes its trace to standard error, where the program's own
    // messages go too. Callers therefore search the text for a part rather than compare it.
    env.insert("LD_DEBUG", "files");
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.remove("QT_QPA_PLATFORM");
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, args);
    process.waitForFinished(60000);
    return {QString::fromLocal8Bit(process.readAllStandardError()), process.readAllStandardOutput(),
            process.exitCode()};
}

}  // namespace

// No format loads Qt, and only a TIFF loads libtiff.
TEST(Program, NoFormatLoadsQt)
{
    TestFiles files;
    const QImage picture = TestPattern(200, 30);
    const QString png = files.Save(picture, "logo.png");
    const std::string expected = Command({png.toStdString()}).out;
    QImage indexed = picture.convertToFormat(QImage::Format_Indexed8);
    // The first word of each pair names the case and becomes a part of the file name.
    const std::pair<const char*, QByteArray> common[] = {
        {"png", EncodeWithQt(picture, "png")},
        {"jpeg", EncodeWithQt(picture, "jpeg")},
        {"bmp", EncodeWithQt(picture, "bmp")},
        {"gif", EncodeGif(indexed)},
        {"tiff", EncodeWithQt(picture, "tiff")},
        {"webp", EncodeWithQt(picture, "webp")},
        {"progressive jpeg", EncodeWithQt(picture, "jpeg", true)},
        {"ppm", EncodeWithQt(picture, "ppm")},
        {"pbm", EncodeWithQt(picture, "pbm")},
        {"xbm", EncodeWithQt(picture, "xbm")},
        {"ico", EncodeWithQt(picture, "ico")},
        {"tga", EncodeTga(picture)},
    };
    for (const auto& [name, bytes] : common) {
        // The files are called logo-png, logo-jpeg and so on, with no extension, so the format has
        // to be told from the bytes.
        const QString path = files.Write(bytes, QString("logo-%1").arg(name));
        const Loaded run = RunTracingLibraries(VFDCONV_PROGRAM, {path});
        EXPECT_EQ(run.status, 0) << name;
        // The array is not compared with the PNG's, as several of these formats lose something:
        // JPEG changes colours, GIF has a palette, PBM and XBM hold two colours.
        EXPECT_FALSE(run.out.isEmpty()) << name;
        EXPECT_FALSE(run.err.contains("libQt6")) << name;
        // Works both ways: the TIFF must load libtiff, which also proves that the trace is being
        // read, and no other format may.
        EXPECT_EQ(run.err.contains("libtiff"), std::string(name) == "tiff") << name;
        // The font libraries serve text, so a plain picture must not pay for loading them.
        EXPECT_FALSE(run.err.contains("libfreetype") || run.err.contains("libfontconfig")) << name;
    }
    // XPM, which Qt read before, gives the PNG's bytes with no Qt at all.
    const QString xpm = files.Write(EncodeWithQt(picture, "xpm"), "logo.xpm");
    const Loaded run = RunTracingLibraries(VFDCONV_PROGRAM, {xpm});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out.toStdString(), expected);
    EXPECT_FALSE(run.err.contains("libQt6")) << "the XPM loaded Qt";
}

// Installed to another prefix, the command line still finds its reader modules and the window.
TEST(Program, WorksWhenInstalled)
{
    TestFiles files;
    const QString prefix = files.Path("prefix");
    // InstallBuild gives a text that is empty when all went well. Comparing it, rather than
    // testing a flag, prints the text when it is not.
    ASSERT_EQ(InstallBuild(prefix), "");

    const QString program = prefix + "/bin/vfdconv";
    // The man page and the completions made from the option table are the ones installed, where
    // Debian's shells look.
    const QByteArray page = ReadFile(prefix + "/share/man/man1/vfdconv.1.gz");
    EXPECT_FALSE(page.isEmpty());
    EXPECT_EQ(page, ReadFile(VFDCONV_BUILD_DIR "/cli/vfdconv.1.gz"));
    // Pairs the path under share, where each shell looks, with the ending of the built file. The
    // names differ by shell: zsh wants the leading underscore and fish the .fish.
    for (const auto& [installed, built] :
         std::map<QString, QString>{{"bash-completion/completions/vfdconv", "bash"},
                                    {"zsh/vendor-completions/_vfdconv", "zsh"},
                                    {"fish/vendor_completions.d/vfdconv.fish", "fish"}}) {
        const QByteArray completion = ReadFile(prefix + "/share/" + installed);
        // Two files that could not be read would be equal, both empty, so the installed one must
        // first be shown to hold something.
        EXPECT_FALSE(completion.isEmpty()) << installed.toStdString();
        EXPECT_EQ(completion, ReadFile(VFDCONV_BUILD_DIR "/cli/vfdconv-completion." + built))
            << installed.toStdString();
    }
    const QImage picture = TestPattern(200, 30);
    const std::string expected = Command({files.Save(picture, "logo.png").toStdString()}).out;
    // A TIFF is used because its reader is a module of its own, which the program has to find from
    // where it is installed.
    const Loaded tiff = RunTracingLibraries(program, {files.Write(EncodeWithQt(picture, "tiff"), "logo.tif")});
    EXPECT_EQ(tiff.status, 0);
    EXPECT_EQ(tiff.out.toStdString(), expected);
    // The trace must name the module under the new prefix. Without this check a program that fell
    // back to the module in the build folder would pass here and fail on a machine without that
    // folder. The prefix is escaped because a path may hold characters that mean something in a
    // pattern, and [^\n]* keeps the match on one line.
    EXPECT_TRUE(tiff.err.contains(QRegularExpression(QRegularExpression::escape(prefix) + "/[^\n]*/vfdconv-tiff\\.so")))
        << "the TIFF reader was not the installed one";

    // No run path: an empty entry would load libraries from the current folder.
    for (const QString& built :
         {program, prefix + "/" VFDCONV_PRIVATE_INSTALL_DIR "/vfdconv-window", QString(VFDCONV_PROGRAM)}) {
        // readelf -d prints the dynamic section, where a run path would stand as RPATH or RUNPATH.
        // The installed program, the installed window and the program in the build folder are
        // looked at in turn.
        QProcess readelf;
        readelf.start("readelf", {"-d", built});
        ASSERT_TRUE(readelf.waitForFinished(30000));
        const QByteArray dynamic = readelf.readAllStandardOutput();
        // A program that uses shared libraries has NEEDED entries. Finding one proves that readelf
        // read the file, as the check for no run path would pass on empty output.
        EXPECT_TRUE(dynamic.contains("NEEDED")) << built.toStdString();
        EXPECT_FALSE(dynamic.contains("RPATH") || dynamic.contains("RUNPATH")) << built.toStdString();
    }

    // With no display the window cannot open, but this message shows that the installed program
    // found and started it.
    const Loaded window = RunTracingLibraries(program, {});
    EXPECT_EQ(window.status, 1);
    EXPECT_TRUE(window.err.contains("vfdconv: no display")) << "the installed window did not start";
}

namespace {

struct ShellOutcome {
    int status;
    std::string out, err;
};

// Runs a shell script with $1 the program, $2 a picture and $3 a scratch folder.
ShellOutcome Shell(const std::string& script, const QString& picture, const QString& folder)
{
    QProcess process;
    // The word after the script becomes $0 for bash -c, so the second "bash" is a filler that lets
    // the program be $1. Paths come in as arguments, never as part of the script, so spaces in
    // them do no harm.
    process.start("bash", {"-c", QString::fromStdString(script), "bash", VFDCONV_PROGRAM, picture, folder});
    process.waitForFinished(60000);
    return {process.exitCode(), process.readAllStandardOutput().toStdString(),
            process.readAllStandardError().toStdString()};
}

}  // namespace

// Every output fault is one line and exit 1 (2 for a usage fault), and what
// was there before is kept or written as `>` would write it.
TEST(Program, OutputFaults)
{
    TestFiles files;
    const QString picture = files.Save(TestPattern(200, 30), "logo.png");
    // File permissions do not hold root back, so the case of a read-only file expects success as
    // root and a refusal, with the old content kept, as anyone else.
    const bool root = ::geteuid() == 0;
    // The scripts store the program's status in s before they look at the files, because each
    // later command replaces $?, and end with exit $s. In the SIGPIPE case the status goes through
    // a file, as a pipeline gives the status of its last command, true; the sleep lets true end
    // first, so that the write fails. In the terminal case, script supplies a terminal, and tr
    // removes the carriage returns that the terminal adds to line ends.
    const struct {
        const char* name;
        const char* script;
        int status;
        const char* err;  // the part of the one line on standard error; "" for none
        const char* out;  // what the script prints after the run, checked when not null
    } cases[] = {
        {"standard output full", R"("$1" "$2" > /dev/full)", 1, "vfdconv: standard output: No space left on device",
         ""},
        {"standard output closed", R"("$1" "$2" >&-)", 1, "vfdconv: standard output: Bad file descriptor", ""},
        {"standard output gone, SIGPIPE ignored",
         R"(trap '' PIPE; { sleep 0.3; "$1" "$2"; echo $? > "$3/status"; } | true; exit $(cat "$3/status"))", 1, "",
         ""},
        {"-o a full device", R"("$1" -o /dev/full "$2")", 1,
         "vfdconv: /dev/full: cannot write: No space left on device", ""},
        {"-o a FIFO with a reader", R"(mkfifo "$3/f"; cat "$3/f" > "$3/got" & "$1" -o "$3/f" "$2"; s=$?; wait
               [ -p "$3/f" ] && cat "$3/got"; exit $s)",
         0, "", "rom unsigned char"},
        {"-o a symlink", R"(echo old > "$3/real"; ln -s real "$3/link"; "$1" -o "$3/link" "$2"; s=$?
               [ -L "$3/link" ] && head -c 17 "$3/real"; exit $s)",
         0, "", "rom unsigned char"},
        {"-o keeps the mode, not setuid", R"(echo old > "$3/m"; chmod 4750 "$3/m"; "$1" -o "$3/m" "$2"; s=$?
               stat -c %a "$3/m"; exit $s)",
         0, "", "750\n"},
        {"-o a read-only file", R"(echo old > "$3/ro"; chmod 444 "$3/ro"; "$1" -o "$3/ro" "$2"; s=$?
               head -c 3 "$3/ro"; exit $s)",
         root ? 0 : 1, root ? "" : "Permission denied", root ? "rom" : "old"},
        {"-o a 250-character name",
         R"(name=$(printf 'n%.0s' {1..250}); "$1" -o "$3/$name" "$2" && ls "$3" | grep -c '^n')", 0, "", "1\n"},
        {"-o past the file size limit",
         R"(ulimit -f 1; "$1" -o "$3/big" "$2"; s=$?; ls -A "$3" | grep -c big; exit $s)", 1, "File too large", "0\n"},
        {"-o names the input", R"(cp "$2" "$3/self.png"; "$1" -o "$3/self.png" "$3/self.png"; s=$?
               cmp -s "$2" "$3/self.png" && echo kept; exit $s)",
         2, "-o names the input", "kept\n"},
        {"-o given twice", R"("$1" -o "$3/a" -o "$3/b" "$2")", 2, "-o given twice", ""},
        // A pair is both files or neither: a device or FIFO cannot take its part back, and a link is the file it
        // names, made yet or not; "old" and the folder's listing show that nothing was written.
        {"--source a full device", R"(echo old > "$3/b.h"; "$1" --header --source /dev/full -o "$3/b.h" "$2"; s=$?
               cat "$3/b.h"; exit $s)",
         2, "-o and --source write both files or neither, and /dev/full is a device or FIFO", "old\n"},
        {"-o a FIFO with --source", R"(mkfifo "$3/f"; timeout 5 "$1" --header --source "$3/a.c" -o "$3/f" "$2"; s=$?
               ls "$3"; exit $s)",
         2, "is a device or FIFO", "f\n"},
        {"-o a dangling link to --source", R"(ln -s a.c "$3/link.h"; "$1" --header --source "$3/a.c" -o "$3/link.h" "$2"
               s=$?; ls "$3"; exit $s)",
         2, "--source names the same file as -o", "link.h\n"},
        {"--source a dangling link to -o", R"(mkdir "$3/d"; ln -s ../b.h "$3/d/link.c"
               "$1" --header --source "$3/d/link.c" -o "$3/b.h" "$2"; s=$?; ls -R "$3" | grep -v :; exit $s)",
         2, "--source names the same file as -o", "d\n\nlink.c\n"},
        {"binary to a terminal", R"(script -qec "'$1' --format bin '$2'" /dev/null 2>&1 | tr -d '\r' >&2
               exit ${PIPESTATUS[0]})",
         2, "--format bin does not write to a terminal", ""},
    };
    int n = 0;
    for (const auto& c : cases) {
        // Each case has a folder of its own, because several scripts list the folder or count its
        // entries, and files of an earlier case would show up there.
        const QString scratch = files.Path(QString("case%1").arg(n++));
        QDir().mkpath(scratch);
        const ShellOutcome run = Shell(c.script, picture, scratch);
        EXPECT_EQ(run.status, c.status) << c.name << ": " << run.err;
        // An empty `err` means that nothing may be said, so no newline is allowed; otherwise there
        // must be just one, whatever the shell went on to do.
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), *c.err ? 1 : 0) << c.name << ": " << run.err;
        EXPECT_NE(run.err.find(c.err), std::string::npos) << c.name << ": " << run.err;
        if (c.out != nullptr) {
            // Only as many characters as `out` has are compared, so "rom unsigned char" can stand
            // for a whole array.
            EXPECT_EQ(run.out.substr(0, std::strlen(c.out)), c.out) << c.name;
        }
        // No temporary file is left behind.
        EXPECT_TRUE(QDir(scratch).entryList(QDir::Hidden | QDir::Files).filter(QRegularExpression("^\\.")).isEmpty())
            << c.name;
    }
}

// When one file of a pair cannot be replaced after both were written (another user's file in a sticky folder, which
// only a second user shows), the other is put back as it was, or taken away if it was new: both files or neither.
TEST(Program, PairIsTakenBackWhenOneCannotBeReplaced)
{
    TestFiles files;
    const QString picture = files.Save(TestPattern(200, 30), "logo.png");
    // Both ways back are tried: a header that existed has to get its old content again, and a new
    // one has to disappear.
    for (const bool headerWasThere : {true, false}) {
        // In a sticky folder a file can be replaced only by its owner, the folder's owner or root.
        // x.c belongs to user 1234 but anyone may write to it, so user 65534 passes a check of its
        // mode and fails when replacing it. x.h, if there, belongs to 65534 and can be replaced.
        // Status 77 says that the test cannot run: not root, no setpriv, or a program that the
        // second user cannot reach.
        const std::string script = R"sh(
            [ "$(id -u)" = 0 ] && command -v setpriv > /dev/null || exit 77
            as() { setpriv --reuid=65534 --regid=65534 --clear-groups "$@"; }
            as test -x "$1" || exit 77
            d=$(mktemp -d); chmod 1777 "$d"; cp "$2" "$d/logo.png"; chmod 644 "$d/logo.png"
            [ "$3" = yes ] && echo old > "$d/x.h" && chown 65534 "$d/x.h"
            echo old > "$d/x.c"; chmod 666 "$d/x.c"; chown 1234 "$d/x.c"
            as "$1" --header --source "$d/x.c" -o "$d/x.h" "$d/logo.png"; s=$?
            cat "$d/x.h" "$d/x.c" 2> /dev/null; ls -A "$d" | wc -l; rm -rf "$d"; exit $s)sh";
        // The third argument, a scratch folder in other tests, is here the word that tells the
        // script whether to make an old header. The script makes its own folder with mktemp.
        const ShellOutcome run = Shell(script, picture, headerWasThere ? "yes" : "no");
        if (run.status == 77)
            GTEST_SKIP() << "needs root and setpriv, to write as a second user";
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_EQ(run.err.rfind("vfdconv: ", 0), 0u) << run.err;
        EXPECT_TRUE(run.err.ends_with("/x.c: cannot write: Operation not permitted\n")) << run.err;
        // The script prints both files, then the number of entries. With an old header: "old" from
        // x.h, "old" from x.c, and 3 for logo.png, x.h and x.c. Without one: "old" from x.c alone
        // and 2, so neither the new header nor a temporary was left.
        EXPECT_EQ(run.out, headerWasThere ? "old\nold\n3\n" : "old\n2\n");
    }
}

// A pipe or a FIFO is read as its writer writes: a picture written in small
// pieces with pauses between them, so that each read gets only a part, gives
// what the file gives; an empty pipe is refused as today.
TEST(Program, ReadsPipesAsTheyAreWritten)
{
    TestFiles files;
    // Colours that hardly compress, for a file of some kilobytes.
    const QString picture
        = files.Save(PatternPicture(100, 20,
                                    [](int x, int y) {
                                        // The products pass 32 bits, for instance 99 * 73856093 is
                                        // over 7 thousand million. Unsigned arithmetic wraps round
                                        // there by definition, while a signed overflow would be
                                        // undefined. The next line takes the three lowest bytes of
                                        // the mix as red, green and blue.
                                        const unsigned h = unsigned(x) * 73856093u ^ unsigned(y) * 19349663u;
                                        return QColor(int(h % 256), int(h / 256 % 256), int(h / 65536 % 256));
                                    }),
                     "noise.png");
    // The pieces below are 256 bytes, so a file over 2560 bytes arrives in more than ten of them.
    // A file that fitted into one piece would not test partial reads.
    ASSERT_GT(QFileInfo(picture).size(), 256 * 10);
    // The same program reading the plain file gives the reference, first checked against Command,
    // so a difference in the cases below comes from the pipe alone.
    const ShellOutcome file = Shell(R"("$1" "$2")", picture, files.Path(""));
    ASSERT_EQ(file.status, 0) << file.err;
    ASSERT_EQ(file.out, Command({picture.toStdString()}).out);

    // Writes the picture to standard output 256 bytes at a time.
    const std::string pieces = R"(pieces() { n=$(( $(stat -c %s "$2") / 256 ))
        for ((i = 0; i <= n; i++)); do dd if="$2" bs=256 skip=$i count=1 status=none; sleep 0.01; done; }
        )";
    // The loop in pieces runs to n inclusive to send the remainder: 2600 bytes give n = 10 and
    // eleven pieces, the last of 40 bytes. In the FIFO case, exec 3<> opens for reading and
    // writing, which does not wait for a partner. The program is started with 3>&- because a copy
    // of that descriptor would keep a writer alive, and it would then never see the end of its own
    // input.
    const struct {
        const char* name;
        std::string script;
        int status;
        std::string out, err;
    } cases[] = {
        {"a pipe written in pieces", pieces + R"(pieces "$@" | "$1" -)", 0, file.out, ""},
        {"an empty pipe", R"(: | "$1" -)", 1, "", "vfdconv: standard input: cannot load: nothing was written to it\n"},
        // The script holds the FIFO open for writing before the program opens
        // it, and closes it once the picture is written.
        {"a FIFO named as the picture", pieces + R"(mkfifo "$3/fifo"; exec 3<> "$3/fifo"
            "$1" "$3/fifo" 3>&- > "$3/out" & program=$!
            pieces "$@" >&3; exec 3>&-; wait $program; status=$?; cat "$3/out"; exit $status)",
         0, file.out, ""},
    };
    int n = 0;
    for (const auto& c : cases) {
        const QString scratch = files.Path(QString("pipe%1").arg(n++));
        QDir().mkpath(scratch);
        const ShellOutcome run = Shell(c.script, picture, scratch);
        EXPECT_EQ(run.status, c.status) << c.name << ": " << run.err;
        // Standard error is compared whole, so a warning about a short read would fail the case
        // even if the array came out right.
        EXPECT_EQ(run.err, c.err) << c.name;
        EXPECT_EQ(run.out, c.out) << c.name;
    }
}

// What an input or a name holds reaches the terminal escaped, on one line.
TEST(CommandLine, MessagesAreOneSafeLine)
{
    TestFiles files;
    // The array with a NUL is given its length, 12, because a C string would end at the NUL and
    // lose the two characters after it. Byte 27 in the first message is the escape character,
    // 0x1b, named by its number rather than printed.
    const struct {
        const char* name;
        QByteArray array;
        const char* shown;  // a part of the message
    } arrays[] = {
        {"escape sequences", "rom unsigned char x[]={0x1,\x1b]0;title\x07\x1b[2J}", "expected a number, found byte 27"},
        {"a NUL", QByteArray("x[]={0x1,\0,}", 12), "expected a number, found byte 0"},
        {"a long token", "x[]={" + QByteArray(100000, '7') + "}", "the value 777777777777777777777777... does"},
    };
    for (const auto& c : arrays) {
        const QString path = files.Write(c.array, "array.h");
        const Outcome run = Command({"--decode", path.toStdString(), "--preview"});
        EXPECT_EQ(run.status, 1) << c.name;
        EXPECT_NE(run.err.find(c.shown), std::string::npos) << c.name << ": " << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << c.name;
        // The long token has 100,000 digits, so this bound holds only if the message quotes its
        // beginning and not the whole.
        EXPECT_LT(run.err.size(), 300u) << c.name;
        // A raw escape character would let the text of an input file command the terminal, for
        // example to clear it or change its title.
        EXPECT_EQ(run.err.find('\x1b'), std::string::npos) << c.name;
    }
    // Here the file's name is what is strange. Its newline must be shown as \n and its escape
    // character as \e, two plain characters each, so the message stays on one line and still tells
    // which file was meant.
    const std::string strange = files.Path("").toStdString() + "/a\nb\x1b[2J.png";
    const Outcome run = Command({strange});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("a\\nb\\e[2J.png: cannot load: no such file"), std::string::npos) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1);
}

// Lists of options read as text when a comparison fails.
void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace {

// These are the files as built, so the test needs no installation to read them.
const char* const kManPage = VFDCONV_BUILD_DIR "/cli/vfdconv.1";
const char* const kCompletion = VFDCONV_BUILD_DIR "/cli/vfdconv-completion.bash";
const char* const kZshCompletion = VFDCONV_BUILD_DIR "/cli/vfdconv-completion.zsh";
const char* const kFishCompletion = VFDCONV_BUILD_DIR "/cli/vfdconv-completion.fish";

// Every -x and --word that is not part of a longer word.
QStringList OptionWords(const QString& text)
{
    // Words are kept in order of first appearance, each once. The lookbehind refuses a dash that
    // follows a letter, digit, underscore or dash, so "by-name" gives nothing and "--font-table"
    // is found once, whole. "-o, --output FILE" gives -o and --output.
    QStringList words;
    for (const QRegularExpressionMatch& match :
         QRegularExpression("(?<![\\w-])--?[A-Za-z][a-z]*(?:-[a-z]+)*").globalMatch(text))
        if (!words.contains(match.captured()))
            words << match.captured();
    return words;
}

// Brings lists to one form, so that comparisons depend neither on order nor on an option being
// named twice, as in a usage line and again in the listing.
QStringList Sorted(QStringList list)
{
    list.removeDuplicates();
    list.sort();
    return list;
}

// roff's font changes dropped and its \- read as the dash it prints.
QString PlainRoff(QString text) { return text.remove(QRegularExpression("\\\\f[BIR]")).replace("\\-", "-"); }

// An option listing read from --help, or from the man page.
struct Listing {
    QStringList labels;  // "-o, --output FILE", in order
    QStringList names;  // every option it names, usage lines or synopsis included
};

// Reads the help in two parts: the text before the "Options:" heading gives only names, the
// listing after it gives labels and names. The listing ends at its first empty line.
Listing HelpListing(const QString& help)
{
    const qsizetype options = help.indexOf("\nOptions:\n");
    Listing listing{{}, OptionWords(help.left(options))};
    // 10 is the length of the heading with the newline on each side of it, so the listing starts
    // at its first line.
    for (const QString& line : help.mid(options + 10).split('\n')) {
        if (line.isEmpty())
            break;
        // An option's line has exactly two spaces before its dash. Lines that carry on a
        // description are indented otherwise and are passed over.
        if (line.startsWith("  -")) {
            // The label runs to the next pair of spaces, where the description starts: "  -o,
            // --output FILE  text" gives "-o, --output FILE". Single spaces inside a label do not
            // end it.
            listing.labels << line.mid(2, line.indexOf("  ", 2) - 2);
            listing.names << OptionWords(listing.labels.back());
        }
    }
    listing.names = Sorted(listing.names);
    return listing;
}

// Gives the text of a section without its heading, up to the next .SH line, or an empty text if
// the page has no such heading.
QString ManSection(const QString& page, const QString& heading)
{
    const qsizetype start = page.indexOf(".SH " + heading + "\n");
    if (start < 0)
        return {};
    // The 5 stands for ".SH " and the newline after the heading. The 1 added below keeps the
    // newline that ends the section's last line.
    const qsizetype body = start + heading.size() + 5;
    return page.mid(body, page.indexOf("\n.SH ", body) - body + 1);
}

// The man page's counterpart of HelpListing, giving the same two lists so that they can be
// compared directly. In roff the line after .TP is the tag of a paragraph, which here is the
// option's label. The loop stops one line early because it reads the line after each .TP.
Listing ManListing(const QString& page)
{
    Listing listing{{}, OptionWords(PlainRoff(ManSection(page, "SYNOPSIS")))};
    const QStringList lines = ManSection(page, "OPTIONS").split('\n');
    for (qsizetype i = 0; i + 1 < lines.size(); ++i)
        if (lines[i] == ".TP") {
            listing.labels << PlainRoff(lines[i + 1]);
            listing.names << OptionWords(listing.labels.back());
        }
    listing.names = Sorted(listing.names);
    return listing;
}

// What the completion offers for the words as bash splits them, the last one being completed, in `folder`.
QStringList Completions(const QStringList& words, const QString& folder)
{
    // Does what bash does on Tab: fills COMP_WORDS, points COMP_CWORD at the last word, calls the
    // function and prints COMPREPLY. After shift only the words are left, so for "vfdconv --fr"
    // there are two and COMP_CWORD is 1. The working folder matters, as file names are completed
    // from it.
    QProcess bash;
    bash.setWorkingDirectory(folder);
    bash.start("bash",
               QStringList{"-c",
                           "source \"$1\"; shift; COMP_WORDS=(\"$@\"); COMP_CWORD=$(($# - 1)); _vfdconv; "
                           "printf '%s\\n' \"${COMPREPLY[@]}\"",
                           "bash", kCompletion}
                   + words);
    // A failure is returned as an entry that no expected list contains, so the caller's comparison
    // fails and prints the reason. The same is done for the other shells below.
    if (!bash.waitForFinished(10000) || bash.exitCode() != 0)
        return {"(bash failed)"};
    // With no matches printf still prints one empty line, which is dropped here so that "nothing
    // offered" is an empty list.
    QStringList offered = QString(bash.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    return Sorted(offered);
}

// --background's words: CSS's names, which another test compares with Qt's.
QStringList ColourNames()
{
    QStringList names;
    // Each word is copied by pointer and length, so it need not end in a NUL.
    for (const Choice<Rgb>& colour : kColourNames)
        names << QString::fromUtf8(colour.word.data(), qsizetype(colour.word.size()));
    return names;
}

// zsh completes only in its line editor: a terminal of its own gets the line and a key bound to
// completion, and compadd, wrapped, prints each match it adds. The marks are typed in two pieces so
// that the terminal's echo of the typing is not read as a match or as the end.
const char* const kZshCapture = R"(zmodload zsh/zpty || exit 1
zpty z zsh -f -i
zpty -w z "fpath=($1 \$fpath); autoload -U compinit; compinit -u -D; PROMPT=; unsetopt beep"
zpty -w z 'compadd () { local -a hits; builtin compadd -A hits "$@"; builtin compadd "$@"; (( $#hits )) && print -rl -- "${hits[@]/#/MAT""CH:}" >&2 }'
zpty -w z 'offer () { zle complete-word; print -r -- DO""NE >&2; exit }; zle -N offer; bindkey "^X" offer'
zpty -w -n z "$2"$'\x18'
zpty -r z out '*DONE*' || exit 1
print -r -- "$out" | grep -ao 'MATCH:[^[:space:]]*' | sed 's/^MATCH://'
)";

enum class LineShell { Zsh, Fish };

// What zsh (its function _vfdconv in `functions`) or fish offers for the line typed so far, in `folder`.
QStringList LineCompletions(LineShell shell, const QString& line, const QString& folder, const QString& functions)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    // zsh gets the folder with the function and the line as $1 and $2 of the capturing script.
    // fish can be asked directly with complete -C, without a terminal, and --no-config keeps the
    // user's own settings out.
    if (shell == LineShell::Zsh)
        process.start("zsh", {"-f", "-c", kZshCapture, "zsh", functions, line});
    else
        process.start("fish", {"--no-config", "-c", "source $argv[1]; complete -C $argv[2]", kFishCompletion, line});
    if (!process.waitForFinished(20000) || process.exitCode() != 0)
        return {"(the shell failed)"};
    // Anything on standard error counts as a failure, even if matches were offered too, since a
    // user would see that text in the middle of the command line.
    const QByteArray errors = process.readAllStandardError();
    if (!errors.isEmpty())
        return {"(the shell said) " + QString(errors)};
    QStringList offered;
    // fish gives each match's description after a tab.
    for (const QString& entry : QString(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts))
        offered << entry.section('\t', 0, 0).trimmed();
    return Sorted(offered);
}

}  // namespace

// --help, the man page and the completions of bash, zsh and fish, each read on its own, list the same
// options, and each shell offers what each option's value can be.
TEST(Program, HelpManPageAndCompletionListTheSameOptions)
{
    // The help is the yardstick: the man page must match its labels in order and its names, and
    // what each shell should offer is worked out from its labels. A new option in the help is thus
    // tested in all places with no change here.
    const Listing help = HelpListing(QString::fromStdString(Command({"--help"}).out));
    const QString page = QString::fromUtf8(ReadFile(kManPage));
    ASSERT_FALSE(page.isEmpty()) << kManPage;
    // @OPTIONS@ is a placeholder in the page's text; finding it means that the option listing was
    // never put in.
    EXPECT_FALSE(page.contains("@OPTIONS@"));
    const Listing man = ManListing(page);
    // Guards the comparisons below, which would also pass if both readers had found nothing.
    ASSERT_GE(help.labels.size(), 14);
    EXPECT_EQ(man.labels, help.labels);
    EXPECT_EQ(man.names, help.names);
    EXPECT_TRUE(help.names.contains("--window")) << "the usage lines were not read";

    TestFiles files;
    // The folder holds one file, so wherever files are offered the answer is exactly pic.png.
    const QString folder = files.Path("completing");
    QDir().mkpath(folder);
    files.Write("x", "completing/pic.png");
    EXPECT_EQ(Completions({"vfdconv", "-"}, folder), help.names);
    EXPECT_EQ(Completions({"vfdconv", "--"}, folder), help.names.filter(QRegularExpression("^--")));
    EXPECT_EQ(Completions({"vfdconv", "--fr"}, folder), QStringList{"--frames"});
    // --invert takes its value after '=' alone, so a new word after it is a picture, and only
    // "--invert=" offers auto.
    EXPECT_EQ(Completions({"vfdconv", "--invert", ""}, folder), QStringList{"pic.png"});
    EXPECT_EQ(Completions({"vfdconv", "--invert="}, folder), QStringList{"--invert=auto"});
    // --preview's style is given after '=' alone: the word after it is a picture.
    EXPECT_EQ(Completions({"vfdconv", "--preview", ""}, folder), QStringList{"pic.png"});
    EXPECT_EQ(Completions({"vfdconv", "--preview="}, folder),
              QStringList({"--preview=ascii", "--preview=blocks", "--preview=braille"}));
    // bash normally splits a line at '=', so the function sees three words and must offer the bare
    // value. Where '=' does not split, as in the call above, it offers the whole word.
    EXPECT_EQ(Completions({"vfdconv", "--preview", "=", "br"}, folder), QStringList{"braille"});
    // After "--" only files, even for a word that looks like an option.
    const QString dashed = files.Path("dashed");
    QDir().mkpath(dashed);
    files.Write("x", "dashed/-dash.png");
    files.Write("x", "dashed/pic.png");
    EXPECT_EQ(Completions({"vfdconv", "--", "-"}, dashed), QStringList{"-dash.png"});
    EXPECT_EQ(Completions({"vfdconv", "--", "--invert", ""}, dashed), Sorted({"-dash.png", "pic.png"}));

    // The values the options take, by the names --help gives them.
    const std::map<QString, QStringList> valueWords{{"FILE", {"pic.png"}},
                                                    {"ARRAY", {"pic.png"}},
                                                    {"FONT", {"pic.png"}},
                                                    {"DIR", {"pic.png"}},
                                                    {"COLOUR", ColourNames()}};
    // One option name, the value as the help writes it, and the sorted words that a shell should
    // offer for it.
    struct Valued {
        QString name, value;
        QStringList words;
    };
    std::vector<Valued> valued;
    for (const QString& label : help.labels) {
        // "-o, --output FILE" splits into three parts, and the last is the value. A label of one
        // part, or one that ends in an option, has no separate value and is skipped; so is an
        // optional value written as [=...] directly after the name.
        const QStringList parts = label.split(' ');
        if (parts.size() < 2 || parts.back().startsWith('-'))
            continue;
        const QString& value = parts.back();
        QStringList words;
        // A value with bars is a list of choices, offered as they stand. Otherwise the word is
        // looked up above, and one that is not there, such as a number, leaves the list empty: the
        // shells must then offer nothing.
        if (value.contains('|'))
            words = value.split('|');
        else if (valueWords.count(value) != 0)
            words = valueWords.at(value);
        // A label with a short and a long name gives two entries, as each must complete alike.
        for (const QString& name : OptionWords(label))
            valued.push_back({name, value, Sorted(words)});
    }
    // Without a lower bound, a change in how labels are written could leave the loops below with
    // nothing to test.
    EXPECT_GE(valued.size(), 8u) << "the values were not read";
    const auto startingWith = [](const QStringList& list, const QString& start) {
        // The start is escaped because it is matched as text: the dot of a file name would
        // otherwise match any character.
        return list.filter(QRegularExpression("^" + QRegularExpression::escape(start)));
    };
    for (const auto& [name, value, words] : valued) {
        const std::string what = (name + " " + value).toStdString();
        EXPECT_EQ(Completions({"vfdconv", name, ""}, folder), words) << what;
        // A short option takes no '=', so the remaining forms are for long names only.
        if (!name.startsWith("--"))
            continue;
        // "--name=" is one word where '=' does not break words, and three where it does.
        EXPECT_EQ(Completions({"vfdconv", name, "="}, folder), words) << what;
        QStringList prefixed;
        for (const QString& word : words)
            prefixed << name + "=" + word;
        EXPECT_EQ(Completions({"vfdconv", name + "="}, folder), prefixed) << what;
        if (!words.isEmpty()) {
            // Two letters of the last word test narrowing. For the colours that word is
            // yellowgreen, and "ye" must leave yellow and yellowgreen.
            const QString last = words.back();
            EXPECT_EQ(Completions({"vfdconv", name, "=", last.left(2)}, folder), startingWith(words, last.left(2)))
                << what;
            // Puts a picture before the option, to show that completion does not depend on the
            // option being the first word.
            EXPECT_EQ(Completions({"vfdconv", "x.png", name + "=" + last.left(2)}, folder),
                      startingWith(prefixed, name + "=" + last.left(2)))
                << what;
        }
    }

    // zsh and fish, given the line as typed, offer the same; after "--name=" fish offers the whole
    // word and zsh what follows the '='.
    const QString functions = files.Path("zsh");
    QDir().mkpath(functions);
    // zsh finds a completion function by its file's name on the function path, so the script is
    // copied to a file called _vfdconv.
    files.Write(ReadFile(kZshCompletion), "zsh/_vfdconv");
    for (const LineShell shell : {LineShell::Zsh, LineShell::Fish}) {
        const std::string shellName = shell == LineShell::Zsh ? "zsh" : "fish";
        const auto offered
            = [&](const QString& line, const QString& in) { return LineCompletions(shell, line, in, functions); };
        // fish offers an option whose value may be left out twice, with '=' and without.
        QStringList names = help.names;
        if (shell == LineShell::Fish) {
            // A label with "[=" has an optional value. The part before the bracket with '=' added,
            // such as --preview=, is the second form that fish lists.
            for (const QString& label : help.labels)
                if (label.contains("[="))
                    names << label.left(label.indexOf("[=")) + "=";
            names = Sorted(names);
        }
        EXPECT_EQ(offered("vfdconv -", folder), names) << shellName;
        EXPECT_EQ(offered("vfdconv --", folder), names.filter(QRegularExpression("^--"))) << shellName;
        EXPECT_EQ(offered("vfdconv --fr", folder), QStringList{"--frames"}) << shellName;
        EXPECT_EQ(offered("vfdconv --invert ", folder), QStringList{"pic.png"}) << shellName;
        EXPECT_EQ(offered("vfdconv -- -", dashed), QStringList{"-dash.png"}) << shellName;
        EXPECT_EQ(offered("vfdconv -- --invert ", dashed), Sorted({"-dash.png", "pic.png"})) << shellName;
        // --preview's style comes after '=' alone: the next word is a picture.
        EXPECT_EQ(offered("vfdconv --preview ", folder), QStringList{"pic.png"}) << shellName;
        // Carries the difference between the shells: fish's entries replace the whole word and so
        // repeat the option, while zsh's are only what follows the '='.
        const QString styles = shell == LineShell::Fish ? "--preview=" : "";
        EXPECT_EQ(offered("vfdconv --preview=", folder),
                  QStringList({styles + "ascii", styles + "blocks", styles + "braille"}))
            << shellName;
        for (const auto& [name, value, words] : valued) {
            const std::string what = shellName + ": " + (name + " " + value).toStdString();
            EXPECT_EQ(offered("vfdconv " + name + " ", folder), words) << what;
            if (!name.startsWith("--"))
                continue;
            QStringList given;
            for (const QString& word : words)
                given << (shell == LineShell::Fish ? name + "=" : "") + word;
            // zsh also offers the option itself for a value it cannot list, which leaves the line as it is,
            // and the longer options it begins (--chars, --chars-file).
            QStringList afterEquals = offered("vfdconv " + name + "=", folder);
            // Only where no words are expected are zsh's offers of the option itself removed.
            // Where there are words, the list is compared untouched, so a stray offer would still
            // fail.
            if (shell == LineShell::Zsh && words.isEmpty())
                afterEquals.removeIf([&](const QString& offer) { return offer.startsWith(name); });
            EXPECT_EQ(afterEquals, given) << what;
            if (!words.isEmpty()) {
                const QString start = words.back().left(2);
                EXPECT_EQ(offered("vfdconv x.png " + name + "=" + start, folder),
                          startingWith(given, (shell == LineShell::Fish ? name + "=" : "") + start))
                    << what;
            }
        }
    }
    // Sourced rather than found by compinit, the zsh script registers itself.
    QProcess sourced;
    // compinit keeps in _comps which function completes each command. After sourcing, the entry
    // for vfdconv must be _vfdconv, and nothing may be written to standard error.
    sourced.start("zsh",
                  {"-f", "-c", "autoload -U compinit; compinit -u -D; source $1; print -r -- $_comps[vfdconv]", "zsh",
                   kZshCompletion});
    ASSERT_TRUE(sourced.waitForFinished(20000));
    EXPECT_EQ(sourced.readAllStandardError().toStdString(), "");
    EXPECT_EQ(sourced.readAllStandardOutput().toStdString(), "_vfdconv\n");

    QProcess render;
    // -l formats the file at this path instead of looking for an installed page, and --warnings
    // makes man report faults in the roff, which must leave standard error empty.
    render.start("man", {"--warnings", "-l", kManPage});
    ASSERT_TRUE(render.waitForFinished(30000));
    EXPECT_EQ(render.exitCode(), 0);
    EXPECT_EQ(render.readAllStandardError().toStdString(), "");
    EXPECT_TRUE(render.readAllStandardOutput().contains("VFDCONV(1)"));
}

// --window and Qt's own options open the window; the desktop entry is valid.
TEST(Program, WindowOptionsOpenTheWindow)
{
    TestFiles files;
    const QString picture = files.Save(TestPattern(200, 30), "logo.png");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Qt's offscreen platform lets the window open on a machine with no display.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    // Each row is a command line that must open the window. Settings may stand before or after
    // --window and on both sides of the picture, and Qt's own options, such as -style, are
    // accepted among them.
    const QList<QStringList> opening{{"--window", picture},
                                     {"-style", "fusion"},
                                     {"-platform", "offscreen", "--window"},
                                     {"--fit", "--window", picture},
                                     {picture, "--name", "splash", "--threshold=90", "--window", "-style", "fusion"},
                                     {"--window", "--offset", "-3,2", "--", picture}};
    for (const QStringList& args : opening) {
        QProcess window;
        window.setProcessEnvironment(env);
        window.start(VFDCONV_PROGRAM, args);
        // The window stays open until it is closed.
        EXPECT_FALSE(window.waitForFinished(1500))
            << args.join(' ').toStdString() << ": " << window.readAllStandardError().toStdString();
        // An open window does not end by itself, so it is killed, and its end is awaited before
        // the next one starts.
        window.kill();
        window.waitForFinished(5000);
    }
    QProcess tooMany;
    tooMany.setProcessEnvironment(env);
    // Two pictures are a usage error: the program must exit 2 by itself instead of opening either
    // of them.
    tooMany.start(VFDCONV_PROGRAM, {"--window", picture, picture});
    ASSERT_TRUE(tooMany.waitForFinished(30000));
    EXPECT_EQ(tooMany.exitCode(), 2);
    EXPECT_TRUE(tooMany.readAllStandardError().startsWith("vfdconv: --window opens one picture at most"));
    // An option the settings have no control for, options that go separately, and an unknown one.
    const struct {
        QStringList args;
        QByteArray says;
    } refused[] = {
        {{"--window", "--header", picture}, "vfdconv: --window takes the options of its settings, not --header"},
        {{picture, "-o", "x.h", "--window"}, "vfdconv: --window takes the options of its settings, not --output"},
        {{"--fit", "--fill", "--window"}, "vfdconv: --fit and --fill go separately"},
        {{"--window", "--threshold", "300"}, "vfdconv: --threshold"},
        {{"--window", "--bogus"}, "vfdconv: unknown option '--bogus'"},
    };
    for (const auto& r : refused) {
        QProcess window;
        window.setProcessEnvironment(env);
        window.start(VFDCONV_PROGRAM, r.args);
        // These command lines must be refused before a window opens. If one did open, the program
        // would run on and this wait would fail.
        ASSERT_TRUE(window.waitForFinished(30000)) << r.args.join(' ').toStdString();
        EXPECT_EQ(window.exitCode(), 2) << r.args.join(' ').toStdString();
        const QByteArray err = window.readAllStandardError();
        EXPECT_TRUE(err.startsWith(r.says)) << err.toStdString();
        EXPECT_EQ(err.count('\n'), 1) << err.toStdString();
    }

    QProcess validate;
    validate.start("desktop-file-validate", {VFDCONV_BUILD_DIR "/app/vfdconv.desktop"});
    // The wait also fails if the tool could not be started, hence the message.
    ASSERT_TRUE(validate.waitForFinished(30000)) << "desktop-file-validate is not installed";
    EXPECT_EQ(validate.exitCode(), 0) << validate.readAllStandardOutput().toStdString();
}

// The Debian package holds working programs and valid metadata.
TEST(Program, DebianPackageRuns)
{
    TestFiles files;
    const QString scratch = files.Path("package");
    QProcess cpack;
    // -B puts the package into the test's own folder rather than the build folder, so the pattern
    // below finds no package from an earlier run.
    cpack.start(CPACK_COMMAND, {"--config", VFDCONV_BUILD_DIR "/CPackConfig.cmake", "-B", scratch});
    ASSERT_TRUE(cpack.waitForFinished(300000));
    ASSERT_EQ(cpack.exitCode(), 0) << cpack.readAllStandardError().toStdString();
    const QStringList packages = QDir(scratch).entryList({"vfdconv_*.deb"});
    ASSERT_EQ(packages.size(), 1);
    const QString deb = scratch + "/" + packages.front();

    QProcess fields;
    // Prints only the field that names the packages this one depends on. libtiff and the font
    // libraries are used by modules loaded on demand, so looking at the main program alone would
    // miss them.
    fields.start("dpkg-deb", {"-f", deb, "Depends"});
    ASSERT_TRUE(fields.waitForFinished(30000));
    const QByteArray depends = fields.readAllStandardOutput();
    EXPECT_TRUE(depends.contains("libqt6widgets6")) << "no dependencies from the libraries";
    EXPECT_TRUE(depends.contains("libtiff6")) << "the TIFF module's library is missing";
    for (const char* package : {"libfreetype6", "libfontconfig1", "fonts-spleen"})
        EXPECT_TRUE(depends.contains(package))
            << "the font module's " << package << " is missing: " << depends.toStdString();
    EXPECT_TRUE(depends.contains("libgif7")) << "giflib, which writes the animated previews, is missing";

    const QString root = files.Path("root");
    QProcess unpack;
    // Unpacks the files without installing them, which needs no root and leaves the system as it
    // was. The program then runs from a folder it was not built for.
    unpack.start("dpkg-deb", {"-x", deb, root});
    ASSERT_TRUE(unpack.waitForFinished(60000));
    ASSERT_EQ(unpack.exitCode(), 0);
    const QImage picture = TestPattern(200, 30);
    const std::string expected = Command({files.Save(picture, "logo.png").toStdString()}).out;
    // PNG, TIFF and PPM all keep the colours exactly, so all three must give the same array. The
    // TIFF also needs its module from the unpacked package.
    for (const QString& path : {files.Save(picture, "in.png"), files.Write(EncodeWithQt(picture, "tiff"), "in.tif"),
                                files.Write(EncodeWithQt(picture, "ppm"), "in.ppm")}) {
        QProcess run;
        run.start(root + "/usr/bin/vfdconv", {path});
        ASSERT_TRUE(run.waitForFinished(30000));
        EXPECT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
        EXPECT_EQ(run.readAllStandardOutput().toStdString(), expected) << path.toStdString();
    }
    QProcess validate;
    // --no-net keeps the check from following the links in the metadata, so the result does not
    // depend on a network.
    validate.start("appstreamcli",
                   {"validate", "--no-net", root + "/usr/share/metainfo/org.vfdconv.VfdConv.metainfo.xml"});
    ASSERT_TRUE(validate.waitForFinished(60000)) << "appstreamcli is not installed";
    EXPECT_EQ(validate.exitCode(), 0) << validate.readAllStandardOutput().toStdString();
    EXPECT_TRUE(QFile::exists(root + "/usr/share/doc/vfdconv/copyright"));
    EXPECT_TRUE(QFile::exists(root + "/usr/share/man/man1/vfdconv.1.gz"));
    for (const char* completion : {"bash-completion/completions/vfdconv", "zsh/vendor-completions/_vfdconv",
                                   "fish/vendor_completions.d/vfdconv.fish"})
        EXPECT_TRUE(QFile::exists(root + "/usr/share/" + completion)) << completion;
    EXPECT_TRUE(QFile::exists(root + "/usr/lib/cmake/vfdconv/vfdconvConfig.cmake"));
    EXPECT_TRUE(QFile::exists(root + "/usr/lib/cmake/vfdconv/vfdconvConfigVersion.cmake"));

    // Debian's own checks of a package find nothing to say.
    QProcess lintian;
    // lintian normally fails only for errors; --fail-on makes warnings count as well. The search
    // for "W: " in what it printed checks the same from its text.
    lintian.start("lintian", {"--fail-on", "error,warning", deb});
    ASSERT_TRUE(lintian.waitForFinished(240000)) << "lintian is not installed";
    const QByteArray said = lintian.readAllStandardOutput();
    EXPECT_EQ(lintian.exitCode(), 0) << said.toStdString();
    EXPECT_FALSE(said.contains("W: ")) << said.toStdString();
}
