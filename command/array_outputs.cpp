#include "command/array_outputs.h"

#include <algorithm>

#include "command/inputs.h"
#include "command/made_with.h"
#include "display/encoder.h"
#include "output/array_bounds.h"
#include "output/c_names.h"
#include "output/header_file.h"

#ifndef VFDCONV_VERSION
#define VFDCONV_VERSION "0"
#endif

const char* const kProgramVersion = VFDCONV_VERSION;

// The array names: --name or logo for one picture (font for a font table), else each file's own.
std::vector<std::string> ArrayNames(const Options& options)
{
    if (options.kind == Options::Kind::FontTable || options.kind == Options::Kind::FontTableAndSource)
        return {options.name.value_or("font")};
    if (Pictures(options).size() == 1)
        return {options.name.value_or("logo")};
    std::vector<std::string> names;
    for (std::size_t i = 0; i < options.inputs.size(); ++i) {
        const std::string& input = options.inputs[i];
        names.push_back(input == "-" ? "standard_input" : IdentifierFromFileName(input));
        for (std::size_t j = 0; j < i; ++j)
            if (names[j] == names[i])
                throw UsageError("'" + options.inputs[j] + "' and '" + input + "' would both be named " + names[i]);
    }
    return names;
}

// The include guard is named after the header's file, or else its first array.
std::string GuardName(const Options& options, const std::vector<std::string>& names)
{
    return options.output ? *options.output : names.front();
}

// A header's array of frames, coded as --compress asks; refused where the compiler could not hold it.
HeaderArray FramesArray(const std::string& name, std::vector<DisplayFrame> frames, const Options& options)
{
    HeaderArray array{name, std::move(frames), options.Animated()};
    if (options.compress) {
        std::vector<DisplayImage> images;
        for (const DisplayFrame& frame : array.frames)
            images.push_back(frame.image);
        array.coded = EncodeFrames(images, *options.compress);
        CheckArrayFits(options.type, name + std::string(kCodedSuffix), array.coded->bytes.size(), "use fewer frames");
    } else {
        CheckArrayFits(options.type, name, array.frames.size() * kDisplayBytes, "use --compress");
    }
    return array;
}

std::string ArrayText(const std::vector<DisplayFrame>& frames, const std::string& name, const Options& options)
{
    CheckArrayFits(options.type, name, frames.size() * kDisplayBytes, "use --compress with --header");
    if (options.Animated())
        return FormatDisplayFrames(frames, name, options.type);
    return FormatDisplayImage(frames.front().image, name, options.type);
}

// What the header's comment says; `thresholds` are those --threshold auto chose.
HeaderFacts FactsOf(const Options& options, const std::vector<std::string>& names, const std::vector<int>& thresholds)
{
    return {PictureNames(options), MadeWith(options, thresholds), GuardName(options, names), options.type,
            kProgramVersion,       HeaderAttribute(options)};
}

// A macro of the same name would stand in for an array.
void CheckHeaderNames(const Options& options)
{
    const std::vector<std::string> names = ArrayNames(options);
    const std::vector<std::string> macros
        = HeaderMacros(names, options.Animated(), GuardName(options, names), options.compress.has_value());
    for (const std::string& name : names)
        if (std::find(macros.begin(), macros.end(), name) != macros.end())
            throw UsageError("the array " + name + " would have the name of a macro of the header");
}

std::string PictureText(const Options& options, const std::vector<DisplayFrame>& frames)
{
    return ArrayText(frames, ArrayNames(options).front(), options);
}

std::string PictureHeader(const Options& options, const ConversionResult& result)
{
    CheckHeaderNames(options);
    const std::vector<std::string> names = ArrayNames(options);
    std::vector<int> thresholds;
    if (result.threshold)
        thresholds.push_back(*result.threshold);
    return HeaderFile({{names.front(), result.frames, options.Animated()}}, FactsOf(options, names, thresholds));
}
