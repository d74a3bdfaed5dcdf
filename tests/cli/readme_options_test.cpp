#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "command/choices.h"
#include "command/option_table.h"

// README's table of options says what the option table says: the same options by
// the same names, the words each choice takes, and the presets of --target.

namespace {

// README's table of options: each row's first cell, by the option names written in it, and its second.
struct ReadmeTable {
    std::vector<std::string> names;  // "`--output FILE`" read as "--output FILE", in order
    std::map<std::string, std::string> meaning;  // by each name
};

ReadmeTable ReadReadmeTable()
{
    std::ifstream file(VFDCONV_SOURCE_DIR "/README.md");
    std::stringstream text;
    text << file.rdbuf();
    ReadmeTable table;
    bool inside = false;
    for (std::string line; std::getline(text, line);) {
        if (line == "| option | meaning |") {
            inside = true;
            continue;
        }
        if (!inside || line.starts_with("|---"))
            continue;
        if (!line.starts_with("| "))
            break;
        const std::size_t cellEnd = line.find(" | ", 2);
        if (cellEnd == std::string::npos) {
            ADD_FAILURE() << "README: a row of options with one cell: " << line;
            continue;
        }
        const std::string cell = line.substr(2, cellEnd - 2);
        const std::string meaning = line.substr(cellEnd + 3);
        for (std::size_t open = cell.find('`'); open != std::string::npos; open = cell.find('`', open)) {
            const std::size_t close = cell.find('`', open + 1);
            std::string name = cell.substr(open + 1, close - open - 1);
            // Markdown writes a '|' in a cell as "\|".
            for (std::size_t at = name.find("\\|"); at != std::string::npos; at = name.find("\\|", at))
                name.erase(at, 1);
            table.names.push_back(name);
            table.meaning[name] = meaning;
            open = close + 1;
        }
    }
    return table;
}

// An option as README's table names it: the letter alone, the long name with its value.
std::vector<std::string> TableNames(const OptionSpec& option)
{
    std::vector<std::string> names;
    if (option.letter != 0)
        names.push_back(std::string{'-', option.letter});
    const std::string value = option.value.empty() ? ""
        : option.valueOptional                     ? "[=" + option.value + "]"
                                                   : " " + option.value;
    names.push_back("--" + option.name + value);
    return names;
}

}  // namespace

TEST(Readme, OptionTableSaysWhatTheOptionTableSays)
{
    const ReadmeTable readme = ReadReadmeTable();
    ASSERT_FALSE(readme.names.empty()) << "README has no table of options";
    std::vector<std::string> expected;
    for (const OptionSpec& option : OptionTable())
        if (option.reader == Reader::CommandLine)
            for (const std::string& name : TableNames(option))
                expected.push_back(name);
    std::vector<std::string> written = readme.names;
    std::sort(expected.begin(), expected.end());
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written, expected);

    // The words of a choice are in its name's value ("--channel blue|red|green|luma"), so the rows
    // above hold them; the presets' words and includes, and the default words, are in the text.
    const std::string target = "--target " + JoinedWords(kTargets, "|");
    ASSERT_EQ(readme.meaning.count(target), 1u) << target;
    EXPECT_NE(readme.meaning.at(target).find("the words for a compiler: " + PresetList(DocStyle::Markdown) + "."),
              std::string::npos)
        << "README's --target should say: " << PresetList(DocStyle::Markdown);
    ASSERT_EQ(readme.meaning.count("--type TEXT"), 1u);
    EXPECT_NE(readme.meaning.at("--type TEXT").find("instead of `" + std::string(kDefaultType) + "`"),
              std::string::npos);
}
