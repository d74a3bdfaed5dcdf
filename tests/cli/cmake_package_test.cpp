/*
 * Installs the build, moves it, and has CMake configure and build small C projects that call
 * vfdconv_add_header. RunCMake supplies the exit status and the merged output on which the tests
 * judge. The parameterised test builds twice in one build folder, changing the picture in between,
 * and compares the generated files with what Command writes directly and the program with bytes
 * computed from Lit. The other test feeds faulty calls to the same installed package and expects
 * the configure to stop with a matching message.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>

#include "command_runner.h"
#include "test_pictures.h"

// The installed CMake package, in a prefix moved after the install, builds a
// firmware whose header follows its picture: with the host's compiler, and
// for an ARM through a toolchain file that hides the host's packages.

namespace {

struct Ran {
    int status;
    std::string output;
};

Ran RunCMake(const QStringList& args)
{
    // Errors go to standard error, so both channels are merged to let one string be searched for
    // them.
    QProcess cmake;
    cmake.setProcessChannelMode(QProcess::MergedChannels);
    cmake.start(CMAKE_COMMAND, args);
    // Gives CMake five minutes. After a kill the second wait lets the process end before its
    // status is read, and a killed or crashed run is reported as -1.
    if (!cmake.waitForFinished(300000))
        cmake.kill();
    cmake.waitForFinished();
    return {cmake.exitStatus() == QProcess::NormalExit ? cmake.exitCode() : -1, cmake.readAll().toStdString()};
}

// A logo whose dots are known by construction; `flipped` changes one.
bool Lit(int x, int y, bool flipped) { return ((x * 7 + y * 3) % 5 == 0 || y == 9) != (flipped && x == 33 && y == 2); }

QImage Logo(bool flipped)
{
    return PatternPicture(
        140, 16, [flipped](int x, int y) { return Lit(x, y, flipped) ? QColor(255, 255, 255) : QColor(0, 0, 0); });
}

// Works the bytes out from Lit, independently of vfdconv. In column 33 of the upper band only row
// index 3 is lit, which gives 0x10; flipping row index 2 adds 0x20 and makes it 0x30.
QByteArray LogoBytes(bool flipped)
{
    QByteArray bytes;
    for (int band = 0; band < 2; ++band)
        for (int x = 0; x < 140; ++x) {
            int byte = 0;
            for (int i = 0; i < 8; ++i)
                byte |= Lit(x, band * 8 + i, flipped) ? 0x80 >> i : 0;
            bytes += char(byte);
        }
    return bytes;
}

// Uses both logo and LOGO_SIZE, so it compiles only if the generated header supplies the two.
const char* const kMain = R"(#include "logo.h"

int main(void)
{
    unsigned sum = 0;
    for (int i = 0; i < LOGO_SIZE; ++i)
        sum += logo[i];
    return sum == 0u;
}
)";

// STATIC_LIBRARY lets CMake test the compiler without linking, and nosys.specs supplies stub
// system calls for the real link. PACKAGE ONLY limits find_package to the root path, which is what
// hides the installed prefix.
const char* const kArmToolchain = R"(set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(CMAKE_C_COMPILER arm-none-eabi-gcc)
set(CMAKE_C_FLAGS_INIT "-mcpu=cortex-m3 -mthumb")
set(CMAKE_EXE_LINKER_FLAGS_INIT "--specs=nosys.specs")
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
set(CMAKE_FIND_ROOT_PATH /usr/lib/arm-none-eabi)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
)";

// `find` goes straight after REQUIRED, so a value that is not empty must begin with a space.
// Passing both values to one arg() call keeps a '%' in the first from being replaced by the
// second.
QString Project(const QString& find, const QString& call)
{
    return QString("cmake_minimum_required(VERSION 3.16)\nproject(firmware C)\nfind_package(vfdconv 1 REQUIRED%1)\n"
                   "add_executable(firmware main.c)\n%2\n")
        .arg(find, call);
}

// Installs this build into a prefix, then moves the prefix.
QString InstalledPrefix(const TestFiles& files)
{
    const QString staging = files.Path("staging"), prefix = files.Path("prefix");
    EXPECT_EQ(InstallBuild(staging), "");
    // After the move the staging path no longer exists, so a package that had recorded absolute
    // paths to it would fail to load.
    EXPECT_TRUE(QDir().rename(staging, prefix));
    return prefix;
}

struct Build {
    const char* name;
    bool cross;
    const char* options;  // what the header is written with
    const char* source;  // the SOURCE file, or nullptr
    const char* compiled;  // the program it builds
};

// GoogleTest finds this by argument lookup, so it must stay in Build's namespace. It prints the
// name in place of the struct's raw bytes.
void PrintTo(const Build& build, std::ostream* out) { *out << build.name; }

class CMakePackage : public testing::TestWithParam<Build> { };

}  // namespace

TEST_P(CMakePackage, BuildsAFirmwareWhoseHeaderFollowsItsPicture)
{
    const Build& build = GetParam();
    TestFiles files;
    const QString prefix = InstalledPrefix(files);
    EXPECT_TRUE(QFile::exists(prefix + "/lib/cmake/vfdconv/vfdconvConfigVersion.cmake"));
    const QString project = files.Path("project");
    QDir().mkpath(project + "/art");
    files.Save(Logo(false), "project/art/logo.png");
    files.Write(kMain, "project/main.c");
    // OUTPUT and SOURCE are relative to the build folder, where the checks below look for them,
    // while PICTURES is relative to the project.
    QString call = QString("vfdconv_add_header(TARGET firmware OUTPUT gen/logo.h PICTURES art/logo.png OPTIONS %1")
                       .arg(build.options);
    if (build.source != nullptr)
        call += QString(" SOURCE %1").arg(build.source);
    call += ")";
    // Under the toolchain file only the target's root holds packages; the prefix is the build machine's.
    files.Write(Project(build.cross ? " NO_CMAKE_FIND_ROOT_PATH" : "", call).toUtf8(), "project/CMakeLists.txt");
    // The build folder is element 3, which the hidden-prefix case at the end replaces by index.
    QStringList configure = {"-S", project, "-B", project + "/build", "-DCMAKE_PREFIX_PATH=" + prefix};
    if (build.cross)
        configure << "-DCMAKE_TOOLCHAIN_FILE=" + files.Write(kArmToolchain, "arm.cmake");
    const Ran configured = RunCMake(configure);
    ASSERT_EQ(configured.status, 0) << configured.output;

    // The header vfdconv itself writes from the same picture with the same options.
    QDir().mkpath(files.Path("expected"));
    // Uses the same base names as the project, since the header's text depends on the names of its
    // picture and output. The options are split at spaces, so no option value may contain one.
    // Each call also rewrites expected/logo.c.
    const auto expected = [&](bool flipped) {
        files.Save(Logo(flipped), "expected/logo.png");
        std::vector<std::string> args = {"--header"};
        for (const QString& option : QString(build.options).split(' '))
            args.push_back(option.toStdString());
        if (build.source != nullptr)
            args.insert(args.end(), {"--source", files.Path("expected/logo.c").toStdString()});
        args.insert(args.end(),
                    {"-o", files.Path("expected/logo.h").toStdString(), files.Path("expected/logo.png").toStdString()});
        EXPECT_EQ(Command(args).status, 0);
        return ReadFile(files.Path("expected/logo.h"));
    };
    // The second pass changes the picture and builds without configuring again, so the new header
    // can come only from the build's own dependency on the picture.
    for (const bool flipped : {false, true}) {
        SCOPED_TRACE(flipped ? "after the picture changed" : "the first build");
        if (flipped)
            files.Save(Logo(true), "project/art/logo.png");
        const Ran built = RunCMake({"--build", project + "/build"});
        ASSERT_EQ(built.status, 0) << built.output;
        const QByteArray header = ReadFile(project + "/build/gen/logo.h");
        ASSERT_FALSE(header.isEmpty()) << "no header in the build folder's gen/";
        EXPECT_EQ(header, expected(flipped));
        if (build.source != nullptr) {
            // Relies on the call to expected() just above having written logo.c for this same
            // picture.
            EXPECT_EQ(ReadFile(project + "/build/" + build.source), ReadFile(files.Path("expected/logo.c")));
        }
        const QByteArray program = ReadFile(project + "/build/" + build.compiled);
        // Looks for the 280 bytes in one piece, which shows that the program was rebuilt as well
        // as the header.
        EXPECT_TRUE(program.contains(LogoBytes(flipped))) << build.compiled << " does not hold the logo's bytes";
    }

    if (build.cross) {
        // Without the way out, the toolchain file does hide the prefix.
        files.Write(Project("", call).toUtf8(), "project/CMakeLists.txt");
        // Needs a fresh build folder: the first one has the package's location in its cache, and
        // find_package would take it from there.
        configure[3] = project + "/hidden";
        const Ran hidden = RunCMake(configure);
        EXPECT_NE(hidden.status, 0) << hidden.output;
        EXPECT_NE(hidden.output.find("vfdconvConfig.cmake"), std::string::npos) << hidden.output;
    }
}

// The first case keeps the array in the header and uses the host's compiler; the second puts it in
// a separate source and needs arm-none-eabi-gcc.
INSTANTIATE_TEST_SUITE_P(Installed, CMakePackage,
                         testing::Values(Build{"native", false, "--target c --name logo", nullptr, "firmware"},
                                         Build{"arm", true, "--target arm --threshold 100", "gen/logo.c", "firmware"}),
                         [](const testing::TestParamInfo<Build>& info) { return std::string(info.param.name); });

// A call without a required argument stops the configure with a line naming it, and writes no build.
TEST(CMakePackageCall, NamesTheMissingArgument)
{
    TestFiles files;
    const QString prefix = InstalledPrefix(files);
    // PICTURES without values counts as missing. The misspelt PICTURE also leaves PICTURES out,
    // but the unknown arguments are what must be reported, joined by ';' as a CMake list.
    const struct {
        const char* call;
        const char* error;
    } cases[] = {
        {"vfdconv_add_header(OUTPUT logo.h PICTURES logo.png)", "vfdconv_add_header: TARGET is missing"},
        {"vfdconv_add_header(TARGET firmware PICTURES logo.png)", "vfdconv_add_header: OUTPUT is missing"},
        {"vfdconv_add_header(TARGET firmware OUTPUT logo.h)", "vfdconv_add_header: PICTURES is missing"},
        {"vfdconv_add_header(TARGET firmware OUTPUT logo.h PICTURES)", "vfdconv_add_header: PICTURES is missing"},
        {"vfdconv_add_header(TARGET firmware OUTPUT logo.h PICTURE logo.png)",
         "vfdconv_add_header: unknown arguments: PICTURE;logo.png"},
        {"vfdconv_add_header(TARGET fw OUTPUT logo.h PICTURES logo.png)",
         "vfdconv_add_header: TARGET fw is not a target"},
    };
    int index = 0;
    for (const auto& [call, error] : cases) {
        // A folder for each case keeps one configure's cache from reaching the next.
        const QString name = QString("project%1").arg(index++);
        QDir().mkpath(files.Path(name));
        files.Write(kMain, name + "/main.c");
        // Write returns the file's path, and section drops its last component to leave the project
        // folder.
        const QString project = files.Write(Project("", call).toUtf8(), name + "/CMakeLists.txt").section('/', 0, -2);
        const Ran configured = RunCMake({"-S", project, "-B", project + "/build", "-DCMAKE_PREFIX_PATH=" + prefix});
        EXPECT_NE(configured.status, 0) << call;
        EXPECT_NE(configured.output.find("CMake Error"), std::string::npos) << call << "\n" << configured.output;
        EXPECT_NE(configured.output.find(error), std::string::npos) << call << "\n" << configured.output;
        // CMake generates its build files after a configure without errors, so no Makefile may
        // appear.
        EXPECT_FALSE(QFile::exists(project + "/build/Makefile")) << call;
    }
}
