// The line syntax that setupNT.ini and the answer file share: a UTF-8
// byte-order mark is skipped, lines end in CR LF or LF (the last may have
// none), ; and # start comments, [name] opens a section, and values are bare
// or in double quotes. Both readers are strict: a file that breaks a rule is
// refused with the number of the line, never half read.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace mssetup {

// Longest line in bytes, without its line break.
constexpr size_t kMaxLineLength = 4096;
// Largest file either reader takes in.
constexpr size_t kMaxTextFileSize = size_t{64} * 1024 * 1024;

struct ParseError {
  unsigned line = 0;  // 1-based; 0 when the problem is the whole file
  std::string message;
};

// A position in one line.
struct LineCursor {
  std::string_view text;
  size_t at = 0;
};

void SkipBlanks(LineCursor* cursor);
// True when only blanks and perhaps a comment are left.
bool AtLineEnd(LineCursor cursor);

// A value: "inner text" kept byte for byte (it cannot hold a double quote),
// or a bare run of bytes up to the end, a comment or one of stops, with its
// outer blanks trimmed. After a quoted value only blanks, a stop or a
// comment may follow. Leaves the cursor on the stop character, if any.
bool ReadValue(LineCursor* cursor, std::string_view stops, std::string* value,
               std::string* problem);
// The same, giving a view into the cursor's text instead of a copy.
bool ReadValueView(LineCursor* cursor, std::string_view stops, std::string_view* value,
                   std::string* problem);

// A line that is neither blank nor only a comment, classified.
struct SectionedLine {
  unsigned number = 0;  // 1-based line number
  bool isHeader = false;
  std::string name;       // of a header: the section name, outer blanks trimmed
  std::string_view text;  // the whole line
};

// One such line as views into the text it was read from.
struct SectionedLineView {
  unsigned number = 0;
  bool isHeader = false;
  std::string_view name;
  std::string_view text;
  size_t offset = 0;  // where the line starts in the bytes given to the reader
};

// Steps through bytes one line at a time, dropping blank and comment lines
// and reading section headers ("[name]" alone on its line but for a
// comment). Nothing is copied, so a large file costs no memory per line
// here. Stops at the first broken line: a NUL byte, a CR not followed by LF,
// a control character other than tab, a line longer than kMaxLineLength, a
// malformed header.
class LineReader {
 public:
  explicit LineReader(std::string_view bytes);
  // False at the end, and on a broken line, with *error set (its message is
  // then not empty).
  bool Next(SectionedLineView* line, ParseError* error);

 private:
  std::string_view bytes_;
  size_t at_;
  unsigned number_ = 0;
};

// Every line of LineReader at once, as copies.
bool ReadSectionedLines(std::string_view bytes, std::vector<SectionedLine>* lines,
                        ParseError* error);

// The 1-based number of the line holding bytes[offset].
unsigned LineNumberAt(std::string_view bytes, size_t offset);

// Reads a whole file into one buffer of its size, refusing one above
// kMaxTextFileSize. std::bad_alloc is the caller's to catch.
bool ReadTextFile(const char* path, std::string* bytes, std::string* problem);

}  // namespace mssetup
