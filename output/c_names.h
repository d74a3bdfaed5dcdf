#pragma once

#include <string>

bool IsCIdentifier(const std::string& name);

// A C identifier made from a file's name: its base without the extension,
// other characters as '_', and '_' before a leading digit.
std::string IdentifierFromFileName(const std::string& path);
