/*
 * Writes the command behind a generated header as shell-quoted words, and reads it back from the
 * header's comment. MadeWith and PictureNames give the words for options and pictures; RecordedIn
 * finds the comment, splits it and sorts the words into version, pictures and options. Both
 * directions share one grammar: a bare "with" parts pictures from options, and a chosen threshold
 * in parentheses is information that reading drops. A change to one side needs the same change in
 * the other.
 */
#include "command/made_with.h"

#include <algorithm>

#include "command/inputs.h"
#include "command/option_words.h"
#include "view/settings_words.h"

namespace {

constexpr std::string_view kMadeBy = "/* Made by vfdconv ";

// "(97)", or "(97,120)" for several pictures: what no option value looks like.
bool IsChosenThresholds(const std::string& word)
{
    return word.size() > 2 && word.front() == '(' && word.back() == ')'
        && std::all_of(word.begin() + 1, word.end() - 1, [](char c) { return (c >= '0' && c <= '9') || c == ','; });
}

}  // namespace

std::string MadeWith(const Options& options, const std::vector<int>& chosenThresholds)
{
    const std::vector<std::string> words = OptionWords(options);
    std::string made;
    for (std::size_t i = 0; i < words.size(); ++i) {
        made += (made.empty() ? "" : " ") + ShellQuoted(words[i]);
        // Added unquoted, so "--threshold auto" for two pictures becomes "--threshold auto
        // (97,120)", whose last word RecordedIn can tell from an option.
        if (i > 0 && words[i - 1] == "--threshold" && words[i] == "auto" && !chosenThresholds.empty()) {
            std::string chosen;
            for (const int threshold : chosenThresholds)
                chosen += (chosen.empty() ? "" : ",") + std::to_string(threshold);
            made += " (" + chosen + ")";
        }
    }
    return made;
}

std::vector<std::string> PictureNames(const Options& options)
{
    std::vector<std::string> names;
    // The text is in the options that the header names.
    for (const std::string& input : options.inputs) {
        const std::string path = InputName(input);
        // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole path is the
        // name.
        std::string name = path.substr(path.rfind('/') + 1);
        // A name that would read back as an option or as the word before them stays a path.
        if (name == "with" || name.front() == '-')
            name = "./" + name;
        names.push_back(ShellQuoted(name));
    }
    return names;
}

std::optional<RecordedCommand> RecordedIn(std::string_view text)
{
    const std::size_t start = text.find(kMadeBy);
    if (start == std::string_view::npos)
        return std::nullopt;
    const std::size_t end = text.find("*/", start);
    // The version, then " from PICTURES" and " with OPTIONS", or " with OPTIONS" alone (of --text).
    const std::size_t version = start + kMadeBy.size();
    const std::size_t space = text.find(' ', version);
    if (end == std::string_view::npos || space == std::string_view::npos || space > end)
        return std::nullopt;
    std::string_view body = text.substr(space, end - space);
    const bool pictures = body.rfind(" from ", 0) == 0;
    if (!pictures && body.rfind(" with ", 0) != 0)
        return std::nullopt;
    // Both " from " and " with " are six characters long.
    body.remove_prefix(6);
    // A record ends in ". " just before the comment's end; one that does not is refused whole.
    if (body.size() < 2 || body.substr(body.size() - 2) != ". ")
        return std::nullopt;
    body.remove_suffix(2);
    const std::optional<std::vector<std::string>> words = ShellWords(body);
    if (!words)
        return std::nullopt;
    RecordedCommand recorded;
    recorded.version = std::string(text.substr(version, space - version));
    // The first "with" switches over; a later one is kept as an option word.
    bool options = !pictures;
    for (std::size_t i = 0; i < words->size(); ++i) {
        const std::string& word = (*words)[i];
        if (!options && word == "with") {
            options = true;
        } else if (!options) {
            recorded.pictures.push_back(word);
        } else if (!(i >= 2 && (*words)[i - 1] == "auto" && (*words)[i - 2] == "--threshold"
                     && IsChosenThresholds(word))) {
            recorded.options.push_back(word);
        }
    }
    return recorded;
}
