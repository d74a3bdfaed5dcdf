/*
 * Drives the converter window: a picture is loaded from the dialog, a drop or a given path,
 * converted with the words of the settings window, then shown as two views, a dot grid, array text
 * and a byte count. Loading and changing a setting both go through ConvertHeld and then Show,
 * which keeps the conversion in shown_. The command line and the saved header are built from
 * shown_, not from the current settings, so they match the last conversion that succeeded. Frames
 * play through one-shot ticks, each carrying the number of the playback it belongs to.
 */
#include "app/form1.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QMimeData>
#include <QPixmap>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <array>
#include <exception>
#include <optional>
#include <utility>

#include "app/module1.h"
#include "command/array_outputs.h"
#include "command/option_words.h"
#include "display/encoder.h"
#include "display/preview.h"
#include "output/atomic_file.h"
#include "view/view_geometry.h"

namespace {

// The icon's images, read as PNG by name so that no image plugin is loaded:
// small ones in the 16 standard colours (and a 2-colour one at 32 px for a
// desktop of two colours) and larger ones for the desktop. Of two images of
// one size the icon keeps the one added last, so the 16-colour one comes last.
QIcon WindowIcon()
{
    QIcon icon;
    for (const char* name : {"vfdconv-16-16", "vfdconv-32-2", "vfdconv-32-16", "vfdconv-48", "vfdconv-64"})
        icon.addPixmap(QPixmap::fromImage(QImage(QStringLiteral(":/icons/%1.png").arg(QLatin1String(name)), "PNG")));
    return icon;
}

// The first local file a drag carries, or nothing; the rest are ignored.
std::optional<QString> DraggedFile(const QMimeData* data)
{
    if (data == nullptr || !data->hasUrls())
        return std::nullopt;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile())
            return url.toLocalFile();
    return std::nullopt;
}

// The values a placed picture's dots were taken from, as grey, at the top left of a view.
ViewImage ValuesView(const DotValues& values)
{
    // The view starts as plain button-face colour, and only its top left 140 x 16 pixels are
    // overwritten. A pixel takes four bytes: the value goes into the first three, which makes it
    // grey, and the fourth stays as the view was made. The values lie row by row, so x = 2, y = 1
    // reads values[142] and writes 8 bytes into the second line.
    ViewImage view(kViewInterior, ButtonFace());
    for (int y = 0; y < kDisplayRows; ++y)
        for (int x = 0; x < kDisplayColumns; ++x) {
            std::uint8_t* pixel = view.Bits() + y * view.BytesPerLine() + 4 * x;
            std::fill(pixel, pixel + 3, values[std::size_t(y * kDisplayColumns + x)]);
        }
    return view;
}

// A delay shorter than this is shown this long, so that frames of no delay still play in turn.
constexpr int kLeastDelayMs = 20;

QStringList Lines(const std::vector<std::string>& lines)
{
    QStringList list;
    for (const std::string& line : lines)
        list << QString::fromStdString(line);
    return list;
}

// A failure with the setting that was changed last, which caused it.
QString Failure(const std::vector<std::string>& setting, const std::exception& error)
{
    // The words are joined with single spaces and set before the message: "--a" and "5" with the
    // error "bad" give "--a 5: bad". With no words the message stands alone, without the colon.
    QString words;
    for (const std::string& word : setting)
        words += (words.isEmpty() ? "" : " ") + QString::fromStdString(word);
    return (words.isEmpty() ? QString() : words + QStringLiteral(": ")) + QString::fromStdString(error.what());
}

}  // namespace

Scheduler TimerScheduler()
{
    return
        [](QObject* context, int ms, std::function<void()> tick) { QTimer::singleShot(ms, context, std::move(tick)); };
}

Form1::Form1() : Form1(Seams{}) { }

// The callbacks given to Settings capture this window, so the settings window must not outlive it;
// being a member, it doesn't.
Form1::Form1(Seams seams)
    : CommonDialog2(std::move(seams.chooseFile)),
      Settings({[this] { Reconvert(); }, [this] { CopyCommandLine(); }, [this] { SaveHeaderFile(); }},
               seams.chooseColour),
      reportError_(std::move(seams.reportError)), chooseSave_(std::move(seams.chooseSave)),
      schedule_(std::move(seams.schedule))
{
    setWindowTitle(QStringLiteral("Caspel 140x16 VFD converter"));
    setWindowIcon(WindowIcon());
    resize(1169, 343);

    Command1.setText(QStringLiteral("Load and Go!"));
    Command1.setGeometry(16, 8, 469, 25);
    // With both default roles off, Enter is not handled by the button's dialog behaviour;
    // eventFilter turns it into a click.
    Command1.setAutoDefault(false);
    Command1.setDefault(false);
    connect(&Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    Command1.installEventFilter(this);
    setAcceptDrops(true);

    picFrom.setGeometry(16, 40, 465, 65);
    picTo.setGeometry(16, 112, 465, 65);

    Frame1.setTitle(QStringLiteral("Frame1"));
    // setStyle does not take ownership, so the style has to live in the window as a member.
    Frame1.setStyle(&frameStyle_);
    Frame1.setGeometry(8, 176, 1153, 161);
    // The place is relative to Frame1. The dots cover 140 * 8 + 1 = 1121 by 16 * 8 + 1 = 129
    // pixels, which leaves 16 free on each side of the 1153 x 161 frame.
    DotGrid1.move(16, 16);

    Text1.setGeometry(632, 16, 473, 153);
    Text1.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text1.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Text1.setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Text1.setTabChangesFocus(true);
    Text1.setPlainText(QStringLiteral("Text1"));
    // Drops on a scrolling text box arrive at its viewport and not at the box itself, so the
    // filter goes there.
    codeBoxArea_ = Text1.viewport();
    codeBoxArea_->installEventFilter(this);

    Label1.setGeometry(1120, 20, 117, 17);
    Label1.setAlignment(Qt::AlignLeft | Qt::AlignTop);

    setTabOrder(&Command1, &picFrom);
    setTabOrder(&picFrom, &picTo);
    setTabOrder(&picTo, &Frame1);
    setTabOrder(&Frame1, &Text1);
    setTabOrder(&Text1, &Label1);
    Command1.setFocus();
}

const DotArray& Form1::DotRow(int n) const
{
    // The rows are separate members, so a table of member pointers makes them reachable by number.
    // The lookup uses at(), so an n outside 0 to 15 throws; a negative n becomes a huge index and
    // throws too.
    static constexpr std::array<const DotArray Form1::*, DotGrid::kRows> kRows{
        &Form1::Dot0,  &Form1::Dot1,  &Form1::Dot2,  &Form1::Dot3, &Form1::Dot4,  &Form1::Dot5,
        &Form1::Dot6,  &Form1::Dot7,  &Form1::Dot8,  &Form1::Dot9, &Form1::Dot10, &Form1::Dot11,
        &Form1::Dot12, &Form1::Dot13, &Form1::Dot14, &Form1::Dot15};
    return this->*kRows.at(static_cast<std::size_t>(n));
}

void Form1::Command1_Click()
{
    if (CommonDialog2.ShowOpen(this))
        LoadAndConvert(CommonDialog2.FileName());
}

void Form1::OpenPicture(const QString& path)
{
    CommonDialog2.SetFileName(path);
    LoadAndConvert(path);
}

void Form1::LoadAndConvert(const QString& path)
{
    try {
        // Converted whole before anything is shown, so a failure changes nothing.
        HeldPicture picture = HeldPicture::Load(path);
        WindowConversion conversion = ConvertHeld(&picture, Settings.Words());
        // The picture is kept before it is shown, since View() refers to an image inside held_. If
        // the conversion above throws, the earlier picture stays held.
        held_ = std::move(picture);
        picFrom.Show(held_->View());
        Show(std::move(conversion));
    } catch (const std::exception& error) {
        reportError_(this, QString::fromStdString(error.what()));
    }
}

void Form1::Reconvert()
{
    try {
        const std::vector<std::string> words = Settings.Words();
        // With neither a picture nor a text there is nothing to convert, but the words are still
        // parsed so that a wrong option is reported at once. "picture" only fills the place of the
        // file name. Words that parse clear any earlier message.
        if (!held_ && !DrawsText(words)) {
            WindowOptions(words, "picture");
            Settings.ShowLines({}, false);
            return;
        }
        Show(ConvertHeld(held_ ? &*held_ : nullptr, words));
    } catch (const std::exception& error) {
        Settings.ShowLines({Failure(Settings.LastChanged(), error)}, true);
    }
}

void Form1::Show(WindowConversion conversion)
{
    // This refers into conversion, so conversion may be moved into shown_ only after the last use
    // of result. Play comes after that move because it reads shown_.
    ConversionResult& result = conversion.result;
    if (result.capture) {
        // The pixels are moved out, so the result kept in shown_ no longer carries them.
        Module1::PixelBuffer = std::move(result.capture->pixels);
        picTo.Show(result.capture->copy);
    } else if (result.placedValues) {
        picTo.Show(ValuesView(*result.placedValues));
    } else {
        // A scroll's strip is no 140 x 16 picture.
        picTo.Show(ViewImage(kViewInterior, ButtonFace()));
    }
    ShowDots(result.Image());
    Text1.setPlainText(QString::fromStdString(conversion.text));
    // All frames are counted: three frames give three times kDisplayBytes.
    Label1.setText(QString::fromStdString(CountText(static_cast<int>(result.frames.size() * kDisplayBytes))));
    Settings.ShowLines(Lines(conversion.notes), false);
    shown_ = std::move(conversion);
    Play();
}

void Form1::Play()
{
    // The number goes up even when the new conversion has nothing to play, and that is what ends
    // the earlier playback. If playback 4 has a tick waiting, a new conversion makes playing_ 5,
    // and the tick returns without scheduling another.
    const int generation = ++playing_;
    if (shown_->options.Animated() && shown_->result.frames.size() > 1)
        ShowFrame(generation, 0);
}

void Form1::ShowFrame(int generation, std::size_t index)
{
    // This check must come before shown_ is read: a stale index could lie past the end of a newer
    // conversion's shorter frame list.
    if (generation != playing_)
        return;
    const std::vector<DisplayFrame>& frames = shown_->result.frames;
    ShowDots(frames[index].image);
    // Each tick schedules just one successor, and the remainder wraps the index: three frames play
    // 0, 1, 2, 0. A delay of 0 becomes 20 ms.
    schedule_(this, std::max(frames[index].delayMs, kLeastDelayMs),
              [this, generation, next = (index + 1) % frames.size()] { ShowFrame(generation, next); });
}

void Form1::OpenSettings()
{
    // Placed only when hidden, so a settings window the user has moved stays where it is while
    // open.
    if (!Settings.isVisible())
        Settings.move(frameGeometry().topRight() + QPoint(8, 0));
    Settings.show();
    Settings.raise();
    Settings.activateWindow();
}

void Form1::SetSettings(const Options& options)
{
    Settings.SetFrom(options);
    Reconvert();
}

QString Form1::CommandLine() const
{
    if (!shown_)
        return {};
    return QString::fromStdString(CommandLineText(shown_->options, Picture()));
}

// Needs shown_ to be set, which the callers check. held_ is then set for any conversion that is
// not of a text, since such a conversion is made from it and it is never cleared.
std::string Form1::Picture() const { return shown_->options.text ? std::string() : held_->Name(); }

void Form1::CopyCommandLine()
{
    if (!shown_) {
        Settings.ShowLines({QStringLiteral("No picture is loaded yet.")}, true);
        return;
    }
    QGuiApplication::clipboard()->setText(CommandLine());
}

void Form1::SaveHeaderFile()
{
    if (!shown_) {
        Settings.ShowLines({QStringLiteral("No picture is loaded yet.")}, true);
        return;
    }
    // Gives the suggested name: "cat.tar.png" suggests "cat.tar.h" in the picture's folder, and a
    // text suggests "text.h" in the current one.
    const QFileInfo picture(shown_->options.text ? QStringLiteral("text") : held_->Path());
    const std::optional<QString> chosen
        = chooseSave_(&Settings, picture.dir().filePath(picture.completeBaseName() + QStringLiteral(".h")));
    if (!chosen || chosen->isEmpty())
        return;
    try {
        // The shown options become words again and are parsed with the header options added, so
        // the command line's own checks apply. The "--" keeps a picture name that starts with a
        // dash from being read as an option.
        std::vector<std::string> args = OptionWords(shown_->options);
        args.insert(args.end(), {"--header", "-o", QFile::encodeName(*chosen).toStdString()});
        if (!shown_->options.text)
            args.insert(args.end(), {"--", Picture()});
        const Options options = ParseOptions(args);
        // Canonical paths see through links and relative parts. They are empty for a file that
        // does not exist, so without the exists test a new file would seem equal to a picture
        // deleted since its load.
        if (!shown_->options.text && QFileInfo(*chosen).exists()
            && QFileInfo(*chosen).canonicalFilePath() == picture.canonicalFilePath())
            throw UsageError("-o names the input " + Picture());
        WriteFileAtomically(*options.output, PictureHeader(options, shown_->result));
        Settings.ShowLines({QStringLiteral("Written: ") + *chosen}, false);
    } catch (const std::exception& error) {
        Settings.ShowLines({QString::fromStdString(error.what())}, true);
    }
}

// A focused push button answers Enter and Return as it answers Space, though
// it is not the window's default button. The code box takes a dropped
// picture as the rest of the window does, and no dropped text.
bool Form1::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true keeps the event from the text area, which would otherwise handle the drag
    // itself. Other events fall through to the default handling.
    if (watched == codeBoxArea_) {
        switch (event->type()) {
        case QEvent::DragEnter: dragEnterEvent(static_cast<QDragEnterEvent*>(event)); return true;
        case QEvent::DragMove: {
            auto* move = static_cast<QDragMoveEvent*>(event);
            if (DraggedFile(move->mimeData()))
                move->acceptProposedAction();
            else
                move->ignore();
            return true;
        }
        case QEvent::Drop: dropEvent(static_cast<QDropEvent*>(event)); return true;
        default: break;
        }
    }
    if (watched == &Command1 && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && key->modifiers() == Qt::NoModifier) {
            Command1.click();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void Form1::dragEnterEvent(QDragEnterEvent* event)
{
    if (DraggedFile(event->mimeData()))
        event->acceptProposedAction();
}

void Form1::dropEvent(QDropEvent* event)
{
    const std::optional<QString> path = DraggedFile(event->mimeData());
    if (!path)
        return;
    event->acceptProposedAction();
    OpenPicture(*path);
}

void Form1::Do_Full_Screen(CapturedCopy capture)
{
    // Stored first, because ShowArray encodes what PixelBuffer holds.
    Module1::PixelBuffer = std::move(capture.pixels);
    picTo.Show(capture.copy);
    ShowArray();
}

void Form1::ShowArray()
{
    // One encoding for the dots and the text, so they cannot disagree; a
    // capture too small for the display fails before either changes.
    const DisplayImage image = EncodeDisplayImage(Module1::CapturedPixels());
    ShowDots(image);

    Text1.setPlainText(QString::fromStdString(FormatDisplayImage(image)));
    Label1.setText(QString::fromStdString(CountText(static_cast<int>(image.size()))));
}

void Form1::ShowDots(const DisplayImage& image)
{
    // The encoding counts rows from 1 and DotRow from 0, so display row 16 sets Dot15. Setting a
    // colour only stores it; the single Refresh afterwards repaints all 2240 dots together.
    for (int column = 0; column < kDisplayColumns; ++column)
        for (int row = 1; row <= kDisplayRows; ++row)
            DotRow(row - 1)(static_cast<std::int16_t>(column)).SetFillColor(PreviewDotColour(image, row, column));
    DotGrid1.Refresh();
}

// Anywhere but the code box, whose own menu of Copy and Select All takes its right clicks.
void Form1::contextMenuEvent(QContextMenuEvent* event)
{
    event->accept();
    OpenSettings();
}

void Form1::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F2 && event->modifiers() == Qt::NoModifier) {
        OpenSettings();
        return;
    }
    QWidget::keyPressEvent(event);
}
