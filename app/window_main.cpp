#include "app/window_main.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>

#include "app/form1.h"

namespace {

// Qt gives up on a missing display with a burst of warnings and an abort;
// while the application starts, keep quiet and turn the abort into one line.
void StartupMessages(QtMsgType type, const QMessageLogContext&, const QString&)
{
    if (type == QtFatalMsg) {
        std::fputs("vfdconv: no display to open the window on (for the command line: vfdconv --help)\n", stderr);
        std::_Exit(1);
    }
}

}  // namespace

int RunWindow(int argc, char** argv)
{
    const QtMessageHandler previous = qInstallMessageHandler(StartupMessages);
    QApplication app(argc, argv);
    qInstallMessageHandler(previous);
    QApplication::setApplicationName(QStringLiteral("vfdconv"));

    Form1 window;
    window.show();
    return QApplication::exec();
}
