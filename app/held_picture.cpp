#include "app/held_picture.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <sstream>

#include "app/picture_view.h"
#include "command/array_outputs.h"
#include "command/inputs.h"
#include "input/input_file.h"
#include "input/picture_loader.h"
#include "view/strip_source.h"

HeldPicture HeldPicture::Load(const QString& path)
{
    HeldPicture picture;
    picture.path_ = path;
    // The path goes to the system as the bytes it names, whatever their encoding; "-" would be
    // standard input.
    const std::string file = path == QStringLiteral("-") ? "./-" : QFile::encodeName(path).toStdString();
    picture.name_ = QDir::toNativeSeparators(path).toStdString();
    try {
        picture.bytes_ = ReadInput(file, WindowSettings().limits.decodeBudget);
    } catch (const InputError& error) {
        // The readers' own refusal where they have one (an empty file, one too large), as the load
        // command has always said it.
        ::Convert({file, picture.name_}, WindowSettings());
        throw LoadError(Refusal(picture.name_, "cannot load", error.what()), error.Kind());
    }
    // Converted once as the window always has, so that what the readers refuse is refused here.
    picture.loaded_ = picture.Convert(WindowSettings());
    return picture;
}

ConversionResult HeldPicture::Convert(const ConversionSettings& settings) const
{
    MemorySource source(bytes_.data(), bytes_.size());
    return ::Convert({source, name_}, settings);
}

std::vector<DisplayFrame> HeldPicture::Scroll(const ConversionSettings& settings, ScrollTiming timing) const
{
    MemorySource source(bytes_.data(), bytes_.size());
    return ScrollFrames(MakeStrip(PictureStrip({source, name_}, settings).Dots()), timing);
}

ConversionSettings WindowSettings()
{
    ConversionSettings settings;
    settings.background = ButtonFace();
    settings.view = true;
    return settings;
}

bool DrawsText(const std::vector<std::string>& words)
{
    return std::any_of(words.begin(), words.end(),
                       [](const std::string& word) { return word == "--text" || word.rfind("--text=", 0) == 0; });
}

Options WindowOptions(const std::vector<std::string>& words, const std::string& name)
{
    std::vector<std::string> args = words;
    if (!DrawsText(words))
        args.insert(args.end(), {"--", name});
    Options options = ParseOptions(args);
    if (options.kind != Options::Kind::CText)
        throw UsageError("the window shows the C array: it takes the options that make it, not those of other outputs");
    const bool background = std::any_of(words.begin(), words.end(), [](const std::string& word) {
        return word == "--background" || word.rfind("--background=", 0) == 0;
    });
    if (!background)
        options.settings.background = WindowSettings().background;
    options.settings.view = true;
    return options;
}

WindowConversion ConvertHeld(const HeldPicture* picture, const std::vector<std::string>& words)
{
    if (DrawsText(words)) {
        // The command line's own conversion of the text, with its notes.
        WindowConversion conversion{WindowOptions(words, ""), {}, {}, {}};
        std::istringstream none;
        std::ostringstream notes;
        conversion.result = ConvertPicture("", none, notes, conversion.options);
        conversion.text = PictureText(conversion.options, conversion.result.frames);
        std::istringstream lines(notes.str());
        for (std::string line; std::getline(lines, line);)
            conversion.notes.push_back(line.rfind("vfdconv: ", 0) == 0 ? line.substr(9) : line);
        return conversion;
    }
    if (picture == nullptr)
        throw UsageError("no picture is loaded: load one, or give a text");
    WindowConversion conversion{WindowOptions(words, picture->Name()), {}, {}, {}};
    const Options& options = conversion.options;
    // No words is the window's own conversion, which the load made.
    if (options.scroll)
        conversion.result.frames = picture->Scroll(options.settings, *options.scroll);
    else
        conversion.result = words.empty() ? picture->Loaded() : picture->Convert(options.settings);
    conversion.text = PictureText(options, conversion.result.frames);
    conversion.notes = ConversionNotes(picture->Name(), conversion.result, options);
    return conversion;
}
