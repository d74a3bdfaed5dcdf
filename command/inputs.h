#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "command/options.h"
#include "display/array_reader.h"
#include "display/encoder.h"
#include "view/conversion.h"

// How messages name an input.
std::string InputName(const std::string& path);

// The conversion of a picture file, or of standard input for "-": one
// frame, or with --frames every frame of an animated GIF or WebP, or with
// --scroll the frames of its strip. The conversion's notes, and for a
// picture larger than the display whose dots all come out the same, with no
// placement, a note of that, go to `err` unless --quiet.
ConversionResult ConvertPicture(const std::string& path, std::istream& in, std::ostream& err, const Options& options);

// The notes on a picture's conversion, each a line without the program's name; none with --quiet.
std::vector<std::string> ConversionNotes(const std::string& path, const ConversionResult& result,
                                         const Options& options);

// What a run converts, one entry a picture: its files, or "" for the one that --text draws.
std::vector<std::string> Pictures(const Options& options);

// The display bytes of the picture --text draws, through the same conversion as a picture file.
// A line wider than the display gets a note on `err` unless --quiet.
ConversionResult ConvertText(std::ostream& err, const Options& options);

// The characters a font table holds: of --chars, of --chars-file, or ASCII's space to tilde.
std::u32string TableCharacters(const Options& options, std::istream& in);
// The strip of --scroll or --strip: the picture placed at its full width, or --text's lines at the
// widest one's, between dark columns.
Strip StripOfPicture(const std::string& path, std::istream& in, std::ostream& err, const Options& options);

// The bytes of an array file, and its arrays: those of an array text, or the
// displays of a binary file.
std::vector<std::uint8_t> ReadArrayBytes(const std::string& path, std::istream& in);
std::vector<DisplayArray> ArraysIn(const std::string& path, const std::vector<std::uint8_t>& bytes);
std::vector<DisplayArray> ReadArrayInput(const std::string& path, std::istream& in);

// Every frame of the first array of an array input, with its delay: the text's NAME_delays_ms
// if it has one (refused if it holds another number of delays), else the default of --delay.
std::vector<DisplayFrame> ReadFramesInput(const std::string& path, std::istream& in);
