#pragma once

#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWidget>

#include "app/caption_frame_style.h"
#include "app/dot_grid.h"
#include "app/error_report.h"
#include "app/open_dialog.h"
#include "app/picture_view.h"
#include "view/conversion.h"

// The converter window. Its controls sit at fixed pixel places; resizing the
// window moves none of them.
class Form1 : public QWidget {
    // Declared first: Frame1 uses it until it is destroyed.
    CaptionFrameStyle frameStyle_;

public:
    // The two modal steps, replaceable for tests.
    struct Seams {
        CommonDialog::Chooser chooseFile = CommonDialog::Interactive();
        ErrorReporter reportError = MessageBoxReporter();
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

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void LoadAndConvert(const QString& path);

    ErrorReporter reportError_;
    // The code box's text area, which takes drops: kept to be compared
    // with, since the filter also sees events while Text1 is destroyed.
    QObject* codeBoxArea_ = nullptr;
};
