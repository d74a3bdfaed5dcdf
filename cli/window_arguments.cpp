/*
 * Decides from the first argument alone whether the program starts its window or runs as a command
 * line tool.
 */
#include "cli/window_arguments.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace {

// The options QApplication takes for itself.
constexpr std::array<std::string_view, 26> kQtOptions{"-style",
                                                      "-stylesheet",
                                                      "-platform",
                                                      "-platformpluginpath",
                                                      "-platformtheme",
                                                      "-plugin",
                                                      "-qwindowgeometry",
                                                      "-qwindowicon",
                                                      "-qwindowtitle",
                                                      "-reverse",
                                                      "-session",
                                                      "-widgetcount",
                                                      "-display",
                                                      "-geometry",
                                                      "-title",
                                                      "-font",
                                                      "-fn",
                                                      "-background",
                                                      "-bg",
                                                      "-foreground",
                                                      "-fg",
                                                      "-button",
                                                      "-btn",
                                                      "-name",
                                                      "-visual",
                                                      "-sync"};

// The match is on the whole word with its single dash, so "-name" is Qt's while "--name" is left
// to the command line.
bool IsQtOption(const std::string& arg)
{
    // Drops an attached value: "-style=fusion" is looked up as "-style". Without '=', find gives
    // npos and substr keeps the whole argument.
    const std::string_view word = std::string_view(arg).substr(0, arg.find('='));
    return std::find(kQtOptions.begin(), kQtOptions.end(), word) != kQtOptions.end();
}

}  // namespace

// A Qt option after a picture does not open the window: "a.png -style fusion" gives false, "-style
// fusion a.png" true.
bool OpensTheWindow(const std::vector<std::string>& args)
{
    // The empty test must come first, since front() on an empty vector is undefined.
    return args.empty() || args.front() == "--window" || IsQtOption(args.front());
}
