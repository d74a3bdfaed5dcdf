/*
 * Any argument selects the command line; a bare start opens the window.
 */
#include "app/window_main.h"
#include "cli/command_line.h"

int main(int argc, char** argv)
{
    if (argc > 1)
        return RunCommandLine(argc, argv);
    return RunWindow(argc, argv);
}
