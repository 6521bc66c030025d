// The groups and logon values of earlier installations under other group
// names, which setup took over into this record (the [earlier] section,
// uninstall/record_format.h): removed like the record's own, by the same
// rules, so that one uninstall removes every installation of the product.
#pragma once

#include <cstddef>

namespace uninstall {

constexpr int kMaxEarlierParts = 8;
constexpr int kMaxEarlierItems = 16;
constexpr size_t kPartTextSize = 256;
constexpr size_t kPartCommandSize = 2 * 260 + 8;

struct EarlierPart {
  char group[kPartTextSize];
  int itemCount;
  char items[kMaxEarlierItems][kPartTextSize];
  char logonName[kPartTextSize];
  char logonCommand[kPartCommandSize];
};

struct EarlierParts {
  int count = 0;
  EarlierPart parts[kMaxEarlierParts];
};

// One [earlier] line, key and value trimmed: "group" begins a part, "item",
// "logon" and "command" belong to the last one. False, nothing taken, for a
// line that does not fit, an unknown key, a part too many or a line before
// the first group.
bool AddEarlierLine(EarlierParts* parts, const char* key, size_t keyLength, const char* value,
                    size_t valueLength);

}  // namespace uninstall
