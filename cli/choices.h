#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "display/encoder.h"
#include "view/view_composition.h"

// A word an option takes, and what it stands for. The lists that only the option table reads sit
// beside their rows, in option_table.cpp.
template <class T> struct Choice {
    std::string_view word;
    T value;
};

// What a compiler's preset stands for: the words before an array's name, and what the
// documentation says of it beside the includes the words need.
struct TypeWords {
    std::string_view type;
    std::string_view note = {};
};

// --target: one row a compiler; the first is the default.
inline constexpr std::array kTargets{
    Choice<TypeWords>{"c18", {kWindowTypeWords, "for Microchip's C18"}},
    Choice<TypeWords>{"xc8", {"const unsigned char"}},
    Choice<TypeWords>{"avr", {"const uint8_t PROGMEM"}},
    Choice<TypeWords>{"arm", {"const uint8_t"}},
    Choice<TypeWords>{"sdcc", {"__code unsigned char", "SDCC's code memory, for 8051-class chips"}},
    Choice<TypeWords>{"c", {"const uint8_t"}},
};

// The words before an array's name when neither --type nor --target gives them.
inline constexpr std::string_view kDefaultType = kTargets.front().value.type;

// --background's names of colours, beside #RRGGBB.
inline constexpr std::array kColourNames{Choice<Rgb>{"black", {0, 0, 0}}, Choice<Rgb>{"white", {255, 255, 255}}};

// --format: the C array, or the display bytes raw.
enum class DataFormat { C, Bin };
inline constexpr std::array kFormats{Choice<DataFormat>{"c", DataFormat::C},
                                     Choice<DataFormat>{"bin", DataFormat::Bin}};

// The value of `word`, if the list holds it.
template <class T, std::size_t N> std::optional<T> ValueOf(const std::array<Choice<T>, N>& list, std::string_view word)
{
    for (const Choice<T>& choice : list)
        if (choice.word == word)
            return choice.value;
    return std::nullopt;
}

// The word of `value`.
template <class T, std::size_t N> std::string_view WordOf(const std::array<Choice<T>, N>& list, const T& value)
{
    for (const Choice<T>& choice : list)
        if (choice.value == value)
            return choice.word;
    return list.front().word;
}

// The words with `between` between them, and `last` before the last one: "c|bin", "c or bin".
template <class T, std::size_t N>
std::string JoinedWords(const std::array<Choice<T>, N>& list, std::string_view between, std::string_view last = {})
{
    std::string words;
    for (std::size_t i = 0; i < N; ++i)
        words += std::string(i == 0 ? "" : i + 1 == N && !last.empty() ? last : between) + std::string(list[i].word);
    return words;
}
