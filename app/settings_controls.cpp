/*
 * Turns command-line options into small groups of Qt widgets and back again. A fixed table says
 * which options get a control, in what order and of what kind, and MakeControl builds the matching
 * OptionControl from a row. Settings come in through SetFrom, which has the Options rendered as
 * words, picks out the option's value and hands it to Show. They go out through Words, in
 * command-line spelling, with nothing for a default. The widgets' signals end in Changed, which
 * stays silent while SetFrom runs, so the owner hears of the user's edits but not of its own
 * updates.
 */
#include "app/settings_controls.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <algorithm>
#include <stdexcept>

#include "command/option_table.h"
#include "command/option_words.h"

namespace {

// A name that is not in the table throws, so a misspelt Choice or OptionalWord row in
// ControlTable() fails while its control is being built.
const OptionSpec& TableRow(const std::string& name)
{
    for (const OptionSpec& option : OptionTable())
        if (option.name == name)
            return option;
    throw std::logic_error("no option --" + name);
}

// The option's value in `options` as typed (empty for one without a value, or one left out
// before '='), or nothing at the default.
std::optional<std::string> ValueIn(const std::string& option, const Options& options)
{
    const std::string name = "--" + option;
    const std::vector<std::string> words = OptionWords(options);
    // The words form one flat list, so the option is found by scanning it. For "invert", the word
    // "--invert=auto" gives "auto", while a bare "--invert" gives an empty string if the table
    // marks its value as optional.
    for (std::size_t i = 0; i < words.size(); ++i) {
        // With position 0, rfind can match only at the start, which makes this a prefix test.
        if (words[i].rfind(name + "=", 0) == 0)
            return words[i].substr(name.size() + 1);
        // A required value is the following word; at() throws std::out_of_range if the list ends
        // here, instead of reading past it.
        if (words[i] == name)
            return TableRow(option).value.empty() || TableRow(option).valueOptional ? std::string() : words.at(i + 1);
    }
    return std::nullopt;
}

// The widget is both a member and a child of `parent`, as in the other controls here. The control
// must be destroyed before the parent, because a Qt parent deletes the children it still has and
// this one was not allocated on its own.
class FlagControl final : public OptionControl {
public:
    FlagControl(const ControlRow& row, QWidget& parent, QRect place, std::function<void()> changed)
        : OptionControl(row.option, std::move(changed)), box_(QString::fromUtf8(row.label), &parent)
    {
        box_.setGeometry(place);
        QObject::connect(&box_, &QCheckBox::toggled, &box_, [this] { Changed(); });
    }
    std::vector<std::string> Words() const override
    {
        return box_.isChecked() ? std::vector<std::string>{"--" + Option()} : std::vector<std::string>{};
    }
    QWidget& Widget() override { return box_; }

private:
    // Only presence counts: an option without a value arrives as an empty string, which still
    // checks the box.
    void Show(const std::optional<std::string>& value) override { box_.setChecked(value.has_value()); }
    QCheckBox box_;
};

// A list of its fixed entries, then the option's own words from the table.
void FillWordList(QComboBox& list, const std::string& option, QRect place, const QStringList& first)
{
    list.setGeometry(place);
    list.addItems(first);
    // The table keeps the words in one string separated by spaces; skipping empty parts keeps an
    // empty string from adding a blank entry.
    for (const QString& word : QString::fromStdString(TableRow(option).words).split(' ', Qt::SkipEmptyParts))
        list.addItem(word);
}

// The option's words after "default", which gives none.
class ChoiceControl final : public OptionControl {
public:
    ChoiceControl(const ControlRow& row, QWidget& parent, QRect place, std::function<void()> changed)
        : OptionControl(row.option, std::move(changed)), list_(&parent)
    {
        FillWordList(list_, row.option, place, {QStringLiteral("default")});
        // Connected after the list is filled: the first entry added to an empty combo box moves
        // its index from -1 to 0, and that signal would report a change before the caller has the
        // control.
        QObject::connect(&list_, &QComboBox::currentIndexChanged, &list_, [this] { Changed(); });
    }
    std::vector<std::string> Words() const override
    {
        // Index 0 is "default" and -1 is no selection; neither gives words.
        if (list_.currentIndex() <= 0)
            return {};
        return WithValue(list_.currentText().toStdString());
    }
    QWidget& Widget() override { return list_; }

private:
    void Show(const std::optional<std::string>& value) override
    {
        // findText gives -1 for a word the list lacks, which max turns into 0, so such a value
        // shows as "default".
        list_.setCurrentIndex(value ? std::max(0, list_.findText(QString::fromStdString(*value))) : 0);
    }
    QComboBox list_;
};

// A slider and a number that follow each other, and "automatic"; the default, 128, gives no words.
class ThresholdControl final : public OptionControl {
public:
    ThresholdControl(const ControlRow& row, QWidget& parent, QRect place, std::function<void()> changed)
        : OptionControl(row.option, std::move(changed)), slider_(Qt::Horizontal, &parent), number_(&parent),
          automatic_(QStringLiteral("automatic"), &parent)
    {
        // The number and the check box are placed from the right edge and the slider takes the
        // rest. In a place 310 wide, the slider gets 150 pixels, the number 64 and the check box
        // 84, with gaps of 6.
        slider_.setGeometry(place.adjusted(0, 0, -160, 0));
        number_.setGeometry(QRect(place.right() - 153, place.top(), 64, place.height()));
        automatic_.setGeometry(QRect(place.right() - 83, place.top(), 84, place.height()));
        slider_.setRange(0, 255);
        number_.setRange(0, 255);
        // Set before the signals are connected, so that building the control reports no change.
        slider_.setValue(kDefaultThreshold);
        number_.setValue(kDefaultThreshold);
        // Only the number's handler calls Changed, so a move is reported once. Dragging the slider
        // from 128 to 200 sets the number to 200; its handler finds the slider already there and
        // reports the change.
        QObject::connect(&slider_, &QSlider::valueChanged, &number_, [this](int value) {
            if (number_.value() != value)
                number_.setValue(value);
        });
        QObject::connect(&number_, &QSpinBox::valueChanged, &slider_, [this](int value) {
            if (slider_.value() != value)
                slider_.setValue(value);
            Changed();
        });
        QObject::connect(&automatic_, &QCheckBox::toggled, &automatic_, [this](bool on) {
            slider_.setEnabled(!on);
            number_.setEnabled(!on);
            Changed();
        });
    }
    std::vector<std::string> Words() const override
    {
        // Automatic wins over the number, which keeps its value meanwhile, so unticking the box
        // brings the user's threshold back.
        if (automatic_.isChecked())
            return WithValue("auto");
        if (number_.value() == kDefaultThreshold)
            return {};
        return WithValue(std::to_string(number_.value()));
    }
    QWidget& Widget() override { return number_; }
    QCheckBox& Automatic() { return automatic_; }

private:
    void Show(const std::optional<std::string>& value) override
    {
        automatic_.setChecked(value == "auto");
        // An automatic threshold puts the number back at the default. For other values std::stoi
        // throws if the text does not start with a number, and setValue holds the result within 0
        // to 255.
        number_.setValue(value && value != "auto" ? std::stoi(*value) : kDefaultThreshold);
    }
    QSlider slider_;
    QSpinBox number_;
    QCheckBox automatic_;
};

// An option that may take a word after '=': off, on, or on with each of its words.
class OptionalWordControl final : public OptionControl {
public:
    OptionalWordControl(const ControlRow& row, QWidget& parent, QRect place, std::function<void()> changed)
        : OptionControl(row.option, std::move(changed)), list_(&parent)
    {
        FillWordList(list_, row.option, place, {QStringLiteral("off"), QStringLiteral("on")});
        QObject::connect(&list_, &QComboBox::currentIndexChanged, &list_, [this] { Changed(); });
    }
    std::vector<std::string> Words() const override
    {
        if (list_.currentIndex() <= 0)
            return {};
        if (list_.currentIndex() == 1)
            return {"--" + Option()};
        // Joined into a single word, unlike WithValue, which gives the option and its value as
        // two.
        return {"--" + Option() + "=" + list_.currentText().toStdString()};
    }
    QWidget& Widget() override { return list_; }

private:
    void Show(const std::optional<std::string>& value) override
    {
        // No value picks entry 0 (off), an empty one entry 1 (on), and a word is looked up,
        // falling back to off if the list lacks it.
        list_.setCurrentIndex(!value               ? 0
                                  : value->empty() ? 1
                                                   : std::max(0, list_.findText(QString::fromStdString(*value))));
    }
    QComboBox list_;
};

// A line of text, as the option takes it; a colour is typed as the option takes it too, or
// chosen in the dialog, which writes it as #RRGGBB.
class TextControl final : public OptionControl {
public:
    // A null chooseColour makes a plain text line: the button is hidden and the line fills the
    // place. Otherwise the line gives up 36 pixels on the right, 32 for the button and 4 for a
    // gap.
    TextControl(const ControlRow& row, QWidget& parent, QRect place, std::function<void()> changed,
                const ColourChooser* chooseColour)
        : OptionControl(row.option, std::move(changed)), line_(&parent), choose_(QStringLiteral("..."), &parent)
    {
        line_.setGeometry(chooseColour != nullptr ? place.adjusted(0, 0, -36, 0) : place);
        line_.setPlaceholderText(QStringLiteral("default"));
        // This fires at each keystroke, so the owner is also told of half-typed values, such as
        // "12x" on the way to "12x34".
        QObject::connect(&line_, &QLineEdit::textChanged, &line_, [this] { Changed(); });
        choose_.setVisible(chooseColour != nullptr);
        if (chooseColour == nullptr)
            return;
        choose_.setGeometry(QRect(place.right() - 31, place.top(), 32, place.height()));
        // The chooser is copied into the handler, so the caller's object need not outlive this
        // constructor.
        QObject::connect(&choose_, &QPushButton::clicked, &choose_, [this, chooser = *chooseColour] {
            // Text that QColor cannot parse, an empty line included, opens the dialog at black. A
            // chosen colour goes through setText and so is reported like a typed one; a cancel
            // leaves the line alone.
            const QColor current(line_.text());
            if (const std::optional<QColor> colour = chooser(line_.window(), current.isValid() ? current : Qt::black))
                line_.setText(colour->name(QColor::HexRgb).toUpper());
        });
    }
    std::vector<std::string> Words() const override
    {
        if (line_.text().isEmpty())
            return {};
        return WithValue(line_.text().toStdString());
    }
    QWidget& Widget() override { return line_; }

private:
    void Show(const std::optional<std::string>& value) override
    {
        line_.setText(value ? QString::fromStdString(*value) : QString());
    }
    QLineEdit line_;
    QPushButton choose_;
};

}  // namespace

const std::vector<ControlRow>& ControlTable()
{
    // The row order sets both the layout and the order of SettingsWindow::Words(). A row's kind
    // must suit how its option takes a value: Flag writes a bare "--name", Text and Choice write
    // name and value as two words, and OptionalWord joins them with '='.
    static const std::vector<ControlRow> table{
        {"text", ControlKind::Text, "Text (no picture)"},
        {"font", ControlKind::Text, "Font"},
        {"size", ControlKind::Text, "Font size"},
        {"align", ControlKind::Choice, "Align"},
        {"kerning", ControlKind::Flag, "Kerning"},
        {"crop", ControlKind::Text, "Crop (WxH+X+Y)"},
        {"trim", ControlKind::Flag, "Trim"},
        {"rotate", ControlKind::Choice, "Rotate"},
        {"mirror", ControlKind::Flag, "Mirror"},
        {"flip", ControlKind::Flag, "Flip"},
        {"fit", ControlKind::Flag, "Fit"},
        {"fill", ControlKind::Flag, "Fill"},
        {"scale", ControlKind::Text, "Scale (WxH, Wx, xH)"},
        {"offset", ControlKind::Text, "Offset (X,Y)"},
        {"center", ControlKind::Flag, "Center"},
        {"channel", ControlKind::Choice, "Channel"},
        {"gamma", ControlKind::Text, "Gamma"},
        {"threshold", ControlKind::Threshold, "Threshold"},
        {"dither", ControlKind::Choice, "Dither"},
        {"invert", ControlKind::OptionalWord, "Invert"},
        {"background", ControlKind::Colour, "Background"},
        {"frames", ControlKind::Flag, "Play frames"},
        {"scroll", ControlKind::Flag, "Scroll"},
        {"step", ControlKind::Text, "Scroll step"},
        {"delay", ControlKind::Text, "Scroll delay (ms)"},
        {"name", ControlKind::Text, "Name"},
        {"target", ControlKind::Choice, "Target"},
        {"type", ControlKind::Text, "Type"},
    };
    return table;
}

ColourChooser InteractiveColourChooser()
{
    return [](QWidget* parent, const QColor& current) -> std::optional<QColor> {
        const QColor colour = QColorDialog::getColor(current, parent);
        // An invalid colour is how getColor reports a cancel.
        if (!colour.isValid())
            return std::nullopt;
        return colour;
    };
}

void OptionControl::SetFrom(const Options& options)
{
    // The widgets emit their signals synchronously inside Show, so the flag is still set when
    // their handlers reach Changed.
    setting_ = true;
    Show(ValueIn(option_, options));
    setting_ = false;
}

std::unique_ptr<OptionControl> MakeControl(const ControlRow& row, QWidget& parent, QRect place,
                                           std::function<void()> changed, const ColourChooser& chooseColour)
{
    switch (row.kind) {
    case ControlKind::Flag: return std::make_unique<FlagControl>(row, parent, place, std::move(changed));
    case ControlKind::Choice: return std::make_unique<ChoiceControl>(row, parent, place, std::move(changed));
    case ControlKind::Threshold: return std::make_unique<ThresholdControl>(row, parent, place, std::move(changed));
    case ControlKind::OptionalWord:
        return std::make_unique<OptionalWordControl>(row, parent, place, std::move(changed));
    case ControlKind::Text: return std::make_unique<TextControl>(row, parent, place, std::move(changed), nullptr);
    case ControlKind::Colour:
        return std::make_unique<TextControl>(row, parent, place, std::move(changed), &chooseColour);
    }
    // Reached only by a kind without a case above. A new ControlKind needs its own case, since
    // SettingsWindow uses the controls it stores without a null check.
    return nullptr;
}
