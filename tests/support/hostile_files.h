#pragma once

#include <QByteArray>
#include <vector>

// Files that are damaged, cut short, forged or not pictures at all, each
// with the reason it must be refused for.
struct HostileCase {
    const char* name;
    QByteArray bytes;
    const char* error;  // a part of the reason; nullptr: accepted, and the same every time
};

std::vector<HostileCase> HostileCases();

// An RGB PNG whose header claims width x height (its checksum made right),
// followed by a small picture's data.
QByteArray PngClaiming(quint32 width, quint32 height, bool interlaced = false, int depth = 8);

// A JPEG's markers up to its first scan and none of its data: a frame of
// width x height whose components have the sampling factors given (one for
// grey), baseline or progressive. `blankComment` puts a comment of length 0
// before the frame, which libjpeg steps over and a search for the frame by
// the markers' lengths cannot.
struct JpegSampling {
    int horizontal = 1, vertical = 1;
};
QByteArray JpegHeaderClaiming(quint16 width, quint16 height, const std::vector<JpegSampling>& components,
                              bool progressive, bool blankComment = false);

// The PNG with `count` empty ancillary chunks after its header.
QByteArray PngWithEmptyChunks(const QByteArray& png, int count);
