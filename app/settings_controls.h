#pragma once

#include <QColor>
#include <QRect>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "command/options.h"

// What kind of widget sets an option.
enum class ControlKind {
    Flag,  // a check box: the option, or not
    Choice,  // a list of the option's words, after "default"
    Threshold,  // a slider, a number and "automatic"
    OptionalWord,  // off, on, or on with one of the option's words after '=' (--invert=auto)
    Text,  // a line of text, empty for the default
    Colour,  // a line of text and a colour dialog
};

// One row of the settings window: an option of the command line's table and how it is set.
struct ControlRow {
    const char* option;
    ControlKind kind;
    const char* label;
};

// The controls in the order the window lays them out.
const std::vector<ControlRow>& ControlTable();

// The modal colour dialog, replaceable for tests: the chosen colour, or nothing for a cancel.
using ColourChooser = std::function<std::optional<QColor>(QWidget* parent, const QColor& current)>;
ColourChooser InteractiveColourChooser();

// The widgets of one row, which read and write their option as words.
class OptionControl {
public:
    virtual ~OptionControl() = default;
    const std::string& Option() const { return option_; }
    // The option's words as the control sets it; none at the default.
    virtual std::vector<std::string> Words() const = 0;
    // Sets the control to the option's value in `options` without telling of a change.
    void SetFrom(const Options& options);
    // The widget a test drives, which takes the row's place.
    virtual QWidget& Widget() = 0;

protected:
    explicit OptionControl(std::string option, std::function<void()> changed)
        : option_(std::move(option)), changed_(std::move(changed))
    {
    }
    // The option's value as typed (empty for one without a value), or nothing at its default.
    virtual void Show(const std::optional<std::string>& value) = 0;
    // Tells of a change made by the user, not by SetFrom.
    void Changed() const
    {
        if (!setting_)
            changed_();
    }
    std::vector<std::string> WithValue(const std::string& value) const { return {"--" + option_, value}; }

private:
    std::string option_;
    std::function<void()> changed_;
    bool setting_ = false;
};

// The control of `row` in `place` of `parent`; `changed` is called at each change the user makes.
std::unique_ptr<OptionControl> MakeControl(const ControlRow& row, QWidget& parent, QRect place,
                                           std::function<void()> changed, const ColourChooser& chooseColour);
