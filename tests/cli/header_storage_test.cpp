/*
 * Runs the converter in the test's process through Command and compares the C text it makes under
 * --header with strings assembled here. Pictures are saved into a TestFiles folder, their paths go
 * into an option list, and the result is read from standard output or, when -o and --source are
 * given, from the two files through FileText. The array's bytes are not spelled out: Items cuts
 * them from a run without --header, so the checks concern the words, macros and order around them.
 * Failure cases compare folder listings from Entries as well, since a refused or failed run must
 * leave the folder as it was.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <algorithm>

#include "command_runner.h"
#include "picture_writers.h"
#include "test_pictures.h"

// Where a header puts its arrays: static definitions that any number of
// units may include, or extern declarations beside a source that defines them.

namespace {

std::string FileText(const QString& path) { return ReadFile(path).toStdString(); }

// The braces and items of the plain array, which every form of the header holds.
std::string Items(const std::string& plain)
{
    // The length counts from the first '{' through the last '}', so the ';' is dropped: in
    // "x[]={1,2};" the braces stand at 4 and 8, and 8 + 1 - 4 = 5 characters give "{1,2}". Text
    // with no '{' makes substr throw std::out_of_range, so a failed run cannot yield empty items
    // that would match anywhere.
    return plain.substr(plain.find('{'), plain.rfind('}') + 1 - plain.find('{'));
}

QStringList Entries(const QString& folder)
{
    // Hidden entries are listed too, so a temporary file whose name starts with a dot is also
    // seen. Sorting by name lets two listings be compared with ==.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

}  // namespace

TEST(HeaderStorage, StaticDefinitionsOrExternDeclarationsBesideASource)
{
    TestFiles files;
    const std::string logo = files.Save(TestPattern(200, 30), "logo.png").toStdString();
    // Without --header the output is the bare array, whose braces must reappear unchanged in the
    // forms below.
    const std::string items = Items(Command({"--type", "const uint8_t", logo}).out);

    const Outcome alone = Command({"--header", "--type", "const uint8_t", logo});
    ASSERT_EQ(alone.status, 0) << alone.err;
    // The newline at the front pins the match to the start of a line, so no other word can stand
    // before static.
    EXPECT_NE(alone.out.find("\nstatic const uint8_t logo[LOGO_SIZE] LOGO_ATTR=" + items + ";\n"), std::string::npos)
        << alone.out;
    // A type that says static itself is not given a second one.
    const Outcome saysStatic = Command({"--header", "--type", "static const uint8_t", logo});
    // Here too the leading newline does the work: "static static const" contains the wanted text,
    // but not straight after a line break.
    EXPECT_NE(saysStatic.out.find("\nstatic const uint8_t logo[LOGO_SIZE] LOGO_ATTR=" + items), std::string::npos)
        << saysStatic.out;

    const QString header = files.Path("shown.h"), source = files.Path("shown.c");
    const Outcome both = Command(
        {"--header", "--type", "const uint8_t", "--source", source.toStdString(), "-o", header.toStdString(), logo});
    ASSERT_EQ(both.status, 0) << both.err;
    // With -o and --source both texts go to files and nothing is left for standard output.
    EXPECT_EQ(both.out, "");
    const std::string declared = FileText(header), defined = FileText(source);
    EXPECT_NE(declared.find("\nextern const uint8_t logo[LOGO_SIZE] LOGO_ATTR;\n"), std::string::npos) << declared;
    // An opening brace in the header would mean that it defines the array as well, and every unit
    // including it would then define the same external name.
    EXPECT_EQ(declared.find('{'), std::string::npos) << declared;
    // The first line of the header with its newline; the source has to begin with the same
    // comment.
    const std::string comment = declared.substr(0, declared.find('\n') + 1);
    // The whole source is compared, so nothing extra may appear in it. The #include names the
    // header by its bare file name although -o was given a path, and the definition has no static,
    // which would clash with the extern declaration.
    EXPECT_EQ(defined, comment + "#include \"shown.h\"\n\nconst uint8_t logo[LOGO_SIZE] LOGO_ATTR=" + items + ";\n");
    // The source alone is enough for --check: it holds the array, while the header has only the
    // declaration.
    EXPECT_EQ(Command({"--check", source.toStdString(), logo}).status, 0);

    // With its definitions in one unit an array need not be const.
    const Outcome writable = Command(
        {"--header", "--type", "unsigned char", "--source", source.toStdString(), "-o", header.toStdString(), logo});
    // This run writes to the same two paths, so the reads below also show that existing files are
    // replaced.
    ASSERT_EQ(writable.status, 0) << writable.err;
    // The line must start with the type itself: neither const nor static may be added to it.
    EXPECT_NE(FileText(source).find("\nunsigned char logo[LOGO_SIZE] LOGO_ATTR=" + items), std::string::npos);
    EXPECT_NE(FileText(header).find("\nextern unsigned char logo[LOGO_SIZE] LOGO_ATTR;\n"), std::string::npos);
}

TEST(HeaderStorage, HeaderAndSourceAreWrittenBothOrNeither)
{
    // Paths are relative to the test folder. "missing" is never created, and "folder" exists as a
    // directory, so a file cannot be written under that name. The cases make the header or the
    // source fail, and either failure must keep both old files.
    const struct {
        const char *header, *source;
        bool written;
    } cases[] = {
        {"logo.h", "logo.c", true},
        {"logo.h", "missing/logo.c", false},  // the header's temporary is written before the source fails
        {"missing/logo.h", "logo.c", false},
        {"logo.h", "folder", false},
    };
    for (const auto& c : cases) {
        TestFiles files;
        const std::string logo = files.Save(TestPattern(200, 30), "logo.png").toStdString();
        files.Write("old header", "logo.h");
        files.Write("old source", "logo.c");
        QDir().mkpath(files.Path("folder"));
        // Taken once the old files and the empty directory are in place. The successful case
        // overwrites names that already exist, so the listing has to be the same after success and
        // after failure.
        const QStringList before = Entries(files.Path(""));
        const std::string header = files.Path(c.header).toStdString(), source = files.Path(c.source).toStdString();
        const Outcome run = Command({"--header", "--source", source, "-o", header, logo});
        EXPECT_EQ(run.status, c.written ? 0 : 1) << c.header << " " << c.source << ": " << run.err;
        EXPECT_EQ(Entries(files.Path("")), before) << c.source << ": a temporary file was left";
        // The listing above does not look into subdirectories, so a file put inside the directory
        // given as the source would show only here.
        EXPECT_EQ(Entries(files.Path("folder")), QStringList{}) << c.source;
        // Both sides are booleans: the old text must survive exactly when the case is not written.
        // For the successful case this shows only that the content changed, not what it became.
        EXPECT_EQ(FileText(files.Path("logo.h")) == "old header", !c.written) << c.source;
        EXPECT_EQ(FileText(files.Path("logo.c")) == "old source", !c.written) << c.source;
        // The error must name the path that failed. In the failing cases a source of "logo.c" is
        // writable, so the header is at fault; otherwise it is the source. The std::string makes
        // this a comparison of text, not of pointers.
        const std::string failing = c.source == std::string("logo.c") ? header : source;
        if (!c.written) {
            EXPECT_NE(run.err.find(failing + ": cannot write: "), std::string::npos) << run.err;
        }
    }
}

namespace {

// An animation of `delays` (in hundredths of a second) whose frame i lights its first i columns.
QByteArray Animation(const std::vector<int>& delaysCs)
{
    // Index 0 is black and index 1 blue; the pixels below hold these indexes, not colours.
    const QList<QRgb> colours{qRgb(0, 0, 0), qRgb(0, 0, 255)};
    std::vector<GifFrame> frames;
    for (std::size_t i = 0; i < delaysCs.size(); ++i) {
        // The frame has the size of the display in the generated header, 140 x 16, so one pixel
        // stands for one dot.
        QImage indexed(140, 16, QImage::Format_Indexed8);
        indexed.setColorTable(colours);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 140; ++x)
                indexed.setPixel(x, y, x < int(i) ? 1 : 0);
        // Frames count from 0 here but from 1 in the program's output: "frame 1" is i = 0 and
        // lights nothing, while i = 2 lights columns 0 and 1, which is 32 dots.
        frames.push_back({indexed, 0, 0, 1, -1, delaysCs[i]});
    }
    return EncodeAnimatedGif(140, 16, colours, frames);
}

}  // namespace

TEST(HeaderSizes, EachArrayAfterItsSizes)
{
    TestFiles files;
    const std::string boot = files.Save(TestPattern(200, 30), "boot.png").toStdString();
    const std::string idle = files.Save(SolidPicture(30, 30, Qt::blue), "Idle.png").toStdString();
    // Two pictures in one run and no --name: the arrays are called after their files, boot and
    // Idle.
    const std::string header = Command({"--header", boot, idle}).out;
    // The macros take the name in capitals, while the array keeps its case, as Idle and IDLE show.
    for (const auto& [name, capitals] : {std::pair{"boot", "BOOT"}, std::pair{"Idle", "IDLE"}}) {
        // A plain run for one picture at a time supplies the items that its array in the joint
        // header must hold.
        const std::string items = Items(Command({"--name", name, name == std::string("boot") ? boot : idle}).out);
        // The size is in bytes with eight dots in each: 140 * 16 / 8 = 280.
        const std::string sizes = std::string("#define ") + capitals + "_WIDTH 140\n#define " + capitals
            + "_HEIGHT 16\n#define " + capitals + "_SIZE 280\n#ifndef " + capitals + "_ATTR\n#define " + capitals
            + "_ATTR\n#endif\n";
        // One unbroken string runs from the blank line before the macros to the end of the array,
        // so the order is checked too: the declaration uses the size and attribute macros and must
        // come after them.
        EXPECT_NE(header.find("\n\n" + sizes + "\nstatic rom unsigned char " + name + "[" + capitals + "_SIZE] "
                              + capitals + "_ATTR=" + items + ";\n"),
                  std::string::npos)
            << header;
    }
}

TEST(HeaderSizes, FramesAndTheirDelays)
{
    TestFiles files;
    // Nine frames: the delays fill a line of eight and start another.
    const std::string gif = files.Write(Animation({10, 20, 30, 40, 5, 6, 7, 8, 250}), "spin.gif").toStdString();
    // GIF delays are in hundredths of a second and the header gives milliseconds, so 10 becomes
    // 100 and 250 becomes 2500. The break comes after the eighth value, and the last value keeps
    // its comma.
    const std::string delays = "={100,200,300,400,50,60,70,80,\n2500,};\n";
    // The delays keep the storage words of the picture's type but not its element type, since a
    // value such as 2500 does not fit in a byte. In these cases a fixed-width element such as
    // int8_t gives uint32_t and other elements give unsigned long.
    const struct {
        std::vector<std::string> words;
        const char* delaysType;  // of the static definition
    } cases[] = {
        {{}, "static rom unsigned long"},
        {{"--target", "arm"}, "static const uint32_t"},
        {{"--target", "avr"}, "static const uint32_t PROGMEM"},
        {{"--target", "sdcc"}, "static __code unsigned long"},
        {{"--type", "static const int8_t"}, "static const uint32_t"},
        {{"--type", "const BYTE"}, "static const unsigned long"},  // a typedef's name is the type, not a storage word
        {{"--type", "volatile far rom unsigned char"}, "static volatile far rom unsigned long"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"--header", "--frames", "--name", "spin"};
        args.insert(args.end(), c.words.begin(), c.words.end());
        args.push_back(gif);
        const Outcome run = Command(args);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.out.find(
                      "#define SPIN_SIZE 280\n#define SPIN_FRAMES 9\n#ifndef SPIN_ATTR\n#define SPIN_ATTR\n#endif\n\n"),
                  std::string::npos)
            << run.out;
        // The array has two dimensions, frames and then bytes, and a comment with the number and
        // delay of the frame precedes its braces.
        EXPECT_NE(run.out.find(" spin[SPIN_FRAMES][SPIN_SIZE] SPIN_ATTR={\n/* frame 1: 100 ms */\n{"),
                  std::string::npos);
        // The delays array is sized by the same SPIN_FRAMES macro as the pictures and carries the
        // same attribute hook, so the two stay equal in length and placement.
        const std::string defined = std::string(c.delaysType) + " spin_delays_ms[SPIN_FRAMES] SPIN_ATTR" + delays;
        EXPECT_NE(run.out.find("\n" + defined), std::string::npos) << run.out;
    }

    // The delays are not a display to --check and --decode; frame i lights i columns.
    const QString header = files.Path("spin.h"), source = files.Path("spin.c");
    ASSERT_EQ(Command({"--header", "--frames", "-o", header.toStdString(), gif}).status, 0);
    // The header now holds ten braced lists of numbers, nine frames and the delays. Taking the
    // delays for a tenth frame would make this comparison fail.
    EXPECT_EQ(Command({"--check", header.toStdString(), "--frames", gif}).status, 0);
    // --invert flips each dot, so frame 1 differs everywhere: 140 * 16 = 2,240.
    const Outcome other = Command({"--check", header.toStdString(), "--frames", "--invert", gif});
    EXPECT_NE(other.err.find("frame 1: 2,240 of 2,240 dots differ"), std::string::npos) << other.err;
    const std::string preview = Command({"--decode", header.toStdString(), "--preview"}).out;
    // One preview row is 140 characters and a newline, hence 141. Frame 1 lights no column, so its
    // first row is all dots.
    EXPECT_EQ(preview.substr(0, 141), std::string(140, '.') + "\n");

    // The array is called logo here although the file is spin.gif: a single picture without --name
    // does not take its file's name.
    ASSERT_EQ(
        Command({"--header", "--frames", "--source", source.toStdString(), "-o", header.toStdString(), gif}).status, 0);
    const std::string declared = FileText(header), defined = FileText(source);
    EXPECT_NE(declared.find("#define LOGO_FRAMES 9\n#ifndef LOGO_ATTR\n#define LOGO_ATTR\n#endif\n\n"
                            "extern rom unsigned char logo[LOGO_FRAMES][LOGO_SIZE] LOGO_ATTR;\n"
                            "extern rom unsigned long logo_delays_ms[LOGO_FRAMES] LOGO_ATTR;\n"),
              std::string::npos)
        << declared;
    // The delays follow the closing brace of the picture array after a blank line, and are defined
    // without static so that they agree with the extern line in the header.
    EXPECT_NE(defined.find("};\n\nrom unsigned long logo_delays_ms[LOGO_FRAMES] LOGO_ATTR" + delays), std::string::npos)
        << defined;
    // A source with a delays array must pass --check just as the header did.
    EXPECT_EQ(Command({"--check", source.toStdString(), "--frames", gif}).status, 0);
}

TEST(HeaderTargets, EachCompilersWordsAndIncludes)
{
    TestFiles files;
    const std::string logo = files.Save(TestPattern(200, 30), "logo.png").toStdString();
    // The words are what stands before the array's name, and the includes are what those words
    // need: stdint.h for uint8_t and avr/pgmspace.h for PROGMEM.
    const struct {
        const char* target;
        const char* words;
        const char* includes;
    } cases[] = {
        {"c18", "rom unsigned char", ""},
        {"xc8", "const unsigned char", ""},
        {"avr", "const uint8_t PROGMEM", "#include <avr/pgmspace.h>\n#include <stdint.h>\n"},
        {"arm", "const uint8_t", "#include <stdint.h>\n"},
        {"c", "const uint8_t", "#include <stdint.h>\n"},
        {"sdcc", "__code unsigned char", ""},
    };
    // Made with the default target; the target changes the declaration but not the bytes, so these
    // items serve for all the cases.
    const std::string items = Items(Command({logo}).out);
    for (const auto& c : cases) {
        // The comparison is exact, so the plain array comes without any #include, even where its
        // type needs one.
        EXPECT_EQ(Command({"--target", c.target, logo}).out, c.words + std::string(" logo[]=") + items + ";\n");
        const std::string header = Command({"--header", "--target", c.target, logo}).out;
        // A blank line follows the includes only if there are some. For c18 the guard is followed
        // by one blank line and then LOGO_WIDTH.
        EXPECT_NE(header.find("#define LOGO_H\n\n" + std::string(c.includes) + (*c.includes ? "\n" : "")
                              + "#define LOGO_WIDTH"),
                  std::string::npos)
            << c.target << "\n"
            << header;
        EXPECT_NE(header.find("\nstatic " + std::string(c.words) + " logo[LOGO_SIZE] LOGO_ATTR="), std::string::npos)
            << header;
    }
    // --type overrides the words before or after --target; a type naming PROGMEM brings its header.
    for (const auto& args : {std::vector<std::string>{"--target", "avr", "--type", "const char"},
                             std::vector<std::string>{"--type", "const char", "--target=avr"}}) {
        std::vector<std::string> all = args;
        all.push_back(logo);
        // With 0 as its second argument rfind tries only the start of the text, so this asks
        // whether the output begins with the declaration.
        EXPECT_EQ(Command(all).out.rfind("const char logo[]={", 0), 0u) << args[0];
    }
    // No --target is given, so the include can come only from the word PROGMEM in the type. As
    // unsigned char needs no stdint.h, that header must stay out.
    const std::string progmem = Command({"--header", "--type", "const unsigned char PROGMEM", logo}).out;
    EXPECT_NE(progmem.find("\n#include <avr/pgmspace.h>\n\n#define"), std::string::npos) << progmem;
    EXPECT_EQ(progmem.find("stdint"), std::string::npos);
}

TEST(HeaderAttribute, EachDeclarationCarriesTheHookAndTheOptionsGiveItsDefault)
{
    TestFiles files;
    const std::string logo = files.Save(TestPattern(140, 16), "logo.png").toStdString();
    const std::string items = Items(Command({logo}).out);
    // The last case types the options in the reverse of the order they are written in: the free
    // attribute comes first, then a single __attribute__ with the section before the alignment.
    // Its string literal holds an unpaired '(' which must not count as open. 1 and 4096 are the
    // ends of the accepted alignments.
    const struct {
        std::vector<std::string> options;
        std::string defined;  // what follows "#define LOGO_ATTR"
    } cases[] = {
        {{}, ""},
        {{"--attribute", "__attribute__((used))"}, " __attribute__((used))"},
        {{"--section", ".rodata.logo"}, R"( __attribute__((section(".rodata.logo"))))"},
        {{"--aligned", "1"}, " __attribute__((aligned(1)))"},
        {{"--aligned", "4096", "--section", "$a.b_9", "--attribute", R"(VENDOR_PLACE(2, "x, ( y"))"},
         R"( VENDOR_PLACE(2, "x, ( y") __attribute__((section("$a.b_9"), aligned(4096))))"},
    };
    for (const auto& c : cases) {
        // The target is arm because the default, c18, refuses these options.
        std::vector<std::string> args{"--header", "--target", "arm"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back(logo);
        const Outcome run = Command(args);
        ASSERT_EQ(run.status, 0) << run.err;
        // The #ifndef lets a unit define LOGO_ATTR before the include and so replace the default.
        // With no option the macro is empty and the declaration reads as if it were not there.
        EXPECT_NE(run.out.find("#define LOGO_SIZE 280\n#ifndef LOGO_ATTR\n#define LOGO_ATTR" + c.defined
                               + "\n#endif\n\nstatic const uint8_t logo[LOGO_SIZE] LOGO_ATTR=" + items + ";\n"),
                  std::string::npos)
            << run.out;
    }
    // With a source the header keeps the default, which the source sees through its #include.
    const std::string gif = files.Write(Animation({10, 20}), "logo.gif").toStdString();
    const QString header = files.Path("shown.h"), source = files.Path("shown.c");
    const Outcome both = Command({"--header", "--target", "c", "--section", "vfd", "--aligned", "8", "--frames",
                                  "--source", source.toStdString(), "-o", header.toStdString(), gif});
    ASSERT_EQ(both.status, 0) << both.err;
    const std::string declared = FileText(header), defined = FileText(source);
    EXPECT_NE(declared.find("#define LOGO_FRAMES 2\n#ifndef LOGO_ATTR\n#define LOGO_ATTR "
                            "__attribute__((section(\"vfd\"), aligned(8)))\n#endif\n\n"
                            "extern const uint8_t logo[LOGO_FRAMES][LOGO_SIZE] LOGO_ATTR;\n"
                            "extern const uint32_t logo_delays_ms[LOGO_FRAMES] LOGO_ATTR;\n"),
              std::string::npos)
        << declared;
    // The comment lists the options that shape the declarations and the data, but not -o or
    // --source.
    EXPECT_NE(declared.find(" with --target c --section vfd --aligned 8 --frames. */\n"), std::string::npos)
        << declared;
    // An #ifndef LOGO_ATTR line in the source would end in this text. The definitions do not
    // match, since "={" follows the macro there.
    EXPECT_EQ(defined.find("LOGO_ATTR\n"), std::string::npos) << defined;
    EXPECT_NE(defined.find("\nconst uint8_t logo[LOGO_FRAMES][LOGO_SIZE] LOGO_ATTR={"), std::string::npos) << defined;
    EXPECT_NE(defined.find("\nconst uint32_t logo_delays_ms[LOGO_FRAMES] LOGO_ATTR={"), std::string::npos) << defined;
}

TEST(HeaderAttribute, RefusalsSayWhyAndWriteNothing)
{
    TestFiles files;
    files.Save(TestPattern(140, 16), "logo.png");
    // arm accepts all three options, so a refusal in the cases that use it is due to the value,
    // not to the target.
    const std::string arm = "--target=arm";
    // Some values sit just past a limit: 257 characters against 256, 129 against 128, and 8192,
    // the next power of two after 4096. The cases without arm have acceptable values and are
    // refused for their target or type, also when a type alone tells which compiler is meant.
    const struct {
        std::vector<std::string> options;
        // Any part of the message that tells the case apart, often only its end.
        std::string says;
    } cases[] = {
        {{arm, "--attribute", "a;b"}, "--attribute takes no ';', which would end the declaration"},
        {{arm, "--attribute", "f() {"}, "--attribute takes no braces"},
        {{arm, "--attribute", "a }"}, "--attribute takes no braces"},
        {{arm, "--attribute", "a /* b"}, "--attribute takes no comment marks"},
        {{arm, "--attribute", "a */"}, "--attribute takes no comment marks"},
        {{arm, "--attribute", R"(s("a//b"))"}, "--attribute takes no comment marks"},
        {{arm, "--attribute", "#pragma"}, "--attribute takes no '#'"},
        {{arm, "--attribute", R"(s("a\"b"))"}, "--attribute takes no backslash"},
        {{arm, "--attribute", "a\nb"}, "--attribute takes one line, and its value holds a line break"},
        {{arm, "--attribute", "a\rb"}, "--attribute takes one line, and its value holds a line break"},
        {{arm, "--attribute", "a\tb"}, "--attribute takes printable ASCII characters, not '\\t'"},
        {{arm, "--attribute", "f((x)"}, "--attribute has a '(' that is not closed"},
        {{arm, "--attribute", "f(x))("}, "--attribute has a ')' that closes no '('"},
        {{arm, "--attribute", R"(s("x))"}, "--attribute has a string literal that is not closed"},
        {{arm, "--attribute", "a+b"},
         "--attribute takes identifiers, numbers, string literals, commas, parentheses "
         "and spaces, not '+'"},
        {{arm, "--attribute", "a=b"}, "not '='"},
        {{arm, "--attribute="}, "--attribute needs an attribute, and its value is empty"},
        {{arm, "--attribute", std::string(257, 'a')}, "--attribute takes at most 256 characters"},
        {{arm, "--attribute", "a", "--attribute", "b"}, "--attribute given twice"},
        {{arm, "--section", "a-b"}, "--section takes a name of up to 128 letters, digits, '.', '_' and '$', not 'a-b'"},
        {{arm, "--section", "a b"}, "not 'a b'"},
        {{arm, "--section", "\"x\""}, "not '\"x\"'"},
        {{arm, "--section="}, "not ''"},
        {{arm, "--section", std::string(129, 'a')}, "--section takes a name of up to 128"},
        {{arm, "--section", "a", "--section", "b"}, "--section given twice"},
        {{arm, "--aligned", "0"}, "--aligned takes a power of two up to 4096, not '0'"},
        {{arm, "--aligned", "12"}, "not '12'"},
        {{arm, "--aligned", "8192"}, "not '8192'"},
        {{arm, "--aligned", "-4"}, "not '-4'"},
        {{arm, "--aligned", "4k"}, "not '4k'"},
        {{arm, "--aligned", "0x10"}, "not '0x10'"},
        {{arm, "--aligned="}, "not ''"},
        {{arm, "--aligned", "4", "--aligned", "4"}, "--aligned given twice"},
        {{"--aligned", "4"},
         "--aligned is for avr, arm and c: the compiler of --target c18 (the default) places data "
         "by other words"},
        {{"--target", "c18", "--section", "s"},
         "--section is for avr, arm and c: the compiler of --target c18 "
         "places data by other words"},
        {{"--target", "xc8", "--attribute", "a"},
         "--attribute is for avr, arm and c: the compiler of --target xc8 "
         "places data by other words"},
        {{"--type", "rom char", "--aligned", "2"}, "the compiler of --type 'rom char' places data by other words"},
        {{"--target", "sdcc", "--aligned", "2"},
         "--aligned is for avr, arm and c: sdcc places data by other "
         "words, and its __at must stand before the name"},
        {{"--type", "__code char", "--attribute", "a"}, "sdcc places data by other words"},
        {{"--target", "avr", "--section", "s"},
         "--section is not for avr: avr-gcc keeps a PROGMEM array in its own "
         ".progmem section"},
        {{"--type", "const char PROGMEM", "--section", "s"}, "--section is not for avr"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"--header", "-o", files.Path("out.h").toStdString()};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back(files.Path("logo.png").toStdString());
        const Outcome run = Command(args);
        // A refused option exits with 2, unlike a file that cannot be written, which exits with 1.
        EXPECT_EQ(run.status, 2) << c.says;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        // The message stays on one line even when the refused value itself holds a line break.
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        // Only the picture may be there: neither out.h nor a temporary file has been made.
        EXPECT_EQ(Entries(files.Path("")), QStringList{"logo.png"}) << c.says;
    }
    // Outside --header the options have no declaration to go into.
    for (const std::vector<std::string>& options :
         {std::vector<std::string>{"--attribute", "a"}, {"--section", "s"}, {"--aligned", "4"}}) {
        // The target is again one that takes these options, so the lack of --header is the only
        // reason left to refuse.
        std::vector<std::string> args{arm};
        args.insert(args.end(), options.begin(), options.end());
        args.push_back(files.Path("logo.png").toStdString());
        const Outcome run = Command(args);
        EXPECT_EQ(run.status, 2);
        // The message starts with the option that was typed, the first word of its pair.
        EXPECT_NE(run.err.find(options.front() + " goes into the declarations of --header: it needs --header"),
                  std::string::npos)
            << run.err;
    }
}
