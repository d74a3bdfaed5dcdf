#pragma once

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>
#include <string>
#include <vector>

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
    std::vector<std::string> lines;  // every line before END, without its '.', for firmware that sends more than digits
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
        run.lines.push_back(bare.toStdString());
        if (!bare.isEmpty() && QRegularExpression("^[0-9a-f]+$").match(bare).hasMatch())
            run.hex += bare.toStdString();
    }
    return run;
}

// The compilers of firmware that the tests build with: the host's two, and the cross ones.
enum class Compiler { Gcc, Gxx, AvrGcc, ArmGcc, Sdcc };

// For a test's name.
inline const char* CompilerName(Compiler compiler)
{
    const char* const names[] = {"gcc", "gxx", "avrgcc", "armgcc", "sdcc"};
    return names[int(compiler)];
}

inline bool OnHost(Compiler compiler) { return compiler == Compiler::Gcc || compiler == Compiler::Gxx; }

// The commands that build `units` (main.c first) with the header of preset `target` and the
// warnings as errors, the last one linking them: program on the host, program.elf for the
// cross compilers. `defines` are the build's own -D options.
inline std::vector<QStringList> BuildCommands(Compiler compiler, const std::string& target, const QString& standard,
                                              const QStringList& defines, const QStringList& units)
{
    const QStringList warnings = QStringList{"-Wall", "-Wextra", "-Wpedantic", "-Werror", "-std=" + standard} + defines;
    switch (compiler) {
    case Compiler::Gcc:
    case Compiler::Gxx: {
        QStringList command{compiler == Compiler::Gcc ? "gcc" : "g++"};
        command << warnings << "-o"
                << "program";
        // These compilers know no rom and no __code, and have no <avr/pgmspace.h>: WritePgmspaceStub's gives PROGMEM.
        if (target == "c18")
            command << "-Drom=const";
        if (target == "sdcc")
            command << "-D__code=const";
        if (target == "avr")
            command << "-Iavr-stub";
        if (compiler == Compiler::Gxx)
            command << "-x"
                    << "c++";
        return {command + units};
    }
    case Compiler::AvrGcc:
        return {QStringList{"avr-gcc", "-mmcu=atmega328p", "-Os"} + warnings + QStringList{"-o", "program.elf"}
                + units};
    case Compiler::ArmGcc:
        return {QStringList{"arm-none-eabi-gcc", "-mcpu=cortex-m3", "-mthumb", "--specs=nosys.specs", "-Os"} + warnings
                + QStringList{"-o", "program.elf"} + units};
    case Compiler::Sdcc: {
        // SDCC compiles one unit at a time and links the main one with the others.
        const QStringList flags = QStringList{"-mmcs51", "--Werror", "--std-" + standard} + defines;
        std::vector<QStringList> commands;
        QStringList objects;
        for (const QString& unit : units.mid(1)) {
            commands.push_back(QStringList{"sdcc"} + flags + QStringList{"-c", unit});
            objects << QString(unit).replace(".c", ".rel");
        }
        commands.push_back(QStringList{"sdcc"} + flags + QStringList{"main.c"} + objects);
        return commands;
    }
    }
    return {};
}

// <avr/pgmspace.h> for the host's compilers, whose data is all in one memory, in folder/avr-stub.
inline void WritePgmspaceStub(const QString& folder)
{
    QDir().mkpath(folder + "/avr-stub/avr");
    QFile stub(folder + "/avr-stub/avr/pgmspace.h");
    const bool written = stub.open(QIODevice::WriteOnly)
        && stub.write("#define PROGMEM\n#define pgm_read_byte(p) (*(p))\n#define pgm_read_word(p) (*(p))\n"
                      "#define pgm_read_dword(p) (*(p))\n")
            > 0;
    EXPECT_TRUE(written) << stub.fileName().toStdString();
}

// The start of a firmware.c for RunFirmwareOnAtmega: put() sends a character over the UART and
// put_hex() a byte's two digits, after uart_begin(); uart_end() sends the line END and sleeps
// with interrupts off, which ends the emulator's run.
constexpr const char* kAtmegaUart = R"(#include <avr/interrupt.h>
#include <avr/io.h>
#include <avr/sleep.h>

static void put(char c)
{
    while (!(UCSR0A & (1 << UDRE0)))
        ;
    UDR0 = c;
}

static void put_hex(unsigned char byte)
{
    static const char digits[] = "0123456789abcdef";
    put(digits[byte >> 4]);
    put(digits[byte & 15]);
}

static void uart_begin(void)
{
    UBRR0 = 8; /* 115200 baud at 16 MHz */
    UCSR0B = 1 << TXEN0;
    UCSR0C = 3 << UCSZ00;
}

static void uart_end(void)
{
    put('E');
    put('N');
    put('D');
    put('\n');
    while (!(UCSR0A & (1 << TXC0)))
        ;
    cli();
    sleep_mode();
    for (;;) {
    }
}
)";

// Builds folder/firmware.c for the ATmega328P with the warnings as errors and `defines`, and
// runs it in simavr; a build that fails fails the test with the compiler's words.
inline UartRun RunFirmwareOnAtmega(const QString& folder, const QStringList& defines = {})
{
    const ToolRun built = RunTool(folder,
                                  QStringList{"avr-gcc", "-mmcu=atmega328p", "-Os", "-DF_CPU=16000000UL", "-std=c11",
                                              "-Wall", "-Wextra", "-Wpedantic", "-Werror"}
                                      + defines + QStringList{"-o", "firmware.elf", "firmware.c"});
    if (!built.ran)
        return {};
    if (built.status != 0) {
        ADD_FAILURE() << "firmware.c does not build:\n" << built.output;
        return {};
    }
    return RunOnAtmega(folder, "firmware.elf");
}
