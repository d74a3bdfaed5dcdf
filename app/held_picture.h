#pragma once

#include <QString>
#include <cstdint>
#include <string>
#include <vector>

#include "command/options.h"
#include "display/strip.h"
#include "view/conversion.h"

// A picture the window converts again at each change of its settings: read whole once, when it
// is loaded, and converted from memory after that.
class HeldPicture {
public:
    // A picture that cannot be read or converted is refused as the load command refuses it.
    static HeldPicture Load(const QString& path);

    const QString& Path() const { return path_; }
    // The path as the command line takes it, and as messages name the picture.
    const std::string& Name() const { return name_; }
    ConversionResult Convert(const ConversionSettings& settings) const;
    // The frames of --scroll: the picture placed at its full width, through the display.
    std::vector<DisplayFrame> Scroll(const ConversionSettings& settings, ScrollTiming timing) const;
    // The window's own conversion of it, made at the load.
    const ConversionResult& Loaded() const { return loaded_; }
    const ViewImage& View() const { return *loaded_.view; }

private:
    QString path_;
    std::string name_;
    std::vector<std::uint8_t> bytes_;
    ConversionResult loaded_;
};

// The window's own conversion, which the load command has always made.
ConversionSettings WindowSettings();

// What the window shows for the settings' words: the options they give for the picture `name`
// (the views asked for, and without --background the window's own), the conversion and the text.
struct WindowConversion {
    Options options;
    ConversionResult result;
    std::string text;  // the code box: the command line's output without its last line feed
    std::vector<std::string> notes;
};

// The words parsed as the command line parses them for one picture, or for none with --text; the
// window makes the C array alone, so an option for another output is refused.
Options WindowOptions(const std::vector<std::string>& words, const std::string& name);
// The words' conversion of the picture held, or of --text's, which needs none.
WindowConversion ConvertHeld(const HeldPicture* picture, const std::vector<std::string>& words);
// Whether the words draw --text, which takes the place of a picture.
bool DrawsText(const std::vector<std::string>& words);
