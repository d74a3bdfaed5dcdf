#include <QApplication>
#include <gtest/gtest.h>

// The window tests need a QApplication; the offscreen platform needs no display.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vfdconv"));
    return RUN_ALL_TESTS();
}
