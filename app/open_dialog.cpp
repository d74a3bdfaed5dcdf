/*
 * Runs the replaceable chooser and remembers the last accepted path, which is handed to the
 * chooser as its next starting point.
 */
#include "app/open_dialog.h"

#include <QFileDialog>
#include <utility>

CommonDialog::CommonDialog(Chooser chooser) : chooser_(std::move(chooser)) { }

bool CommonDialog::ShowOpen(QWidget* parent)
{
    const std::optional<QString> chosen = chooser_(parent, fileName_);
    // An empty path counts as a cancel, so no chooser can wipe the remembered one.
    if (!chosen || chosen->isEmpty())
        return false;
    fileName_ = *chosen;
    return true;
}

CommonDialog::Chooser CommonDialog::Interactive()
{
    return [](QWidget* parent, const QString& lastPath) -> std::optional<QString> {
        const QString path = QFileDialog::getOpenFileName(parent, QString(), lastPath);
        if (path.isEmpty())
            return std::nullopt;
        return path;
    };
}
