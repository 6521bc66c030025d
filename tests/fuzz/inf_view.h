// What a fuzz target reads of the INF reader's result: its symbols in file
// order and the files of each file section, named as the file names them.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "mssetup/core/setupnt_ini.h"
#include "mssetup/core/symbol_table.h"
#include "mssetup/core/text_lines.h"

namespace fuzz {

inline std::vector<std::pair<std::string, std::string>> SymbolsOf(
    const mssetup::InfContent& content) {
  return content.Symbols();
}

// The names of the file sections of bytes, as their headers write them.
inline std::vector<std::string> FileSectionNames(std::string_view bytes) {
  std::vector<mssetup::SectionedLine> lines;
  mssetup::ParseError error;
  std::vector<std::string> names;
  if (!mssetup::ReadSectionedLines(bytes, &lines, &error)) return names;
  for (const mssetup::SectionedLine& line : lines)
    if (line.isHeader && mssetup::NameKey(line.name) != "SYMBOLS") names.push_back(line.name);
  return names;
}

inline bool FilesOf(const mssetup::InfContent& content, const std::string& section,
                    std::vector<mssetup::FileEntry>* files) {
  return content.SectionFiles(section, files);
}

}  // namespace fuzz
