#include "app/form1.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QKeyEvent>
#include <QMimeData>
#include <QPixmap>
#include <QUrl>
#include <array>
#include <exception>
#include <optional>
#include <utility>

#include "app/module1.h"
#include "display/encoder.h"
#include "display/preview.h"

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

}  // namespace

Form1::Form1() : Form1(Seams{}) { }

Form1::Form1(Seams seams) : CommonDialog2(std::move(seams.chooseFile)), reportError_(std::move(seams.reportError))
{
    setWindowTitle(QStringLiteral("Caspel 140x16 VFD converter"));
    setWindowIcon(WindowIcon());
    resize(1169, 343);

    Command1.setText(QStringLiteral("Load and Go!"));
    Command1.setGeometry(16, 8, 469, 25);
    Command1.setAutoDefault(false);
    Command1.setDefault(false);
    connect(&Command1, &QPushButton::clicked, this, [this] { Command1_Click(); });
    Command1.installEventFilter(this);
    setAcceptDrops(true);

    picFrom.setGeometry(16, 40, 465, 65);
    picTo.setGeometry(16, 112, 465, 65);

    Frame1.setTitle(QStringLiteral("Frame1"));
    Frame1.setStyle(&frameStyle_);
    Frame1.setGeometry(8, 176, 1153, 161);
    DotGrid1.move(16, 16);

    Text1.setGeometry(632, 16, 473, 153);
    Text1.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text1.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Text1.setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Text1.setTabChangesFocus(true);
    Text1.setPlainText(QStringLiteral("Text1"));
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
        // The path goes to the system as the bytes it names, whatever their
        // encoding; "-" would be standard input.
        const std::string file = path == QStringLiteral("-") ? "./-" : QFile::encodeName(path).toStdString();
        ConversionSettings settings;
        settings.background = ButtonFace();
        settings.view = true;
        // Converted whole before anything is shown, so a failure changes nothing.
        ConversionResult result = Convert({file, QDir::toNativeSeparators(path).toStdString()}, settings);
        picFrom.Show(*result.view);
        Do_Full_Screen(std::move(*result.capture));
    } catch (const std::exception& error) {
        reportError_(this, QString::fromStdString(error.what()));
    }
}

// A focused push button answers Enter and Return as it answers Space, though
// it is not the window's default button. The code box takes a dropped
// picture as the rest of the window does, and no dropped text.
bool Form1::eventFilter(QObject* watched, QEvent* event)
{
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
    Module1::PixelBuffer = std::move(capture.pixels);
    picTo.Show(capture.copy);
    ShowArray();
}

void Form1::ShowArray()
{
    // One encoding for the dots and the text, so they cannot disagree; a
    // capture too small for the display fails before either changes.
    const DisplayImage image = EncodeDisplayImage(Module1::CapturedPixels());
    for (int column = 0; column < kDisplayColumns; ++column)
        for (int row = 1; row <= kDisplayRows; ++row)
            DotRow(row - 1)(static_cast<std::int16_t>(column)).SetFillColor(PreviewDotColour(image, row, column));
    DotGrid1.Refresh();

    Text1.setPlainText(QString::fromStdString(FormatDisplayImage(image)));
    Label1.setText(QString::fromStdString(CountText(static_cast<int>(image.size()))));
}
