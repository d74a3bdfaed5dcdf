#include "display/array_reader.h"

#include "display/font_table_names.h"

#include <cctype>
#include <string>
#include <vector>

namespace {

// A line of the preprocessor: `#if 0` is "if" and "0".
struct Directive {
    std::string_view name, condition;
};

bool IsConditional(std::string_view name)
{
    for (const std::string_view known : {"if", "ifdef", "ifndef", "elif", "elifdef", "elifndef", "else", "endif"})
        if (name == known)
            return true;
    return false;
}

// Whether a condition is 0, as `#if 0` writes it around what it leaves out.
bool IsZero(std::string_view condition)
{
    for (const std::string_view comment : {"//", "/*"})
        condition = condition.substr(0, condition.find(comment));
    const std::size_t first = condition.find_first_not_of(" \t\r\n\\");
    if (first == std::string_view::npos)
        return false;
    const std::size_t last = condition.find_last_not_of(" \t\r\n\\");
    return condition.substr(first, last - first + 1) == "0";
}

class Scanner {
public:
    explicit Scanner(std::string_view text) : text_(text) { }

    std::size_t Position() const { return pos_; }

    // Skips white space, comments and the lines of #if, #else and #endif, with what `#if 0` leaves out (a
    // compiler never sees that array); false at the end of the text.
    bool SkipBlank()
    {
        while (pos_ < text_.size()) {
            const char c = text_[pos_];
            if (c == '\n') {
                ++line_;
                ++pos_;
            } else if (c == '#' && AtLineStart() && SkipConditional()) {
                continue;
            } else if (std::isspace(static_cast<unsigned char>(c))) {
                ++pos_;
            } else if (!SkipComment()) {
                return true;
            }
        }
        return false;
    }

    // Passes a comment that starts here, counting its lines; false when none does.
    bool SkipComment()
    {
        if (text_.substr(pos_, 2) == "//") {
            while (pos_ < text_.size() && text_[pos_] != '\n')
                ++pos_;
            return true;
        }
        if (text_.substr(pos_, 2) != "/*")
            return false;
        const std::size_t end = text_.find("*/", pos_ + 2);
        if (end == std::string_view::npos)
            Fail("unterminated comment");
        for (; pos_ < end + 2; ++pos_)
            line_ += text_[pos_] == '\n';
        return true;
    }

    char Peek() const { return pos_ < text_.size() ? text_[pos_] : '\0'; }
    void Advance() { ++pos_; }

    // The run of letters, digits and underscores at the current place.
    std::string_view Word()
    {
        const std::size_t start = pos_;
        while (pos_ < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '_'))
            ++pos_;
        return text_.substr(start, pos_ - start);
    }

    // A fault as messages give it: with the line it is on.
    std::string Here(const std::string& what) const { return "line " + std::to_string(line_) + ": " + what; }

    [[noreturn]] void Fail(const std::string& what) const { throw ArrayFormatError(Here(what)); }

    std::string FoundHere() const
    {
        if (pos_ >= text_.size())
            return "the end of the text";
        std::size_t end = pos_;
        // A token is cut at a control byte too: a NUL would cut the message.
        while (end < text_.size() && end - pos_ < 16 && static_cast<unsigned char>(text_[end]) > 0x20
               && text_[end] != 0x7F)
            ++end;
        if (end == pos_)
            return "byte " + std::to_string(static_cast<unsigned char>(text_[pos_]));
        return "'" + std::string(text_.substr(pos_, end - pos_)) + "'";
    }

private:
    // How a group of #if to #endif that is being read goes on at its #else: read as well, since its condition is
    // not known, or left out, since it follows the part of an `#if 0` that was read.
    enum class Group { Unknown, Taken };

    bool AtLineStart() const
    {
        std::size_t before = pos_;
        while (before > 0 && (text_[before - 1] == ' ' || text_[before - 1] == '\t'))
            --before;
        return before == 0 || text_[before - 1] == '\n';
    }

    // The directive at '#', its line passed up to the newline; a backslash at a line's end goes on to the next.
    Directive ReadDirective()
    {
        ++pos_;
        while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t'))
            ++pos_;
        const std::string_view name = Word();
        const std::size_t start = pos_;
        while (pos_ < text_.size() && text_[pos_] != '\n') {
            if (text_[pos_] == '\\' && text_.substr(pos_ + 1, 1) == "\n") {
                ++line_;
                ++pos_;
            }
            ++pos_;
        }
        return {name, text_.substr(start, pos_ - start)};
    }

    // At a '#' that begins a line: passes a conditional line and what it leaves out; false for another directive,
    // which is read as text.
    bool SkipConditional()
    {
        Scanner look = *this;
        const Directive directive = look.ReadDirective();
        if (!IsConditional(directive.name))
            return false;
        const std::size_t opened = line_;
        *this = std::move(look);
        const std::string_view name = directive.name;
        if (name == "if" && IsZero(directive.condition)) {
            if (SkipGroup(false, opened))
                groups_.push_back(Group::Taken);
        } else if (name == "if" || name == "ifdef" || name == "ifndef") {
            groups_.push_back(Group::Unknown);
        } else if (name == "endif") {
            if (!groups_.empty())
                groups_.pop_back();
        } else if (!groups_.empty() && groups_.back() == Group::Taken) {
            SkipGroup(true, opened);
            groups_.pop_back();
        }
        return true;
    }

    // Passes the lines a group leaves out, up to its #endif, or, unless `toEndif`, to an #else or an #elif that is
    // not 0 as well; true when a part to read follows. Comments and quotes are passed whole, as the compiler
    // passes them.
    bool SkipGroup(bool toEndif, std::size_t opened)
    {
        int depth = 0;
        while (pos_ < text_.size()) {
            const char c = text_[pos_];
            if (c == '#' && AtLineStart()) {
                const Directive directive = ReadDirective();
                const std::string_view name = directive.name;
                if (name == "if" || name == "ifdef" || name == "ifndef")
                    ++depth;
                else if (name == "endif" && depth-- == 0)
                    return false;
                else if (depth == 0 && !toEndif && IsConditional(name) && name.starts_with("el")
                         && !(name == "elif" && IsZero(directive.condition)))
                    return true;  // an #else, or an #elif that may hold
            } else if (c == '\n') {
                ++line_;
                ++pos_;
            } else if (SkipComment()) {
                continue;
            } else if (c == '"' || c == '\'') {
                ++pos_;
                while (pos_ < text_.size() && text_[pos_] != c && text_[pos_] != '\n')
                    pos_ += text_[pos_] == '\\' && pos_ + 1 < text_.size() && text_[pos_ + 1] != '\n' ? 2 : 1;
                if (pos_ < text_.size() && text_[pos_] == c)
                    ++pos_;
            } else {
                ++pos_;
            }
        }
        throw ArrayFormatError("line " + std::to_string(opened) + ": #if without its #endif");
    }

    std::string_view text_;
    std::size_t pos_ = 0;
    std::size_t line_ = 1;
    std::vector<Group> groups_;
};

// A word as a message shows it: at most a few dozen characters.
std::string Shortened(std::string_view word)
{
    constexpr std::size_t kShown = 24;
    return word.size() <= kShown ? std::string(word) : std::string(word.substr(0, kShown)) + "...";
}

// A value past any byte, for digits that cannot be one.
constexpr long kPastAByte = 0x7FFFFFFF;

// Arduino's B0 to B11111111: names of up to eight binary digits, so a ninth is past a byte whatever its value.
long ParseArduinoBinary(std::string_view digits)
{
    if (digits.empty() || digits.find_first_not_of("01") != std::string_view::npos)
        return -1;
    if (digits.size() > 8)
        return kPastAByte;
    long value = 0;
    for (const char c : digits)
        value = value * 2 + (c - '0');
    return value;
}

// Parses a C integer literal (hex, binary, octal or decimal, with optional u/l suffixes) or an Arduino binary
// name; -1 when it is none.
long ParseNumber(std::string_view word)
{
    if (word.size() > 1 && word[0] == 'B')
        return ParseArduinoBinary(word.substr(1));
    std::size_t end = word.size();
    while (end > 0 && (word[end - 1] == 'u' || word[end - 1] == 'U' || word[end - 1] == 'l' || word[end - 1] == 'L'))
        --end;
    std::string_view digits = word.substr(0, end);
    int base = 10;
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        base = 16;
        digits.remove_prefix(2);
    } else if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'b' || digits[1] == 'B')) {
        base = 2;
        digits.remove_prefix(2);
    } else if (digits.size() > 1 && digits[0] == '0') {
        base = 8;
        digits.remove_prefix(1);
    }
    if (digits.empty())
        return -1;
    long value = 0;
    for (const char c : digits) {
        int d = 0;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return -1;
        if (d >= base)
            return -1;
        value = value * base + d;
        if (value > kPastAByte)
            value = kPastAByte;  // far past a byte already; stop growing
    }
    return value;
}

// Moves to the next item of a list; false at its closing '}'.
bool NextItem(Scanner& in)
{
    if (!in.SkipBlank())
        in.Fail("expected '}', found the end of the text");
    return in.Peek() != '}';
}

// Passes the ',' after an item; the list's '}' may follow instead.
void EndItem(Scanner& in)
{
    in.SkipBlank();
    if (in.Peek() == ',')
        in.Advance();
    else if (in.Peek() != '}')
        in.Fail("expected ',' or '}', found " + in.FoundHere());
}

// The numbers of one initialiser, from its '{' to its '}', and why they are not the 280 bytes of a display, if they
// are not. Text that is no list of numbers fails at once.
struct NumberList {
    DisplayImage image{};
    std::string fault;
    std::vector<std::uint32_t> values;
};

NumberList ReadNumbers(Scanner& in)
{
    in.Advance();
    NumberList list;
    long count = 0;
    try {
        while (NextItem(in)) {
            const std::string found = in.FoundHere();
            const std::string_view word = in.Word();
            const long value = word.empty() ? -1 : ParseNumber(word);
            if (value < 0)
                in.Fail("expected a number, found " + found);
            if (value > 255 && list.fault.empty())
                list.fault = in.Here("the value " + Shortened(word) + " does not fit in a byte");
            if (count < kDisplayBytes)
                list.image[static_cast<std::size_t>(count)] = static_cast<std::uint8_t>(value);
            list.values.push_back(static_cast<std::uint32_t>(value));
            ++count;
            EndItem(in);
        }
    } catch (const ArrayFormatError&) {
        if (!list.fault.empty())
            throw ArrayFormatError(list.fault);  // the first fault, as it is met
        throw;
    }
    in.Advance();
    if (count != kDisplayBytes && list.fault.empty())
        list.fault = in.Here("expected " + std::to_string(kDisplayBytes) + " bytes, found " + std::to_string(count));
    return list;
}

DisplayImage ReadList(Scanner& in)
{
    NumberList list = ReadNumbers(in);
    if (!list.fault.empty())
        throw ArrayFormatError(list.fault);
    return list.image;
}

// Whether the initialiser at '{' holds lists: the frames of an animation.
bool HoldsLists(const Scanner& in)
{
    Scanner look = in;
    look.Advance();
    return look.SkipBlank() && look.Peek() == '{';
}

// An initialiser of frames: { {...}, {...} }.
std::vector<DisplayImage> ReadFrames(Scanner& in)
{
    in.Advance();
    std::vector<DisplayImage> frames;
    while (NextItem(in)) {
        if (in.Peek() != '{')
            in.Fail("expected '{' of a frame, found " + in.FoundHere());
        frames.push_back(ReadList(in));
        EndItem(in);
    }
    in.Advance();
    if (frames.empty())
        in.Fail("no frames between the braces");
    return frames;
}

bool IsWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Passes a function's body from its '{' to the '}' that closes it, comments and quotes whole: a
// brace in a string or a character is no brace of the body.
void SkipBody(Scanner& in)
{
    int depth = 0;
    while (in.SkipBlank()) {
        const char c = in.Peek();
        in.Advance();
        if (c == '"' || c == '\'') {
            while (in.Peek() != '\0' && in.Peek() != c && in.Peek() != '\n') {
                if (in.Peek() == '\\')
                    in.Advance();
                in.Advance();
            }
            in.Advance();
        } else if (c == '{') {
            ++depth;
        } else if (c == '}' && --depth == 0) {
            return;
        }
    }
    in.Fail("a function's body without its closing '}'");
}

constexpr const char* kNoDisplayButATable = "a font table, which holds glyphs and no display";

// An array of a font table: named as the table names its arrays, in a text that names the
// table's count of glyphs (its header defines it, its source sizes the arrays by it).
bool IsFontTableArray(std::string_view text, const std::string& name)
{
    for (const std::string_view suffix : kFontTableArrays)
        if (name.size() > suffix.size() && name.ends_with(suffix)) {
            std::string count = name.substr(0, name.size() - suffix.size());
            for (char& c : count)
                c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            if (text.find(count + std::string(kFontTableGlyphs)) != std::string_view::npos)
                return true;
        }
    return false;
}

}  // namespace

DisplayImage ReadDisplayArray(std::string_view text)
{
    Scanner in(text);
    while (in.SkipBlank() && in.Peek() != '{')
        in.Advance();
    if (in.Peek() != '{')
        in.Fail("no '{' found: not a C array initialiser");
    return ReadList(in);
}

TextArrays ReadTextArrays(std::string_view text)
{
    TextArrays arrays;
    Scanner in(text);
    std::string name;
    // The name is the word before the first '['; words after the brackets
    // (PROGMEM, an attribute) are not it.
    bool inBrackets = false, afterBrackets = false, afterParenthesis = false;
    while (in.SkipBlank()) {
        const char c = in.Peek();
        if (c == '{' && afterParenthesis) {
            SkipBody(in);
            name.clear();
            afterBrackets = afterParenthesis = false;
        } else if (c == '{' && HoldsLists(in)) {
            arrays.displays.push_back({name, ReadFrames(in)});
            name.clear();
            afterBrackets = false;
        } else if (c == '{' && IsFontTableArray(text, name)) {
            // A table's glyphs, even a bitmap of 280 bytes, are no display.
            if (arrays.fontTable.empty())
                arrays.fontTable = in.Here(kNoDisplayButATable);
            arrays.lists.push_back({name, ReadNumbers(in).values});
            name.clear();
            afterBrackets = false;
        } else if (c == '{') {
            NumberList list = ReadNumbers(in);
            if (list.fault.empty())
                arrays.displays.push_back({name, {list.image}});
            else if (arrays.passedOver.empty())
                arrays.passedOver = list.fault;
            arrays.lists.push_back({name, std::move(list.values)});
            name.clear();
            afterBrackets = false;
        } else if (IsWordChar(c)) {
            const std::string_view word = in.Word();
            if (!inBrackets && !afterBrackets)
                name = std::string(word);
        } else {
            if (c == '[') {
                inBrackets = true;
                afterBrackets = true;
            } else if (c == ']') {
                inBrackets = false;
            } else if (c == ';') {
                if (arrays.fontTable.empty() && IsFontTableArray(text, name))  // a table's declaration
                    arrays.fontTable = in.Here(kNoDisplayButATable);
                name.clear();
                afterBrackets = false;
            }
            // Words after the ')' (an attribute's macro) still stand before a function's body.
            afterParenthesis = c == ')';
            in.Advance();
        }
    }
    arrays.noList = in.Here("no '{' found: not a C array initialiser");
    return arrays;
}

std::vector<DisplayArray> ReadDisplayArrays(std::string_view text)
{
    TextArrays arrays = ReadTextArrays(text);
    if (arrays.displays.empty() && !arrays.fontTable.empty())
        throw ArrayFormatError(arrays.fontTable);
    if (arrays.displays.empty() && !arrays.passedOver.empty())
        throw ArrayFormatError(arrays.passedOver);
    if (arrays.displays.empty())
        throw ArrayFormatError(arrays.noList);
    return std::move(arrays.displays);
}
