// Any bytes as the standard input of the command line, under one of a fixed
// set of commands that the first byte chooses: every output kind, the frames,
// the placement steps, the scroll and its strip, and the bytes as the array text of --check and
// --decode. A run ends with status 0 or 1, its messages are whole lines of
// our own, a named file is written whole or not at all, and nothing else is
// written.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "cli/command_line.h"
#include "display/encoder.h"
#include "fuzz_commands.h"

namespace fs = std::filesystem;

namespace {

[[noreturn]] void Fail(const std::string& command, const char* what, const std::string& detail)
{
    std::fprintf(stderr, "%s: %s\n%s\n", command.c_str(), what, detail.c_str());
    std::abort();
}

using Command = FuzzCommand;
using Gives = FuzzCommand::Gives;

// The run's own folder, removed at the end; the fixed inputs are made in it.
struct Folder {
    fs::path path;
    std::set<std::string> fixtures;
    bool dashBefore = false;  // a file named "-" where the run started
};

Folder& TheFolder()
{
    static Folder folder;
    return folder;
}

std::string In(const std::string& name) { return TheFolder().path.string() + "/" + name; }

std::string Join(const std::vector<std::string>& args)
{
    std::string line = "vfdconv";
    for (const std::string& arg : args)
        line += " " + arg;
    return line;
}

const std::vector<Command>& Commands()
{
    static const std::vector<Command> commands = FuzzCommands(TheFolder().path.string());
    return commands;
}

struct Outcome {
    int status;
    std::string out, err;
};

Outcome Run(const std::vector<std::string>& args, const std::string& input)
{
    std::istringstream in(input);
    std::ostringstream out, err;
    const int status = RunCommand(args, in, out, err);
    return {status, out.str(), err.str()};
}

std::string ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

bool StartsWith(const std::string& text, const std::string& head) { return text.rfind(head, 0) == 0; }

bool EndsWith(const std::string& text, const std::string& tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// Messages are whole lines, each of them ours.
void CheckMessages(const std::string& line, const Outcome& run)
{
    if (run.status != 0 && run.err.empty())
        Fail(line, "a failure without a message", run.out.substr(0, 200));
    if (!run.err.empty() && !EndsWith(run.err, "\n"))
        Fail(line, "a message that is not a whole line", run.err);
    for (std::size_t at = 0; at < run.err.size(); at = run.err.find('\n', at) + 1)
        if (run.err.compare(at, 9, "vfdconv: ") != 0)
            Fail(line, "a message line that is not ours", run.err);
}

void CheckGiven(const std::string& line, const Command& command, const Outcome& run)
{
    const std::string& out = run.out;
    bool right = true;
    switch (command.gives) {
    case Gives::Text: right = StartsWith(out, "rom unsigned char logo[]={") && EndsWith(out, "};\n"); break;
    case Gives::Frames:
        right = StartsWith(out, "rom unsigned char logo[") && out.find("][280]={") != std::string::npos
            && EndsWith(out, "};\n");
        break;
    case Gives::Header:
        right = StartsWith(out, "/* Made by vfdconv") && out.find("#ifndef ") != std::string::npos
            && EndsWith(out, " */\n");
        break;
    case Gives::Bytes: right = !out.empty() && out.size() % kDisplayBytes == 0; break;
    case Gives::Preview: right = !out.empty() && EndsWith(out, "\n"); break;
    case Gives::Nothing: right = out.empty(); break;
    }
    if (!right)
        Fail(line, "an output of the wrong shape", out.substr(0, 200));
}

// The folder holds the fixtures and, after a success, the files the command names, whole.
void CheckFolder(const std::string& line, const Command& command, const Outcome& run)
{
    std::set<std::string> want = TheFolder().fixtures;
    if (run.status == 0)
        want.insert(command.writes.begin(), command.writes.end());
    std::set<std::string> have;
    for (const fs::directory_entry& entry : fs::directory_iterator(TheFolder().path))
        have.insert(entry.path().filename().string());
    if (have != want) {
        std::string names;
        for (const std::string& name : have)
            names += name + " ";
        Fail(line, run.status == 0 ? "the folder does not hold what was written" : "a failure left a file", names);
    }
    for (const std::string& name : run.status == 0 ? command.writes : std::vector<std::string>{}) {
        const std::string bytes = ReadFile(In(name));
        const bool png = EndsWith(name, ".png");
        if (png ? !StartsWith(bytes, "\x89PNG\r\n\x1A\n") : bytes.empty())
            Fail(line, "a written file of the wrong shape", name);
    }
    // Where a "-" taken for a file name would land.
    if (!TheFolder().dashBefore && ::access("-", F_OK) == 0)
        Fail(line, "a file named - was written", "");
}

void Clear(const Command& command)
{
    for (const std::string& name : command.writes)
        fs::remove(In(name));
}

void RemoveFolder() { fs::remove_all(TheFolder().path); }

// A fixed array and the picture of its dots, for --check to compare with.
void MakeFixtures()
{
    DisplayImage image{};
    for (std::size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<std::uint8_t>(i * 37 + i / 7);
    std::ofstream(In("dots.h")) << FormatDisplayImage(image) << "\n";
    const Outcome drawn = Run({"--decode", In("dots.h"), "-o", In("dots.png")}, {});
    if (drawn.status != 0)
        Fail("fixtures", "the dots cannot be drawn", drawn.err);
    TheFolder().fixtures = {"dots.h", "dots.png"};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const char* tmp = std::getenv("TMPDIR");
    std::string folder = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/vfdconv-fuzz-XXXXXX";
    if (::mkdtemp(folder.data()) == nullptr)
        Fail("start", "no folder of its own", folder);
    TheFolder().path = folder;
    TheFolder().dashBefore = ::access("-", F_OK) == 0;
    std::atexit(RemoveFolder);
    MakeFixtures();
    // Every command is one the parse takes, so that a refusal is the input's.
    const std::string picture = ReadFile(In("dots.png"));
    for (const Command& command : Commands()) {
        Clear(command);
        const Outcome run
            = Run(command.args, command.reads == FuzzCommand::Reads::Array ? ReadFile(In("dots.h")) : picture);
        if (run.status == 2)
            Fail(Join(command.args), "a command the parse refuses", run.err);
        Clear(command);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const Command& command = Commands()[data[0] % Commands().size()];
    const std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::string line = Join(command.args);
    Clear(command);
    const Outcome run = Run(command.args, input);
    if (run.status != 0 && run.status != 1)
        Fail(line, "an exit status but 0 or 1", std::to_string(run.status) + ": " + run.err);
    CheckMessages(line, run);
    if (run.status == 0)
        CheckGiven(line, command, run);
    CheckFolder(line, command, run);
    // The bytes it gives are the bytes --check finds in the same picture.
    if (command.gives == Gives::Bytes && run.status == 0 && command.args.front() != "--frames") {
        std::ofstream(In("given.bin"), std::ios::binary) << run.out;
        const Outcome check = Run({"--check", In("given.bin"), "-"}, input);
        fs::remove(In("given.bin"));
        if (check.status != 0)
            Fail(line, "--check does not find the bytes that --format bin gave", check.err);
    }
    Clear(command);
    return 0;
}
