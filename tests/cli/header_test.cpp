#include <gtest/gtest.h>

#include <QRegularExpression>

#include "command_runner.h"
#include "test_pictures.h"

// The comment names the background as RRGGBB whatever form it was typed in: red first; #RGB's
// digits doubled; a colour name in any case.
TEST(Header, CommentNamesTheBackgroundAsRrggbb)
{
    TestFiles files;
    const std::string logo = files.Save(TestPattern(200, 30), "logo.png").toStdString();
    const struct {
        const char* typed;
        const char* hex;
    } cases[] = {
        {"#1A2B3C", "#1A2B3C"}, {"1a2b3c", "#1A2B3C"}, {"#1a9", "#11AA99"},          {"#FfF", "#FFFFFF"},
        {"Red", "#FF0000"},     {"grey", "#808080"},   {"GRAY", "#808080"},          {"DarkSlateGrey", "#2F4F4F"},
        {"aqua", "#00FFFF"},    {"cyan", "#00FFFF"},   {"rebeccapurple", "#663399"},
    };
    for (const auto& c : cases) {
        const Outcome run = Command({"--header", "--background", c.typed, logo});
        ASSERT_EQ(run.status, 0) << c.typed << ": " << run.err;
        EXPECT_EQ(run.out.rfind("/* Made by vfdconv " VFDCONV_VERSION " from logo.png with --background '"
                                    + std::string(c.hex) + "'. */\n",
                                0),
                  0u)
            << c.typed << ": " << run.out.substr(0, 120);
    }
}

// The comment says each option that shapes the bytes as it would be typed, and no option
// given at its default.
TEST(Header, CommentNamesTheOptionsAsTyped)
{
    TestFiles files;
    const std::string logo = files.Save(TestPattern(200, 30), "logo.png").toStdString();
    const struct {
        std::vector<std::string> args;
        const char* says;  // after "from logo.png"
    } cases[] = {
        {{"--name", "splash"}, " with --name splash"},
        {{"--fill"}, " with --fill"},
        {{"--scale", "20x4", "--center"}, " with --scale 20x4 --center"},
        {{"--background", "white", "--invert"}, " with --background '#FFFFFF' --invert"},
        {{"--target", "avr"}, " with --target avr"},
        {{"--target", "avr", "--type", "const uint8_t"}, " with --type 'const uint8_t' --target avr"},
        {{"--channel", "green", "--dither", "floyd-steinberg"}, " with --channel green --dither floyd-steinberg"},
        {{"--channel", "blue", "--dither", "none", "--rotate", "0", "--threshold", "128", "--target", "c18"}, ""},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args{"--header", "--quiet", logo};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const Outcome run = Command(args);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out.substr(0, run.out.find('\n') + 1),
                  std::string("/* Made by vfdconv " VFDCONV_VERSION " from logo.png") + c.says + ". */\n")
            << c.args[0];
    }
}

// The include guard is an identifier that C leaves to programs: a letter
// first, never an underscore (reserved before a capital) or a digit.
TEST(Header, IncludeGuardIsNeverReserved)
{
    TestFiles files;
    const std::string logo = files.Save(TestPattern(200, 30), "logo.png").toStdString();
    const QRegularExpression guardLines("^#ifndef (\\w+)\n#define (\\w+)\n", QRegularExpression::MultilineOption);
    const QRegularExpression allowed("^[A-Za-z][A-Za-z0-9_]*$");
    const struct {
        std::vector<std::string> args;
        const char* from;  // what the guard is made from, for a failure
    } cases[] = {
        {{"-o", files.Path("_logo.h").toStdString()}, "_logo.h"},
        {{"-o", files.Path("__logo.h").toStdString()}, "__logo.h"},
        {{"-o", files.Path("2nd screen.h").toStdString()}, "2nd screen.h"},
        {{"-o", files.Path("-dash.h").toStdString()}, "-dash.h"},
        {{"-o", files.Path("9.h").toStdString()}, "9.h"},
    };
    // A name that would make a reserved guard is not taken at all.
    for (const char* name : {"_boot", "_Boot"}) {
        const Outcome run = Command({"--header", "--name", name, logo});
        EXPECT_EQ(run.status, 2) << name;
        EXPECT_NE(run.err.find("reserved"), std::string::npos) << run.err;
    }
    for (const auto& c : cases) {
        std::vector<std::string> args{"--header"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.push_back(logo);
        const Outcome run = Command(args);
        ASSERT_EQ(run.status, 0) << c.from << ": " << run.err;
        const std::string text
            = c.args[0] == "-o" ? ReadFile(QString::fromStdString(c.args[1])).toStdString() : run.out;
        const QRegularExpressionMatch match = guardLines.match(QString::fromStdString(text));
        ASSERT_TRUE(match.hasMatch()) << c.from << ": " << text.substr(0, 200);
        const QString guard = match.captured(1);
        EXPECT_EQ(match.captured(2), guard) << c.from;
        EXPECT_TRUE(allowed.match(guard).hasMatch()) << c.from << ": " << guard.toStdString();
        EXPECT_TRUE(guard.endsWith("_H")) << c.from << ": " << guard.toStdString();
        EXPECT_NE(text.find("\n#endif /* " + guard.toStdString() + " */\n"), std::string::npos) << c.from;
    }
}
