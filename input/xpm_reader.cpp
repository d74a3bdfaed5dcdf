#include "input/xpm_reader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "input/picture_fault.h"
#include "input/read_ahead.h"
#include "input/x11_colours.h"

namespace {

[[noreturn]] void CutShort(const std::string& what) { throw PictureFault("the XPM data is cut short (" + what + ")"); }
[[noreturn]] void Damaged(const std::string& what) { throw PictureFault("the XPM data is damaged (" + what + ")"); }

// Bytes of the file as a message can show them on one line.
std::string Shown(std::string_view text)
{
    constexpr std::size_t kLongest = 40;
    std::string shown = "'";
    for (const char c : text.substr(0, kLongest)) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F) {
            shown += c;
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", unsigned(byte));
            shown += hex;
        }
    }
    return shown + (text.size() > kLongest ? "...'" : "'");
}

// The C strings of an XPM in order, outside its comments, up to the brace
// that closes their array. Their bytes are taken as they are, without C's
// escapes, as X11's and Qt's readers take them. Nothing past the brace is
// read, and nothing past the XPM bound.
class XpmStrings {
public:
    XpmStrings(ByteSource& source, const Limits& limits) : source_(source), in_(source), bound_(limits.xpmBytes) { }

    // The next string's length, with its first `keep` bytes in `kept`;
    // nothing at the closing brace or the end of the input.
    std::optional<std::uint64_t> Next(std::string& kept, std::uint64_t keep)
    {
        kept.clear();
        if (done_)
            return std::nullopt;
        // Between strings: the declaration, commas, comments.
        for (int c = Take(); c != '"'; c = Take()) {
            const bool comment = c == '/' && Peek() == '*';
            if (c == -1 || c == '}' || (comment && !SkipComment())) {
                closed_ = c == '}';
                done_ = true;
                return std::nullopt;
            }
        }
        std::uint64_t length = 0;
        for (;;) {
            const std::size_t ahead = Window();
            if (ahead == 0) {
                done_ = true;
                return std::nullopt;
            }
            const std::uint8_t* at = in_.Ahead();
            const auto* quote = static_cast<const std::uint8_t*>(std::memchr(at, '"', ahead));
            const std::size_t run = quote != nullptr ? std::size_t(quote - at) : ahead;
            if (kept.size() < keep)
                kept.append(reinterpret_cast<const char*>(at), std::min<std::uint64_t>(run, keep - kept.size()));
            length += run;
            in_.Skip(run + (quote != nullptr ? 1 : 0));
            if (quote != nullptr)
                return length;
        }
    }

    bool Closed() const { return closed_; }

private:
    // How many of the bytes read ahead may be taken; 0 at the end of the
    // input. An XPM that goes on past its bound is refused.
    std::size_t Window()
    {
        if (in_.Peek() == -1)
            return 0;
        const std::uint64_t at = in_.Position();
        if (at >= bound_)
            throw PictureFault("the XPM is " + std::to_string(source_.Size()) + " bytes, more than the "
                                   + std::to_string(bound_ >> 20) + " MB this program reads of an XPM",
                               ErrorKind::TooLarge);
        return static_cast<std::size_t>(std::min<std::uint64_t>(in_.AheadCount(), bound_ - at));
    }
    int Take() { return Window() == 0 ? -1 : in_.Next(); }
    int Peek() { return Window() == 0 ? -1 : in_.Peek(); }
    // At the '*' of "/*": false when the input ends before "*/".
    bool SkipComment()
    {
        Take();
        for (int last = 0, c = Take(); c != -1; last = c, c = Take())
            if (last == '*' && c == '/')
                return true;
        return false;
    }

    ByteSource& source_;
    ReadAhead in_;
    std::uint64_t bound_;
    bool done_ = false;
    bool closed_ = false;
};

std::uint64_t Word(std::string_view& values)
{
    while (!values.empty() && (values[0] == ' ' || values[0] == '\t'))
        values.remove_prefix(1);
    if (values.empty() || values[0] < '0' || values[0] > '9')
        Damaged("its first string does not hold width, height, colours and characters a pixel");
    std::uint64_t value = 0;
    while (!values.empty() && values[0] >= '0' && values[0] <= '9') {
        value = value < (std::uint64_t(1) << 40) ? value * 10 + std::uint64_t(values[0] - '0') : value;
        values.remove_prefix(1);
    }
    return value;
}

struct Rgba {
    std::uint8_t red = 0, green = 0, blue = 0, alpha = 0;
};

// #RGB to #RRRRGGGGBBBB, each channel rounded to 8 bits from its 16-bit
// widening, as Qt rounds it.
std::optional<Rgba> HexColour(std::string_view digits)
{
    if (digits.empty() || digits.size() % 3 != 0 || digits.size() > 12)
        return std::nullopt;
    const std::size_t per = digits.size() / 3;
    std::uint8_t channels[3];
    for (std::size_t c = 0; c < 3; ++c) {
        unsigned value = 0;
        for (const char d : digits.substr(c * per, per)) {
            const int digit = d >= '0' && d <= '9' ? d - '0' : d >= 'a' && d <= 'f' ? d - 'a' + 10 : -1;
            if (digit < 0)
                return std::nullopt;
            value = value * 16 + unsigned(digit);
        }
        const unsigned wide = per == 1 ? value * 0x1111
            : per == 2                 ? value * 0x101
            : per == 3                 ? value << 4 | value >> 8
                                       : value;
        const unsigned rounded = wide + 128;
        channels[c] = static_cast<std::uint8_t>((rounded - (rounded >> 8)) >> 8);
    }
    return Rgba{channels[0], channels[1], channels[2], 255};
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// The colour a colour string gives a display: its `c` value, else its `g`,
// `g4` or `m` one, the words up to the next key run together.
Rgba ParseColour(std::string_view key, std::string_view rest)
{
    std::vector<std::string> words;
    for (std::size_t i = 0; i < rest.size();) {
        if (IsSpace(rest[i])) {
            ++i;
            continue;
        }
        std::string word;
        for (; i < rest.size() && !IsSpace(rest[i]); ++i)
            word += rest[i] >= 'A' && rest[i] <= 'Z' ? char(rest[i] - 'A' + 'a') : rest[i];
        words.push_back(std::move(word));
    }
    const auto isKey = [](const std::string& word) {
        return word == "c" || word == "g" || word == "g4" || word == "m" || word == "s";
    };
    auto found = words.end();
    for (const char* wanted : {"c", "g", "g4", "m"})
        if (found == words.end())
            found = std::find(words.begin(), words.end(), wanted);
    if (found == words.end())
        Damaged("colour " + Shown(key) + " has no c, g, g4 or m key");
    std::string value;
    for (auto word = found + 1; word != words.end() && !isKey(*word); ++word)
        value += *word;
    if (value.empty())
        Damaged("colour " + Shown(key) + " has no value after its key");
    if (value == "none")
        return Rgba{};
    std::optional<Rgba> colour;
    if (value[0] == '#') {
        // ImageMagick writes an alpha channel after the colour: a fourth of the digits.
        std::string_view digits = std::string_view(value).substr(1);
        if (digits.size() % 3 != 0)
            digits = digits.substr(0, digits.size() / 4 * 3);
        colour = HexColour(digits);
    } else if (const std::optional<X11Colour> named = FindX11Colour(value)) {
        colour = Rgba{named->rgb.red, named->rgb.green, named->rgb.blue, 255};
    }
    if (!colour)
        Damaged("colour " + Shown(key) + " is " + Shown(value) + ", which is no colour this program knows");
    return *colour;
}

// The colours by their keys: a table for keys of one or two characters,
// which nearly every XPM has, a hash otherwise.
class ColourKeys {
public:
    explicit ColourKeys(std::size_t characters) : characters_(characters)
    {
        if (characters_ <= 2)
            small_.assign(std::size_t(1) << (8 * characters_), -1);
    }
    // False for a key already there.
    bool Add(std::string_view key, int index)
    {
        if (characters_ <= 2) {
            int& slot = small_[Small(key.data())];
            const bool fresh = slot < 0;
            slot = fresh ? index : slot;
            return fresh;
        }
        return large_.emplace(key, index).second;
    }
    // -1 for a key that is none of the colours.
    int Find(const char* key) const
    {
        if (characters_ <= 2)
            return small_[Small(key)];
        const auto found = large_.find(std::string_view(key, characters_));
        return found != large_.end() ? found->second : -1;
    }

private:
    std::size_t Small(const char* key) const
    {
        return characters_ == 1
            ? static_cast<unsigned char>(key[0])
            : std::size_t(static_cast<unsigned char>(key[0])) << 8 | static_cast<unsigned char>(key[1]);
    }

    std::size_t characters_;
    std::vector<int> small_;
    std::unordered_map<std::string_view, int> large_;  // viewing the kept colour strings
};

std::uint64_t Saturated(std::uint64_t a, std::uint64_t b) { return a != 0 && b > UINT64_MAX / a ? UINT64_MAX : a * b; }

}  // namespace

void ReadXpm(ByteSource& source, RowSink& sink, const Limits& limits)
{
    XpmStrings strings(source, limits);
    std::string text;
    if (!strings.Next(text, 4096))
        CutShort("its values are missing");
    std::string_view values = text;
    const std::uint64_t width = Word(values), height = Word(values), colours = Word(values), characters = Word(values);
    if (colours > limits.xpmColours)
        throw PictureFault("the XPM has " + std::to_string(colours) + " colours, more than the "
                               + std::to_string(limits.xpmColours) + " this program reads",
                           ErrorKind::TooLarge);
    if (characters > limits.xpmCharacters)
        throw PictureFault("the XPM has " + std::to_string(characters) + " characters a pixel, more than the "
                               + std::to_string(limits.xpmCharacters) + " this program reads",
                           ErrorKind::Unsupported);
    if (characters == 0)
        Damaged("0 characters a pixel");

    // Every colour string is in before any is looked at, so that a file cut
    // short among them is refused as cut short.
    std::vector<std::string> lines(static_cast<std::size_t>(colours));
    for (std::size_t k = 0; k < lines.size(); ++k)
        if (!strings.Next(lines[k], UINT64_MAX))
            CutShort("colour " + std::to_string(k + 1) + " is missing");
    if (colours == 0)
        Damaged("0 colours");
    if (width == 0 || height == 0)
        throw PictureFault("the picture has no pixels (" + std::to_string(width) + " x " + std::to_string(height)
                           + ")");
    const std::size_t cpp = static_cast<std::size_t>(characters);
    ColourKeys keys(cpp);
    std::vector<Rgba> table(lines.size());
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const std::string_view line = lines[k];
        const std::string_view key = line.substr(0, cpp);
        if (key.size() < cpp)
            Damaged("colour " + Shown(key) + " has no c, g, g4 or m key");
        table[k] = ParseColour(key, line.substr(cpp));
        if (!keys.Add(key, int(k)))
            Damaged("colour " + Shown(key) + " is defined twice");
    }

    // Rows that cannot all fit in the bound mean a file cut short or over
    // it: they are scanned for which, and none is delivered.
    const std::uint64_t rowBytes = Saturated(width, characters);
    const bool fits = Saturated(std::min(rowBytes, UINT64_MAX - 2) + 2, height) <= limits.xpmBytes;
    constexpr std::uint64_t kSide = std::uint64_t(1) << 30;
    const Size full{int(fits ? std::min(width, kSide) : 1), int(fits ? std::min(height, kSide) : 1)};
    const Size kept = Kept(full, sink);
    std::vector<std::uint8_t> bytes;
    RowBuffer samples(0);
    bool wanted = fits;
    for (std::uint64_t y = 0; y < height; ++y) {
        const bool decode = wanted && y < std::uint64_t(kept.height);
        const std::optional<std::uint64_t> length = strings.Next(text, decode ? std::uint64_t(kept.width) * cpp : 0);
        if (!length)
            CutShort("row " + std::to_string(y) + " is missing");
        if (*length < rowBytes)
            CutShort("row " + std::to_string(y) + " is short");
        if (!decode)
            continue;
        if (y == 0) {
            sink.Begin({full, 8, Picture::Alpha::Straight});
            bytes.resize(4 * std::size_t(kept.width));
            if (!sink.TakesBytes())
                samples = RowBuffer(kept.width);
        }
        for (int x = 0; x < kept.width; ++x) {
            const char* key = text.data() + std::size_t(x) * cpp;
            const int index = keys.Find(key);
            if (index < 0)
                Damaged("row " + std::to_string(y) + " has a pixel " + Shown(std::string_view(key, cpp))
                        + " that is none of its colours");
            const Rgba& colour = table[std::size_t(index)];
            std::uint8_t* out = bytes.data() + 4 * std::size_t(x);
            out[0] = colour.red;
            out[1] = colour.green;
            out[2] = colour.blue;
            out[3] = colour.alpha;
        }
        if (sink.TakesBytes()) {
            wanted = sink.Take({int(y), nullptr, kept.width, bytes.data()});
        } else {
            samples.SetFrom8(bytes.data());
            wanted = sink.Take(samples.Row(int(y)));
        }
    }
    while (strings.Next(text, 0)) { }
    if (!strings.Closed())
        CutShort("the closing brace is missing");
    // A file whose rows cannot fit is refused above, as cut short or over the bound.
    if (!fits)
        CutShort("its rows are more than the file holds");
}
