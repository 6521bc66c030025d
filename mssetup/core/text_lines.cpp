#include "mssetup/core/text_lines.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "mssetup/core/code_page.h"

namespace mssetup {
namespace {

bool IsCommentStart(char c) { return c == ';' || c == '#'; }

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
  auto isStop = [stops](char c) { return stops.find(c) != std::string_view::npos; };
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
        !isStop(text[cursor->at])) {
      *problem = "text after closing quote";
      return false;
    }
    return true;
  }
  size_t stop = cursor->at;
  while (stop < text.size() && text[stop] != '"' && !IsCommentStart(text[stop]) &&
         !isStop(text[stop]))
    ++stop;
  if (stop < text.size() && text[stop] == '"') {
    *problem = "quote inside an unquoted value";
    return false;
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

// How far into the bytes at text the first byte below 0x20 lies (a line
// feed, a tab, a CR or another control character), kSpan when there is none
// in the kSpan bytes there: a block tested at once, so that the clean bytes
// of a line cost little. With SSE2 (every x86-64) a block is 16 bytes; else
// a word of 8, where the lowest flagged byte is exact and borrows only reach
// bytes above it.
#if defined(__SSE2__)
constexpr size_t kSpan = 16;
size_t SpanAboveSpace(const char* text) {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text));
  const __m128i below = _mm_cmpeq_epi8(_mm_min_epu8(bytes, _mm_set1_epi8(0x1F)), bytes);
  const unsigned flagged = static_cast<unsigned>(_mm_movemask_epi8(below));
  return flagged == 0 ? kSpan : static_cast<size_t>(__builtin_ctz(flagged));
}
#else
constexpr size_t kSpan = 8;
size_t SpanAboveSpace(const char* text) {
  uint64_t word;
  std::memcpy(&word, text, sizeof word);  // little-endian: text[0] is the low byte
  constexpr uint64_t kOnes = 0x0101010101010101u;
  uint64_t below = (word - kOnes * 0x20) & ~word & kOnes * 0x80;
  return below == 0 ? kSpan : static_cast<size_t>(__builtin_ctzll(below)) / 8;
}
#endif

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
  const char* bytes = bytes_.data();
  const size_t size = bytes_.size();
  while (at_ < size) {
    // To the line feed, checking every byte below 0x20 on the way.
    size_t start = at_;
    size_t at = start;
    ++number_;
    while (at < size) {
      for (size_t span = kSpan; span == kSpan && at + kSpan <= size; at += span)
        span = SpanAboveSpace(bytes + at);
      if (at >= size) break;
      unsigned char c = static_cast<unsigned char>(bytes[at]);
      if (c == '\n') break;
      if (c == '\r' && at + 1 < size && bytes[at + 1] == '\n') {
        ++at;  // on the line feed; the CR is taken off below
        break;
      }
      if (c >= 0x20 || c == '\t') {
        ++at;
        continue;
      }
      *error = {number_, c == '\r'   ? "carriage return without line feed"
                         : c == '\0' ? "NUL byte"
                                     : "control character"};
      return false;
    }
    at_ = at < size ? at + 1 : size;
    std::string_view text = bytes_.substr(start, at - start);
    if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    if (text.size() > kMaxLineLength) {
      *error = {number_, "line too long"};
      return false;
    }
    size_t first = 0;
    while (first < text.size() && IsBlank(text[first])) ++first;
    if (first == text.size() || IsCommentStart(text[first])) continue;  // blank or comment
    line->number = number_;
    line->text = text;
    line->offset = start;
    line->isHeader = false;
    if (text[first] != '[') return true;
    std::string problem;
    if (!ReadSectionHeader(text, &line->isHeader, &line->name, &problem)) {
      *error = {number_, problem};
      return false;
    }
    return true;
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
    lines->push_back(SectionedLine{line.number, line.isHeader, std::string(line.name), line.text});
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
