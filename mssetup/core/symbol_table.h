// The process-wide symbol table and the named lists. Names are compared
// without regard to the case of ASCII letters (the code page's case fold); symbols and lists are
// separate name spaces. Values are byte strings in the ANSI code page.
//
// Reads follow one rule (CopyOut): the value's full length is returned and
// min(length, size - 1) bytes plus a NUL are copied, so a result not below
// size tells the caller the value was cut. A size of 0 writes nothing.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace mssetup {

class InfContent;

// The most items a list holds: its length is reported as an unsigned 16-bit
// count, so appends past this are refused rather than wrapping the count.
constexpr unsigned kMaxListItems = 65535;

unsigned CopyOut(std::string_view value, char* buffer, unsigned size);

// A read that could not be done (no memory): an empty text and a length that
// does not fit any buffer, so the caller's overflow test catches it instead
// of taking an empty value for the real one.
unsigned FailedRead(char* buffer, unsigned size) noexcept;

// An undefined symbol reads as empty, length 0. A missing or empty name
// fails to set; a missing value too.
unsigned GetSymbolValue(const char* name, char* buffer, unsigned size);
bool SetSymbolValue(const char* name, const char* value);
std::string SymbolValue(std::string_view name);

// Items are counted from 1. Reading index 0 or past the end gives an empty
// text and 0. FReplace... replaces an existing item only.
unsigned short GetListLength(const char* list);
unsigned GetListItem(const char* list, unsigned index, char* buffer, unsigned size);
bool AddListItem(const char* list, const char* value);
bool ReplaceListItem(const char* list, unsigned index, const char* value);

// The symbols of an opened setupNT.ini, read in place beneath the values set
// by name: the file's values replace earlier ones of the same names (set
// values of those names are dropped, an earlier file's are hidden), and a
// value set later replaces the file's. Not null.
void AddFileSymbols(const std::shared_ptr<const InfContent>& content);

// Empties every symbol and list (a new session, and tests).
void ClearSymbols();

// A name in the case fold of the code page (FoldedCharacter: its one-byte
// ASCII letters upper-cased), the key of every case-insensitive table.
std::string NameKey(std::string_view name);

}  // namespace mssetup
