/*
 * Supplies an error reporter that blocks in a critical message box until the user dismisses it.
 */
#include "app/error_report.h"

#include <QCoreApplication>
#include <QMessageBox>

ErrorReporter MessageBoxReporter()
{
    return [](QWidget* parent, const QString& text) {
        QMessageBox::critical(parent, QCoreApplication::applicationName(), text);
    };
}
