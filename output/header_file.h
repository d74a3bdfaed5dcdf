#pragma once

#include <string>
#include <vector>

// What a header says of where its arrays came from.
struct HeaderFacts {
    std::vector<std::string> pictures;  // by file name alone: folders differ between checkouts
    std::string madeWith;  // the options that changed the bytes or the text, or empty
    std::string guardName;  // the file or array the include guard is named after
    std::string type;  // the words before each array's name
    std::string version;  // of vfdconv
};

// A whole header file around `arrays`: a comment naming the pictures, the
// version and the options that made them, an include guard, and <stdint.h>
// when the type uses one of its names.
std::string HeaderFile(const std::string& arrays, const HeaderFacts& facts);
