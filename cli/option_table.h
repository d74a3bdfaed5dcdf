#pragma once

#include <span>

// What getopt_long returns for an option: its letter, or a number past every letter.
enum OptionId : int {
    kOutput = 'o',
    kHelp = 'h',
    kVersion = 'V',
    kName = 256,
    kThreshold,
    kInvert,
    kPreview,
    kDecode,
    kCheck,
    kType,
    kHeader,
    kBackground,
    kFormat,
    kFrames,
    kWindow,
    kWatch,
    kTarget,
    kSource,
    kRotate,
    kMirror,
    kFlip,
    kFit,
    kFill,
    kScale,
    kOffset,
    kCenter,
    kChannel,
    kDither,
    kQuiet,
};

// What the shell offers for an option's value.
enum class Completion { None, Files, Words };

// Who reads the option: the command line's parse, or the program before it, which opens the window.
enum class Reader { CommandLine, Window };

struct OptionSpec {
    OptionId id;
    const char* name;  // the long name, without "--"
    char letter;  // the short name, or 0
    const char* value;  // the value's name, or nullptr for none; "a|b" names the words it takes
    const char* help;  // --help's text; each '\n' starts a line under the one before
    const char* manual;  // the man page's paragraph, in roff
    Completion completion;
    const char* words;  // with Completion::Words, the words, separated by spaces
    Reader reader = Reader::CommandLine;
};

// Every option, in the order --help and the man page list them.
std::span<const OptionSpec> OptionTable();
