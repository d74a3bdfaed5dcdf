#include <gtest/gtest.h>

#include <QApplication>
#include <QDragEnterEvent>
#include <QFile>
#include <QKeyEvent>
#include <QMimeData>
#include <QPixmap>
#include <QSet>
#include <QUrl>
#include <deque>
#include <optional>
#include <sys/stat.h>

#include "app/form1.h"
#include "app/module1.h"
#include "command_runner.h"
#include "display/encoder.h"
#include "test_pictures.h"

namespace {

// The window with its two modal steps scripted: each press takes the next
// answer of the dialog (nullopt is a cancel), and errors are collected.
struct ScriptedWindow {
    std::deque<std::optional<QString>> answers;
    QStringList errors;
    Form1 form{Form1::Seams{[this](QWidget*, const QString&) {
                                auto answer = answers.front();
                                answers.pop_front();
                                return answer;
                            },
                            [this](QWidget*, const QString& text) { errors << text; }}};

    ScriptedWindow()
    {
        form.show();
        QApplication::processEvents();
    }

    void Press(std::optional<QString> answer)
    {
        answers.push_back(std::move(answer));
        form.Command1.click();
        QApplication::processEvents();
    }
};

QImage Grab(QWidget& widget) { return widget.grab().toImage().convertToFormat(QImage::Format_RGB32); }

QImage Interior(QWidget& view) { return Grab(view).copy(2, 2, 461, 61); }

// What the view should show: the picture over the background, unscaled and cut.
QImage Expected(const QImage& picture) { return ToQImage(ShownView(picture, ButtonFace())); }

// The display bytes worked out from the composed pixels, independent of the capture.
DisplayImage ExpectedBytes(const QImage& shown)
{
    DisplayImage image{};
    for (int row = 0; row < 16; ++row)
        for (int column = 0; column < 140; ++column)
            if (qBlue(shown.pixel(column, row)) > 128)
                image[std::size_t(row / 8 * 140 + column)] |= std::uint8_t(0x80 >> (row % 8));
    return image;
}

struct WindowState {
    QString text, label;
    ViewImage from, to;
    std::vector<std::uint32_t> dots;
    bool operator==(const WindowState&) const = default;
};

WindowState StateOf(Form1& form)
{
    WindowState state{form.Text1.toPlainText(),
                      form.Label1.text(),
                      form.picFrom.Surface().PersistentImage(),
                      form.picTo.Surface().PersistentImage(),
                      {}};
    for (int row = 0; row < 16; ++row)
        for (int member = 0; member < 140; ++member)
            state.dots.push_back(form.DotGrid1.Fill(row, member));
    return state;
}

}  // namespace

TEST(Window, AtStart)
{
    ScriptedWindow w;
    Form1& form = w.form;
    EXPECT_EQ(form.windowTitle(), "Caspel 140x16 VFD converter");
    EXPECT_EQ(form.size(), QSize(1169, 343));
    EXPECT_EQ(form.Command1.text(), "Load and Go!");
    EXPECT_EQ(form.Text1.toPlainText(), "Text1");
    EXPECT_EQ(form.Label1.text(), "");
    EXPECT_EQ(form.Frame1.title(), "Frame1");
    EXPECT_FALSE(form.Command1.isDefault());
    EXPECT_FALSE(form.Command1.autoDefault());
    EXPECT_EQ(form.focusWidget(), &form.Command1);
    EXPECT_EQ(form.Text1.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(form.Text1.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(form.Text1.lineWrapMode(), QPlainTextEdit::WidgetWidth);
    EXPECT_FALSE(form.Text1.isReadOnly());

    const struct {
        QWidget* widget;
        QRect geometry;
    } places[] = {
        {&form.Command1, {16, 8, 469, 25}},    {&form.picFrom, {16, 40, 465, 65}}, {&form.picTo, {16, 112, 465, 65}},
        {&form.Frame1, {8, 176, 1153, 161}},   {&form.Text1, {632, 16, 473, 153}}, {&form.Label1, {1120, 20, 117, 17}},
        {&form.DotGrid1, {16, 16, 1121, 129}},  // inside Frame1: dots from (16,16) to (1136,144)
    };
    for (const auto& p : places)
        EXPECT_EQ(p.widget->geometry(), p.geometry) << p.widget->metaObject()->className();

    form.resize(1400, 500);
    QApplication::processEvents();
    EXPECT_EQ(form.Text1.geometry(), QRect(632, 16, 473, 153));

    // Tab order among the controls that take focus.
    std::vector<QWidget*> order;
    QWidget* next = &form.Command1;
    do {
        if (next->focusPolicy() & Qt::TabFocus)
            order.push_back(next);
        next = next->nextInFocusChain();
    } while (next != &form.Command1);
    const std::vector<QWidget*> expected{&form.Command1, &form.picFrom, &form.picTo, &form.Text1};
    EXPECT_EQ(order, expected);

    const QImage background = ToQImage(ComposeView(nullptr, {461, 61}, ButtonFace()));
    EXPECT_EQ(Interior(form.picFrom), background);
    EXPECT_EQ(Interior(form.picTo), background);
    EXPECT_EQ(form.picFrom.contentsRect().size(), QSize(461, 61));

    const QImage grid = Grab(form.DotGrid1);
    EXPECT_EQ(QColor(grid.pixel(4, 4)), QColor(0, 192, 0));
    EXPECT_EQ(QColor(grid.pixel(8 * 139 + 4, 8 * 15 + 4)), QColor(0, 192, 0));
}

// Frame1's border runs round the whole dot grid: its top through the
// caption's middle, above the first row of dots at y = 192.
TEST(Window, FrameHoldsTheWholeGrid)
{
    ScriptedWindow w;
    w.form.resize(1169, 343);
    const QImage window = Grab(w.form);
    const QRgb background = window.pixel(4, 4);
    const auto lineAt = [&](int x0, int y0, int dx, int dy, int steps) {
        for (int i = 0, x = x0, y = y0; i < steps; ++i, x += dx, y += dy)
            if (qGray(window.pixel(x, y)) < qGray(background) - 20)
                return dx == 0 ? y : x;
        return -1;
    };
    const int top = lineAt(15, 176, 0, 1, 30);
    EXPECT_GE(top, 176);
    EXPECT_LT(top, 192);
    const QRect frame = w.form.Frame1.geometry();
    EXPECT_EQ(lineAt(2, 250, 1, 0, 14), frame.left());  // left, at the frame's own edge
    EXPECT_EQ(lineAt(1145, 250, 1, 0, 20), frame.right());  // right, beyond the grid's last dot at 1144
    EXPECT_EQ(lineAt(600, 322, 0, 1, 20), 336);  // bottom, below the grid's last row at 320
    // The caption stands on the line, which it breaks from x = 16.
    EXPECT_EQ(lineAt(16, top, 0, 1, 1), -1);
}

TEST(Window, PicturesAreShownUnscaledAtTheTopLeftAndCut)
{
    TestFiles files;
    const struct {
        const char* name;
        QImage picture;
    } cases[] = {
        {"smaller.png", TestPattern(100, 30)},
        {"larger.png", TestPattern(600, 100)},
        {"exact.bmp", TestPattern(461, 61)},
        {"transparent.png", SolidPicture(200, 40, QColor(255, 0, 0, 0))},
    };
    ScriptedWindow w;
    for (const auto& c : cases) {
        w.Press(files.Save(c.picture, c.name));
        ASSERT_TRUE(w.errors.isEmpty()) << w.errors.join("; ").toStdString();
        const QImage expected = Expected(c.picture);
        EXPECT_EQ(ToQImage(w.form.picFrom.Surface().PersistentImage()), expected) << c.name;
        EXPECT_EQ(Interior(w.form.picFrom), expected) << c.name;
        // The copy view shows exactly the captured pixels.
        EXPECT_EQ(Interior(w.form.picTo), expected) << c.name;
        EXPECT_TRUE(w.form.picTo.Surface().PersistentImage() == w.form.picFrom.Surface().PersistentImage()) << c.name;
    }
    const Rgb face = ButtonFace();
    EXPECT_EQ(QColor(Expected(cases[3].picture).pixel(10, 10)), QColor(face.red, face.green, face.blue));
}

TEST(Window, ConversionWritesTheArrayTheCountAndTheDots)
{
    TestFiles files;
    ScriptedWindow w;
    // The second picture leaves most of the 140 x 16 corner to the background.
    const QImage pictures[] = {TestPattern(300, 40), SolidPicture(50, 10, QColor(0, 0, 0))};
    int n = 0;
    for (const QImage& picture : pictures) {
        w.Press(files.Save(picture, QString("p%1.png").arg(n++)));
        ASSERT_TRUE(w.errors.isEmpty()) << w.errors.join("; ").toStdString();
        const DisplayImage bytes = ExpectedBytes(Expected(picture));
        EXPECT_EQ(w.form.Text1.toPlainText().toStdString(), FormatDisplayImage(bytes));
        EXPECT_EQ(w.form.Label1.text(), "280 bytes");

        const QImage grid = Grab(w.form.DotGrid1);
        const QColor outline = w.form.DotGrid1.palette().color(QPalette::WindowText);
        for (int row = 0; row < 16; ++row)
            for (int column = 0; column < 140; ++column) {
                const bool lit = (bytes[std::size_t(row / 8 * 140 + column)] >> (7 - row % 8)) & 1;
                const QColor centre(grid.pixel(8 * column + 4, 8 * row + 4));
                ASSERT_EQ(centre, lit ? QColor(0, 0, 255) : QColor(0, 0, 0)) << "dot " << row << "," << column;
                // Each dot is 9 x 9 with its outline, shared with its neighbours at a pitch of 8.
                for (const QPoint edge : {QPoint(0, 4), QPoint(8, 4), QPoint(4, 0), QPoint(4, 8)})
                    ASSERT_EQ(QColor(grid.pixel(QPoint(8 * column, 8 * row) + edge)), outline)
                        << "dot " << row << "," << column;
                ASSERT_EQ(QColor(grid.pixel(8 * column + 1, 8 * row + 1)), centre) << "dot " << row << "," << column;
            }
    }
    // With the default light button face, the uncovered corner is lit.
    EXPECT_EQ(QColor(Grab(w.form.DotGrid1).pixel(8 * 100 + 4, 4)),
              ButtonFace().blue > 128 ? QColor(0, 0, 255) : QColor(0, 0, 0));
    EXPECT_EQ(QColor(Grab(w.form.DotGrid1).pixel(4, 4)), QColor(0, 0, 0));
}

TEST(Window, FailuresAndCancelChangeNothing)
{
    TestFiles files;
    ScriptedWindow w;
    const QString good = files.Save(TestPattern(200, 50), "good.png");
    w.Press(good);
    ASSERT_TRUE(w.errors.isEmpty());
    const WindowState before = StateOf(w.form);

    // A cancel converts nothing, not even the last file, which has changed meanwhile.
    files.Save(SolidPicture(200, 50, Qt::white), "good.png");
    w.Press(std::nullopt);
    EXPECT_TRUE(w.errors.isEmpty());
    EXPECT_TRUE(StateOf(w.form) == before);

    const QString notAPicture = files.Write("just some text\n", "notes.png");
    w.Press(notAPicture);
    ASSERT_EQ(w.errors.size(), 1);
    EXPECT_TRUE(w.errors[0].startsWith(notAPicture + ": cannot load: ")) << w.errors[0].toStdString();
    EXPECT_TRUE(StateOf(w.form) == before);

    w.Press(files.Path("missing.png"));
    ASSERT_EQ(w.errors.size(), 2);
    EXPECT_EQ(w.errors[1], files.Path("missing.png") + ": cannot load: no such file");
    EXPECT_TRUE(StateOf(w.form) == before);

    // A FIFO that nobody writes to is refused at once, not waited on; a name
    // that is not UTF-8 is found.
    const QString fifo = files.Path("pipe.png");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    w.Press(fifo);
    ASSERT_EQ(w.errors.size(), 3);
    EXPECT_EQ(w.errors[2], fifo + ": cannot load: nothing was written to it");
    EXPECT_TRUE(StateOf(w.form) == before);
    const QByteArray latin1 = QFile::encodeName(files.Path("")) + "/lat\xe9.png";
    ASSERT_TRUE(QFile::copy(good, QFile::decodeName(latin1)));
    w.Press(QFile::decodeName(latin1));
    EXPECT_EQ(w.errors.size(), 3) << w.errors.last().toStdString();

    // The window goes on working.
    EXPECT_TRUE(w.form.isVisible());
    w.Press(files.Save(SolidPicture(461, 61, Qt::white), "white.png"));
    EXPECT_EQ(w.errors.size(), 3);
    EXPECT_EQ(w.form.Text1.toPlainText().size(), 1463);
}

// The dots and the text come from one encoding, which fails before either
// is touched.
TEST(Window, TooSmallCaptureFailsBeforeTheDotsOrTheText)
{
    ScriptedWindow w;
    const WindowState before = StateOf(w.form);
    Module1::PixelBuffer.emplace(4, 139, 62);
    EXPECT_THROW(w.form.ShowArray(), SubscriptError);
    EXPECT_EQ(w.form.Text1.toPlainText(), "Text1");
    EXPECT_EQ(w.form.Label1.text(), "");
    EXPECT_TRUE(StateOf(w.form) == before);
    Module1::PixelBuffer.reset();
}

// Enter and Return on the focused button press it; in the code box Enter
// still starts a new line.
TEST(Window, EnterPressesTheFocusedButton)
{
    ScriptedWindow w;
    w.form.Command1.setFocus();
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        w.answers.push_back(std::nullopt);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(&w.form.Command1, &press);
        EXPECT_TRUE(w.answers.empty()) << "the dialog was not opened by key " << key;
        w.answers.clear();
    }
    w.form.Text1.setPlainText("ab");
    w.form.Text1.setFocus();
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    QApplication::sendEvent(&w.form.Text1, &enter);
    EXPECT_EQ(w.form.Text1.toPlainText().count('\n'), 1);
}

// A picture file dropped on the window is converted as if it were chosen;
// anything else dropped is ignored.
TEST(Window, DroppedPictureIsConverted)
{
    TestFiles files;
    ScriptedWindow w;
    const QString picture = files.Save(TestPattern(200, 30), "dropped.png");
    const QString other = files.Save(TestPattern(30, 20), "other.png");
    const QString words = files.Write("plain words\n", "notes.txt");
    // Dropped on the window, or on the code box's text area.
    const auto drop = [&](QWidget* target, QMimeData& data) {
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        if (!enter.isAccepted())
            return false;
        QDropEvent dropped(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &dropped);
        return true;
    };
    QWidget* const codeBox = w.form.Text1.viewport();
    for (QWidget* target : {static_cast<QWidget*>(&w.form), codeBox}) {
        QMimeData text;
        text.setText("not a file");
        EXPECT_FALSE(drop(target, text));
        EXPECT_EQ(w.form.Text1.toPlainText(), "Text1") << "dropped text went into the code box";
    }

    // Several files: the first picture is converted, the rest ignored.
    QMimeData two;
    two.setUrls({QUrl::fromLocalFile(picture), QUrl::fromLocalFile(other)});
    ASSERT_TRUE(drop(codeBox, two));
    EXPECT_TRUE(w.errors.isEmpty()) << w.errors.join("; ").toStdString();
    const std::string converted = Command({picture.toStdString()}).out;
    EXPECT_EQ(w.form.Text1.toPlainText().toStdString() + "\n", converted);
    EXPECT_EQ(w.form.CommonDialog2.FileName(), picture);

    // A file that is no picture is reported by name, and the last good conversion stays.
    QMimeData notPicture;
    notPicture.setUrls({QUrl::fromLocalFile(words)});
    ASSERT_TRUE(drop(&w.form, notPicture));
    ASSERT_EQ(w.errors.size(), 1);
    EXPECT_TRUE(w.errors.front().contains(words)) << w.errors.front().toStdString();
    EXPECT_TRUE(w.errors.front().contains("not a picture")) << w.errors.front().toStdString();
    EXPECT_EQ(w.form.Text1.toPlainText().toStdString() + "\n", converted);
}

TEST(Window, IconHasItsSmallImages)
{
    ScriptedWindow w;
    const QList<QSize> sizes = w.form.windowIcon().availableSizes();
    for (const int side : {16, 32, 48, 64})
        EXPECT_TRUE(sizes.contains(QSize(side, side))) << side;
    EXPECT_EQ(w.form.windowIcon().pixmap(16, 16).toImage().pixelColor(8, 1), QColor(128, 128, 128));
    // At 32 px the icon shows its 16-colour image, not the 2-colour one.
    const QImage at32 = w.form.windowIcon().pixmap(32, 32).toImage();
    ASSERT_EQ(at32.size(), QSize(32, 32));
    QSet<QRgb> colours;
    for (int y = 0; y < at32.height(); ++y)
        for (int x = 0; x < at32.width(); ++x)
            colours.insert(at32.pixel(x, y) | 0xFF000000u);
    EXPECT_GT(colours.size(), 2) << "the 2-colour image is shown at 32 px";
}

// A font opened or dropped is no picture: the window says so, and how text is drawn, and keeps
// what it showed. Each kind is written here by its first bytes, as FreeType's drivers know them.
TEST(Window, AFontIsNoPicture)
{
    TestFiles files;
    ScriptedWindow w;
    w.Press(files.Save(TestPattern(200, 50), "good.png"));
    ASSERT_TRUE(w.errors.isEmpty());
    const WindowState before = StateOf(w.form);
    const struct {
        QByteArray bytes;
        const char* name;
        const char* kind;
    } kFonts[] = {
        {"STARTFONT 2.1\nFONT -misc-x\n", "x.bdf", "a BDF font"},
        {QByteArray("\1fcp\x0a\0\0\0", 8), "x.pcf", "a PCF font"},
        {QByteArray("\0\1\0\0\0\x0b\0\x80", 8), "x.ttf", "a TrueType font"},
        {QByteArray("OTTO\0\x0b\0\x80", 8), "x.otf", "an OpenType font"},
    };
    for (const auto& font : kFonts) {
        const QString path = files.Write(font.bytes, font.name);
        w.errors.clear();
        w.Press(path);
        ASSERT_EQ(w.errors.size(), 1) << font.name;
        EXPECT_EQ(w.errors[0],
                  path + ": cannot load: " + font.kind
                      + ", not a picture: text is drawn with vfdconv --text TEXT --font FILE");
        EXPECT_TRUE(StateOf(w.form) == before) << font.name;
        // Dropped, the same.
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&w.form, &enter);
        ASSERT_TRUE(enter.isAccepted()) << font.name;
        QDropEvent dropped(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&w.form, &dropped);
        ASSERT_EQ(w.errors.size(), 2) << font.name;
        EXPECT_EQ(w.errors[1], w.errors[0]);
        EXPECT_TRUE(StateOf(w.form) == before) << font.name;
    }
}
