// The toolkit's text rules in the ANSI code page: which bytes start a
// double-byte character, the one walker that steps from character to
// character, the case fold of names, blanks, the path splitter and the
// device-name rule, for the toolkit and the uninstaller alike (no function
// here takes a std::string; the joins, templates here, take any string
// class). Paths on a double-byte code page hold characters whose second byte
// has the backslash's code, so the toolkit never looks for separators byte by
// byte. The Windows DLL installs
// the system's lead-byte test at start; without one every byte is a
// character.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace mssetup {

// A code page's lead-byte test: the system's IsDBCSLeadByte, or a test's.
using LeadByteTest = bool (*)(unsigned char byte);

// Asks test once for every byte value and steps by its answers from then on;
// nullptr restores single-byte stepping.
void SetLeadByteTest(LeadByteTest test);

// True when byte starts a double-byte character in the code page set: a
// lookup in the table SetLeadByteTest filled.
bool IsLeadByte(unsigned char byte);

// The walker: the length in bytes of the character that starts at text[at]
// of the size bytes at text, 1 or 2. A lead byte takes the byte after it as
// its second, except at the very end of the text and before a NUL: such a
// cut character counts as one byte, so that stepping never passes a
// terminator.
size_t CharLength(const char* text, size_t size, size_t at);
inline size_t CharLength(std::string_view text, size_t at) {
  return CharLength(text.data(), text.size(), at);
}

// Where the last character of text starts (the walker's steps), npos for an
// empty text.
size_t LastCharacter(std::string_view text);

// True when text ends in a lead byte with no second byte after it: a cut
// character. A backslash appended to such a text would become that
// character's second byte instead of a separator.
bool EndsInLoneLeadByte(std::string_view text);

// True when the last character of text is a one-byte backslash.
bool FolderEndsInBackslash(std::string_view text);

// Appends a backslash unless the last character already is one. Of any
// string class (the uninstaller has its own), and here in the header, so that
// a program that never joins never links a string class's members.
template <typename String>
void AddFolderBackslash(String* text) {
  if (!FolderEndsInBackslash(*text)) text->push_back('\\');
}

// dir and name joined with one backslash between them, none added when dir
// already ends in one.
template <typename String = std::string>
String JoinPath(std::string_view dir, std::string_view name) {
  String joined(dir);
  AddFolderBackslash(&joined);
  joined.append(name);
  return joined;
}

// The parts of path between one-byte backslashes, stepped by the walker:
// "C:\a\\b" -> "C:", "a", "", "b"; a text without one is one part.
std::vector<std::string_view> PathComponents(std::string_view path);

// Space and tab, the blanks of every text the toolkit and the uninstaller
// read.
inline bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// text without its blanks at either end.
std::string_view TrimBlanks(std::string_view text);

// A name the system takes for a device, in any case: CON, PRN, AUX, NUL,
// CONIN$, CONOUT$, COM1-COM9 and LPT1-LPT9, COM and LPT with the superscript
// digits of code page 1252 (0xB9, 0xB2, 0xB3: ¹ ² ³), alone or before an
// extension, with or without blanks after the name.
bool IsDeviceName(std::string_view name);

// A byte upper-cased as an ASCII letter: a to z, every other byte as it is.
// Only for a byte known to be a character of its own (FoldedCharacter).
inline char UpperAscii(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// The case fold of names, the toolkit's and the uninstaller's one: the
// character at text[at] of the size bytes at text, as names are compared
// without regard to case. Returns its length (CharLength) and sets *folded
// to a one-byte character upper-cased (UpperAscii) or to a double-byte one
// as it is, lead byte << 8 | second byte: the second byte of a double-byte
// character is never a letter, whatever its code.
size_t FoldedCharacter(const char* text, size_t size, size_t at, unsigned* folded);

// The same texts but for the case of ASCII letters, stepped by characters of
// the code page (FoldedCharacter).
bool EqualNoCase(const char* a, size_t aSize, const char* b, size_t bSize);
inline bool EqualNoCase(std::string_view a, std::string_view b) {
  return EqualNoCase(a.data(), a.size(), b.data(), b.size());
}

}  // namespace mssetup
