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
  std::vector<std::string_view> lines;
  if (!SplitLines(bytes, &lines, error)) return false;

  std::set<std::string> seenSections;
  std::set<std::string> seenSymbols;
  std::string section;  // key of the current section; empty before the first header
  bool haveSymbols = false;
  std::string problem;
  for (size_t i = 0; i < lines.size(); ++i) {
    unsigned number = static_cast<unsigned>(i + 1);
    bool isHeader = false;
    std::string name;
    if (!ReadSectionHeader(lines[i], &isHeader, &name, &problem)) {
      *error = {number, problem};
      return false;
    }
    if (isHeader) {
      section = NameKey(name);
      if (!seenSections.insert(section).second) {
        *error = {number, "section [" + name + "] appears twice"};
        return false;
      }
      if (section == kSymbolsSection) {
        haveSymbols = true;
      } else {
        content->sections[section];
      }
      continue;
    }
    if (IsBlankLine(lines[i])) continue;
    if (section.empty()) {
      *error = {number, "line outside any section"};
      return false;
    }
    if (section == kSymbolsSection) {
      std::string value;
      if (!ParseSymbolLine(lines[i], &name, &value, &problem)) {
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
    } else {
      FileEntry entry;
      if (!ParseFileLine(lines[i], &entry, &problem)) {
        *error = {number, problem};
        return false;
      }
      content->sections[section].push_back(std::move(entry));
    }
  }
  if (!haveSymbols) {
    *error = {0, "no [Symbols] section"};
    return false;
  }
  return true;
}

}  // namespace mssetup
