/*
 * Spells conversion settings as command-line words, and turns lists of words into shell text and
 * back. SettingsArguments compares the settings with default-constructed ones and formats what
 * differs through HexColour, CutWords, GammaWords and WordFor. ShellCommand quotes each word with
 * ShellQuoted, and ShellWords splits such text again, so the escapes that one writes must stay
 * among those that the other reads.
 */
#include "view/settings_words.h"

#include <cctype>
#include <cstdio>

namespace {

template <class T, std::size_t N> std::string WordFor(const std::array<Choice<T>, N>& list, T value)
{
    for (const Choice<T>& choice : list)
        if (choice.value == value)
            return std::string(choice.word);
    // A value that is not in the list gets the first entry's word, so the list must not be empty.
    return std::string(list.front().word);
}

// Zero counts as positive, so a sign is always written and can part the numbers in CutWords.
std::string Signed(int value) { return (value < 0 ? "-" : "+") + std::to_string(value < 0 ? -value : value); }

bool Bare(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
        || std::string_view("_@%+=:,./-").find(c) != std::string_view::npos;
}

// Without the cast, bytes from 0x80 up would be negative where char is signed and would pass for
// control characters.
bool Control(char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }

}  // namespace

std::string HexColour(Rgb colour)
{
    // Seven characters and the terminating null: 239, 239, 239 gives "#EFEFEF".
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", colour.red, colour.green, colour.blue);
    return text;
}

std::string CutWords(const Cut& cut)
{
    // The signs stand as separators: width 461, height 61, x 0 and y -3 give "461x61+0-3".
    return std::to_string(cut.size.width) + "x" + std::to_string(cut.size.height) + Signed(cut.at.x) + Signed(cut.at.y);
}

std::string GammaWords(int thousandths)
{
    std::string text = std::to_string(thousandths / 1000);
    // Adding 1000 keeps the leading zeros of the fraction, and substr drops the 1 again: 450 gives
    // "1450", then "450", and without its last zero "0.45" in all; 10000 leaves no fraction and
    // gives "10".
    std::string fraction = std::to_string(1000 + thousandths % 1000).substr(1);
    while (!fraction.empty() && fraction.back() == '0')
        fraction.pop_back();
    return fraction.empty() ? text : text + "." + fraction;
}

std::vector<std::string> SettingsArguments(const ConversionSettings& settings)
{
    const ConversionSettings plain;
    const Placement& placement = settings.placement;
    std::vector<std::string> words;
    // An empty value adds the name alone. The value is worked out before `set` is tested, even for
    // an option that is then left out.
    const auto add = [&](bool set, std::string name, std::string value = {}) {
        if (!set)
            return;
        words.push_back(std::move(name));
        if (!value.empty())
            words.push_back(std::move(value));
    };
    add(!(settings.background == plain.background), "--background", HexColour(settings.background));
    // The automatic threshold hides the fixed one, so at most one --threshold is written; --invert
    // below follows the same rule.
    add(settings.autoThreshold, "--threshold", "auto");
    add(!settings.autoThreshold && settings.lit.threshold != plain.lit.threshold, "--threshold",
        std::to_string(settings.lit.threshold));
    add(settings.autoInvert, "--invert=auto");
    add(!settings.autoInvert && settings.lit.invert, "--invert");
    // The argument is evaluated even without a crop, so the test here keeps an empty optional from
    // being dereferenced; --offset does the same.
    add(settings.crop.has_value(), "--crop", settings.crop ? CutWords(*settings.crop) : "");
    add(settings.trim, "--trim");
    add(placement.rotate != 0, "--rotate", std::to_string(placement.rotate));
    add(placement.mirror, "--mirror");
    add(placement.flip, "--flip");
    add(placement.scale == Placement::Scale::Fit, "--fit");
    add(placement.scale == Placement::Scale::Fill, "--fill");
    const std::string width = std::to_string(placement.size.width), height = std::to_string(placement.size.height);
    // The missing side tells the three --scale forms apart: "200x50" is exact, "200x" gives the
    // width and "x50" the height.
    add(placement.scale == Placement::Scale::Exact, "--scale", width + "x" + height);
    add(placement.scale == Placement::Scale::Width, "--scale", width + "x");
    add(placement.scale == Placement::Scale::Height, "--scale", "x" + height);
    add(placement.offset.has_value(), "--offset",
        placement.offset ? std::to_string(placement.offset->x) + "," + std::to_string(placement.offset->y) : "");
    add(placement.center, "--center");
    add(settings.channel != plain.channel, "--channel", WordFor(kChannels, settings.channel));
    add(settings.gamma != plain.gamma, "--gamma", GammaWords(settings.gamma));
    add(settings.dither != plain.dither, "--dither", WordFor(kDithers, settings.dither));
    add(settings.frames, "--frames");
    return words;
}

std::string ShellQuoted(std::string_view word)
{
    // An empty word is never bare: it comes out as '' and so still counts as a word.
    bool bare = !word.empty();
    bool control = false;
    for (const char c : word) {
        bare = bare && Bare(c);
        control = control || Control(c);
    }
    if (bare && word.find("*/") == std::string_view::npos && word.find("/*") == std::string_view::npos)
        return std::string(word);
    std::string quoted = control ? "$'" : "'";
    for (std::size_t i = 0; i < word.size(); ++i) {
        const char c = word[i];
        // Inside $'...' a backslash escapes, so the quote and the backslash each need one; in
        // plain single quotes a backslash is an ordinary character.
        if (control && (c == '\'' || c == '\\')) {
            quoted += std::string("\\") + c;
        } else if (c == '\'') {
            // Plain single quotes cannot hold a quote: this closes them, adds an escaped quote and
            // opens them again.
            quoted += "'\\''";
        } else if (Control(c)) {
            // Room for the backslash, the x, two digits and the null. With both digits always
            // written, a digit that follows in the word is not taken into the escape: a newline
            // before "1" gives \x0A1.
            char escaped[5];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(c));
            quoted += escaped;
        } else {
            quoted += c;
        }
        // A quote closed and opened again parts '*' and '/', which the shell joins.
        const char next = i + 1 < word.size() ? word[i + 1] : '\0';
        if ((c == '*' && next == '/') || (c == '/' && next == '*'))
            quoted += control ? "'$'" : "''";
    }
    return quoted + "'";
}

std::string ShellCommand(const std::vector<std::string>& words)
{
    std::string command;
    // A quoted word is never empty, so `command` is empty for the first word only, which gets no
    // space before it.
    for (const std::string& word : words)
        command += (command.empty() ? "" : " ") + ShellQuoted(word);
    return command;
}

std::optional<std::vector<std::string>> ShellWords(std::string_view text)
{
    std::vector<std::string> words;
    std::string word;
    // Set by any character that is not a blank, even an opening quote, so that '' gives an empty
    // word while a run of blanks gives none.
    bool inWord = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ' ' || c == '\t' || c == '\n') {
            if (inWord)
                words.push_back(std::move(word));
            // The string may have been moved from, so it is cleared before it is used again.
            word.clear();
            inWord = false;
            continue;
        }
        inWord = true;
        if (c == '\\') {
            // A backslash with nothing after it leaves the text unfinished, as an open quote does.
            if (++i == text.size())
                return std::nullopt;
            word += text[i];
        } else if (c == '\'') {
            const std::size_t end = text.find('\'', i + 1);
            if (end == std::string_view::npos)
                return std::nullopt;
            word += text.substr(i + 1, end - i - 1);
            // Left on the closing quote, which the loop's own step then passes; the other two
            // quoted forms end the same way.
            i = end;
        } else if (c == '"') {
            for (++i;; ++i) {
                if (i >= text.size())
                    return std::nullopt;
                if (text[i] == '"')
                    break;
                // Within double quotes the backslash is dropped only before the characters listed
                // here; elsewhere it stays in the word, so "\d" keeps both characters.
                if (text[i] == '\\' && i + 1 < text.size()
                    && std::string_view("$`\"\\\n").find(text[i + 1]) != std::string_view::npos)
                    ++i;
                word += text[i];
            }
        } else if (c == '$' && i + 1 < text.size() && text[i + 1] == '\'') {
            // Steps over the $ and the quote to the first character inside.
            for (i += 2;; ++i) {
                if (i >= text.size())
                    return std::nullopt;
                if (text[i] == '\'')
                    break;
                if (text[i] != '\\') {
                    word += text[i];
                    continue;
                }
                if (++i == text.size())
                    return std::nullopt;
                const char e = text[i];
                if (e == 'x') {
                    int value = 0, digits = 0;
                    // Takes two digits at most and looks one character ahead, so `i` ends on the
                    // last digit used: \x41 gives 4 * 16 + 1 = 65, an "A".
                    for (; digits < 2 && i + 1 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1]));
                         ++digits)
                        value = value * 16 + std::stoi(std::string(1, text[++i]), nullptr, 16);
                    if (digits == 0)
                        return std::nullopt;
                    word += static_cast<char>(value);
                } else {
                    word += e == 'n' ? '\n' : e == 't' ? '\t' : e == 'r' ? '\r' : e == 'e' ? '\x1B' : e;
                }
            }
        } else {
            word += c;
        }
    }
    // The last word has no blank after it to end it.
    if (inWord)
        words.push_back(std::move(word));
    return words;
}
