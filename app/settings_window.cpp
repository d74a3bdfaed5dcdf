/*
 * Lays out a row for each entry of ControlTable(), then a status area and three buttons, and
 * gathers what the controls say as command-line words. A user's edit runs from the control's
 * callback, which records that control as the last changed, to the owner's `changed` action; the
 * owner can then read Words() and LastChanged() and answer with ShowLines(). SetFrom goes the
 * other way and does not trigger that action.
 */
#include "app/settings_window.h"

#include <QFileDialog>
#include <stdexcept>
#include <utility>

namespace {

constexpr int kRowHeight = 26;
constexpr int kLabelWidth = 140;
constexpr int kControlWidth = 310;
constexpr int kMargin = 8;
constexpr int kWidth = kMargin + kLabelWidth + kControlWidth + kMargin;

}  // namespace

SaveChooser InteractiveSaveChooser()
{
    return [](QWidget* parent, const QString& suggested) -> std::optional<QString> {
        const QString path = QFileDialog::getSaveFileName(parent, QString(), suggested);
        if (path.isEmpty())
            return std::nullopt;
        return path;
    };
}

SettingsWindow::SettingsWindow(Actions actions, const ColourChooser& chooseColour) : actions_(std::move(actions))
{
    setWindowTitle(QStringLiteral("Conversion settings"));
    // Closing the main window ends the program, whether or not this one is open.
    setAttribute(Qt::WA_QuitOnClose, false);
    int y = kMargin;
    for (const ControlRow& row : ControlTable()) {
        // A check box carries its own label and so spans both columns; other kinds get a separate
        // label on the left.
        const QRect place = row.kind == ControlKind::Flag
            ? QRect(kMargin, y, kLabelWidth + kControlWidth, kRowHeight - 4)
            : QRect(kMargin + kLabelWidth, y, kControlWidth, kRowHeight - 4);
        if (row.kind != ControlKind::Flag) {
            labels_.push_back(std::make_unique<QLabel>(QString::fromUtf8(row.label), this));
            labels_.back()->setGeometry(kMargin, y, kLabelWidth - 4, kRowHeight - 4);
        }
        // The control does not exist yet when its callback is made, so the callback holds its
        // index, which is the vector's size before this push.
        controls_.push_back(MakeControl(
            row, *this, place,
            [this, index = controls_.size()] {
                // Recorded before the action runs, so that the owner can call LastChanged() from
                // within it.
                lastChanged_ = controls_[index].get();
                actions_.changed();
            },
            chooseColour));
        y += kRowHeight;
    }
    Status.setGeometry(kMargin, y, kWidth - 2 * kMargin, 4 * 16);
    Status.setWordWrap(true);
    Status.setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Status.setTextFormat(Qt::PlainText);
    y += 4 * 16 + kMargin;

    // With a width of 466 this is (466 - 32) / 3 = 144, so the buttons start at x = 8, 160 and
    // 312.
    const int buttonWidth = (kWidth - 4 * kMargin) / 3;
    const struct {
        QPushButton* button;
        const char* text;
        std::function<void()> action;
    } buttons[] = {
        {&CopyCommand, "Copy command line", [this] { actions_.copyCommand(); }},
        {&SaveHeader, "Save header\u2026", [this] { actions_.saveHeader(); }},
        {&Defaults, "Defaults",
         [this] {
             // SetFrom silences the controls, so the owner is told once for the whole reset. With
             // lastChanged_ cleared, LastChanged() then names no setting.
             SetFrom(Options{});
             lastChanged_ = nullptr;
             actions_.changed();
         }},
    };
    int x = kMargin;
    for (const auto& b : buttons) {
        b.button->setText(QString::fromUtf8(b.text));
        b.button->setGeometry(x, y, buttonWidth, 25);
        b.button->setAutoDefault(false);
        connect(b.button, &QPushButton::clicked, this, b.action);
        x += buttonWidth + kMargin;
    }
    setFixedSize(kWidth, y + 25 + kMargin);
}

std::vector<std::string> SettingsWindow::Words() const
{
    std::vector<std::string> words;
    for (const auto& control : controls_) {
        const std::vector<std::string> own = control->Words();
        words.insert(words.end(), own.begin(), own.end());
    }
    return words;
}

void SettingsWindow::SetFrom(const Options& options)
{
    for (const auto& control : controls_)
        control->SetFrom(options);
}

std::vector<std::string> SettingsWindow::LastChanged() const
{
    if (lastChanged_ == nullptr)
        return {};
    std::vector<std::string> words = lastChanged_->Words();
    // A control put back to its default has no words, so a text such as "--gamma (default)" stands
    // in; it is for messages, not for parsing as an option.
    return words.empty() ? std::vector<std::string>{"--" + lastChanged_->Option() + " (default)"} : words;
}

OptionControl& SettingsWindow::Control(const std::string& option)
{
    for (const auto& control : controls_)
        if (control->Option() == option)
            return *control;
    throw std::logic_error("no control for --" + option);
}

void SettingsWindow::ShowLines(const QStringList& lines, bool failure)
{
    // An empty style sheet removes the red left by an earlier failure.
    Status.setStyleSheet(failure ? QStringLiteral("color: #B00000") : QString());
    Status.setText(lines.join('\n'));
}
