#pragma once

#include <string>
#include <vector>

// Whether arguments ask for the window rather than the command line: none
// at all, --window [PICTURE], or Qt's own options (-style, -platform, ...).
bool OpensTheWindow(const std::vector<std::string>& args);
