// Character stepping in the ANSI code page. Paths on a double-byte code page
// hold characters whose second byte has the backslash's code, so the toolkit
// never looks for separators byte by byte. The Windows DLL installs the
// system's lead-byte test at start; without one every byte is a character.
#pragma once

#include <string>
#include <string_view>

namespace mssetup {

using LeadByteTest = bool (*)(unsigned char byte);

// nullptr restores single-byte stepping.
void SetLeadByteTest(LeadByteTest test);

// True when byte starts a double-byte character in the ANSI code page.
bool IsLeadByte(unsigned char byte);

// Length in bytes of the character that starts at text[at] (1 or 2); a lead
// byte at the very end counts as one byte.
size_t CharLength(std::string_view text, size_t at);

// True when text ends in a lead byte with no second byte after it: a cut
// character. A backslash appended to such a text would become that
// character's second byte instead of a separator.
bool EndsInLoneLeadByte(std::string_view text);

// True when the last character of text is a one-byte backslash.
bool FolderEndsInBackslash(std::string_view text);

// Appends a backslash unless the last character already is one.
void AddFolderBackslash(std::string* text);

// dir and name joined with one backslash between them, none added when dir
// already ends in one.
std::string JoinPath(std::string_view dir, std::string_view name);

}  // namespace mssetup
