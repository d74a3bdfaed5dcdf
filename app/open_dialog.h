#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

// The file-open dialog. The modal step is a chooser that can be replaced,
// so that tests supply a path without a real dialog.
class CommonDialog {
public:
    // The chosen path, or nothing when the user cancelled.
    using Chooser = std::function<std::optional<QString>(QWidget* parent, const QString& lastPath)>;

    explicit CommonDialog(Chooser chooser);

    // True when a file was chosen; a cancel keeps the previous path.
    bool ShowOpen(QWidget* parent);
    const QString& FileName() const { return fileName_; }
    // A picture opened another way (dropped, or named at start) becomes the
    // path the dialog starts from, as if it had been chosen there.
    void SetFileName(const QString& path) { fileName_ = path; }

    // A modal dialog with no filter and no title, starting at the last path.
    static Chooser Interactive();

private:
    Chooser chooser_;
    QString fileName_;
};
