#include "cli/command_line.h"

#include <exception>
#include <iostream>

#include "app/headless_conversion.h"
#include "capture/pixel_buffer.h"
#include "cli/atomic_file.h"
#include "cli/options.h"
#include "display/array_reader.h"
#include "display/encoder.h"
#include "display/preview.h"

#ifndef VFDCONV_VERSION
#define VFDCONV_VERSION "0"
#endif

namespace {

// The text or picture that the options ask for; throws on any failure, so
// nothing is written until it is complete.
std::string Produce(const Options& options, std::istream& in)
{
    if (options.mode == Options::Mode::Decode) {
        const std::string text = ReadWholeFile(options.input, in);
        const std::string name = options.input == "-" ? "standard input" : options.input;
        DisplayImage image{};
        try {
            image = ReadDisplayArray(text);
        } catch (const ArrayFormatError& error) {
            throw VfdError(name + ": " + error.what());
        }
        return options.preview ? PreviewText(image) : DotPicturePng(image);
    }

    if (options.input == "-")
        CapturePictureData(ReadWholeFile("-", in), "standard input");
    else
        CapturePictureFile(options.input);
    const DisplayImage image = EncodeDisplayImage(Module1::CapturedPixels(), options.lit);
    if (options.preview)
        return PreviewText(image);
    return FormatDisplayImage(image, options.name) + "\n";
}

}  // namespace

int RunCommand(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err)
{
    Options options;
    try {
        options = ParseOptions(args);
    } catch (const UsageError& error) {
        err << "vfdconv: " << error.what() << " (see vfdconv --help)\n";
        return 2;
    }
    if (options.mode == Options::Mode::Help) {
        out << kUsageText;
        return 0;
    }
    if (options.mode == Options::Mode::Version) {
        out << "vfdconv " VFDCONV_VERSION "\n";
        return 0;
    }
    try {
        const std::string result = Produce(options, in);
        if (options.output)
            WriteFileAtomically(*options.output, result);
        else
            out << result << std::flush;
        return 0;
    } catch (const std::exception& error) {
        err << "vfdconv: " << error.what() << "\n";
        return 1;
    }
}

int RunCommandLine(int argc, char** argv)
{
    const HeadlessApplication app(argc > 0 ? argv[0] : nullptr);
    return RunCommand(std::vector<std::string>(argv + 1, argv + argc), std::cin, std::cout, std::cerr);
}
