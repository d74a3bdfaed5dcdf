#include "output/header_file.h"

#include <cctype>
#include <cstdio>
#include <set>
#include <sstream>

#include "base/printable.h"
#include "output/c_names.h"

namespace {

// Text inside a comment: a space parts every '*' and '/' that touch, so that
// none ends the comment and none opens another (which gcc's -Wcomment names).
std::string InComment(const std::string& text)
{
    std::string safe;
    for (const char c : Printable(text)) {
        if (!safe.empty() && ((safe.back() == '*' && c == '/') || (safe.back() == '/' && c == '*')))
            safe += ' ';
        safe += c;
    }
    return safe;
}

std::string Guard(const std::string& name)
{
    std::string guard;
    for (const char c : GuardWordFromFileName(name))
        guard += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (guard.front() == '_')
        guard.insert(0, "VFD");  // a leading underscore and capital is reserved
    return guard + "_H";
}

// The type is plain words (checked when parsed), so a word split finds its names.
bool UsesStdintName(const std::string& type)
{
    // intN_t, int_leastN_t, int_fastN_t, intptr_t, intmax_t and their unsigned forms
    static const std::set<std::string> kMiddles
        = {"8",        "16",     "32",      "64",      "_least8", "_least16", "_least32",
           "_least64", "_fast8", "_fast16", "_fast32", "_fast64", "ptr",      "max"};
    const auto isStdintName = [](std::string word) {
        if (word.starts_with('u'))
            word.erase(0, 1);
        return word.size() > 5 && word.starts_with("int") && word.ends_with("_t")
            && kMiddles.contains(word.substr(3, word.size() - 5));
    };
    std::istringstream words(type);
    for (std::string word; words >> word;)
        if (isStdintName(word))
            return true;
    return false;
}

}  // namespace

std::string HeaderFile(const std::string& arrays, const HeaderFacts& facts)
{
    std::string pictures;
    for (const std::string& picture : facts.pictures)
        pictures += (pictures.empty() ? "" : ", ") + picture;
    const std::string& made = facts.madeWith;
    const std::string guard = Guard(facts.guardName);
    std::string text = "/* Made by vfdconv " + InComment(facts.version) + " from " + InComment(pictures)
        + (made.empty() ? "" : " with " + InComment(made)) + ". */\n";
    text += "#ifndef " + guard + "\n#define " + guard + "\n\n";
    if (UsesStdintName(facts.type))
        text += "#include <stdint.h>\n\n";
    text += arrays;
    text += "\n\n#endif /* " + guard + " */\n";
    return text;
}
