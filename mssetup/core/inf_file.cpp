#include "mssetup/core/inf_file.h"

#include <set>

#include "mssetup/core/symbols.h"
#include "mssetup/core/valid_dir.h"

namespace mssetup {
namespace {

constexpr const char kSymbolsSection[] = "SYMBOLS";

bool IsNameStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsNameChar(char c) { return IsNameStart(c) || (c >= '0' && c <= '9'); }

// NAME = value
bool ParseSymbolLine(std::string_view line, std::string* name, std::string* value,
                     std::string* problem) {
  LineCursor cursor{line, 0};
  SkipBlanks(&cursor);
  size_t start = cursor.at;
  if (cursor.at >= line.size() || !IsNameStart(line[cursor.at])) {
    *problem = "symbol name expected";
    return false;
  }
  while (cursor.at < line.size() && IsNameChar(line[cursor.at])) ++cursor.at;
  name->assign(line.substr(start, cursor.at - start));
  SkipBlanks(&cursor);
  if (cursor.at >= line.size() || line[cursor.at] != '=') {
    *problem = "= expected after the symbol name";
    return false;
  }
  ++cursor.at;
  return ReadValue(&cursor, "", value, problem);
}

bool ParseFileName(LineCursor* cursor, std::string* name, std::string* problem) {
  size_t start = cursor->at;
  if (!ReadValue(cursor, ",", name, problem)) return false;
  std::string_view raw = cursor->text.substr(start, cursor->at - start);
  if (raw.find('"') == std::string_view::npos && name->find('=') != std::string::npos) {
    *problem = "= in a file line (a symbol outside [Symbols]?); quote such a name";
    return false;
  }
  if (!IsValidFileName(*name)) {
    *problem = name->empty() ? "file name expected" : "not a valid file name";
    return false;
  }
  return true;
}

// source[, destination]
bool ParseFileLine(std::string_view line, FileEntry* entry, std::string* problem) {
  LineCursor cursor{line, 0};
  if (!ParseFileName(&cursor, &entry->source, problem)) return false;
  entry->destination = entry->source;
  if (cursor.at < line.size() && line[cursor.at] == ',') {
    ++cursor.at;
    if (!ParseFileName(&cursor, &entry->destination, problem)) return false;
    if (cursor.at < line.size() && line[cursor.at] == ',') {
      *problem = "more than two names in a file line";
      return false;
    }
  }
  return true;
}

}  // namespace

bool ParseInf(std::string_view bytes, InfContent* content, ParseError* error) {
  *content = InfContent();
  std::vector<SectionedLine> lines;
  if (!ReadSectionedLines(bytes, &lines, error)) return false;

  std::set<std::string> seenSections;
  std::set<std::string> seenSymbols;
  // The current section: [Symbols], a file section, or none before the first header.
  bool inSymbols = false;
  std::vector<FileEntry>* files = nullptr;
  bool haveSymbols = false;
  std::string problem;
  for (const SectionedLine& line : lines) {
    unsigned number = line.number;
    if (line.isHeader) {
      std::string section = NameKey(line.name);
      if (!seenSections.insert(section).second) {
        *error = {number, "section [" + line.name + "] appears twice"};
        return false;
      }
      inSymbols = section == kSymbolsSection;
      haveSymbols = haveSymbols || inSymbols;
      files = inSymbols ? nullptr : &content->sections[section];
      continue;
    }
    if (inSymbols) {
      std::string name;
      std::string value;
      if (!ParseSymbolLine(line.text, &name, &value, &problem)) {
        *error = {number, problem};
        return false;
      }
      std::string key = NameKey(name);
      if (key == kSourceDirSymbol) {
        *error = {number, "STF_SRCDIR is set by the toolkit, not by the file"};
        return false;
      }
      if (!seenSymbols.insert(key).second) {
        *error = {number, "symbol " + name + " defined twice"};
        return false;
      }
      content->symbols.emplace_back(name, value);
    } else if (files != nullptr) {
      FileEntry entry;
      if (!ParseFileLine(line.text, &entry, &problem)) {
        *error = {number, problem};
        return false;
      }
      files->push_back(std::move(entry));
    } else {
      *error = {number, "line outside any section"};
      return false;
    }
  }
  if (!haveSymbols) {
    *error = {0, "no [Symbols] section"};
    return false;
  }
  return true;
}

}  // namespace mssetup
