#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QSpinBox>
#include <QTimer>
#include <deque>
#include <functional>
#include <optional>

#include "app/form1.h"
#include "app/settings_controls.h"
#include "command/option_table.h"
#include "command_runner.h"
#include "display/encoder.h"
#include "picture_writers.h"
#include "test_pictures.h"

namespace {

// A scheduled tick of the frame timer, as the test's clock holds it.
struct Tick {
    int ms;
    std::function<void()> run;
};

// The window with its modal steps and its clock scripted.
struct SettingsHarness {
    std::deque<std::optional<QString>> opens, saves;
    std::deque<std::optional<QColor>> colours;
    QStringList errors;
    std::deque<Tick> ticks;
    Form1 form{Form1::Seams{
        [this](QWidget*, const QString&) { return Take(opens); },
        [this](QWidget*, const QString& text) { errors << text; },
        [this](QWidget*, const QString&) { return Take(saves); },
        [this](QWidget*, const QColor&) { return Take(colours); },
        [this](QObject*, int ms, std::function<void()> tick) {
            ticks.push_back({ms, std::move(tick)});
        },
    }};

    template <typename T> static T Take(std::deque<T>& answers)
    {
        T answer = answers.front();
        answers.pop_front();
        return answer;
    }

    SettingsHarness()
    {
        form.show();
        QApplication::processEvents();
    }

    void Load(const QString& path)
    {
        opens.push_back(path);
        form.Command1.click();
        QApplication::processEvents();
    }

    template <typename W> W& Widget(const std::string& option)
    {
        W* widget = dynamic_cast<W*>(&form.Settings.Control(option).Widget());
        EXPECT_NE(widget, nullptr) << option;
        return *widget;
    }

    std::string CodeBox() const { return form.Text1.toPlainText().toStdString(); }
};

// The dots the grid shows, read from its pixels: a dot's centre is blue when it is lit.
DisplayImage GridDots(Form1& form)
{
    const QImage grid = form.DotGrid1.grab().toImage().convertToFormat(QImage::Format_RGB32);
    DisplayImage image{};
    for (int row = 0; row < 16; ++row)
        for (int column = 0; column < 140; ++column)
            if (QColor(grid.pixel(8 * column + 4, 8 * row + 4)) == QColor(0, 0, 255))
                image[std::size_t(row / 8 * 140 + column)] |= std::uint8_t(0x80 >> (row % 8));
    return image;
}

// A display whose dots are lit where `lit` says.
DisplayImage DotsWhere(const std::function<bool(int column, int row)>& lit)
{
    DisplayImage image{};
    for (int row = 0; row < 16; ++row)
        for (int column = 0; column < 140; ++column)
            if (lit(column, row))
                image[std::size_t(row / 8 * 140 + column)] |= std::uint8_t(0x80 >> (row % 8));
    return image;
}

// The copied command run by a shell, with this build's vfdconv first on the path.
Outcome RunInShell(const QString& command)
{
    QProcess shell;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("PATH", QString(VFDCONV_BUILD_DIR) + ":" + environment.value("PATH"));
    shell.setProcessEnvironment(environment);
    shell.start("/bin/sh", {"-c", command});
    if (!shell.waitForFinished(30000))
        return {-1, "", "the shell did not finish"};
    return {shell.exitCode(), shell.readAllStandardOutput().toStdString(), shell.readAllStandardError().toStdString()};
}

// The installed program's own run, as a user runs it.
Outcome RunProgram(const std::vector<std::string>& args)
{
    QStringList list;
    for (const std::string& arg : args)
        list << QString::fromStdString(arg);
    QProcess program;
    program.start(VFDCONV_PROGRAM, list);
    if (!program.waitForFinished(30000))
        return {-1, "", "the program did not finish"};
    return {program.exitCode(), program.readAllStandardOutput().toStdString(),
            program.readAllStandardError().toStdString()};
}

}  // namespace

// A right click anywhere but on the code box, or F2, opens the settings beside the window; the code
// box keeps its own menu.
TEST(Settings, RightClickAndF2OpenThem)
{
    const struct {
        bool key;
        QWidget* (*target)(Form1&);
    } ways[] = {
        {false, [](Form1& form) -> QWidget* { return &form.DotGrid1; }},
        {false, [](Form1& form) -> QWidget* { return &form.Command1; }},
        {false, [](Form1& form) -> QWidget* { return &form.picTo; }},
        {true, [](Form1& form) -> QWidget* { return &form.Command1; }},
        {true, [](Form1& form) -> QWidget* { return &form.Text1; }},
    };
    for (const auto& way : ways) {
        const bool key = way.key;
        SettingsHarness h;
        ASSERT_FALSE(h.form.Settings.isVisible());
        QWidget* target = way.target(h.form);
        if (key) {
            target->setFocus();
            QKeyEvent press(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
            QApplication::sendEvent(target, &press);
        } else {
            QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5), target->mapToGlobal(QPoint(5, 5)));
            QApplication::sendEvent(target, &click);
        }
        QApplication::processEvents();
        EXPECT_TRUE(h.form.Settings.isVisible())
            << (key ? "F2 on " : "right click on ") << target->metaObject()->className();
        EXPECT_TRUE(h.form.Settings.isWindow());
        EXPECT_EQ(h.form.Settings.windowTitle(), "Conversion settings");
        EXPECT_GE(h.form.Settings.x(), h.form.frameGeometry().right());
    }

    // On the code box its own menu comes up, and the settings do not.
    SettingsHarness h;
    QStringList menu;
    QTimer::singleShot(0, [&] {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            for (QAction* action : popup->actions())
                if (!action->isSeparator())
                    menu << action->text().remove('&').section('\t', 0, 0);
            popup->close();
        }
    });
    QWidget* codeBox = h.form.Text1.viewport();
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5), codeBox->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(codeBox, &click);
    QApplication::processEvents();
    EXPECT_FALSE(h.form.Settings.isVisible());
    EXPECT_TRUE(menu.contains("Copy")) << menu.join(", ").toStdString();
    EXPECT_TRUE(menu.contains("Select All")) << menu.join(", ").toStdString();
}

// Each control gives the code box exactly the bytes of the command line with the same option, and
// "Copy command line" a command that a shell runs to the same output.
TEST(Settings, EachControlGivesTheCommandLinesBytes)
{
    TestFiles files;
    using Harness = SettingsHarness;
    // A black box in a white margin, which --trim cuts away.
    const QImage boxed = PatternPicture(300, 40, [](int x, int y) {
        return x >= 100 && x < 220 && y >= 10 && y < 30 ? QColor(Qt::black) : QColor(Qt::white);
    });
    const QImage pattern = TestPattern(300, 40);
    // Two greys below the default threshold, which Otsu's threshold parts.
    const QImage greys
        = PatternPicture(300, 40, [](int x, int) { return x < 70 ? QColor(20, 20, 20) : QColor(100, 100, 100); });
    const struct {
        const char* what;
        std::function<void(Harness&)> change;
        std::vector<std::string> words;
        const QImage& picture;
    } cases[] = {
        {"crop",
         [](Harness& h) { h.Widget<QLineEdit>("crop").setText("100x20-5+7"); },
         {"--crop", "100x20-5+7"},
         pattern},
        {"trim",
         [](Harness& h) {
             h.Widget<QCheckBox>("trim").setChecked(true);
             h.Widget<QCheckBox>("fit").setChecked(true);
         },
         {"--trim", "--fit"},
         boxed},
        {"rotate", [](Harness& h) { h.Widget<QComboBox>("rotate").setCurrentText("90"); }, {"--rotate", "90"}, pattern},
        {"mirror", [](Harness& h) { h.Widget<QCheckBox>("mirror").setChecked(true); }, {"--mirror"}, pattern},
        {"flip", [](Harness& h) { h.Widget<QCheckBox>("flip").setChecked(true); }, {"--flip"}, pattern},
        {"fit", [](Harness& h) { h.Widget<QCheckBox>("fit").setChecked(true); }, {"--fit"}, pattern},
        {"fill", [](Harness& h) { h.Widget<QCheckBox>("fill").setChecked(true); }, {"--fill"}, pattern},
        {"scale", [](Harness& h) { h.Widget<QLineEdit>("scale").setText("70x20"); }, {"--scale", "70x20"}, pattern},
        {"scale Wx", [](Harness& h) { h.Widget<QLineEdit>("scale").setText("90x"); }, {"--scale", "90x"}, pattern},
        {"offset", [](Harness& h) { h.Widget<QLineEdit>("offset").setText("-3,5"); }, {"--offset", "-3,5"}, pattern},
        {"center", [](Harness& h) { h.Widget<QCheckBox>("center").setChecked(true); }, {"--center"}, pattern},
        {"channel",
         [](Harness& h) { h.Widget<QComboBox>("channel").setCurrentText("red"); },
         {"--channel", "red"},
         pattern},
        {"gamma", [](Harness& h) { h.Widget<QLineEdit>("gamma").setText("2.5"); }, {"--gamma", "2.5"}, pattern},
        {"threshold", [](Harness& h) { h.Widget<QSpinBox>("threshold").setValue(40); }, {"--threshold", "40"}, pattern},
        {"threshold auto",
         [](Harness& h) {
             for (QCheckBox* box : h.form.Settings.findChildren<QCheckBox*>())
                 if (box->text() == "automatic")
                     box->setChecked(true);
         },
         {"--threshold", "auto"},
         greys},
        {"dither",
         [](Harness& h) { h.Widget<QComboBox>("dither").setCurrentText("atkinson"); },
         {"--dither", "atkinson"},
         pattern},
        {"invert", [](Harness& h) { h.Widget<QComboBox>("invert").setCurrentText("on"); }, {"--invert"}, pattern},
        {"invert auto",
         [](Harness& h) {
             h.Widget<QComboBox>("invert").setCurrentText("auto");
             h.Widget<QCheckBox>("fit").setChecked(true);
         },
         {"--invert=auto", "--fit"},
         boxed},
        {"background typed",
         [](Harness& h) {
             h.Widget<QLineEdit>("background").setText("Black");
             h.Widget<QCheckBox>("center").setChecked(true);
         },
         {"--background", "black", "--center"},
         pattern},
        {"background chosen",
         [](Harness& h) {
             h.colours.push_back(QColor(200, 10, 250));
             h.Widget<QCheckBox>("center").setChecked(true);
             for (QPushButton* button : h.form.Settings.findChildren<QPushButton*>())
                 if (button->text() == "...")
                     button->click();
         },
         {"--background", "#c80afa", "--center"},
         pattern},
        {"name", [](Harness& h) { h.Widget<QLineEdit>("name").setText("splash"); }, {"--name", "splash"}, pattern},
        {"target",
         [](Harness& h) { h.Widget<QComboBox>("target").setCurrentText("avr"); },
         {"--target", "avr"},
         pattern},
        {"type",
         [](Harness& h) { h.Widget<QLineEdit>("type").setText("const char"); },
         {"--type", "const char"},
         pattern},
    };
    for (const auto& c : cases) {
        // A name with a space and a quote, which the copied command must quote.
        const QString picture = files.Save(c.picture, "it's a logo.png");
        const std::string path = picture.toStdString();
        const std::string plain = RunProgram({path}).out;
        SettingsHarness h;
        h.Load(picture);
        ASSERT_TRUE(h.errors.isEmpty()) << h.errors.join("; ").toStdString();
        ASSERT_EQ(h.CodeBox() + "\n", plain) << c.what;
        c.change(h);
        QApplication::processEvents();
        std::vector<std::string> args = c.words;
        args.push_back(path);
        const Outcome want = RunProgram(args);
        ASSERT_EQ(want.status, 0) << c.what << ": " << want.err;
        EXPECT_NE(want.out, plain) << c.what << " changes nothing here: no test of its control";
        EXPECT_EQ(h.CodeBox() + "\n", want.out) << c.what << ": " << h.form.Settings.Status.text().toStdString();
        EXPECT_EQ(h.form.Label1.text(), "280 bytes") << c.what;

        h.form.Settings.CopyCommand.click();
        const QString copied = QGuiApplication::clipboard()->text();
        EXPECT_TRUE(copied.startsWith("vfdconv ")) << copied.toStdString();
        const Outcome run = RunInShell(copied);
        EXPECT_EQ(run.status, 0) << copied.toStdString() << ": " << run.err;
        EXPECT_EQ(run.out, h.CodeBox() + "\n") << c.what << ": " << copied.toStdString();

        // Defaults gives the window's own conversion back.
        h.form.Settings.Defaults.click();
        EXPECT_EQ(h.CodeBox() + "\n", plain) << c.what;
    }
}

// A setting that fails keeps the last good conversion on screen, and the settings say which one.
TEST(Settings, AFailureKeepsTheLastGoodConversion)
{
    TestFiles files;
    const QString picture = files.Save(TestPattern(300, 40), "logo.png");
    SettingsHarness h;
    h.Load(picture);
    h.Widget<QCheckBox>("fit").setChecked(true);
    const std::string fitted = Command({"--fit", picture.toStdString()}).out;
    ASSERT_EQ(h.CodeBox() + "\n", fitted);
    const DisplayImage dots = GridDots(h.form);
    const ViewImage to = h.form.picTo.Surface().PersistentImage();

    // Words the command line refuses (a usage error, or a conversion that fails: --frames of a PNG).
    const struct {
        std::vector<std::string> words;
        std::function<void(SettingsHarness&, bool)> set;
        QString says;
    } failures[] = {
        {{"--offset", "3,2"},
         [](SettingsHarness& h, bool on) { h.Widget<QLineEdit>("offset").setText(on ? "3,2" : ""); },
         "--offset 3,2: --offset and --fit go separately"},
        {{"--scale", "12x"},
         [](SettingsHarness& h, bool on) { h.Widget<QLineEdit>("scale").setText(on ? "12x" : ""); },
         "--scale 12x: --scale"},
        {{"--name", "int"},
         [](SettingsHarness& h, bool on) { h.Widget<QLineEdit>("name").setText(on ? "int" : ""); },
         "--name int: "},
        {{"--frames"},
         [](SettingsHarness& h, bool on) { h.Widget<QCheckBox>("frames").setChecked(on); },
         "--frames: " + picture + ": cannot load: frames are read from a GIF or WebP"},
    };
    for (const auto& f : failures) {
        const std::string what = f.words.front();
        f.set(h, true);
        QApplication::processEvents();
        EXPECT_TRUE(h.form.Settings.Status.text().startsWith(f.says)) << h.form.Settings.Status.text().toStdString();
        EXPECT_EQ(h.CodeBox() + "\n", fitted) << what;
        EXPECT_EQ(GridDots(h.form), dots) << what;
        EXPECT_TRUE(h.form.picTo.Surface().PersistentImage() == to) << what;
        EXPECT_TRUE(h.errors.isEmpty()) << "a failed setting went to a message box";
        // The command line refuses the same words.
        std::vector<std::string> args{"--fit"};
        args.insert(args.end(), f.words.begin(), f.words.end());
        args.push_back(picture.toStdString());
        const Outcome refused = Command(args);
        EXPECT_NE(refused.status, 0) << what;
        f.set(h, false);
        EXPECT_EQ(h.form.Settings.Status.text(), "") << what;
    }
    // The copied command is still that of what is shown.
    h.form.Settings.CopyCommand.click();
    EXPECT_EQ(RunInShell(QGuiApplication::clipboard()->text()).out, fitted);
}

// Placed, picTo shows at its top left the values the dots were taken from, as grey.
TEST(Settings, PicToShowsThePlacedValues)
{
    TestFiles files;
    // Every dot of a solid picture fitted has its colour: luma (299 R + 587 G + 114 B + 500) / 1000.
    const QString picture = files.Save(SolidPicture(280, 32, QColor(10, 200, 30)), "solid.png");
    const int luma = (299 * 10 + 587 * 200 + 114 * 30 + 500) / 1000;
    SettingsHarness h;
    h.Load(picture);
    h.Widget<QCheckBox>("fit").setChecked(true);
    h.Widget<QComboBox>("channel").setCurrentText("luma");
    const ViewImage to = h.form.picTo.Surface().PersistentImage();
    const Rgb face = ButtonFace();
    for (const QPoint at : {QPoint(0, 0), QPoint(139, 15), QPoint(70, 8)})
        EXPECT_EQ(to.Pixel(at.x(), at.y()), (Rgb{std::uint8_t(luma), std::uint8_t(luma), std::uint8_t(luma)}));
    for (const QPoint at : {QPoint(140, 0), QPoint(0, 16), QPoint(460, 60)})
        EXPECT_EQ(to.Pixel(at.x(), at.y()), face);
    // picFrom keeps the picture as loaded.
    EXPECT_EQ(ToQImage(h.form.picFrom.Surface().PersistentImage()),
              ToQImage(ShownView(SolidPicture(280, 32, QColor(10, 200, 30)), face)));
}

// The notes the command line prints are shown in the settings window, never in a message box.
TEST(Settings, NotesAreShownInTheSettings)
{
    TestFiles files;
    const QString picture = files.Save(SolidPicture(300, 40, Qt::white), "white.png");
    const Outcome run = Command({picture.toStdString()});
    ASSERT_EQ(run.err.rfind("vfdconv: ", 0), 0u) << run.err;
    SettingsHarness h;
    h.Load(picture);
    EXPECT_EQ(h.form.Settings.Status.text().toStdString() + "\n", run.err.substr(9));
    EXPECT_TRUE(h.errors.isEmpty());
    // With --fit the picture reaches the display, and its every dot is lit: another note.
    h.Widget<QCheckBox>("fit").setChecked(true);
    const Outcome fitted = Command({"--fit", picture.toStdString()});
    ASSERT_EQ(fitted.err.rfind("vfdconv: ", 0), 0u) << fitted.err;
    EXPECT_NE(fitted.err, run.err);
    EXPECT_EQ(h.form.Settings.Status.text().toStdString() + "\n", fitted.err.substr(9));
}

// "Save header..." writes the header of --header with the chosen target, as the command line does.
TEST(Settings, SaveHeaderWritesTheCommandLinesHeader)
{
    TestFiles files;
    const QString picture = files.Save(TestPattern(300, 40), "logo.png");
    ASSERT_TRUE(QDir().mkpath(files.Path("window")) && QDir().mkpath(files.Path("command")));
    SettingsHarness h;
    h.Load(picture);
    h.Widget<QComboBox>("target").setCurrentText("avr");
    h.Widget<QCheckBox>("fit").setChecked(true);
    for (QCheckBox* box : h.form.Settings.findChildren<QCheckBox*>())
        if (box->text() == "automatic")
            box->setChecked(true);
    const QString saved = files.Path("window/splash.h");
    h.saves.push_back(saved);
    h.form.Settings.SaveHeader.click();
    EXPECT_TRUE(h.saves.empty());
    const std::string command = files.Path("command/splash.h").toStdString();
    const Outcome run = Command(
        {"--target", "avr", "--fit", "--threshold", "auto", "--header", "-o", command, picture.toStdString()});
    ASSERT_EQ(run.status, 0) << run.err;
    const QByteArray header = ReadFile(saved);
    EXPECT_EQ(header, ReadFile(QString::fromStdString(command)));
    EXPECT_TRUE(header.contains("PROGMEM")) << header.toStdString();
    EXPECT_TRUE(header.contains("--threshold auto (")) << header.toStdString();

    // A cancel writes nothing; the picture itself is never written over.
    h.saves.push_back(std::nullopt);
    h.form.Settings.SaveHeader.click();
    const QByteArray before = ReadFile(picture);
    h.saves.push_back(picture);
    h.form.Settings.SaveHeader.click();
    EXPECT_EQ(ReadFile(picture), before);
    EXPECT_TRUE(h.form.Settings.Status.text().contains("-o names the input"))
        << h.form.Settings.Status.text().toStdString();
}

// With --frames the window plays the frames, each for its delay and looping, under the timer; a
// new picture stops them, and without --frames nothing moves.
TEST(Settings, FramesPlayWithTheirDelays)
{
    TestFiles files;
    const QList<QRgb> colours{qRgb(0, 0, 0), qRgb(255, 255, 255)};
    // Frame 1 lights the left 70 columns, frame 2 the lower 8 rows.
    const auto frame = [&](const std::function<bool(int, int)>& lit, int delayCs) {
        QImage indexed(140, 16, QImage::Format_Indexed8);
        indexed.setColorTable(colours);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 140; ++x)
                indexed.setPixel(x, y, lit(x, y) ? 1 : 0);
        GifFrame f;
        f.indexed = indexed;
        f.disposal = 1;
        f.delayCs = delayCs;
        return f;
    };
    const auto left = [](int x, int) { return x < 70; };
    const auto lower = [](int, int y) { return y >= 8; };
    const QString gif
        = files.Write(EncodeAnimatedGif(140, 16, colours, {frame(left, 15), frame(lower, 40)}), "anim.gif");
    const QString still = files.Save(SolidPicture(140, 16, Qt::white), "still.png");

    SettingsHarness h;
    h.form.SetSettings(ParseOptions({"--frames", "picture"}));
    h.Load(gif);
    ASSERT_TRUE(h.errors.isEmpty()) << h.errors.join("; ").toStdString();
    EXPECT_EQ(h.CodeBox() + "\n", Command({"--frames", gif.toStdString()}).out);
    EXPECT_EQ(h.form.Label1.text(), "560 bytes");
    h.form.Settings.CopyCommand.click();
    EXPECT_EQ(RunInShell(QGuiApplication::clipboard()->text()).out, h.CodeBox() + "\n");
    const struct {
        const char* shown;
        std::function<bool(int, int)> lit;
        int delayMs;
    } steps[] = {{"frame 1", left, 150}, {"frame 2", lower, 400}, {"frame 1 again", left, 150}};
    for (const auto& step : steps) {
        EXPECT_EQ(GridDots(h.form), DotsWhere(step.lit)) << step.shown;
        ASSERT_EQ(h.ticks.size(), 1u) << step.shown;
        EXPECT_EQ(h.ticks.front().ms, step.delayMs) << step.shown;
        Tick tick = h.Take(h.ticks);
        tick.run();
    }
    // Another picture stops the frames: the tick that was due changes nothing.
    ASSERT_EQ(h.ticks.size(), 1u);
    h.form.Settings.Control("frames").SetFrom(Options{});
    h.Load(still);
    const DisplayImage white = DotsWhere([](int, int) { return true; });
    EXPECT_EQ(GridDots(h.form), white);
    Tick stale = h.Take(h.ticks);
    stale.run();
    EXPECT_EQ(GridDots(h.form), white);
    EXPECT_TRUE(h.ticks.empty());
    // Without --frames an animation shows its first frame, and nothing moves.
    h.Load(gif);
    EXPECT_EQ(GridDots(h.form), DotsWhere(left));
    EXPECT_TRUE(h.ticks.empty());
    EXPECT_EQ(h.CodeBox() + "\n", Command({gif.toStdString()}).out);
}

// Every option that shapes the array's bytes or text has a control; those of --header alone are
// not the window's.
TEST(Settings, EveryOptionOfTheArrayHasAControl)
{
    // Those of --header alone, and those of a font table, another output.
    const std::vector<std::string> headerOnly{"attribute", "section",    "aligned", "strip",
                                              "compress",  "font-table", "chars",   "chars-file"};
    for (const OptionSpec& option : OptionTable()) {
        if (option.shown == nullptr || std::find(headerOnly.begin(), headerOnly.end(), option.name) != headerOnly.end())
            continue;
        const auto& table = ControlTable();
        EXPECT_TRUE(
            std::any_of(table.begin(), table.end(), [&](const ControlRow& row) { return row.option == option.name; }))
            << "--" << option.name << " has no control in the settings window";
    }
}

// The options of --window set the controls, which convert the picture as the command line does.
TEST(Settings, OptionsGivenAtStartSetTheControls)
{
    TestFiles files;
    const QString picture = files.Save(TestPattern(300, 40), "logo.png");
    const std::vector<std::string> words{"--target", "xc8", "--offset", "-3,2", "--threshold=90", "--mirror"};
    std::vector<std::string> args = words;
    args.push_back("picture");
    SettingsHarness h;
    h.form.SetSettings(ParseOptions(args));
    EXPECT_TRUE(h.Widget<QCheckBox>("mirror").isChecked());
    EXPECT_EQ(h.Widget<QSpinBox>("threshold").value(), 90);
    EXPECT_EQ(h.Widget<QLineEdit>("offset").text(), "-3,2");
    EXPECT_EQ(h.Widget<QComboBox>("target").currentText(), "xc8");
    EXPECT_FALSE(h.Widget<QCheckBox>("fit").isChecked());
    h.Load(picture);
    args.back() = picture.toStdString();
    EXPECT_EQ(h.CodeBox() + "\n", Command(args).out);
}

// Each change converts the picture as it was loaded, kept in memory: not read from disk again.
TEST(Settings, ChangesConvertThePictureAsLoaded)
{
    TestFiles files;
    const QString picture = files.Save(TestPattern(300, 40), "logo.png");
    const QString copy = files.Save(TestPattern(300, 40), "copy.png");
    SettingsHarness h;
    h.Load(picture);
    files.Save(SolidPicture(300, 40, Qt::black), "logo.png");
    h.Widget<QCheckBox>("fit").setChecked(true);
    const std::string fitted = Command({"--fit", copy.toStdString()}).out;
    EXPECT_EQ(h.CodeBox() + "\n", fitted);
    ASSERT_TRUE(QFile::remove(picture));
    h.Widget<QComboBox>("invert").setCurrentText("on");
    EXPECT_EQ(h.CodeBox() + "\n", Command({"--fit", "--invert", copy.toStdString()}).out);
    EXPECT_EQ(h.form.Settings.Status.text(), "");
}

// Closing the window ends the program's event loop even while the settings are open.
TEST(Settings, ClosingTheWindowEndsWithTheSettingsOpen)
{
    SettingsHarness h;
    h.form.OpenSettings();
    bool timedOut = false;
    QTimer::singleShot(0, &h.form, [&] { h.form.close(); });
    QTimer::singleShot(3000, qApp, [&] {
        timedOut = true;
        QApplication::quit();
    });
    QApplication::exec();
    EXPECT_FALSE(timedOut);
}

// --scroll plays the strip's frames: frame k shows the strip's 140 columns from k x step, the
// picture between 140 dark columns before and after it, each frame for the delay.
TEST(Settings, ScrollPlaysItsFrames)
{
    TestFiles files;
    // A 200 x 16 picture lit in its columns 0 to 9: the strip's columns 140 to 149.
    const QString picture = files.Save(
        PatternPicture(200, 16, [](int x, int) { return x < 10 ? QColor(Qt::white) : QColor(Qt::black); }), "wide.png");
    SettingsHarness h;
    h.Load(picture);
    h.Widget<QCheckBox>("scroll").setChecked(true);
    h.Widget<QLineEdit>("step").setText("50");
    h.Widget<QLineEdit>("delay").setText("70");
    EXPECT_EQ(h.CodeBox() + "\n", RunProgram({"--scroll", "--step", "50", "--delay", "70", picture.toStdString()}).out);
    // ceil((200 + 140) / 50) frames.
    EXPECT_EQ(h.form.Label1.text(), QString::fromStdString(CountText(7 * 280)));
    // Each change converted and played again: the ticks of the earlier ones change nothing.
    while (h.ticks.size() > 1) {
        Tick stale = h.Take(h.ticks);
        stale.run();
    }
    const auto litFrom = [](int first) {
        return DotsWhere([first](int column, int) { return column >= first && column < first + 10; });
    };
    const DisplayImage expected[] = {litFrom(140), litFrom(90), litFrom(40), litFrom(-10), litFrom(-60)};
    for (const DisplayImage& frame : expected) {
        EXPECT_EQ(GridDots(h.form), frame);
        ASSERT_EQ(h.ticks.size(), 1u);
        EXPECT_EQ(h.ticks.front().ms, 70);
        Tick tick = h.Take(h.ticks);
        tick.run();
    }
}

// --text draws the picture: with no picture loaded, or in the place of the one loaded, the code box
// holds what the command line gives for the text, and the copied command gives it too.
TEST(Settings, TextTakesThePlaceOfAPicture)
{
    TestFiles files;
    const QString picture = files.Save(TestPattern(300, 40), "logo.png");
    for (const bool loaded : {false, true}) {
        SettingsHarness h;
        if (loaded)
            h.Load(picture);
        h.Widget<QLineEdit>("text").setText("READY");
        h.Widget<QComboBox>("align").setCurrentText("left");
        const Outcome want = RunProgram({"--text", "READY", "--align", "left"});
        ASSERT_EQ(want.status, 0) << want.err;
        EXPECT_EQ(h.CodeBox() + "\n", want.out) << h.form.Settings.Status.text().toStdString();
        EXPECT_NE(want.out, RunProgram({"--text", "READY"}).out) << "--align changes nothing here";
        h.form.Settings.CopyCommand.click();
        const QString copied = QGuiApplication::clipboard()->text();
        EXPECT_EQ(RunInShell(copied).out, want.out) << copied.toStdString();
        EXPECT_FALSE(copied.contains("logo.png")) << copied.toStdString();
        // Without the text --align is refused, as the command line refuses it, and the text stays; then
        // the picture comes back.
        h.Widget<QLineEdit>("text").setText("");
        EXPECT_TRUE(h.form.Settings.Status.text().contains("--align")) << h.form.Settings.Status.text().toStdString();
        EXPECT_EQ(RunProgram({"--align", "left", picture.toStdString()}).status, 2);
        EXPECT_EQ(h.CodeBox() + "\n", want.out);
        h.Widget<QComboBox>("align").setCurrentText("default");
        if (loaded) {
            EXPECT_EQ(h.CodeBox() + "\n", RunProgram({picture.toStdString()}).out);
        }
    }
}
