#include <gtest/gtest.h>

#include <QDir>

#include "command_runner.h"
#include "test_pictures.h"

// Where a header puts its arrays: static definitions that any number of
// units may include, or extern declarations beside a source that defines them.

namespace {

std::string FileText(const QString& path) { return ReadFile(path).toStdString(); }

// The braces and items of the plain array, which every form of the header holds.
std::string Items(const std::string& plain)
{
    return plain.substr(plain.find('{'), plain.rfind('}') + 1 - plain.find('{'));
}

QStringList Entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

}  // namespace

TEST(HeaderStorage, StaticDefinitionsOrExternDeclarationsBesideASource)
{
    TestFiles files;
    const std::string logo = files.Save(TestPattern(200, 30), "logo.png").toStdString();
    const std::string items = Items(Command({"--type", "const uint8_t", logo}).out);

    const Outcome alone = Command({"--header", "--type", "const uint8_t", logo});
    ASSERT_EQ(alone.status, 0) << alone.err;
    EXPECT_NE(alone.out.find("\nstatic const uint8_t logo[280]=" + items + ";\n"), std::string::npos) << alone.out;
    // A type that says static itself is not given a second one.
    const Outcome saysStatic = Command({"--header", "--type", "static const uint8_t", logo});
    EXPECT_NE(saysStatic.out.find("\nstatic const uint8_t logo[280]=" + items), std::string::npos) << saysStatic.out;

    const QString header = files.Path("shown.h"), source = files.Path("shown.c");
    const Outcome both = Command(
        {"--header", "--type", "const uint8_t", "--source", source.toStdString(), "-o", header.toStdString(), logo});
    ASSERT_EQ(both.status, 0) << both.err;
    EXPECT_EQ(both.out, "");
    const std::string declared = FileText(header), defined = FileText(source);
    EXPECT_NE(declared.find("\nextern const uint8_t logo[280];\n"), std::string::npos) << declared;
    EXPECT_EQ(declared.find('{'), std::string::npos) << declared;
    const std::string comment = declared.substr(0, declared.find('\n') + 1);
    EXPECT_EQ(defined, comment + "#include \"shown.h\"\n\nconst uint8_t logo[280]=" + items + ";\n");
    EXPECT_EQ(Command({"--check", source.toStdString(), logo}).status, 0);

    // With its definitions in one unit an array need not be const.
    const Outcome writable = Command(
        {"--header", "--type", "unsigned char", "--source", source.toStdString(), "-o", header.toStdString(), logo});
    ASSERT_EQ(writable.status, 0) << writable.err;
    EXPECT_NE(FileText(source).find("\nunsigned char logo[280]=" + items), std::string::npos);
    EXPECT_NE(FileText(header).find("\nextern unsigned char logo[280];\n"), std::string::npos);
}

TEST(HeaderStorage, HeaderAndSourceAreWrittenBothOrNeither)
{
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
        const QStringList before = Entries(files.Path(""));
        const std::string header = files.Path(c.header).toStdString(), source = files.Path(c.source).toStdString();
        const Outcome run = Command({"--header", "--source", source, "-o", header, logo});
        EXPECT_EQ(run.status, c.written ? 0 : 1) << c.header << " " << c.source << ": " << run.err;
        EXPECT_EQ(Entries(files.Path("")), before) << c.source << ": a temporary file was left";
        EXPECT_EQ(Entries(files.Path("folder")), QStringList{}) << c.source;
        EXPECT_EQ(FileText(files.Path("logo.h")) == "old header", !c.written) << c.source;
        EXPECT_EQ(FileText(files.Path("logo.c")) == "old source", !c.written) << c.source;
        const std::string failing = c.source == std::string("logo.c") ? header : source;
        if (!c.written) {
            EXPECT_NE(run.err.find("Cannot write " + failing), std::string::npos) << run.err;
        }
    }
}
