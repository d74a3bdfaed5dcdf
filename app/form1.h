#pragma once

#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWidget>

#include "app/caption_frame_style.h"
#include "app/dot_grid.h"
#include "app/error_report.h"
#include "app/held_picture.h"
#include "app/open_dialog.h"
#include "app/picture_view.h"
#include "app/settings_window.h"
#include "view/conversion.h"

// Runs `tick` once after `ms` milliseconds, unless `context` is gone by then; replaceable so
// that a test plays frames under its own clock.
using Scheduler = std::function<void(QObject* context, int ms, std::function<void()> tick)>;
Scheduler TimerScheduler();

// The converter window. Its controls sit at fixed pixel places; resizing the
// window moves none of them.
class Form1 : public QWidget {
    // Declared first: Frame1 uses it until it is destroyed.
    CaptionFrameStyle frameStyle_;

public:
    // The modal steps and the clock, replaceable for tests.
    struct Seams {
        CommonDialog::Chooser chooseFile = CommonDialog::Interactive();
        ErrorReporter reportError = MessageBoxReporter();
        SaveChooser chooseSave = InteractiveSaveChooser();
        ColourChooser chooseColour = InteractiveColourChooser();
        Scheduler schedule = TimerScheduler();
    };

    Form1();  // the real dialog and message box
    explicit Form1(Seams seams);

    // The load command: choose a picture, convert it, then show it in picFrom,
    // the capture in picTo, the dots and the array text.
    // An error is reported and leaves the window usable.
    void Command1_Click();
    // The same for a picture named another way: dropped, or given at start.
    void OpenPicture(const QString& path);
    // Keeps a conversion's capture in PixelBuffer, shows the captured copy in
    // picTo, then ShowArray.
    void Do_Full_Screen(CapturedCopy capture);
    // PixelBuffer encoded once: the dot grid, then the C array text and the
    // byte count.
    void ShowArray();

    // The dot row array of display row n + 1 (Dot0 .. Dot15).
    const DotArray& DotRow(int n) const;

    // Opens "Conversion settings" beside the window: a right click or F2.
    void OpenSettings();
    // The settings as the options give them (--window OPTIONS), converted again.
    void SetSettings(const Options& options);
    // The command line that gives the bytes shown, or empty before a picture is.
    QString CommandLine() const;

    QPushButton Command1{this};
    PictureView picFrom{this};
    PictureView picTo{this};
    QGroupBox Frame1{this};
    DotGrid DotGrid1{&Frame1};
    QPlainTextEdit Text1{this};
    QLabel Label1{this};
    CommonDialog CommonDialog2;

    const DotArray Dot0{DotGrid1, 0}, Dot1{DotGrid1, 1}, Dot2{DotGrid1, 2}, Dot3{DotGrid1, 3};
    const DotArray Dot4{DotGrid1, 4}, Dot5{DotGrid1, 5}, Dot6{DotGrid1, 6}, Dot7{DotGrid1, 7};
    const DotArray Dot8{DotGrid1, 8}, Dot9{DotGrid1, 9}, Dot10{DotGrid1, 10}, Dot11{DotGrid1, 11};
    const DotArray Dot12{DotGrid1, 12}, Dot13{DotGrid1, 13}, Dot14{DotGrid1, 14}, Dot15{DotGrid1, 15};

    // "Conversion settings", a top-level window of its own.
    SettingsWindow Settings;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void LoadAndConvert(const QString& path);
    // The settings applied to the picture held; a failure keeps what is shown and says why.
    void Reconvert();
    void Show(WindowConversion conversion);
    // The dot grid alone, as an encoding or a frame gives it.
    void ShowDots(const DisplayImage& image);
    // With --frames, a timer recolours the dot grid with each frame in turn, for its delay;
    // a later conversion stops it.
    void Play();
    void ShowFrame(int generation, std::size_t index);
    void CopyCommandLine();
    void SaveHeaderFile();
    // The picture that the conversion shown was of, as the command line names it: none for --text.
    std::string Picture() const;

    ErrorReporter reportError_;
    SaveChooser chooseSave_;
    Scheduler schedule_;
    std::optional<HeldPicture> held_;
    std::optional<WindowConversion> shown_;  // the last good conversion of the picture held
    int playing_ = 0;  // each conversion's frames play under a number of their own
    // The code box's text area, which takes drops: kept to be compared
    // with, since the filter also sees events while Text1 is destroyed.
    QObject* codeBoxArea_ = nullptr;
};
