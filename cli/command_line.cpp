#include "cli/command_line.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <exception>
#include <iostream>
#include <sys/stat.h>
#include <unistd.h>

#include "cli/exit_status.h"
#include "cli/inputs.h"
#include "cli/made_with.h"
#include "cli/options.h"
#include "cli/usage_text.h"
#include "display/encoder.h"
#include "display/preview.h"
#include "output/atomic_file.h"
#include "output/dot_picture.h"
#include "output/header_file.h"

#ifndef VFDCONV_VERSION
#define VFDCONV_VERSION "0"
#endif

namespace {

// Dots are counted as people count them.
std::string WithThousands(int value)
{
    const std::string digits = std::to_string(value);
    std::string grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped += ',';
        grouped += digits[i];
    }
    return grouped;
}

// The array names: --name or logo for one picture, else each file's own.
std::vector<std::string> ArrayNames(const Options& options)
{
    if (options.inputs.size() == 1)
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

std::string ArrayText(const std::vector<DisplayFrame>& frames, const std::string& name, const Options& options)
{
    if (options.frames)
        return FormatDisplayFrames(frames, name, options.type);
    return FormatDisplayImage(frames.front().image, name, options.type);
}

// Where two displays differ, as one line; empty when they are the same.
std::string Difference(const DisplayImage& want, const DisplayImage& have)
{
    int count = 0, firstRow = 0, firstColumn = 0;
    for (int row = 1; row <= kDisplayRows; ++row)
        for (int column = 0; column < kDisplayColumns; ++column)
            if (DotIsLit(want, row, column) != DotIsLit(have, row, column) && count++ == 0) {
                firstRow = row;
                firstColumn = column;
            }
    if (count == 0)
        return {};
    return WithThousands(count) + " of " + WithThousands(kDisplayColumns * kDisplayRows)
        + " dots differ from %s (first at column " + std::to_string(firstColumn) + ", row " + std::to_string(firstRow)
        + ")";
}

// --check: where the array file differs from what each picture gives, a line for each picture that differs.
std::vector<std::string> CheckArrays(const Options& options, std::istream& in, std::ostream& err)
{
    const std::vector<DisplayArray> arrays = ReadArrayInput(options.check, in);
    const std::vector<std::string> names = ArrayNames(options);
    std::vector<std::string> report;
    for (std::size_t i = 0; i < options.inputs.size(); ++i) {
        const std::string& picture = options.inputs[i];
        const std::vector<DisplayFrame> frames = ConvertPicture(picture, in, err, options);
        // With one array it is the one; with several, the one of the picture's name.
        const DisplayArray* array = arrays.size() == 1 ? &arrays.front() : nullptr;
        const std::string fileName = picture == "-" ? names[i] : IdentifierFromFileName(picture);
        for (const DisplayArray& candidate : arrays)
            if (array == nullptr && (candidate.name == names[i] || (!options.name && candidate.name == fileName)))
                array = &candidate;
        const std::string where = InputName(options.check) + ": ";
        if (array == nullptr) {
            report.push_back(where + "no array named " + names[i]);
            continue;
        }
        if (array->frames.size() != frames.size()) {
            report.push_back(where + std::to_string(array->frames.size()) + " frames, " + InputName(picture) + " gives "
                             + std::to_string(frames.size()));
            continue;
        }
        for (std::size_t f = 0; f < frames.size(); ++f) {
            std::string line = Difference(frames[f].image, array->frames[f]);
            if (line.empty())
                continue;
            line.replace(line.find("%s"), 2, InputName(picture));
            if (frames.size() > 1)
                line = "frame " + std::to_string(f + 1) + ": " + line;
            report.push_back(where + line);
            break;
        }
    }
    return report;
}

// The text or picture that the options ask for; throws on any failure, so
// nothing is written until it is complete.
std::string Produce(const Options& options, std::istream& in, std::ostream& err)
{
    if (options.mode == Options::Mode::Decode) {
        const std::vector<DisplayArray> arrays = ReadArrayInput(options.inputs.front(), in);
        const DisplayImage& image = arrays.front().frames.front();
        return options.preview ? PreviewText(image) : DotPicturePng(image);
    }
    const std::vector<std::string> names = ArrayNames(options);
    std::string text;
    for (std::size_t i = 0; i < options.inputs.size(); ++i) {
        const std::vector<DisplayFrame> frames = ConvertPicture(options.inputs[i], in, err, options);
        if (options.format == Options::Format::Bin) {
            for (const DisplayFrame& frame : frames)
                text.append(frame.image.begin(), frame.image.end());
        } else if (options.preview && options.output) {
            return DotMatrixPng(frames.front().image);
        } else if (options.preview) {
            for (const DisplayFrame& frame : frames)
                text += (text.empty() ? "" : "\n") + PreviewText(frame.image);
        } else {
            text += (text.empty() ? "" : "\n\n") + ArrayText(frames, names[i], options);
        }
    }
    if (options.format == Options::Format::Bin || options.preview)
        return text;
    if (options.header) {
        HeaderFacts facts{{}, MadeWith(options), options.output ? *options.output : names.front(), options.type};
        for (const std::string& input : options.inputs)
            facts.pictures.push_back(InputName(input));
        return HeaderFile(text, facts);
    }
    return text + "\n";
}

// Standard output's reader went away: no fault of ours, so the run ends quietly, as a filter does.
class ReaderGone : public WriteError {
public:
    ReaderGone() : WriteError("standard output: its reader went away") { }
};

// A write that fails (a full disk, a closed descriptor) is an error, not a
// silent success.
void Deliver(std::ostream& out, const std::string& text)
{
    errno = 0;
    out << text << std::flush;
    if (out)
        return;
    if (errno == EPIPE)
        throw ReaderGone();
    throw WriteError(std::string("standard output: ") + (errno != 0 ? std::strerror(errno) : "write failed"));
}

// Whether two names are one file (or one name for a file not made yet).
bool SameFile(const std::string& a, const std::string& b)
{
    struct stat first {
    }, second{};
    if (::stat(a.c_str(), &first) != 0 || ::stat(b.c_str(), &second) != 0)
        return a == b;
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

// The options, and the faults of usage that only the whole command shows.
Options CheckedOptions(const std::vector<std::string>& args, const std::ostream& out)
{
    Options options = ParseOptions(args);
    for (const std::string& input : options.inputs)
        if (options.output && input != "-" && SameFile(input, *options.output))
            throw UsageError("-o names the input " + input);
    if (options.mode == Options::Mode::Convert || options.mode == Options::Mode::Check)
        ArrayNames(options);  // names that clash are a usage error
    if (options.format == Options::Format::Bin && !options.output && &out == &std::cout && ::isatty(STDOUT_FILENO))
        throw UsageError("--format bin does not write to a terminal: use -o FILE or a redirection");
    return options;
}

// Does what the options ask; every failure is thrown, and a difference that --check finds is told here.
int Run(const Options& options, std::istream& in, std::ostream& out, std::ostream& err)
{
    switch (options.mode) {
    case Options::Mode::Help: Deliver(out, UsageText()); return kExitDone;
    case Options::Mode::Version: Deliver(out, "vfdconv " VFDCONV_VERSION "\n"); return kExitDone;
    case Options::Mode::Check: {
        const std::vector<std::string> differences = CheckArrays(options, in, err);
        for (const std::string& difference : differences)
            ReportError(err, VfdError(difference, ErrorKind::Mismatch));
        return differences.empty() ? kExitDone : ExitStatus(ErrorKind::Mismatch);
    }
    case Options::Mode::Convert:
    case Options::Mode::Decode: break;
    }
    const std::string result = Produce(options, in, err);
    if (options.output)
        WriteFileAtomically(*options.output, result);
    else
        Deliver(out, result);
    return kExitDone;
}

}  // namespace

int RunCommand(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err)
{
    try {
        return Run(CheckedOptions(args, out), in, out, err);
    } catch (const ReaderGone& gone) {
        return ExitStatus(gone.Kind());
    } catch (const VfdError& error) {
        ReportError(err, error);
        return ExitStatus(error.Kind());
    } catch (const std::exception& error) {
        ReportError(err, VfdError(error.what(), ErrorKind::Internal));
        return ExitStatus(ErrorKind::Internal);
    }
}

int RunCommandLine(int argc, char** argv)
{
    // A file size limit makes a write fail with a message instead of killing us.
    std::signal(SIGXFSZ, SIG_IGN);
    return RunCommand(std::vector<std::string>(argv + 1, argv + argc), std::cin, std::cout, std::cerr);
}
