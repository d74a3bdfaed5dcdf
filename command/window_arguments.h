#pragma once

#include <string>
#include <vector>

// Whether arguments ask for the window rather than the command line: none at all, --window among
// the options (in any place before "--"), or Qt's own options (-style, -platform, ...) first.
bool OpensTheWindow(const std::vector<std::string>& args);

// The window program's arguments taken apart before Qt sees them, since Qt takes some of
// vfdconv's words for its own (under xcb, --name).
struct WindowArguments {
    std::vector<std::string> options;  // vfdconv's options, each with its value, as given
    std::vector<std::string> names;  // the table's name of each of them ("-o" is "output")
    std::vector<std::string> rest;  // the rest, in order, for Qt: its options, and the picture
    std::vector<std::string> pictures;  // what follows "--", which Qt does not see
};

// "--window" itself is dropped; a vfdconv option is one of the table's long names (with its value,
// after '=' or as the next word) or its letter.
WindowArguments SplitWindowArguments(const std::vector<std::string>& args);
