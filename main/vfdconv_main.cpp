// The program users run: with arguments it converts on the command line,
// without Qt; with none, with --window or with Qt's own options it starts
// the window program installed beside it.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "base/errors.h"
#include "base/program_files.h"
#include "cli/command_line.h"
#include "command/window_arguments.h"

int main(int argc, char** argv)
{
    if (!OpensTheWindow(std::vector<std::string>(argv + 1, argv + argc)))
        return RunCommandLine(argc, argv);
    const std::optional<std::string> window = ProgramFile("vfdconv-window");
    if (!window) {
        std::fputs(
            "vfdconv: the window program vfdconv-window is not installed (for the command line: vfdconv --help)\n",
            stderr);
        return 1;
    }
    ::execv(window->c_str(), argv);
    std::fprintf(stderr, "vfdconv: %s\n", Refusal(*window, "cannot start", std::strerror(errno)).c_str());
    return 1;
}
