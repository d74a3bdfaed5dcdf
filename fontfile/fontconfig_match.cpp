/*
 * Resolves a fontconfig pattern to a font file and a face index. fontconfig answers with the
 * nearest font it has even when the family asked for is absent, so the match is accepted only if
 * it bears that family's name or a generic family was asked for. The pattern is parsed, completed
 * by substitution and matched, in that order.
 */
#include "fontfile/fontconfig_match.h"

#include <fontconfig/fontconfig.h>

#include <array>
#include <memory>
#include <new>

#include "base/errors.h"

namespace {

struct ConfigDone {
    void operator()(FcConfig* config) const { FcConfigDestroy(config); }
};
struct PatternDone {
    void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
using Config = std::unique_ptr<FcConfig, ConfigDone>;
using Pattern = std::unique_ptr<FcPattern, PatternDone>;

// Names for a kind of font and not one family, so whatever fontconfig picks for them is accepted.
constexpr std::array kGenericFamilies{"monospace", "sans-serif", "serif"};

const char* Text(const FcChar8* text) { return reinterpret_cast<const char*>(text); }

bool SameFamily(const char* a, const char* b)
{
    return FcStrCmpIgnoreCase(reinterpret_cast<const FcChar8*>(a), reinterpret_cast<const FcChar8*>(b)) == 0;
}

// The pattern as fontconfig parses it. In its syntax a '-' ends the family
// and starts a size, so "sans-serif" would ask for the family "sans" at the
// size "serif": a generic family is given to it with its '-' escaped.
std::string Escaped(const std::string& pattern)
{
    // For "sans-serif:bold" the family ends at 10 and the result is "sans\-serif:bold". Without a
    // colon the whole text is the family. Other families pass unchanged, so a '-' in them still
    // starts a size.
    const std::size_t end = pattern.find(':');
    const std::string family = pattern.substr(0, end);
    for (const char* generic : kGenericFamilies)
        if (SameFamily(family.c_str(), generic)) {
            std::string escaped;
            for (const char c : family)
                escaped += c == '-' ? std::string("\\-") : std::string(1, c);
            return escaped + (end == std::string::npos ? "" : pattern.substr(end));
        }
    return pattern;
}

}  // namespace

MatchedFont MatchPattern(const std::string& pattern)
{
    const std::string quoted = "\"" + pattern + "\"";
    const Pattern asked(FcNameParse(reinterpret_cast<const FcChar8*>(Escaped(pattern).c_str())));
    if (!asked)
        throw VfdError(quoted + " is no font file and no fontconfig pattern", ErrorKind::Usage);
    FcChar8* family = nullptr;
    if (FcPatternGetString(asked.get(), FC_FAMILY, 0, &family) != FcResultMatch)
        throw VfdError("the fontconfig pattern " + quoted + " names no family", ErrorKind::Usage);
    // Taken from the pattern as asked, since substitution can add fallback families that the user
    // never named.
    const std::string wanted = Text(family);

    // A configuration of our own, destroyed after the match: the caches it
    // reads are fontconfig's own, kept up to date by fc-cache.
    const Config config(FcInitLoadConfigAndFonts());
    if (!config)
        throw VfdError("fontconfig could not load its configuration", ErrorKind::Unreadable);
    // Substitution edits a pattern in place, so it works on a copy. FcFontMatch expects both the
    // configuration's substitutions and the defaults to have been applied.
    const Pattern match_pattern(FcPatternDuplicate(asked.get()));
    if (!match_pattern || !FcConfigSubstitute(config.get(), match_pattern.get(), FcMatchPattern))
        throw std::bad_alloc();
    FcDefaultSubstitute(match_pattern.get());
    FcResult result = FcResultNoMatch;
    const Pattern found(FcFontMatch(config.get(), match_pattern.get(), &result));
    FcChar8* file = nullptr;
    if (!found || FcPatternGetString(found.get(), FC_FILE, 0, &file) != FcResultMatch)
        throw VfdError("fontconfig finds no font for " + quoted, ErrorKind::Unreadable);

    bool accepted = false;
    for (const char* generic : kGenericFamilies)
        accepted = accepted || SameFamily(wanted.c_str(), generic);
    FcChar8* offered = nullptr;
    std::string nearest;
    // A font can list several family names, for instance in several languages, and a match with
    // any of them will do. The first is kept for the refusal.
    for (int i = 0; !accepted && FcPatternGetString(found.get(), FC_FAMILY, i, &offered) == FcResultMatch; ++i) {
        accepted = SameFamily(wanted.c_str(), Text(offered));
        if (i == 0)
            nearest = Text(offered);
    }
    if (!accepted)
        throw VfdError("no font of the family \"" + wanted + "\" is installed; fontconfig's nearest is " + nearest
                           + " (" + Text(file) + ")",
                       ErrorKind::Unreadable);
    // Stays 0, the file's first face, if the match gives no index.
    int index = 0;
    FcPatternGetInteger(found.get(), FC_INDEX, 0, &index);
    return {Text(file), index};
}
