/*
 * Builds the text of a C header, or of a header and source pair, from arrays of display frames.
 * HeaderFile and HeaderWithSource each put together definitions or declarations followed by
 * decoders, and Around wraps them in the made-by comment, the include guard and the includes.
 * Definitions and Declarations share the helpers that spell each declarator and type, so both
 * sides of an extern array agree. Array bounds are written as macro names, so the sizes must stand
 * before the arrays: in the header itself, or through the source's include of it.
 */
#include "output/header_file.h"

#include <cctype>
#include <optional>

#include "base/printable.h"
#include "output/c_names.h"
#include "output/c_type_words.h"
#include "output/frames_decoder.h"
#include "output/header_parts.h"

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

std::string MadeByComment(const HeaderFacts& facts)
{
    std::string pictures;
    for (const std::string& picture : facts.pictures)
        pictures += (pictures.empty() ? "" : " ") + picture;
    const std::string& made = facts.madeWith;
    return "/* Made by vfdconv " + InComment(facts.version) + (pictures.empty() ? "" : " from " + InComment(pictures))
        + (made.empty() ? "" : " with " + InComment(made)) + ". */\n";
}

std::string Guard(const std::string& name)
{
    // The word must not be empty, since front() below needs a character. A word "_x" becomes "_X",
    // then "VFD_X", and the guard is VFD_X_H.
    std::string guard = Capitals(GuardWordFromFileName(name));
    if (guard.front() == '_')
        guard.insert(0, "VFD");  // a leading underscore and capital is reserved
    return guard + "_H";
}

// The sizes, as code can use them: NAME_WIDTH, NAME_HEIGHT, NAME_SIZE and NAME_FRAMES.
std::string Sizes(const HeaderArray& array)
{
    const std::string prefix = "#define " + Capitals(array.name);
    // NAME_SIZE counts the bytes of one frame, so an animation's total is NAME_FRAMES times
    // NAME_SIZE.
    std::string text = prefix + "_WIDTH " + std::to_string(kDisplayColumns) + "\n" + prefix + "_HEIGHT "
        + std::to_string(kDisplayRows) + "\n" + prefix + "_SIZE " + std::to_string(kDisplayBytes) + "\n";
    // The offsets and delays tables use NAME_FRAMES as their bound, so an array with `coded` set
    // must be `animated` as well.
    if (array.animated)
        text += prefix + "_FRAMES " + std::to_string(array.frames.size()) + "\n";
    if (array.coded)
        text += prefix + "_CODED_SIZE " + std::to_string(array.coded->bytes.size()) + "\n";
    return text;
}

// The hook after each declarator of an array: a build may define NAME_ATTR (a section, an
// alignment), and the header gives the default only where it does not.
std::string Attribute(const HeaderArray& array) { return " " + Capitals(array.name) + "_ATTR"; }

// NAME[NAME_SIZE], or NAME[NAME_FRAMES][NAME_SIZE] for an animation.
std::string Declarator(const HeaderArray& array)
{
    const std::string capitals = Capitals(array.name);
    return array.name + (array.animated ? "[" + capitals + "_FRAMES]" : "") + "[" + capitals + "_SIZE]";
}

// Offsets past 16 bits take 32.
bool WideOffsets(const CodedFrames& coded) { return coded.bytes.size() > 0xFFFF; }

std::string CodedDeclarator(const HeaderArray& array)
{
    return array.name + std::string(kCodedSuffix) + "[" + Capitals(array.name) + "_CODED_SIZE]";
}

std::string OffsetsDeclarator(const HeaderArray& array)
{
    return array.name + std::string(kOffsetsSuffix) + "[" + Capitals(array.name) + "_FRAMES]";
}

std::string OffsetsType(const HeaderArray& array, const std::string& type)
{
    // `coded` must be set here. The decoder reads an offset as the end of its frame, so the full
    // byte count has to fit: 65535 bytes still take 16 bits, 65536 take 32.
    return WideOffsets(*array.coded) ? Unsigned32Type(type) : Unsigned16Type(type);
}

// Numbers in decimal or bytes in hex, eight to a line as a display's bytes are.
template <class Values> std::string ListInitialiser(const Values& values, bool hex)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text = "{";
    for (std::size_t i = 0; i < values.size(); ++i) {
        const auto value = values[i];
        // Values must be below 256, as the high half indexes sixteen digits. 163 gives 0xA3, while
        // 5 gives 0x5 with no leading zero.
        if (hex)
            text += std::string("0x") + (value >= 16 ? std::string(1, kDigits[value >> 4]) : "") + kDigits[value & 15];
        else
            text += std::to_string(value);
        // The comma after the last value stays, which C allows in an initialiser. Lines break
        // after indices 7, 15 and so on.
        text += i % 8 == 7 ? ",\n" : ",";
    }
    return text + "}";
}

std::string DelaysDeclarator(const HeaderArray& array)
{
    return array.name + std::string(kDelaysSuffix) + "[" + Capitals(array.name) + "_FRAMES]";
}

std::string Initialiser(const HeaderArray& array)
{
    // A still array uses its first frame alone, so `frames` must hold at least one.
    return array.animated ? FramesInitialiser(array.frames) : DisplayInitialiser(array.frames.front().image);
}

// The delays in milliseconds, eight to a line as the bytes are.
std::string DelaysInitialiser(const HeaderArray& array)
{
    std::string text = "{";
    for (std::size_t i = 0; i < array.frames.size(); ++i)
        text += std::to_string(array.frames[i].delayMs) + (i % 8 == 7 ? ",\n" : ",");
    return text + "}";
}

// Every array defined, each after a blank line; `storage` is "static" or empty.
// With `attribute` the header's own macros go before them: the sizes and NAME_ATTR.
std::string Definitions(const std::vector<HeaderArray>& arrays, const std::string& type, const std::string& storage,
                        const std::optional<std::string>& attribute)
{
    std::string text;
    for (const HeaderArray& array : arrays) {
        // No value and an empty string differ: without a value the macros are left to the included
        // header, while an empty attribute still defines NAME_ATTR, as nothing.
        text += "\n" + (attribute ? Sizes(array) + AttributeMacro(array.name, *attribute) + "\n" : "");
        if (array.coded)
            text += Storage(storage, type) + " " + CodedDeclarator(array) + Attribute(array) + "="
                + ListInitialiser(array.coded->bytes, true) + ";\n\n" + Storage(storage, OffsetsType(array, type)) + " "
                + OffsetsDeclarator(array) + Attribute(array) + "=" + ListInitialiser(array.coded->offsets, false)
                + ";\n";
        else
            text += Storage(storage, type) + " " + Declarator(array) + Attribute(array) + "=" + Initialiser(array)
                + ";\n";
        if (array.animated)
            text += "\n" + Storage(storage, Unsigned32Type(type)) + " " + DelaysDeclarator(array) + Attribute(array)
                + "=" + DelaysInitialiser(array) + ";\n";
    }
    return text;
}

// The extern counterpart of Definitions: a change to the tables, their types or their order of
// words there must be made here too.
std::string Declarations(const std::vector<HeaderArray>& arrays, const HeaderFacts& facts)
{
    std::string text;
    for (const HeaderArray& array : arrays) {
        text += "\n" + Sizes(array) + AttributeMacro(array.name, facts.attribute) + "\n";
        if (array.coded)
            text += Storage("extern", facts.type) + " " + CodedDeclarator(array) + Attribute(array) + ";\n"
                + Storage("extern", OffsetsType(array, facts.type)) + " " + OffsetsDeclarator(array) + Attribute(array)
                + ";\n";
        else
            text += Storage("extern", facts.type) + " " + Declarator(array) + Attribute(array) + ";\n";
        if (array.animated)
            text += Storage("extern", Unsigned32Type(facts.type)) + " " + DelaysDeclarator(array) + Attribute(array)
                + ";\n";
    }
    return text;
}

// The decoders of the coded arrays, which the header holds whether the data are in it or in the source.
std::string Decoders(const std::vector<HeaderArray>& arrays, const std::string& type)
{
    std::string text;
    for (const HeaderArray& array : arrays)
        if (array.coded)
            text += FramesDecoder(array.name, type, WideOffsets(*array.coded));
    // The width comes from the same test as OffsetsType, because the decoder picks its program
    // memory read by it and would misread a table of the other width.
    return text;
}

}  // namespace

std::string Capitals(const std::string& name)
{
    std::string capitals;
    for (const char c : name)
        capitals += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return capitals;
}

std::string Storage(const std::string& storage, const std::string& type)
{
    // A word the type already has isn't repeated: "static" before "static const unsigned char"
    // leaves the type as it is.
    return storage.empty() || HasTypeWord(type, storage) ? type : storage + " " + type;
}

std::string AttributeMacro(const std::string& name, const std::string& attribute)
{
    const std::string macro = Capitals(name) + "_ATTR";
    // With an empty attribute the macro expands to nothing, so the declarators that name it still
    // compile.
    return "#ifndef " + macro + "\n#define " + macro + (attribute.empty() ? "" : " " + attribute) + "\n#endif\n";
}

std::string SourceTop(const HeaderFacts& facts, const std::string& headerName)
{
    return MadeByComment(facts) + "#include \"" + headerName + "\"\n";
}

std::string Around(const std::string& arrays, const HeaderFacts& facts)
{
    const std::string guard = Guard(facts.guardName);
    std::string text = MadeByComment(facts) + "#ifndef " + guard + "\n#define " + guard + "\n";
    // The includes go before the arrays, whose type words may depend on them.
    const std::vector<std::string> includes = TypeIncludes(facts.type);
    if (!includes.empty())
        text += "\n";
    for (const std::string& include : includes)
        text += "#include <" + include + ">\n";
    return text + arrays + "\n#endif /* " + guard + " */\n";
}

std::string HeaderFile(const std::vector<HeaderArray>& arrays, const HeaderFacts& facts)
{
    // Decoders come last because their functions name the tables, which C needs declared first.
    return Around(Definitions(arrays, facts.type, "static", facts.attribute) + Decoders(arrays, facts.type), facts);
}

HeaderAndSource HeaderWithSource(const std::vector<HeaderArray>& arrays, const HeaderFacts& facts,
                                 const std::string& headerName)
{
    // In C++ a const array at file scope is private to its unit unless an extern declaration
    // precedes it. The included header supplies that, so the definitions need no storage word.
    const std::string source = SourceTop(facts, headerName) + Definitions(arrays, facts.type, "", std::nullopt);
    return {Around(Declarations(arrays, facts) + Decoders(arrays, facts.type), facts), source};
}

std::vector<std::string> HeaderMacros(const std::vector<std::string>& names, bool animated,
                                      const std::string& guardName, bool coded)
{
    // Must list what Guard, Sizes and AttributeMacro define. Two names, animated and coded, give 1
    // + 2 * 6 = 13 macros.
    std::vector<std::string> macros{Guard(guardName)};
    for (const std::string& name : names) {
        for (const char* size : {"_WIDTH", "_HEIGHT", "_SIZE", "_FRAMES", "_ATTR"})
            if (animated || size != std::string_view("_FRAMES"))
                macros.push_back(Capitals(name) + size);
        if (coded)
            macros.push_back(Capitals(name) + "_CODED_SIZE");
    }
    return macros;
}
