#include "cli/command_line.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <exception>
#include <iostream>
#include <sys/stat.h>

#include "cli/atomic_file.h"
#include "cli/dot_picture.h"
#include "cli/options.h"
#include "cli/printable.h"
#include "cli/qt_bridge_loader.h"
#include "cli/stream_input.h"
#include "display/array_reader.h"
#include "display/encoder.h"
#include "display/preview.h"
#include "picture/conversion.h"
#include "picture/input_file.h"
#include "picture/picture_fault.h"
#include "picture/picture_loader.h"
#include "picture/view_geometry.h"

#ifndef VFDCONV_VERSION
#define VFDCONV_VERSION "0"
#endif

namespace {

// An array text is a few kilobytes; anything far larger is not one.
constexpr std::size_t kArrayTextLimit = std::size_t(4) << 20;

std::string InputName(const std::string& path) { return path == "-" ? "standard input" : path; }

// A file, or the command's standard input for "-".
// Standard input is read from its descriptor, which tells a closed input or
// a folder from an empty one; another stream (a test's) is read as a stream.
bool IsProcessInput(const std::string& path, const std::istream& in) { return path == "-" && &in == &std::cin; }

std::vector<std::uint8_t> ReadNamedInput(const std::string& path, std::istream& in, std::size_t limit,
                                         const FirstBytesCheck& check = {})
{
    if (path == "-" && !IsProcessInput(path, in))
        return ReadStream(in, limit, check);
    return ReadInput(path, limit, check);
}

// A file is read only as far as its picture is shown; standard input is read whole.
Picture LoadNamedPicture(const std::string& path, std::istream& in)
{
    const std::string name = InputName(path);
    if (path != "-" || IsProcessInput(path, in))
        return LoadPicture(path, name, kViewInterior, ReadThroughQtBridge);
    std::vector<std::uint8_t> bytes;
    try {
        bytes = ReadStream(in, kDecodeBudget, RefuseNonPicture);
    } catch (const InputError& error) {
        throw LoadError("Cannot load " + name + ": " + error.what());
    } catch (const PictureFault& fault) {
        throw LoadError("Cannot load " + name + ": " + fault.what());
    }
    return DecodePicture(bytes.data(), bytes.size(), name, kViewInterior, ReadThroughQtBridge);
}

DisplayImage ReadArrayFile(const std::string& path, std::istream& in)
{
    const std::string name = InputName(path);
    std::vector<std::uint8_t> bytes;
    try {
        bytes = ReadNamedInput(path, in, kArrayTextLimit);
    } catch (const InputError& error) {
        throw VfdError("Cannot read " + name + ": " + error.what());
    }
    try {
        return ReadDisplayArray(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    } catch (const ArrayFormatError& error) {
        throw VfdError(name + ": " + error.what());
    }
}

// The text or picture that the options ask for; throws on any failure, so
// nothing is written until it is complete.
std::string Produce(const Options& options, std::istream& in)
{
    if (options.mode == Options::Mode::Decode) {
        const DisplayImage image = ReadArrayFile(options.input, in);
        return options.preview ? PreviewText(image) : DotPicturePng(image);
    }
    const Picture picture = LoadNamedPicture(options.input, in);
    const DisplayImage image = EncodeDisplayImage(CapturePicture(picture, kDefaultButtonFace), options.lit);
    if (options.preview)
        return PreviewText(image);
    return FormatDisplayImage(image, options.name) + "\n";
}

// A write that fails (a full disk, a closed descriptor) is an error, not a
// silent success.
bool Deliver(std::ostream& out, const std::string& text, std::ostream& err, const char* what)
{
    errno = 0;
    out << text << std::flush;
    if (out)
        return true;
    // A reader that went away is no fault of ours: end quietly, as a filter does.
    if (errno != EPIPE)
        err << "vfdconv: " << what << ": " << (errno != 0 ? std::strerror(errno) : "write failed") << "\n";
    return false;
}

// Whether two names are one file (or one name for a file not made yet).
bool SameFile(const std::string& a, const std::string& b)
{
    struct stat first{}, second{};
    if (::stat(a.c_str(), &first) != 0 || ::stat(b.c_str(), &second) != 0)
        return a == b;
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

}  // namespace

int RunCommand(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err)
{
    Options options;
    try {
        options = ParseOptions(args);
        if (options.output && options.input != "-" && SameFile(options.input, *options.output))
            throw UsageError("-o names the input " + options.input);
    } catch (const UsageError& error) {
        err << "vfdconv: " << Printable(error.what()) << " (see vfdconv --help)\n";
        return 2;
    }
    if (options.mode == Options::Mode::Help)
        return Deliver(out, kUsageText, err, "standard output") ? 0 : 1;
    if (options.mode == Options::Mode::Version)
        return Deliver(out, "vfdconv " VFDCONV_VERSION "\n", err, "standard output") ? 0 : 1;
    std::string result;
    try {
        result = Produce(options, in);
        if (options.output) {
            WriteFileAtomically(*options.output, result);
            return 0;
        }
    } catch (const std::exception& error) {
        err << "vfdconv: " << Printable(error.what()) << "\n";
        return 1;
    }
    return Deliver(out, result, err, "standard output") ? 0 : 1;
}

int RunCommandLine(int argc, char** argv)
{
    // A file size limit makes a write fail with a message instead of killing us.
    std::signal(SIGXFSZ, SIG_IGN);
    return RunCommand(std::vector<std::string>(argv + 1, argv + argc), std::cin, std::cout, std::cerr);
}
