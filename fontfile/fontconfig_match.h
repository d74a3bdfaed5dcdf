#pragma once

#include <string>

// The font file that a fontconfig pattern names, and its face in the file.
struct MatchedFont {
    std::string path;
    long index = 0;
};

// fontconfig's match for `pattern` ("DejaVu Sans:bold"), taken only when
// one of its families is the family asked for (case aside) or the pattern
// asks for a generic family (monospace, sans-serif, serif): fontconfig
// always answers with its nearest font, which may be far from the one meant.
// fontconfig reads the caches it has and scans nothing it has cached.
MatchedFont MatchPattern(const std::string& pattern);
