#pragma once

#include <QString>
#include <QWidget>
#include <functional>

// Shows an error's text to the user; replaceable so tests can read it.
using ErrorReporter = std::function<void(QWidget* parent, const QString& text)>;

// A modal message box titled with the program's name.
ErrorReporter MessageBoxReporter();
