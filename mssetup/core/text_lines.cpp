#include "mssetup/core/text_lines.h"

#include <cstdio>
#include <cstring>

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

bool ReadValueView(LineCursor* cursor, std::string_view stops, std::string_view* value,
                   std::string* problem) {
  SkipBlanks(cursor);
  std::string_view text = cursor->text;
  if (cursor->at < text.size() && text[cursor->at] == '"') {
    size_t close = text.find('"', cursor->at + 1);
    if (close == std::string_view::npos) {
      *problem = "missing closing quote";
      return false;
    }
    *value = text.substr(cursor->at + 1, close - cursor->at - 1);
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
  *value = TrimBlanks(text.substr(cursor->at, stop - cursor->at));
  cursor->at = stop;
  return true;
}

bool ReadValue(LineCursor* cursor, std::string_view stops, std::string* value,
               std::string* problem) {
  std::string_view view;
  if (!ReadValueView(cursor, stops, &view, problem)) return false;
  value->assign(view);
  return true;
}

namespace {

// True when a byte below 0x20 other than tab is in text: one branch-free pass
// the compiler can vectorise, for the common case of a clean line.
bool HasControlByte(std::string_view text) {
  unsigned char found = 0;
  for (char ch : text) {
    unsigned char c = static_cast<unsigned char>(ch);
    found |= static_cast<unsigned char>((c < 0x20) & (c != '\t'));
  }
  return found != 0;
}

// What is wrong with a line (without its line feed) that holds such a byte;
// nullptr when the only one is the CR of a CR LF.
const char* ControlProblem(std::string_view line, bool endsInLineFeed) {
  for (size_t at = 0; at < line.size(); ++at) {
    unsigned char c = static_cast<unsigned char>(line[at]);
    if (c == '\r' && endsInLineFeed && at + 1 == line.size()) return nullptr;
    if (c == '\r') return "carriage return without line feed";
    if (c == '\0') return "NUL byte";
    if (c < 0x20 && c != '\t') return "control character";
  }
  return nullptr;
}

bool ReadSectionHeader(std::string_view line, bool* isHeader, std::string_view* name,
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
  *name = inner;
  return true;
}

}  // namespace

LineReader::LineReader(std::string_view bytes)
    : bytes_(bytes), at_(bytes.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0) {}

bool LineReader::Next(SectionedLineView* line, ParseError* error) {
  while (at_ < bytes_.size()) {
    size_t start = at_;
    const void* found = std::memchr(bytes_.data() + start, '\n', bytes_.size() - start);
    size_t stop = found != nullptr ? static_cast<size_t>(static_cast<const char*>(found) - bytes_.data())
                                   : bytes_.size();
    at_ = found != nullptr ? stop + 1 : bytes_.size();
    ++number_;
    std::string_view text = bytes_.substr(start, stop - start);
    if (HasControlByte(text)) {
      const char* problem = ControlProblem(text, found != nullptr);
      if (problem != nullptr) {
        *error = {number_, problem};
        return false;
      }
      text.remove_suffix(1);  // the CR of CR LF
    }
    if (text.size() > kMaxLineLength) {
      *error = {number_, "line too long"};
      return false;
    }
    line->number = number_;
    line->text = text;
    line->offset = start;
    std::string problem;
    if (!ReadSectionHeader(text, &line->isHeader, &line->name, &problem)) {
      *error = {number_, problem};
      return false;
    }
    if (line->isHeader || !AtLineEnd(LineCursor{text, 0})) return true;
  }
  return false;
}

bool ReadSectionedLines(std::string_view bytes, std::vector<SectionedLine>* lines,
                        ParseError* error) {
  lines->clear();
  LineReader reader(bytes);
  SectionedLineView line;
  *error = ParseError();
  while (reader.Next(&line, error)) {
    lines->push_back(SectionedLine{line.number, line.isHeader, std::string(line.name),
                                   line.text});
  }
  return error->message.empty();
}

unsigned LineNumberAt(std::string_view bytes, size_t offset) {
  unsigned number = 1;
  const char* at = bytes.data();
  const char* end = bytes.data() + (offset < bytes.size() ? offset : bytes.size());
  while ((at = static_cast<const char*>(std::memchr(at, '\n', static_cast<size_t>(end - at)))) !=
         nullptr) {
    ++number;
    ++at;
  }
  return number;
}

bool ReadTextFile(const char* path, std::string* bytes, std::string* problem) {
  bytes->clear();
  std::FILE* file = path != nullptr && path[0] != '\0' ? std::fopen(path, "rb") : nullptr;
  if (file == nullptr) {
    *problem = "cannot be opened";
    return false;
  }
  // One buffer of the file's size: growing by doubling would hold up to
  // twice the bytes, and for a moment three times.
  long size = std::fseek(file, 0, SEEK_END) == 0 ? std::ftell(file) : -1;
  bool ok = size >= 0 && std::fseek(file, 0, SEEK_SET) == 0;
  if (!ok) {
    *problem = "read error";
  } else if (static_cast<unsigned long>(size) > kMaxTextFileSize) {
    *problem = "file too large";
    ok = false;
  } else {
    try {
      // One byte more shows a file that grew since it was measured.
      bytes->resize(static_cast<size_t>(size) + 1);
    } catch (...) {
      (void)std::fclose(file);
      throw;
    }
    size_t got = std::fread(bytes->data(), 1, bytes->size(), file);
    if (std::ferror(file) || got != static_cast<size_t>(size)) {
      *problem = got > static_cast<size_t>(size) ? "file changed while read" : "read error";
      ok = false;
    }
    bytes->resize(got);
  }
  (void)std::fclose(file);  // opened for reading: nothing is lost on close
  if (!ok) bytes->clear();
  return ok;
}

}  // namespace mssetup
