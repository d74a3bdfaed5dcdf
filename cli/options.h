#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "display/display_geometry.h"

struct Options {
    enum class Mode { Convert, Decode, Help, Version };
    Mode mode = Mode::Convert;
    std::string input;                  // picture, array text, or "-" for standard input
    std::optional<std::string> output;  // -o FILE
    std::string name = "logo";
    LitTest lit;
    bool preview = false;
};

class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

Options ParseOptions(const std::vector<std::string>& args);

bool IsCIdentifier(const std::string& name);

extern const char* const kUsageText;
