#pragma once

#include <string_view>

// A word an option takes, and what it stands for. Here, below every layer, so that a layer can
// name its own choices where it defines what they stand for.
template <class T> struct Choice {
    std::string_view word;
    T value;
};
