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

// A line that is neither blank nor only a comment, classified.
struct SectionedLine {
  unsigned number = 0;  // 1-based line number
  bool isHeader = false;
  std::string name;       // of a header: the section name, outer blanks trimmed
  std::string_view text;  // the whole line
};

// Splits bytes into lines, drops blank and comment lines and reads section
// headers ("[name]" alone on its line but for a comment). Fails on the first
// broken line: a NUL byte, a CR not followed by LF, a control character
// other than tab, a line longer than kMaxLineLength, a malformed header.
bool ReadSectionedLines(std::string_view bytes, std::vector<SectionedLine>* lines,
                        ParseError* error);

// Reads a whole file, refusing one above kMaxTextFileSize.
bool ReadTextFile(const char* path, std::string* bytes, std::string* problem);

}  // namespace mssetup
