/*
 * Turns the C source text of a bitmap into rows of black and white pixels. ReadXbm takes words and
 * marks from CText to find the size and the opening brace, then parses the values of the rows in
 * view and hands each row to the sink. Whatever the sink leaves is passed to CountRest, which
 * scans raw bytes instead of building tokens. CText and CountRest share one ReadAhead and CText
 * holds no text back, so the count starts at the byte after the last mark parsed.
 */
#include "input/xbm_reader.h"

#include <algorithm>
#include <string>
#include <vector>

#include "input/picture_claims.h"
#include "input/picture_fault.h"
#include "input/read_ahead.h"

namespace {

[[noreturn]] void Damaged(const std::string& what) { throw PictureFault("the XBM data is damaged (" + what + ")"); }
[[noreturn]] void CutShort(const std::string& what) { throw PictureFault("the XBM data is cut short (" + what + ")"); }

bool IsWordChar(int c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

// The words and marks of C text, without its blanks and comments.
class CText {
public:
    explicit CText(ReadAhead& in) : in_(in) { }

    // The next word (a name or a number) or mark; empty at the end.
    std::string Token()
    {
        SkipBlank();
        const int c = in_.Next();
        if (c == -1)
            return {};
        // A mark is one character, so "-1" comes out as "-" and then "1", and Number refuses the
        // "-". The cap of 256 keeps a long run of letters from growing the string without end; the
        // remainder becomes the next token.
        std::string token(1, char(c));
        if (IsWordChar(c))
            while (IsWordChar(in_.Peek()) && token.size() < 256)
                token += char(in_.Next());
        return token;
    }

private:
    void SkipBlank()
    {
        for (;;) {
            const int c = in_.Peek();
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
                in_.Next();
                continue;
            }
            if (c != '/')
                return;
            in_.Next();
            if (in_.Peek() != '*')
                Damaged("a stray '/'");
            in_.Next();
            int last = 0, d = 0;
            while ((d = in_.Next()) != -1 && !(last == '*' && d == '/'))
                last = d;
            if (d == -1)
                CutShort("a comment is not closed");
        }
    }

    ReadAhead& in_;
};

bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// A C number: hexadecimal after 0x, else decimal; -1 if it is none.
std::int64_t Number(const std::string& token)
{
    // A bare "0x" is too short to count as hexadecimal, so its 'x' makes it no number. A leading
    // zero does not mean octal: "010" is 10.
    const bool hex = token.size() > 2 && token[0] == '0' && (token[1] == 'x' || token[1] == 'X');
    std::int64_t value = 0;
    for (std::size_t i = hex ? 2 : 0; i < token.size(); ++i) {
        const char c = token[i];
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (hex && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        if (digit < 0 || digit >= (hex ? 16 : 10))
            return -1;
        // Held at 2^32 after each digit, so the next multiplication by 16 still fits 64 bits
        // however many digits follow.
        value = std::min<std::int64_t>(value * (hex ? 16 : 10) + digit, std::int64_t(1) << 32);
    }
    return token.empty() ? -1 : value;
}

struct RestOfValues {
    bool closed = false;  // by its brace
    std::uint64_t values = 0;
    std::uint64_t bytes = 0;  // read, up to the brace
};

// Counts the values left after a comma up to the closing brace: each comma
// ends one, and the last before the brace needs none.
RestOfValues CountRest(ReadAhead& in)
{
    RestOfValues rest;
    // These three outlive each stretch of bytes read ahead, so a value or a comment mark split
    // between two stretches is still recognised.
    bool open = false;  // a value begun since the last comma
    bool comment = false;
    int last = 0;
    for (;;) {
        const std::uint8_t* p = in.Ahead();
        const std::size_t n = in.AheadCount();
        if (n == 0) {
            if (in.Peek() == -1)
                return rest;
            continue;
        }
        for (std::size_t i = 0; i < n; ++i) {
            const int c = p[i];
            if (comment) {
                comment = !(last == '*' && c == '/');
                last = comment ? c : 0;
                continue;
            }
            if (last == '/' && c == '*') {
                comment = true;
                last = 0;
                continue;
            }
            // A '/' is remembered here but does not open a value below, since it may be the start
            // of a comment.
            last = c;
            if (c == ',') {
                ++rest.values;
                open = false;
            } else if (c == '}') {
                // For "1, 2, 3}" two commas count two values and the open 3 makes three; for "1,
                // 2,}" nothing is open and the count stays two.
                rest.values += open ? 1 : 0;
                rest.bytes += i;
                rest.closed = true;
                in.Skip(i + 1);
                return rest;
            } else if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != '\v' && c != '/') {
                open = true;
            }
        }
        rest.bytes += n;
        in.Skip(n);
    }
}

}  // namespace

void ReadXbm(ByteSource& source, RowSink& sink, const Limits& limits)
{
    ReadAhead in(source, 0, 16 * 1024);
    CText text(in);
    std::int64_t width = -1, height = -1;
    bool words = false;  // X10: 16-bit values
    // The defines, then the declaration up to its opening brace.
    for (std::string token = text.Token();; token = text.Token()) {
        if (token.empty())
            CutShort("the header is cut short");
        if (token == "{")
            break;
        if (token == "#") {
            // Takes the name and one token after it; other defines, such as a hot spot, are read
            // and dropped. If a name ending is repeated, the last one counts.
            if (text.Token() != "define")
                Damaged("a line starts with '#' but is no #define");
            const std::string name = text.Token();
            const std::int64_t value = Number(text.Token());
            if (EndsWith(name, "_width"))
                width = value;
            else if (EndsWith(name, "_height"))
                height = value;
        } else if (token == "short") {
            words = true;
        }
    }
    // Also reached when the value given was no number, as Number returns -1 for it.
    if (width < 0 || height < 0)
        Damaged("its width or height is not defined");
    CheckClaimedPixels(std::uint64_t(width), std::uint64_t(height), 1, limits);

    const int bits = words ? 16 : 8;
    // Each row starts on a new value, so the count is rounded up: a width of 10 takes 2 `char`
    // values or 1 `short`.
    const std::uint64_t perRow = (std::uint64_t(width) + bits - 1) / bits;
    const std::uint64_t values = perRow * std::uint64_t(height);
    std::uint64_t taken = 0;
    bool closed = false;
    // Takes one value together with the mark after it, a comma or the closing brace. Once the
    // brace is taken, `closed` stops further reading, and asking for another value reports the row
    // as missing.
    const auto next = [&](std::uint64_t row) -> std::uint32_t {
        const std::string token = closed ? std::string() : text.Token();
        if (token.empty() || token == "}")
            CutShort("row " + std::to_string(row) + " is missing");
        const std::int64_t value = Number(token);
        if (value < 0)
            Damaged("'" + token + "' is not a number");
        ++taken;
        const std::string after = text.Token();
        if (after == "}")
            closed = true;
        else if (after.empty())
            CutShort("row " + std::to_string(row) + " is cut short");
        else if (after != ",")
            Damaged("a value is followed by '" + after + "'");
        return static_cast<std::uint32_t>(value);
    };

    const Size full{int(std::min<std::int64_t>(width, 1 << 30)), int(std::min<std::int64_t>(height, 1 << 30))};
    const Size kept = Kept(full, sink);
    sink.Begin({full, 8, Picture::Alpha::Straight});
    RowBuffer line(kept.width);
    for (int y = 0; y < kept.height; ++y) {
        // Values to the right of the view are parsed too, so that the next row starts at its own
        // first value.
        for (std::uint64_t i = 0; i < perRow; ++i) {
            const std::uint32_t value = next(std::uint64_t(y));
            for (int b = 0; b < bits; ++b) {
                const std::uint64_t x = i * std::uint64_t(bits) + std::uint64_t(b);
                if (x >= std::uint64_t(kept.width))
                    break;
                // The lowest bit is the leftmost pixel: 0x05 blackens pixels 0 and 2 of its eight
                // and leaves the others white.
                const std::uint16_t v = (value >> b) & 1 ? 0 : 255;
                line.Set(int(x), v, v, v, 255);
            }
        }
        if (!sink.Take(line.Row(y)))
            break;
    }
    // Reached after the last row in view or when the sink wants no more.
    if (taken >= values)
        return;
    // The brace is already consumed here, so counting on would run into whatever follows the
    // array.
    if (closed)
        CutShort("it ends before its last " + std::to_string(values - taken) + " values");
    // The values below the view are not parsed, only counted by their
    // commas up to the closing brace, so that one cut short anywhere is
    // refused and an input read in order is read no further than the brace.
    const RestOfValues rest = CountRest(in);
    // A value and its comma take at least two bytes, so with 5 values missing, fewer than 10 bytes
    // cannot hold them. With more bytes than that, the missing brace is reported instead.
    if (!rest.closed && rest.bytes < 2 * (values - taken))
        CutShort("it ends before its last " + std::to_string(values - taken) + " values");
    if (!rest.closed)
        CutShort("the closing brace is missing");
    // Only too few values are refused; surplus ones before the brace are accepted.
    if (rest.values < values - taken)
        CutShort("it ends before its last " + std::to_string(values - taken) + " values");
}
