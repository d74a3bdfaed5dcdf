/*
 * Decides whether a command line opens the window, and sorts its words for it. Both public
 * functions look words up in the command line's option table and use TakesNextWord to keep a value
 * with its option, so a value that looks like an option is not taken for one. OpensTheWindow
 * answers yes or no; SplitWindowArguments parts the words into options, pictures after "--", and
 * the rest.
 */
#include "command/window_arguments.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "command/option_table.h"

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

bool IsQtOption(const std::string& arg)
{
    // "-title=Logo" is compared as "-title"; without '=', find gives npos and the whole word is
    // compared.
    const std::string_view word = std::string_view(arg).substr(0, arg.find('='));
    return std::find(kQtOptions.begin(), kQtOptions.end(), word) != kQtOptions.end();
}

// The command line's option that a word names, by its whole long name or, for "-X", its letter.
const OptionSpec* CommandLineOption(const std::string& arg)
{
    if (arg.size() < 2 || arg[0] != '-')
        return nullptr;
    const bool longName = arg[1] == '-';
    // Joined letters such as "-hV" and a value joined to its letter such as "-oFILE" are not
    // recognised here.
    if (!longName && arg.size() != 2)
        return nullptr;
    const std::string name = longName ? arg.substr(2, arg.find('=') - 2) : "";
    for (const OptionSpec& option : OptionTable())
        if (option.reader == Reader::CommandLine && (longName ? option.name == name : option.letter == arg[1]))
            return &option;
    return nullptr;
}

// Whether the option takes the next word as its value.
bool TakesNextWord(const OptionSpec& option, const std::string& arg)
{
    return !option.value.empty() && !option.valueOptional && arg.find('=') == std::string::npos;
}

}  // namespace

bool OpensTheWindow(const std::vector<std::string>& args)
{
    // Only the first word is tested against Qt's options; later ones do not open the window.
    if (args.empty() || IsQtOption(args.front()))
        return true;
    for (std::size_t i = 0; i < args.size() && args[i] != "--"; ++i) {
        if (args[i] == "--window")
            return true;
        // Skips the value, so in "-o --window" the second word is a file name and does not open
        // the window.
        if (const OptionSpec* option = CommandLineOption(args[i]); option != nullptr && TakesNextWord(*option, args[i]))
            ++i;
    }
    return false;
}

WindowArguments SplitWindowArguments(const std::vector<std::string>& args)
{
    WindowArguments split;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--") {
            // The "--" itself goes into none of the lists.
            split.pictures.assign(args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
            break;
        }
        if (arg == "--window")
            continue;
        const OptionSpec* option = CommandLineOption(arg);
        // Pictures typed before "--", Qt's options and unknown words all land here, in the order
        // typed.
        if (option == nullptr) {
            split.rest.push_back(arg);
            continue;
        }
        split.options.push_back(arg);
        // One name for each option, while `options` may hold two words for it, so the two lists do
        // not share indexes.
        split.names.push_back(option->name);
        // An option at the end whose value is missing is kept alone; it is not refused here.
        if (TakesNextWord(*option, arg) && i + 1 < args.size())
            split.options.push_back(args[++i]);
    }
    return split;
}
