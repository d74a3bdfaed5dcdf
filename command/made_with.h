#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "command/options.h"

// The options that change the bytes or the text, as a shell would read them back, with the
// threshold that each picture's --threshold auto chose after it: "--threshold auto (97)".
std::string MadeWith(const Options& options, const std::vector<int>& chosenThresholds = {});

// The pictures as a header names them, each quoted for the shell: by file name, without the
// folders, which differ between checkouts.
std::vector<std::string> PictureNames(const Options& options);

// What a header's comment records of the command that made it.
struct RecordedCommand {
    std::string version;
    std::vector<std::string> pictures;
    std::vector<std::string> options;
};

// The command a header made by --header records in its first comment; nothing when the text
// holds no such comment, or one that is not read back whole.
std::optional<RecordedCommand> RecordedIn(std::string_view text);
