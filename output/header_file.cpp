#include "output/header_file.h"

#include <cctype>

#include "base/printable.h"
#include "output/c_names.h"
#include "output/c_type_words.h"

namespace {

// Text inside a comment: it must not end it.
std::string InComment(const std::string& text)
{
    std::string safe = Printable(text);
    for (std::size_t at = safe.find("*/"); at != std::string::npos; at = safe.find("*/", at))
        safe.replace(at, 2, "* /");
    return safe;
}

std::string MadeByComment(const HeaderFacts& facts)
{
    std::string pictures;
    for (const std::string& picture : facts.pictures)
        pictures += (pictures.empty() ? "" : ", ") + picture;
    const std::string& made = facts.madeWith;
    return "/* Made by vfdconv from " + InComment(pictures) + (made.empty() ? "" : " with " + InComment(made))
        + ". */\n";
}

std::string Guard(const std::string& name)
{
    std::string guard;
    for (const char c : IdentifierFromFileName(name))
        guard += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (guard.front() == '_')
        guard.insert(0, "VFD");  // a leading underscore and capital is reserved
    return guard + "_H";
}

// The words before a definition: the type, with `storage` before it unless it says so itself.
std::string Storage(const std::string& storage, const std::string& type)
{
    return storage.empty() || HasTypeWord(type, storage) ? type : storage + " " + type;
}

// How an array is declared: NAME[280] or NAME[FRAMES][280].
std::string Declarator(const HeaderArray& array)
{
    const std::string size = "[" + std::to_string(kDisplayBytes) + "]";
    return array.name + (array.animated ? "[" + std::to_string(array.frames.size()) + "]" + size : size);
}

std::string Initialiser(const HeaderArray& array)
{
    return array.animated ? FramesInitialiser(array.frames) : DisplayInitialiser(array.frames.front().image);
}

// Every array defined, each after a blank line; `storage` is "static" or empty.
std::string Definitions(const std::vector<HeaderArray>& arrays, const std::string& type, const std::string& storage)
{
    std::string text;
    for (const HeaderArray& array : arrays)
        text += "\n" + Storage(storage, type) + " " + Declarator(array) + "=" + Initialiser(array) + ";\n";
    return text;
}

std::string Declarations(const std::vector<HeaderArray>& arrays, const std::string& type)
{
    std::string text = "\n";
    for (const HeaderArray& array : arrays)
        text += Storage("extern", type) + " " + Declarator(array) + ";\n";
    return text;
}

// The header around its arrays: comment, guard and includes before them, the guard's end after.
std::string Around(const std::string& arrays, const HeaderFacts& facts)
{
    const std::string guard = Guard(facts.guardName);
    std::string text = MadeByComment(facts) + "#ifndef " + guard + "\n#define " + guard + "\n";
    const std::vector<std::string> includes = TypeIncludes(facts.type);
    if (!includes.empty())
        text += "\n";
    for (const std::string& include : includes)
        text += "#include <" + include + ">\n";
    return text + arrays + "\n#endif /* " + guard + " */\n";
}

}  // namespace

std::string HeaderFile(const std::vector<HeaderArray>& arrays, const HeaderFacts& facts)
{
    return Around(Definitions(arrays, facts.type, "static"), facts);
}

HeaderAndSource HeaderWithSource(const std::vector<HeaderArray>& arrays, const HeaderFacts& facts,
                                 const std::string& headerName)
{
    const std::string source
        = MadeByComment(facts) + "#include \"" + headerName + "\"\n" + Definitions(arrays, facts.type, "");
    return {Around(Declarations(arrays, facts.type), facts), source};
}
