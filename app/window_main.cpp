#include "app/window_main.h"

#include <QApplication>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>

#include "app/form1.h"
#include "app/settings_controls.h"
#include "command/exit_status.h"
#include "command/options.h"
#include "command/window_arguments.h"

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

// The options the settings window has a control for; another is refused, as it makes no C array.
void CheckWindowOptions(const WindowArguments& split)
{
    const auto& table = ControlTable();
    for (std::size_t i = 0; i < split.names.size(); ++i)
        if (std::none_of(table.begin(), table.end(),
                         [&](const ControlRow& row) { return split.names[i] == row.option; }))
            throw UsageError("--window takes the options of its settings, not --" + split.names[i]);
}

}  // namespace

int RunWindow(int argc, char** argv)
{
    // vfdconv's options go before Qt sees the rest, which it would take some of (--name).
    WindowArguments split = SplitWindowArguments(std::vector<std::string>(argv + 1, argv + argc));
    std::vector<std::string> qtArgs{argc > 0 ? argv[0] : "vfdconv"};
    qtArgs.insert(qtArgs.end(), split.rest.begin(), split.rest.end());
    std::vector<char*> qtArgv;
    for (std::string& arg : qtArgs)
        qtArgv.push_back(arg.data());
    qtArgv.push_back(nullptr);
    int qtArgc = static_cast<int>(qtArgs.size());

    const QtMessageHandler previous = qInstallMessageHandler(StartupMessages);
    QApplication app(qtArgc, qtArgv.data());
    qInstallMessageHandler(previous);
    QApplication::setApplicationName(QStringLiteral("vfdconv"));

    // Qt has taken its own options out: what is left is at most one picture, converted once the
    // window is up, as if chosen.
    QStringList pictures = QApplication::arguments().mid(1);
    for (const std::string& picture : split.pictures)
        pictures << QString::fromLocal8Bit(picture.c_str());
    Options options;
    try {
        for (const QString& arg : QApplication::arguments().mid(1))
            if (arg.startsWith('-') && arg.size() > 1)
                throw UsageError("unknown option '" + arg.toStdString() + "'");
        if (pictures.size() > 1)
            throw UsageError("--window opens one picture at most");
        CheckWindowOptions(split);
        options = ParseOptions([&] {
            std::vector<std::string> args = split.options;
            args.insert(args.end(), {"--", "picture"});
            return args;
        }());
    } catch (const VfdError& error) {
        ReportError(std::cerr, error);
        return ExitStatus(error.Kind());
    }
    Form1 window;
    window.show();
    if (!split.options.empty())
        window.SetSettings(options);
    if (!pictures.isEmpty())
        QTimer::singleShot(0, &window, [&window, picture = pictures.front()] { window.OpenPicture(picture); });
    return QApplication::exec();
}
