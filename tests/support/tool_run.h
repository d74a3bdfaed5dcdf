#pragma once

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <string>

// The compilers and emulators of firmware, run as a build runs them.

// The Debian package of each tool, for the message when one is missing.
inline QString PackageOf(const QString& tool)
{
    if (tool == "avr-gcc")
        return "gcc-avr and avr-libc";
    if (tool == "arm-none-eabi-gcc")
        return "gcc-arm-none-eabi and libnewlib-arm-none-eabi";
    return tool;
}

struct ToolRun {
    bool ran = false;
    int status = -1;
    std::string output;
};

// Runs a tool in `folder`; a tool that is not installed fails the test by its name.
inline ToolRun RunTool(const QString& folder, const QStringList& command)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(command.front(), command.mid(1));
    if (!process.waitForStarted()) {
        ADD_FAILURE() << command.front().toStdString() << " is missing: install Debian's "
                      << PackageOf(command.front()).toStdString() << " (make deps)";
        return {};
    }
    process.waitForFinished(120000);
    return {true, process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAll().toStdString()};
}

// What a program for the ATmega328P sent over its UART in simavr: hex digits on lines, then a
// line "END", after which it sleeps with interrupts off and the emulator stops.
struct UartRun {
    bool ended = false;
    std::string hex;  // the digits of every line before END
    std::string console;  // all the emulator printed, for a failure's message
};

inline QStringList ConsoleLines(const QByteArray& console)
{
    QString text = QString::fromLatin1(console);
    text.remove(QRegularExpression("\x1b\\[[0-9;]*[A-Za-z]"));
    return text.split('\n');
}

inline UartRun RunOnAtmega(const QString& folder, const QString& elf)
{
    QProcess simavr;
    simavr.setWorkingDirectory(folder);
    simavr.setProcessChannelMode(QProcess::MergedChannels);
    simavr.start("simavr", {"-m", "atmega328p", "-f", "16000000", elf});
    if (!simavr.waitForStarted()) {
        ADD_FAILURE() << "simavr is missing: install Debian's simavr (make deps)";
        return {};
    }
    // The run ends by itself when the program sleeps; a generous guard ends one that does not.
    QByteArray console;
    QElapsedTimer guard;
    guard.start();
    while (!ConsoleLines(console).contains("END.") && !ConsoleLines(console).contains("END")
           && simavr.state() != QProcess::NotRunning && guard.elapsed() < 120000) {
        simavr.waitForReadyRead(1000);
        console += simavr.readAll();
    }
    if (simavr.state() != QProcess::NotRunning) {
        simavr.kill();
        simavr.waitForFinished();
    }
    console += simavr.readAll();
    // The UART's lines are hex digits, each shown with a '.' for its line feed.
    UartRun run;
    run.console = console.toStdString();
    for (const QString& line : ConsoleLines(console)) {
        const QString bare = QString(line).remove('.');
        if (bare == "END") {
            run.ended = true;
            break;
        }
        if (!bare.isEmpty() && QRegularExpression("^[0-9a-f]+$").match(bare).hasMatch())
            run.hex += bare.toStdString();
    }
    return run;
}
