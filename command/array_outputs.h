#pragma once

#include <string>
#include <vector>

#include "command/options.h"
#include "display/encoder.h"
#include "output/header_file.h"
#include "view/conversion.h"

// What a conversion's options make of its frames, the same for the command line and the window.

// The program's version, as headers record it and --version prints it.
extern const char* const kProgramVersion;

// The array names: --name or logo for one picture (font for a font table), else each file's own.
std::vector<std::string> ArrayNames(const Options& options);
// The include guard is named after the header's file, or else its first array.
std::string GuardName(const Options& options, const std::vector<std::string>& names);
// A header's array of frames, coded as --compress asks; refused where the compiler could not hold it.
HeaderArray FramesArray(const std::string& name, std::vector<DisplayFrame> frames, const Options& options);
// The C text of one picture's frames.
std::string ArrayText(const std::vector<DisplayFrame>& frames, const std::string& name, const Options& options);
// What the header's comment says; `thresholds` are those --threshold auto chose.
HeaderFacts FactsOf(const Options& options, const std::vector<std::string>& names,
                    const std::vector<int>& thresholds = {});
// A macro of the same name would stand in for an array.
void CheckHeaderNames(const Options& options);

// For the window, which converts one picture itself: the array text that the command line writes
// for its frames with these options (without the last line feed), and the header of --header.
std::string PictureText(const Options& options, const std::vector<DisplayFrame>& frames);
std::string PictureHeader(const Options& options, const ConversionResult& result);
