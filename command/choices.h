/*
 * Pairs the words a user may type for several options with the values they stand for, in tables
 * fixed at compile time, and gives three templates that read such tables. ValueOf turns a word
 * into its value, WordOf turns a value back into a word, and JoinedWords lists the words as text
 * for a person to read. All three go through the rows from first to last, so the order of the rows
 * is part of the behaviour: it settles which of two equal rows is found, which target supplies the
 * default type, and how a list reads.
 */
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "base/choice.h"
#include "display/encoder.h"
#include "frame_coding/frame_coding.h"
#include "view/view_composition.h"

// The lists of words that only the option table reads sit beside their rows, in option_table.cpp.

// What a compiler's preset stands for: the words before an array's name, and what the
// documentation says of it beside the includes the words need.
struct TypeWords {
    // A view, which does not own its characters: a row must point at text that outlives the table,
    // as string literals do. Two rows may hold the same words, as arm and c both hold "const
    // uint8_t", so the type alone does not tell which target was chosen.
    std::string_view type;
    // The empty default lets a row give its type alone, as xc8 does with {"const unsigned char"};
    // an empty note means that there is nothing to add.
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

// --background's names of colours, beside #RGB and #RRGGBB: the named colours of CSS, whose
// synonyms (gray and grey, aqua and cyan, fuchsia and magenta) are all here. In the order of the
// alphabet, as they are listed and completed.
inline constexpr std::array kColourNames{
    Choice<Rgb>{"aliceblue", {0xF0, 0xF8, 0xFF}},
    Choice<Rgb>{"antiquewhite", {0xFA, 0xEB, 0xD7}},
    Choice<Rgb>{"aqua", {0x00, 0xFF, 0xFF}},
    Choice<Rgb>{"aquamarine", {0x7F, 0xFF, 0xD4}},
    Choice<Rgb>{"azure", {0xF0, 0xFF, 0xFF}},
    Choice<Rgb>{"beige", {0xF5, 0xF5, 0xDC}},
    Choice<Rgb>{"bisque", {0xFF, 0xE4, 0xC4}},
    Choice<Rgb>{"black", {0x00, 0x00, 0x00}},
    Choice<Rgb>{"blanchedalmond", {0xFF, 0xEB, 0xCD}},
    Choice<Rgb>{"blue", {0x00, 0x00, 0xFF}},
    Choice<Rgb>{"blueviolet", {0x8A, 0x2B, 0xE2}},
    Choice<Rgb>{"brown", {0xA5, 0x2A, 0x2A}},
    Choice<Rgb>{"burlywood", {0xDE, 0xB8, 0x87}},
    Choice<Rgb>{"cadetblue", {0x5F, 0x9E, 0xA0}},
    Choice<Rgb>{"chartreuse", {0x7F, 0xFF, 0x00}},
    Choice<Rgb>{"chocolate", {0xD2, 0x69, 0x1E}},
    Choice<Rgb>{"coral", {0xFF, 0x7F, 0x50}},
    Choice<Rgb>{"cornflowerblue", {0x64, 0x95, 0xED}},
    Choice<Rgb>{"cornsilk", {0xFF, 0xF8, 0xDC}},
    Choice<Rgb>{"crimson", {0xDC, 0x14, 0x3C}},
    Choice<Rgb>{"cyan", {0x00, 0xFF, 0xFF}},
    Choice<Rgb>{"darkblue", {0x00, 0x00, 0x8B}},
    Choice<Rgb>{"darkcyan", {0x00, 0x8B, 0x8B}},
    Choice<Rgb>{"darkgoldenrod", {0xB8, 0x86, 0x0B}},
    Choice<Rgb>{"darkgray", {0xA9, 0xA9, 0xA9}},
    Choice<Rgb>{"darkgreen", {0x00, 0x64, 0x00}},
    Choice<Rgb>{"darkgrey", {0xA9, 0xA9, 0xA9}},
    Choice<Rgb>{"darkkhaki", {0xBD, 0xB7, 0x6B}},
    Choice<Rgb>{"darkmagenta", {0x8B, 0x00, 0x8B}},
    Choice<Rgb>{"darkolivegreen", {0x55, 0x6B, 0x2F}},
    Choice<Rgb>{"darkorange", {0xFF, 0x8C, 0x00}},
    Choice<Rgb>{"darkorchid", {0x99, 0x32, 0xCC}},
    Choice<Rgb>{"darkred", {0x8B, 0x00, 0x00}},
    Choice<Rgb>{"darksalmon", {0xE9, 0x96, 0x7A}},
    Choice<Rgb>{"darkseagreen", {0x8F, 0xBC, 0x8F}},
    Choice<Rgb>{"darkslateblue", {0x48, 0x3D, 0x8B}},
    Choice<Rgb>{"darkslategray", {0x2F, 0x4F, 0x4F}},
    Choice<Rgb>{"darkslategrey", {0x2F, 0x4F, 0x4F}},
    Choice<Rgb>{"darkturquoise", {0x00, 0xCE, 0xD1}},
    Choice<Rgb>{"darkviolet", {0x94, 0x00, 0xD3}},
    Choice<Rgb>{"deeppink", {0xFF, 0x14, 0x93}},
    Choice<Rgb>{"deepskyblue", {0x00, 0xBF, 0xFF}},
    Choice<Rgb>{"dimgray", {0x69, 0x69, 0x69}},
    Choice<Rgb>{"dimgrey", {0x69, 0x69, 0x69}},
    Choice<Rgb>{"dodgerblue", {0x1E, 0x90, 0xFF}},
    Choice<Rgb>{"firebrick", {0xB2, 0x22, 0x22}},
    Choice<Rgb>{"floralwhite", {0xFF, 0xFA, 0xF0}},
    Choice<Rgb>{"forestgreen", {0x22, 0x8B, 0x22}},
    Choice<Rgb>{"fuchsia", {0xFF, 0x00, 0xFF}},
    Choice<Rgb>{"gainsboro", {0xDC, 0xDC, 0xDC}},
    Choice<Rgb>{"ghostwhite", {0xF8, 0xF8, 0xFF}},
    Choice<Rgb>{"gold", {0xFF, 0xD7, 0x00}},
    Choice<Rgb>{"goldenrod", {0xDA, 0xA5, 0x20}},
    Choice<Rgb>{"gray", {0x80, 0x80, 0x80}},
    Choice<Rgb>{"green", {0x00, 0x80, 0x00}},
    Choice<Rgb>{"greenyellow", {0xAD, 0xFF, 0x2F}},
    Choice<Rgb>{"grey", {0x80, 0x80, 0x80}},
    Choice<Rgb>{"honeydew", {0xF0, 0xFF, 0xF0}},
    Choice<Rgb>{"hotpink", {0xFF, 0x69, 0xB4}},
    Choice<Rgb>{"indianred", {0xCD, 0x5C, 0x5C}},
    Choice<Rgb>{"indigo", {0x4B, 0x00, 0x82}},
    Choice<Rgb>{"ivory", {0xFF, 0xFF, 0xF0}},
    Choice<Rgb>{"khaki", {0xF0, 0xE6, 0x8C}},
    Choice<Rgb>{"lavender", {0xE6, 0xE6, 0xFA}},
    Choice<Rgb>{"lavenderblush", {0xFF, 0xF0, 0xF5}},
    Choice<Rgb>{"lawngreen", {0x7C, 0xFC, 0x00}},
    Choice<Rgb>{"lemonchiffon", {0xFF, 0xFA, 0xCD}},
    Choice<Rgb>{"lightblue", {0xAD, 0xD8, 0xE6}},
    Choice<Rgb>{"lightcoral", {0xF0, 0x80, 0x80}},
    Choice<Rgb>{"lightcyan", {0xE0, 0xFF, 0xFF}},
    Choice<Rgb>{"lightgoldenrodyellow", {0xFA, 0xFA, 0xD2}},
    Choice<Rgb>{"lightgray", {0xD3, 0xD3, 0xD3}},
    Choice<Rgb>{"lightgreen", {0x90, 0xEE, 0x90}},
    Choice<Rgb>{"lightgrey", {0xD3, 0xD3, 0xD3}},
    Choice<Rgb>{"lightpink", {0xFF, 0xB6, 0xC1}},
    Choice<Rgb>{"lightsalmon", {0xFF, 0xA0, 0x7A}},
    Choice<Rgb>{"lightseagreen", {0x20, 0xB2, 0xAA}},
    Choice<Rgb>{"lightskyblue", {0x87, 0xCE, 0xFA}},
    Choice<Rgb>{"lightslategray", {0x77, 0x88, 0x99}},
    Choice<Rgb>{"lightslategrey", {0x77, 0x88, 0x99}},
    Choice<Rgb>{"lightsteelblue", {0xB0, 0xC4, 0xDE}},
    Choice<Rgb>{"lightyellow", {0xFF, 0xFF, 0xE0}},
    Choice<Rgb>{"lime", {0x00, 0xFF, 0x00}},
    Choice<Rgb>{"limegreen", {0x32, 0xCD, 0x32}},
    Choice<Rgb>{"linen", {0xFA, 0xF0, 0xE6}},
    Choice<Rgb>{"magenta", {0xFF, 0x00, 0xFF}},
    Choice<Rgb>{"maroon", {0x80, 0x00, 0x00}},
    Choice<Rgb>{"mediumaquamarine", {0x66, 0xCD, 0xAA}},
    Choice<Rgb>{"mediumblue", {0x00, 0x00, 0xCD}},
    Choice<Rgb>{"mediumorchid", {0xBA, 0x55, 0xD3}},
    Choice<Rgb>{"mediumpurple", {0x93, 0x70, 0xDB}},
    Choice<Rgb>{"mediumseagreen", {0x3C, 0xB3, 0x71}},
    Choice<Rgb>{"mediumslateblue", {0x7B, 0x68, 0xEE}},
    Choice<Rgb>{"mediumspringgreen", {0x00, 0xFA, 0x9A}},
    Choice<Rgb>{"mediumturquoise", {0x48, 0xD1, 0xCC}},
    Choice<Rgb>{"mediumvioletred", {0xC7, 0x15, 0x85}},
    Choice<Rgb>{"midnightblue", {0x19, 0x19, 0x70}},
    Choice<Rgb>{"mintcream", {0xF5, 0xFF, 0xFA}},
    Choice<Rgb>{"mistyrose", {0xFF, 0xE4, 0xE1}},
    Choice<Rgb>{"moccasin", {0xFF, 0xE4, 0xB5}},
    Choice<Rgb>{"navajowhite", {0xFF, 0xDE, 0xAD}},
    Choice<Rgb>{"navy", {0x00, 0x00, 0x80}},
    Choice<Rgb>{"oldlace", {0xFD, 0xF5, 0xE6}},
    Choice<Rgb>{"olive", {0x80, 0x80, 0x00}},
    Choice<Rgb>{"olivedrab", {0x6B, 0x8E, 0x23}},
    Choice<Rgb>{"orange", {0xFF, 0xA5, 0x00}},
    Choice<Rgb>{"orangered", {0xFF, 0x45, 0x00}},
    Choice<Rgb>{"orchid", {0xDA, 0x70, 0xD6}},
    Choice<Rgb>{"palegoldenrod", {0xEE, 0xE8, 0xAA}},
    Choice<Rgb>{"palegreen", {0x98, 0xFB, 0x98}},
    Choice<Rgb>{"paleturquoise", {0xAF, 0xEE, 0xEE}},
    Choice<Rgb>{"palevioletred", {0xDB, 0x70, 0x93}},
    Choice<Rgb>{"papayawhip", {0xFF, 0xEF, 0xD5}},
    Choice<Rgb>{"peachpuff", {0xFF, 0xDA, 0xB9}},
    Choice<Rgb>{"peru", {0xCD, 0x85, 0x3F}},
    Choice<Rgb>{"pink", {0xFF, 0xC0, 0xCB}},
    Choice<Rgb>{"plum", {0xDD, 0xA0, 0xDD}},
    Choice<Rgb>{"powderblue", {0xB0, 0xE0, 0xE6}},
    Choice<Rgb>{"purple", {0x80, 0x00, 0x80}},
    Choice<Rgb>{"rebeccapurple", {0x66, 0x33, 0x99}},
    Choice<Rgb>{"red", {0xFF, 0x00, 0x00}},
    Choice<Rgb>{"rosybrown", {0xBC, 0x8F, 0x8F}},
    Choice<Rgb>{"royalblue", {0x41, 0x69, 0xE1}},
    Choice<Rgb>{"saddlebrown", {0x8B, 0x45, 0x13}},
    Choice<Rgb>{"salmon", {0xFA, 0x80, 0x72}},
    Choice<Rgb>{"sandybrown", {0xF4, 0xA4, 0x60}},
    Choice<Rgb>{"seagreen", {0x2E, 0x8B, 0x57}},
    Choice<Rgb>{"seashell", {0xFF, 0xF5, 0xEE}},
    Choice<Rgb>{"sienna", {0xA0, 0x52, 0x2D}},
    Choice<Rgb>{"silver", {0xC0, 0xC0, 0xC0}},
    Choice<Rgb>{"skyblue", {0x87, 0xCE, 0xEB}},
    Choice<Rgb>{"slateblue", {0x6A, 0x5A, 0xCD}},
    Choice<Rgb>{"slategray", {0x70, 0x80, 0x90}},
    Choice<Rgb>{"slategrey", {0x70, 0x80, 0x90}},
    Choice<Rgb>{"snow", {0xFF, 0xFA, 0xFA}},
    Choice<Rgb>{"springgreen", {0x00, 0xFF, 0x7F}},
    Choice<Rgb>{"steelblue", {0x46, 0x82, 0xB4}},
    Choice<Rgb>{"tan", {0xD2, 0xB4, 0x8C}},
    Choice<Rgb>{"teal", {0x00, 0x80, 0x80}},
    Choice<Rgb>{"thistle", {0xD8, 0xBF, 0xD8}},
    Choice<Rgb>{"tomato", {0xFF, 0x63, 0x47}},
    Choice<Rgb>{"turquoise", {0x40, 0xE0, 0xD0}},
    Choice<Rgb>{"violet", {0xEE, 0x82, 0xEE}},
    Choice<Rgb>{"wheat", {0xF5, 0xDE, 0xB3}},
    Choice<Rgb>{"white", {0xFF, 0xFF, 0xFF}},
    Choice<Rgb>{"whitesmoke", {0xF5, 0xF5, 0xF5}},
    Choice<Rgb>{"yellow", {0xFF, 0xFF, 0x00}},
    Choice<Rgb>{"yellowgreen", {0x9A, 0xCD, 0x32}},
};

// --format: the C array, or the display bytes raw.
enum class DataFormat { C, Bin };
// The size of the array is deduced from its rows, here 2. Nothing ties the rows to the
// enumerators: a DataFormat added without a row here still compiles, but ValueOf could never
// return it and WordOf would give "c" for it.
inline constexpr std::array kFormats{Choice<DataFormat>{"c", DataFormat::C},
                                     Choice<DataFormat>{"bin", DataFormat::Bin}};

// --compress: how the frames of a header are coded.
inline constexpr std::array kCodings{Choice<FrameCoding>{"rle", FrameCoding::Rle},
                                     Choice<FrameCoding>{"delta", FrameCoding::Delta},
                                     Choice<FrameCoding>{"auto", FrameCoding::Auto}};

// The value of `word`, if the list holds it.
template <class T, std::size_t N> std::optional<T> ValueOf(const std::array<Choice<T>, N>& list, std::string_view word)
{
    // The comparison is of whole words and exact, with no folding of case and no prefixes: in
    // kColourNames "red" gives {0xFF, 0x00, 0x00}, while "Red" and "dark" match nothing. Should
    // two rows have the same word, the first one wins and the second can't be reached. The value
    // is returned as a copy, so the caller holds nothing that points into the table.
    for (const Choice<T>& choice : list)
        if (choice.word == word)
            return choice.value;
    // An unknown word is an ordinary result here and not an error, so the caller must test the
    // optional before using it and decide what to report. For colours this is also the answer to
    // the #RGB and #RRGGBB forms, which have no rows.
    return std::nullopt;
}

// The word of `value`.
template <class T, std::size_t N> std::string_view WordOf(const std::array<Choice<T>, N>& list, const T& value)
{
    // This needs an operator== for T, which ValueOf does not; TypeWords declares none here. Where
    // rows share a value the first one is returned, so a word need not survive the way to its
    // value and back: "cyan" and "aqua" both stand for {0x00, 0xFF, 0xFF}, and "aqua" stands
    // earlier in the list. Moving rows that share a value therefore changes the word that comes
    // out.
    for (const Choice<T>& choice : list)
        if (choice.value == value)
            return choice.word;
    // A value that no row holds gets the first row's word, so the caller can't tell a missing
    // value from the first one. It also means that the list must have at least one row, as front()
    // of an empty array is undefined.
    return list.front().word;
}

// The words with `between` between them, and `last` before the last one: "c|bin", "c or bin".
template <class T, std::size_t N>
std::string JoinedWords(const std::array<Choice<T>, N>& list, std::string_view between, std::string_view last = {})
{
    // The result is an owned string, since the joined text exists nowhere in the table for a view
    // to point at.
    std::string words;
    // The separator goes in front of each word, so none is left over at the end. The test for i ==
    // 0 must come first: in a list of one row that row is also the last, and would otherwise get
    // `last` in front of it. With ", " and " or ", kCodings takes "" before rle, ", " before delta
    // and, as 2 + 1 == 3, " or " before auto: "rle, delta or auto". An empty `last` counts as not
    // given, and `between` is used throughout. The views are made into strings because + does not
    // join a std::string and a string_view.
    for (std::size_t i = 0; i < N; ++i)
        words += std::string(i == 0 ? "" : i + 1 == N && !last.empty() ? last : between) + std::string(list[i].word);
    // Separators go in exactly as passed, so any spaces around them are the caller's to give: "|"
    // makes "rle|delta|auto" of kCodings. A list without rows gives an empty string.
    return words;
}
