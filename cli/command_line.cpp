#include "cli/command_line.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <exception>
#include <iostream>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

#include "base/printable.h"
#include "cli/usage_text.h"
#include "cli/watch.h"
#include "command/array_outputs.h"
#include "command/exit_status.h"
#include "command/inputs.h"
#include "command/made_with.h"
#include "command/options.h"
#include "command/text_font.h"
#include "display/encoder.h"
#include "display/preview.h"
#include "input/memory_fault.h"
#include "output/array_bounds.h"
#include "output/atomic_file.h"
#include "output/c_names.h"
#include "output/dot_picture.h"
#include "output/font_table.h"
#include "output/gif_writer.h"
#include "output/header_file.h"
#include "output/strip_header.h"
#include "view/settings_words.h"

namespace {

// How a message names a picture of the run.
std::string PictureName(const std::string& picture, const Options& options)
{
    return options.text ? "the text" : InputName(picture);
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
    return WithThousands(count) + " of " + WithThousands(kDisplayDots) + " dots differ from %s (first at column "
        + std::to_string(firstColumn) + ", row " + std::to_string(firstRow) + ")";
}

// The array that --check compares a picture with: for one picture, a single array whatever its name unless --name
// names it; else the one of --name, or of the picture's file name, or of the name it is given in a run.
const DisplayArray* ArrayOf(const std::vector<DisplayArray>& arrays, const std::string& name,
                            const std::string& fileName, const Options& options)
{
    if (Pictures(options).size() == 1 && arrays.size() == 1
        && (!options.name || arrays.front().name.empty() || arrays.front().name == name))
        return &arrays.front();
    // The file's own name first: among several arrays "logo" is most likely another picture's.
    for (const std::string& wanted : {options.name ? name : fileName, name})
        for (const DisplayArray& candidate : arrays)
            if (candidate.name == wanted)
                return &candidate;
    return nullptr;
}

// Where a header's recorded picture is: beside the header, else in the first --search folder that holds it.
std::string FoundPicture(const std::string& recorded, const Options& options)
{
    const std::string& header = *options.check;
    // A header names its pictures by file name alone, "./" before one that would read as an
    // option: a name with folders in it is none it wrote, and is not followed.
    const std::string picture = recorded.rfind("./", 0) == 0 ? recorded.substr(2) : recorded;
    if (picture.empty() || picture == "." || picture == ".." || picture.find('/') != std::string::npos)
        throw VfdError(InputName(header) + ": the recorded picture " + recorded
                           + " is no file name, as a header made by --header records them",
                       ErrorKind::Damaged);
    const std::size_t slash = header.rfind('/');
    const std::string beside = slash == std::string::npos ? "" : header.substr(0, slash + 1);
    std::vector<std::string> folders{beside};
    folders.insert(folders.end(), options.search.begin(), options.search.end());
    std::string looked;
    for (const std::string& folder : folders) {
        const std::string joined = folder.empty() || folder.back() == '/' ? folder : folder + "/";
        struct stat status { };
        if (::stat((joined + picture).c_str(), &status) == 0 && S_ISREG(status.st_mode))
            return joined + picture;
        looked += (looked.empty() ? "" : ", ") + (joined.empty() ? std::string("./") : joined);
    }
    throw VfdError(InputName(header) + ": the recorded picture " + picture + " is not found (looked in " + looked + ")",
                   ErrorKind::Unreadable);
}

// What --check converts: the command's own pictures and options, or those the header records.
// The recorded options count unless the command gives options that shape the dots; the
// recorded pictures when the command names none. `recordedWords` are the dot-shaping options
// taken from the header, said when dots differ.
Options CheckedAgainst(const Options& options, const std::vector<std::uint8_t>& bytes,
                       std::vector<std::string>& recordedWords)
{
    const std::optional<RecordedCommand> recorded
        = RecordedIn(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    // What the header holds is an input, so its faults are the input's (exit 1), not the command's.
    const std::string where = InputName(*options.check) + ": ";
    if (!recorded) {
        // Without a record there is nothing to check against: the command's own refusal, as before.
        if (options.inputs.empty() && !options.text)
            throw UsageError("no picture named");
        return options;
    }
    // A text, like a picture, is what the options are applied to.
    const bool given = !options.inputs.empty() || options.text;
    const bool shaped = !SettingsArguments(options.settings).empty() || options.scroll;
    if (shaped && given)
        return options;
    const std::vector<std::string>& pictures = options.inputs.empty() ? recorded->pictures : options.inputs;
    std::vector<std::string> words = recorded->options;
    words.push_back("--");
    words.insert(words.end(), pictures.begin(), pictures.end());
    const std::string notOurs = where + "its recorded options are not those of this vfdconv "
        + std::string(kProgramVersion) + " (it records " + recorded->version + "): ";
    Options made;
    try {
        made = ParseOptions(words);
    } catch (const UsageError& error) {
        // Options such as --compress are taken by a --header run alone, which the record is of.
        std::vector<std::string> asHeader{"--header"};
        asHeader.insert(asHeader.end(), words.begin(), words.end());
        try {
            made = ParseOptions(asHeader);
        } catch (const UsageError&) {
            throw VfdError(notOurs + error.what(), ErrorKind::Damaged);
        }
        if (made.kind != Options::Kind::Header)
            throw VfdError(notOurs + error.what(), ErrorKind::Damaged);
        made.kind = Options::Kind::CText;
    }
    // What --header records is a conversion's options; any other kind of run is none of them.
    if (made.kind != Options::Kind::CText || made.output || made.inputs != pictures)
        throw VfdError(notOurs + ShellCommand(recorded->options) + " is not a conversion", ErrorKind::Damaged);
    Options checked = options;
    checked.inputs.clear();
    for (const std::string& picture : pictures)
        checked.inputs.push_back(options.inputs.empty() ? FoundPicture(picture, options) : picture);
    if (!shaped) {
        checked.settings = made.settings;
        checked.settings.limits = options.settings.limits;
        checked.settings.readers = options.settings.readers;
        checked.scroll = made.scroll;
        // The text's own options, where the command does not give them.
        const TextStyle plain;
        if (options.textStyle.align == plain.align && options.textStyle.kerning == plain.kerning)
            checked.textStyle = made.textStyle;
        if (!checked.font)
            checked.font = made.font;
        if (!checked.fontSize)
            checked.fontSize = made.fontSize;
        recordedWords = SettingsArguments(made.settings);
        if (made.scroll) {
            recordedWords.push_back("--scroll");
            if (made.scroll->step != ScrollTiming{}.step)
                recordedWords.insert(recordedWords.end(), {"--step", std::to_string(made.scroll->step)});
        }
    }
    if (!checked.name)
        checked.name = made.name;
    if (!checked.text)
        checked.text = made.text;
    return checked;
}

// --check: where the array file differs from what the pictures give, a line for each fault.
std::vector<std::string> CheckArrays(const Options& given, std::istream& in, std::ostream& err)
{
    const std::vector<std::uint8_t> bytes = ReadArrayBytes(*given.check, in);
    const std::vector<DisplayArray> arrays = ArraysIn(*given.check, bytes);
    std::vector<std::string> recordedWords;
    const Options options = CheckedAgainst(given, bytes, recordedWords);
    const std::vector<std::string> names = ArrayNames(options);
    const std::string where = InputName(*options.check) + ": ";
    const std::string with = recordedWords.empty() ? "" : " with " + ShellCommand(recordedWords);
    std::vector<std::string> report;
    // A picture dropped from the command or an array left in the file is a fault too.
    if (options.inputs.size() > 1 && arrays.size() != options.inputs.size())
        report.push_back(where + std::to_string(arrays.size()) + " arrays for " + std::to_string(options.inputs.size())
                         + " pictures");
    const std::vector<std::string> pictures = Pictures(options);
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        const std::string& picture = pictures[i];
        const std::vector<DisplayFrame> frames = ConvertPicture(picture, in, err, options).frames;
        const std::string fileName = picture == "-" || options.text ? names[i] : IdentifierFromFileName(picture);
        const DisplayArray* array = ArrayOf(arrays, names[i], fileName, options);
        if (array == nullptr) {
            report.push_back(where + "no array named " + names[i]);
            continue;
        }
        if (array->frames.size() != frames.size()) {
            report.push_back(where + std::to_string(array->frames.size()) + " frames, " + PictureName(picture, options)
                             + " gives " + std::to_string(frames.size()));
            continue;
        }
        for (std::size_t f = 0; f < frames.size(); ++f) {
            std::string line = Difference(frames[f].image, array->frames[f]);
            if (line.empty())
                continue;
            line.replace(line.find("%s"), 2, PictureName(picture, options) + with);
            if (frames.size() > 1)
                line = "frame " + std::to_string(f + 1) + ": " + line;
            report.push_back(where + line);
            break;
        }
    }
    return report;
}

// The text or picture that the options ask for, and with --source the
// definitions beside it; throws on any failure, so nothing is written until
// it is complete.
struct Product {
    std::string text, source;
};

// --font-table: the header, or the header and its source.
Product ProduceFontTable(const Options& options, const std::string& name, std::istream& in, std::ostream& err)
{
    const FontFace font = TextFont(options, TableCharacters(options, in), 1, err);
    const HeaderFacts facts{{font.name},  MadeWith(options), GuardName(options, {name}),
                            options.type, kProgramVersion,   HeaderAttribute(options)};
    if (options.kind == Options::Kind::FontTable)
        return {FontTableHeader({name, &font}, facts), {}};
    const std::string& header = *options.output;
    const HeaderAndSource both = FontTableWithSource({name, &font}, facts, header.substr(header.rfind('/') + 1));
    return {both.header, both.source};
}

// --strip: the strip and NAME_window, in the header or with --source beside it.
Product ProduceStrip(const Options& options, std::istream& in, std::ostream& err)
{
    const std::vector<std::string> names = ArrayNames(options);
    const StripArray array{names.front(), StripOfPicture(Pictures(options).front(), in, err, options), *options.scroll};
    if (options.kind == Options::Kind::Header)
        return {StripHeaderFile(array, FactsOf(options, names)), {}};
    const std::string& header = *options.output;
    const HeaderAndSource both
        = StripHeaderWithSource(array, FactsOf(options, names), header.substr(header.rfind('/') + 1));
    return {both.header, both.source};
}

// The font that numbers a contact sheet's frames, loaded only when there are frames to number.
FontFace SheetDigits(const std::vector<DisplayFrame>& frames, const Options& options)
{
    return frames.size() > 1 ? FrameNumberFont(options) : FontFace{};
}

Product Produce(const Options& options, std::istream& in, std::ostream& err)
{
    using Kind = Options::Kind;
    if (options.strip)
        return ProduceStrip(options, in, err);
    if (options.kind == Kind::Decode) {
        // Every frame of the first array, drawn as a picture of the frames or printed one after another.
        const std::vector<DisplayFrame> frames = ReadFramesInput(options.inputs.front(), in);
        const int most = kDefaultLimits.previewFrames;
        if (options.output && options.output->ends_with(".gif"))
            return {AnimatedDotMatrixGif(frames, most), {}};
        if (options.output)
            return {ContactSheetPng(frames, FrameDrawing::Dots, most, SheetDigits(frames, options)), {}};
        std::string text;
        for (const DisplayFrame& frame : frames)
            text += (text.empty() ? "" : "\n") + PreviewText(frame.image, options.previewStyle);
        return {text, {}};
    }
    const std::vector<std::string> names = ArrayNames(options);
    if (options.kind == Kind::FontTable || options.kind == Kind::FontTableAndSource)
        return ProduceFontTable(options, names.front(), in, err);
    std::string text;
    std::vector<HeaderArray> arrays;
    const std::vector<std::string> pictures = Pictures(options);
    std::vector<int> thresholds;
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        ConversionResult result = ConvertPicture(pictures[i], in, err, options);
        if (result.threshold)
            thresholds.push_back(*result.threshold);
        std::vector<DisplayFrame> frames = std::move(result.frames);
        switch (options.kind) {
        case Kind::Binary:
            for (const DisplayFrame& frame : frames)
                text.append(frame.image.begin(), frame.image.end());
            break;
        case Kind::PreviewPng:
            if (options.Animated())
                return {ContactSheetPng(frames, FrameDrawing::DotMatrix, kDefaultLimits.previewFrames,
                                        SheetDigits(frames, options)),
                        {}};
            return {DotMatrixPng(frames.front().image), {}};
        case Kind::PreviewGif: return {AnimatedDotMatrixGif(frames, kDefaultLimits.previewFrames), {}};
        case Kind::PreviewText:
            for (const DisplayFrame& frame : frames)
                text += (text.empty() ? "" : "\n") + PreviewText(frame.image, options.previewStyle);
            break;
        case Kind::Header:
        case Kind::HeaderAndSource: arrays.push_back(FramesArray(names[i], std::move(frames), options)); break;
        case Kind::CText: text += (text.empty() ? "" : "\n\n") + ArrayText(frames, names[i], options); break;
        case Kind::Help:
        case Kind::Version:
        case Kind::Decode:
        case Kind::Check:
        case Kind::FontTable:
        case Kind::FontTableAndSource: break;  // not a conversion's output
        }
    }
    if (options.kind == Kind::CText)
        return {text + "\n", {}};
    if (!options.IsHeader())
        return {text, {}};
    const HeaderFacts facts = FactsOf(options, names, thresholds);
    if (options.kind == Kind::Header)
        return {HeaderFile(arrays, facts), {}};
    const std::string& header = *options.output;
    const HeaderAndSource both = HeaderWithSource(arrays, facts, header.substr(header.rfind('/') + 1));
    return {both.header, both.source};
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

// Whether two names that may not exist yet would be one file: the same name in one folder, or one file.
bool SameTarget(const std::string& a, const std::string& b)
{
    const auto folder = [](const std::string& path) {
        const std::size_t slash = path.rfind('/');
        return slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
    };
    const auto base = [](const std::string& path) { return path.substr(path.rfind('/') + 1); };
    return SameFile(a, b) || (base(a) == base(b) && SameFile(folder(a), folder(b)));
}

// The options, and the faults of usage that only the whole command shows.
Options CheckedOptions(const std::vector<std::string>& args, const std::ostream& out)
{
    Options options = ParseOptions(args);
    for (const std::string& input : options.inputs) {
        if (options.output && input != "-" && SameFile(input, *options.output))
            throw UsageError("-o names the input " + input);
        if (options.source && input != "-" && SameFile(input, *options.source))
            throw UsageError("--source names the input " + input);
    }
    if (options.source) {
        // A link is followed first: a name that points at the other is that file, made yet or not.
        if (SameTarget(WrittenName(*options.source), WrittenName(*options.output)))
            throw UsageError("--source names the same file as -o");
        for (const std::string* path : {&*options.output, &*options.source})
            if (WritesInPlace(*path))
                throw UsageError("-o and --source write both files or neither, and " + *path + " is a device or FIFO");
    }
    if (options.kind != Options::Kind::Help && options.kind != Options::Kind::Version
        && options.kind != Options::Kind::Decode)
        ArrayNames(options);  // names that clash are a usage error
    if (options.IsHeader())
        CheckHeaderNames(options);
    if (options.kind == Options::Kind::Binary && !options.output && &out == &std::cout && ::isatty(STDOUT_FILENO))
        throw UsageError("--format bin does not write to a terminal: use -o FILE or a redirection");
    return options;
}

// Does what the options ask; every failure is thrown, and a difference that --check finds is told here.
int Run(const Options& options, std::istream& in, std::ostream& out, std::ostream& err)
{
    if (options.kind == Options::Kind::Help || options.kind == Options::Kind::Version) {
        Deliver(out,
                options.kind == Options::Kind::Help ? UsageText() : "vfdconv " + std::string(kProgramVersion) + "\n");
        return kExitDone;
    }
    if (options.kind == Options::Kind::Check) {
        const std::vector<std::string> differences = CheckArrays(options, in, err);
        for (const std::string& difference : differences)
            ReportError(err, VfdError(difference, ErrorKind::Mismatch));
        return differences.empty() ? kExitDone : ExitStatus(ErrorKind::Mismatch);
    }
    // Writes what the options ask for: both files of --source, or the one.
    const auto write = [&] {
        const Product result = Produce(options, in, err);
        if (options.kind == Options::Kind::HeaderAndSource || options.kind == Options::Kind::FontTableAndSource) {
            const std::array<FileToWrite, 2> both{FileToWrite{*options.output, result.text},
                                                  FileToWrite{*options.source, result.source}};
            WriteFilesAtomically(both);
        } else if (options.output) {
            WriteFileAtomically(*options.output, result.text);
        } else {
            Deliver(out, result.text);
        }
    };
    if (options.watch)
        return WatchPictures(options.inputs, *options.output, write, out, err);
    write();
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
    } catch (const std::bad_alloc&) {
        const VfdError error(NotEnoughMemory("the pictures and what is made of them take more memory"),
                             ErrorKind::TooLarge);
        ReportError(err, error);
        return ExitStatus(error.Kind());
    } catch (const std::exception& error) {
        ReportError(err, VfdError(error.what(), ErrorKind::Internal));
        return ExitStatus(ErrorKind::Internal);
    } catch (...) {
        ReportError(err, VfdError("the run failed for a reason it does not name", ErrorKind::Internal));
        return ExitStatus(ErrorKind::Internal);
    }
}

int RunCommandLine(int argc, char** argv)
{
    // A file size limit makes a write fail with a message instead of killing us.
    std::signal(SIGXFSZ, SIG_IGN);
    return RunCommand(std::vector<std::string>(argv + 1, argv + argc), std::cin, std::cout, std::cerr);
}
