// What was there before setup, put back: the record's [saved] lines name
// each file of the Windows directory or its fonts folder that setup replaced
// and did not install itself, with the identity of the copy setup kept
// aside (uninstall/saved_copy.h). After the files setup installed are gone,
// each copy, while it is still the one setup kept, is renamed back over its
// empty place; then the folder of the copies goes once empty.
#pragma once

#include <cstddef>

#include "uninstall/file_identity.h"
#include "uninstall/saved_copy.h"

namespace uninstall {

struct Roots;
struct Outcome;

constexpr size_t kSavedPathSize = 260;  // MAX_PATH

struct SavedFiles {
  int count = 0;
  char destinations[kMaxSavedFiles][kSavedPathSize];
  char identities[kMaxSavedFiles][kFileIdentitySize];  // "" when none was recorded
};

// One [saved] value, "PATH|IDENTITY", blanks around each part left out;
// false, nothing taken, when it does not fit or the list is full.
bool AddSavedLine(SavedFiles* saved, const char* value, size_t length);

// Puts back each file setup kept aside whose place the removal left empty;
// one whose place holds another file, or whose copy changed, stays kept and
// is named.
void RestoreSavedFiles(const SavedFiles& saved, const Roots& roots, Outcome* outcome);

}  // namespace uninstall
