#include "mssetup/core/text_lines.h"

#include <cstdio>

namespace mssetup {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsCommentStart(char c) { return c == ';' || c == '#'; }

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

void SkipBlanks(LineCursor* cursor) {
  while (cursor->at < cursor->text.size() && IsBlank(cursor->text[cursor->at])) ++cursor->at;
}

bool AtLineEnd(LineCursor cursor) {
  SkipBlanks(&cursor);
  return cursor.at == cursor.text.size() || IsCommentStart(cursor.text[cursor.at]);
}

bool ReadValue(LineCursor* cursor, std::string_view stops, std::string* value,
               std::string* problem) {
  SkipBlanks(cursor);
  std::string_view text = cursor->text;
  if (cursor->at < text.size() && text[cursor->at] == '"') {
    size_t close = text.find('"', cursor->at + 1);
    if (close == std::string_view::npos) {
      *problem = "missing closing quote";
      return false;
    }
    value->assign(text.substr(cursor->at + 1, close - cursor->at - 1));
    cursor->at = close + 1;
    SkipBlanks(cursor);
    if (cursor->at < text.size() && !IsCommentStart(text[cursor->at]) &&
        stops.find(text[cursor->at]) == std::string_view::npos) {
      *problem = "text after closing quote";
      return false;
    }
    return true;
  }
  size_t stop = cursor->at;
  while (stop < text.size() && !IsCommentStart(text[stop]) &&
         stops.find(text[stop]) == std::string_view::npos) {
    if (text[stop] == '"') {
      *problem = "quote inside an unquoted value";
      return false;
    }
    ++stop;
  }
  value->assign(TrimBlanks(text.substr(cursor->at, stop - cursor->at)));
  cursor->at = stop;
  return true;
}

namespace {

bool SplitLines(std::string_view bytes, std::vector<std::string_view>* lines, ParseError* error) {
  lines->clear();
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  size_t start = 0;
  unsigned number = 1;
  for (size_t at = 0; at <= bytes.size(); ++at) {
    bool end = at == bytes.size();
    char c = end ? '\n' : bytes[at];
    if (c == '\r') {
      if (at + 1 >= bytes.size() || bytes[at + 1] != '\n') {
        *error = {number, "carriage return without line feed"};
        return false;
      }
      continue;
    }
    if (c != '\n') {
      if (c == '\0') {
        *error = {number, "NUL byte"};
        return false;
      }
      if (static_cast<unsigned char>(c) < 0x20 && c != '\t') {
        *error = {number, "control character"};
        return false;
      }
      continue;
    }
    size_t stop = at;
    if (stop > start && bytes[stop - 1] == '\r') --stop;
    if (stop - start > kMaxLineLength) {
      *error = {number, "line too long"};
      return false;
    }
    // A file ending in a line break has no empty line after it.
    if (!(end && start == bytes.size())) lines->push_back(bytes.substr(start, stop - start));
    start = at + 1;
    ++number;
  }
  return true;
}

bool IsBlankLine(std::string_view line) { return AtLineEnd(LineCursor{line, 0}); }

bool ReadSectionHeader(std::string_view line, bool* isHeader, std::string* name,
                       std::string* problem) {
  LineCursor cursor{line, 0};
  SkipBlanks(&cursor);
  *isHeader = cursor.at < line.size() && line[cursor.at] == '[';
  if (!*isHeader) return true;
  size_t close = line.find(']', cursor.at + 1);
  if (close == std::string_view::npos) {
    *problem = "section header without ]";
    return false;
  }
  std::string_view inner = TrimBlanks(line.substr(cursor.at + 1, close - cursor.at - 1));
  if (inner.empty()) {
    *problem = "empty section name";
    return false;
  }
  if (inner.find_first_of("[\";#") != std::string_view::npos) {
    *problem = "bad character in section name";
    return false;
  }
  cursor.at = close + 1;
  if (!AtLineEnd(cursor)) {
    *problem = "text after section header";
    return false;
  }
  name->assign(inner);
  return true;
}

}  // namespace

bool ReadSectionedLines(std::string_view bytes, std::vector<SectionedLine>* lines,
                        ParseError* error) {
  lines->clear();
  std::vector<std::string_view> raw;
  if (!SplitLines(bytes, &raw, error)) return false;
  for (size_t i = 0; i < raw.size(); ++i) {
    SectionedLine line;
    line.number = static_cast<unsigned>(i + 1);
    line.text = raw[i];
    std::string problem;
    if (!ReadSectionHeader(raw[i], &line.isHeader, &line.name, &problem)) {
      *error = {line.number, problem};
      return false;
    }
    if (line.isHeader || !IsBlankLine(raw[i])) lines->push_back(std::move(line));
  }
  return true;
}

bool ReadTextFile(const char* path, std::string* bytes, std::string* problem) {
  bytes->clear();
  std::FILE* file = path != nullptr && path[0] != '\0' ? std::fopen(path, "rb") : nullptr;
  if (file == nullptr) {
    *problem = "cannot be opened";
    return false;
  }
  bool ok = true;
  char chunk[65536];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
    if (bytes->size() + got > kMaxTextFileSize) {
      *problem = "file too large";
      ok = false;
      break;
    }
    bytes->append(chunk, got);
  }
  if (ok && std::ferror(file)) {
    *problem = "read error";
    ok = false;
  }
  (void)std::fclose(file);  // opened for reading: nothing is lost on close
  if (!ok) bytes->clear();
  return ok;
}

}  // namespace mssetup
