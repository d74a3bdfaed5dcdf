/*
 * Checks the names, include guards and opening comment of generated headers against exact text,
 * and in two tests also by giving the header to a real compiler. Most tests save pictures through
 * TestFiles, run Command with --header and read the written file back; one also calls HeaderFile
 * directly, so that names with slashes reach the comment whole. CompileIncluding needs the header
 * on disk first, and gcc or g++ must be there to start.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>

#include "command_runner.h"
#include "display/array_reader.h"
#include "output/header_file.h"
#include "test_pictures.h"

namespace {

// What the compiler says of a unit that includes `header`, and whether it compiled; `compiler` is gcc or g++.
struct Compiled {
    bool ok;
    // Holds the helper's own message instead when the unit could not be written or the compiler
    // did not finish.
    std::string said;
};

Compiled CompileIncluding(const QString& header, const QString& compiler)
{
    // The suffix picks the language and keeps the two units apart: names.h gives names.h.c and
    // names.h.cpp.
    const QString unit = header + (compiler == "gcc" ? ".c" : ".cpp");
    QFile file(unit);
    if (!file.open(QIODevice::WriteOnly))
        return {false, "cannot write " + unit.toStdString()};
    // The bare file name is enough because the unit lies in the header's folder, where a quoted
    // include looks first.
    file.write("#include \"" + QFileInfo(header).fileName().toUtf8() + "\"\n");
    // Closing flushes the buffered line, so the compiler does not read an empty unit.
    file.close();
    QProcess compile;
    // Diagnostics go to standard error; merged, they come back through readAllStandardOutput
    // below.
    compile.setProcessChannelMode(QProcess::MergedChannels);
    compile.setWorkingDirectory(QFileInfo(header).path());
    // With -Werror a mere warning fails the check too. Plain gcc does not know the word rom, which
    // a header's type may hold, so it is defined away as const.
    compile.start(compiler, {"-Wall", "-Wextra", "-Werror", "-fsyntax-only", "-Drom=const", unit});
    // False after 60 seconds, and also when the compiler could not be started.
    if (!compile.waitForFinished(60000))
        return {false, compiler.toStdString() + " did not finish"};
    // The exit code means nothing after a crash, so the exit status is tested first.
    return {compile.exitStatus() == QProcess::NormalExit && compile.exitCode() == 0,
            compile.readAllStandardOutput().toStdString()};
}

}  // namespace

// Each picture's file name gives a name that C and C++ both take, at file scope too.
TEST(ArrayNames, MadeFromFileNamesAreValidInCAndCpp)
{
    // A leading digit or underscore gets a v in front, other characters become underscores, and a
    // keyword gets one at its end: 2nd-screen gives v2nd_screen, int gives int_. void.x becomes
    // void_x, no longer a keyword, and New differs from new by case.
    const struct {
        const char* file;
        const char* name;
    } cases[] = {
        {"logo.png", "logo"},        {"2nd-screen.png", "v2nd_screen"},
        {"_splash.png", "v_splash"}, {"_2.png", "v_2"},
        {"_Bool.png", "v_Bool"},     {"int.png", "int_"},
        {"new.png", "new_"},         {"class.png", "class_"},
        {"and_eq.png", "and_eq_"},   {"char8_t.png", "char8_t_"},
        {"typeof.png", "typeof_"},   {"v.png", "v"},
        {"New.png", "New"},          {"-.png", "v_"},
        {"void.x.png", "void_x"},
    };
    TestFiles files;
    QDir().mkpath(files.Path("pictures"));
    std::vector<std::string> args{"--header", "-o", files.Path("names.h").toStdString()};
    for (const auto& c : cases)
        args.push_back(files.Save(SolidPicture(4, 4, Qt::blue), QString("pictures/") + c.file).toStdString());
    const Outcome run = Command(args);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<DisplayArray> arrays = ReadDisplayArrays(ReadFile(files.Path("names.h")).toStdString());
    // Stops here on a mismatch, since the loop pairs arrays and cases by index.
    ASSERT_EQ(arrays.size(), std::size(cases));
    for (std::size_t i = 0; i < arrays.size(); ++i)
        EXPECT_EQ(arrays[i].name, cases[i].name) << cases[i].file;
    // Each language reserves words the other leaves free, such as class in C++, so one compiler
    // would not do.
    for (const char* compiler : {"gcc", "g++"}) {
        const Compiled compiled = CompileIncluding(files.Path("names.h"), compiler);
        EXPECT_TRUE(compiled.ok) << compiler << ": " << compiled.said;
    }
}

// The include guard is made from the output file's name as it always was.
TEST(ArrayNames, IncludeGuardKeepsItsForm)
{
    // int.h keeps the array name's extra underscore, int_ plus _H, while new.h gives NEW_H
    // although its array would be new_.
    const struct {
        const char* output;
        const char* guard;
    } cases[] = {
        {"logo.h", "LOGO_H"}, {"2nd-screen.h", "VFD_2ND_SCREEN_H"}, {"_boot.h", "VFD_BOOT_H"}, {"int.h", "INT__H"},
        {"new.h", "NEW_H"},   {"splash.inc.h", "SPLASH_INC_H"},
    };
    TestFiles files;
    const std::string picture = files.Save(SolidPicture(4, 4, Qt::blue), "logo.png").toStdString();
    for (const auto& c : cases) {
        const QString output = files.Path(c.output);
        ASSERT_EQ(Command({"--header", "-o", output.toStdString(), picture}).status, 0) << c.output;
        const std::string guard = c.guard;
        EXPECT_NE(ReadFile(output).toStdString().find("#ifndef " + guard + "\n#define " + guard + "\n"),
                  std::string::npos)
            << c.output;
    }
}

// The same pictures and options give the same header wherever the files are: the comment names each picture by its
// file name, with the version and the options.
TEST(HeaderComment, SameBytesFromAnyFolder)
{
    TestFiles files;
    const QImage logo = TestPattern(200, 30), idle = SolidPicture(20, 20, Qt::blue);
    std::vector<std::string> headers;
    // Only the folders differ; the output stays screens.h because the guard is made from its name.
    for (const QString folder : {"one", "two/levels/deeper"}) {
        QDir().mkpath(files.Path(folder));
        const std::string header = files.Path(folder + "/screens.h").toStdString();
        const Outcome run = Command({"--header", "--type", "const uint8_t", "--invert", "-o", header,
                                     files.Save(logo, folder + "/logo.png").toStdString(),
                                     files.Save(idle, folder + "/idle.png").toStdString()});
        ASSERT_EQ(run.status, 0) << run.err;
        headers.push_back(ReadFile(QString::fromStdString(header)).toStdString());
    }
    // Two empty headers would otherwise pass as equal.
    ASSERT_FALSE(headers[0].empty());
    EXPECT_EQ(headers[0], headers[1]);
    EXPECT_EQ(headers[0].substr(0, headers[0].find('\n') + 1),
              "/* Made by vfdconv " VFDCONV_VERSION
              " from logo.png idle.png with --type 'const uint8_t' --invert. */\n");
}

// Nothing a file's name holds ends the comment or opens another in it.
TEST(HeaderComment, NamesCannotEndOrOpenAComment)
{
    TestFiles files;
    const QString header = files.Path("odd.h");
    const std::string made
        = HeaderFile({HeaderArray{"odd", {DisplayFrame{}}, false}},
                     {{"d*/ x; /*.png", "**//**", "a/*", "*"}, "", "odd.h", "const unsigned char", "1.0", ""});
    const std::string comment = made.substr(0, made.find('\n'));
    // The search starts at 1 to pass over the comment's own opening. A second one inside would
    // draw a warning from -Wall.
    EXPECT_EQ(comment.find("/*", 1), std::string::npos) << comment;
    // The first closing mark must be the last two characters; if there is none, find gives npos
    // and this fails as well.
    EXPECT_EQ(comment.find("*/"), comment.size() - 2) << comment;
    ASSERT_TRUE(files.Write(QByteArray::fromStdString(made), "odd.h").size() > 0);
    const Compiled direct = CompileIncluding(header, "gcc");
    EXPECT_TRUE(direct.ok) << direct.said;

    // Through the command line, from a picture in such folders.
    QDir().mkpath(files.Path("d*/ x; "));
    // The slashes split this into folders "d*" and " x; " and the file "*.png", which is all that
    // the comment shows.
    const QString picture = files.Save(SolidPicture(4, 4, Qt::blue), "d*/ x; /*.png");
    const QString named = files.Path("named.h");
    const Outcome run = Command({"--header", "-o", named.toStdString(), picture.toStdString()});
    ASSERT_EQ(run.status, 0) << run.err;
    // rfind from position 0 matches only at the very start.
    EXPECT_EQ(ReadFile(named).toStdString().rfind("/* Made by vfdconv " VFDCONV_VERSION " from '*.png'. */\n", 0), 0u);
    const Compiled compiled = CompileIncluding(named, "gcc");
    EXPECT_TRUE(compiled.ok) << compiled.said;
}
