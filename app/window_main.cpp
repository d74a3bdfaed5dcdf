#include "app/window_main.h"

#include <QApplication>
#include <QTimer>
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

    // Qt has taken its own options out: what is left is "--window" and at
    // most one picture, converted once the window is up, as if chosen.
    QStringList rest = QApplication::arguments().mid(1);
    rest.removeAll(QStringLiteral("--window"));
    if (rest.size() > 1) {
        std::fputs("vfdconv: --window opens one picture at most (see vfdconv --help)\n", stderr);
        return 2;
    }
    Form1 window;
    window.show();
    if (!rest.isEmpty())
        QTimer::singleShot(0, &window, [&window, picture = rest.front()] { window.OpenPicture(picture); });
    return QApplication::exec();
}
