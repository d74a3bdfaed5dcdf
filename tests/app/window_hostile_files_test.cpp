/*
 * Feeds broken picture files to the window and compares the outcome with what the command line
 * prints for the same file. One good picture is converted first, so the code box and source view
 * hold real content that a failed load could damage. Each case then goes through the button, with
 * the path handed over by a scripted dialog.
 */
#include <gtest/gtest.h>

#include <QApplication>

#include "app/form1.h"
#include "command_runner.h"
#include "hostile_files.h"
#include "test_pictures.h"

// A hostile file gives the window the message the command line prints, and
// leaves the code box and the views as they were.
TEST(Window, HostileAndBrokenFiles)
{
    TestFiles files;
    QStringList errors;
    Form1 form{Form1::Seams{[&](QWidget*, const QString&) { return std::optional<QString>(); },
                            [&](QWidget*, const QString& text) { errors << text; }}};
    QString next;
    // The lambda holds next by reference, so each click opens whatever path was assigned last.
    form.CommonDialog2 = CommonDialog([&](QWidget*, const QString&) { return std::optional<QString>(next); });
    next = files.Save(TestPattern(461, 61), "good.png");
    form.Command1.click();
    ASSERT_TRUE(errors.isEmpty());
    const QString textBefore = form.Text1.toPlainText();
    const ViewImage fromBefore = form.picFrom.Surface().PersistentImage();

    int n = 0;
    for (const HostileCase& c : HostileCases()) {
        // Cases without an expected error would convert and change the views.
        if (c.error == nullptr)
            continue;
        const QString path = files.Write(c.bytes, QString("hostile%1.png").arg(n++));
        const std::string message = Command({path.toStdString()}).err;
        errors.clear();
        next = path;
        form.Command1.click();
        ASSERT_EQ(errors.size(), 1) << c.name;
        EXPECT_EQ("vfdconv: " + errors[0].toStdString() + "\n", message) << c.name;
        EXPECT_EQ(form.Text1.toPlainText(), textBefore) << c.name;
        EXPECT_TRUE(form.picFrom.Surface().PersistentImage() == fromBefore) << c.name;
    }
}
