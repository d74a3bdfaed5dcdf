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

// The PNG with `count` empty ancillary chunks after its header.
QByteArray PngWithEmptyChunks(const QByteArray& png, int count);
