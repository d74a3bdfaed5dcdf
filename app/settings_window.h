#pragma once

#include <QLabel>
#include <QPushButton>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/settings_controls.h"
#include "command/options.h"

// The modal save dialog, replaceable for tests: the chosen path, or nothing for a cancel.
using SaveChooser = std::function<std::optional<QString>(QWidget* parent, const QString& suggested)>;
SaveChooser InteractiveSaveChooser();

// "Conversion settings": a top-level window of a control for each option of ControlTable(), laid
// out in code at fixed pixel places, with a line for the notes or the failure and three buttons.
// It holds the settings as the controls show them; what they give is its owner's to convert.
class SettingsWindow : public QWidget {
public:
    struct Actions {
        std::function<void()> changed;  // a control was changed by the user
        std::function<void()> copyCommand, saveHeader;
    };
    SettingsWindow(Actions actions, const ColourChooser& chooseColour);

    // Every control's words, in the table's order.
    std::vector<std::string> Words() const;
    // Every control as the options set it, without telling of a change.
    void SetFrom(const Options& options);
    // The words of the control the user changed last, or empty: the setting a failure names.
    std::vector<std::string> LastChanged() const;
    OptionControl& Control(const std::string& option);

    // The notes of the last conversion, or a failure, one line each.
    void ShowLines(const QStringList& lines, bool failure);

    QLabel Status{this};
    QPushButton CopyCommand{this};
    QPushButton SaveHeader{this};
    QPushButton Defaults{this};

private:
    Actions actions_;
    std::vector<std::unique_ptr<QLabel>> labels_;
    std::vector<std::unique_ptr<OptionControl>> controls_;
    const OptionControl* lastChanged_ = nullptr;
};
