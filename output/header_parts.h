#pragma once

#include <string>

#include "output/header_file.h"

// The pieces every kind of header is made of, in one place.

// NAME in capitals, for its macros.
std::string Capitals(const std::string& name);
// The words before a definition: the type, with `storage` before it unless it says so itself.
std::string Storage(const std::string& storage, const std::string& type);
// NAME_ATTR, defined as `attribute` unless the build defines it.
std::string AttributeMacro(const std::string& name, const std::string& attribute);
// The header around its body: the comment, the guard and the includes the type needs before it,
// the guard's end after.
std::string Around(const std::string& body, const HeaderFacts& facts);
// The start of a --source file: the comment, and the include of its header by `headerName`.
std::string SourceTop(const HeaderFacts& facts, const std::string& headerName);
