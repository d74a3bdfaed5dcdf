// Writes the man page and the shells' completions from the option table, at build time:
//   vfdconv_option_docs man TEMPLATE OUTPUT   (TEMPLATE holds the line @OPTIONS@)
//   vfdconv_option_docs bash|zsh|fish OUTPUT
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>

#include "cli/option_docs.h"

namespace {

// The newline belongs to the match, so the whole line is replaced; each option's entry in the
// inserted section ends with its own.
constexpr const char* kPlaceholder = "@OPTIONS@\n";

bool Write(const char* path, const std::string& text)
{
    std::ofstream file(path, std::ios::binary);
    file << text;
    // Closing flushes what is still buffered, so a write that fails only then is seen by the test
    // below.
    file.close();
    if (!file)
        std::fprintf(stderr, "vfdconv_option_docs: cannot write %s\n", path);
    return static_cast<bool>(file);
}

int ManPage(const char* templatePath, const char* output)
{
    std::ifstream in(templatePath, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    std::string page = text.str();
    const std::size_t at = page.find(kPlaceholder);
    // The first match must begin a line, at offset 0 or just after a '\n'. A template that cannot
    // be opened ends here too, with the same message.
    if (!in || at == std::string::npos || (at > 0 && page[at - 1] != '\n')) {
        std::fprintf(stderr, "vfdconv_option_docs: %s has no line %s", templatePath, kPlaceholder);
        return 1;
    }
    page.replace(at, std::string(kPlaceholder).size(), ManPageOptions());
    return Write(output, page) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string what = argc > 1 ? argv[1] : "";
    if (what == "man" && argc == 4)
        return ManPage(argv[2], argv[3]);
    using Script = std::string (*)();
    const std::pair<std::string, Script> shells[]
        = {{"bash", BashCompletion}, {"zsh", ZshCompletion}, {"fish", FishCompletion}};
    // Name and argument count must both fit: a known shell with an argument missing or too many
    // falls through to the usage line and status 2.
    for (const auto& [shell, script] : shells)
        if (what == shell && argc == 3)
            return Write(argv[2], script()) ? 0 : 1;
    std::fputs("usage: vfdconv_option_docs man TEMPLATE OUTPUT | bash|zsh|fish OUTPUT\n", stderr);
    return 2;
}
