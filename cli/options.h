#pragma once

#include "base/errors.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "display/display_geometry.h"
#include "output/c_names.h"
#include "view/dither.h"
#include "view/placement.h"
#include "view/tone.h"
#include "view/view_composition.h"

struct Options {
    enum class Mode { Convert, Decode, Check, Help, Version };
    enum class Format { C, Bin };
    Mode mode = Mode::Convert;
    std::vector<std::string> inputs;  // pictures, or the array text of --decode; "-" is standard input
    std::optional<std::string> output;  // -o FILE
    std::optional<std::string> name;  // --name
    std::optional<std::string> source;  // --source FILE.c
    std::optional<std::string> check;  // the array text of --check
    std::string type = "rom unsigned char";  // --type, or --target's words
    Rgb background = kDefaultButtonFace;
    LitTest lit;
    Format format = Format::C;
    bool preview = false;
    bool header = false;
    bool frames = false;
    bool watch = false;
    Placement placement;
    Channel channel = Channel::Blue;
    Dither dither = Dither::None;
    bool quiet = false;  // no notes
};

class UsageError : public VfdError {
public:
    explicit UsageError(const std::string& message) : VfdError(message, ErrorKind::Usage) { }
};

// Options as users type them: --opt=value and --opt value, -oFILE and -o FILE, "--".
Options ParseOptions(const std::vector<std::string>& args);
