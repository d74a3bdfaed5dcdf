#pragma once

#include <QGuiApplication>
#include <QImage>
#include <QString>
#include <cstdio>
#include <functional>
#include <vector>

// A picture that a drawing tool writes into its folder.
struct FolderPicture {
    const char* name;  // its file's, whose suffix gives the format
    std::function<QImage()> draw;
    int quality = -1;  // QImage::save's, for a JPEG
};

// The main of a tool run as `TOOL FOLDER`: draws the pictures once the application is there and
// writes each into FOLDER; gives the exit status.
inline int DrawIntoFolder(int argc, char** argv, const std::vector<FolderPicture>& pictures)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    QGuiApplication app(argc, argv);
    const QString folder = QString::fromLocal8Bit(argv[1]);
    for (const FolderPicture& picture : pictures)
        if (!picture.draw().save(folder + "/" + picture.name, nullptr, picture.quality)) {
            std::fprintf(stderr, "cannot write %s/%s\n", argv[1], picture.name);
            return 1;
        }
    return 0;
}
