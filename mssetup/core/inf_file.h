// setupNT.ini: a [Symbols] section of NAME = value lines and file sections of
// one file a line, "source[, destination]". The format and the reasons for
// its strictness are in docs/setupnt-ini.md.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "mssetup/core/text_lines.h"

namespace mssetup {

struct FileEntry {
  std::string source;
  std::string destination;  // the source name when the line gives none
};

struct InfContent {
  // In file order, names as written.
  std::vector<std::pair<std::string, std::string>> symbols;
  // Keyed by NameKey of the section name.
  std::map<std::string, std::vector<FileEntry>> sections;
};

// The symbol the toolkit itself sets at start; a file may not define it.
constexpr const char kSourceDirSymbol[] = "STF_SRCDIR";

bool ParseInf(std::string_view bytes, InfContent* content, ParseError* error);

}  // namespace mssetup
