// The program group and item names a setupNT.ini gives, checked when the file
// is opened. The install engine refuses a name that would not stay a single
// entry of the Programs folder (IsValidShellName), but it makes the group
// only after the utility's files are copied; a medium whose names it would
// refuse is therefore refused whole, before anything is installed.
#pragma once

#include "mssetup/core/setupnt_ini.h"

namespace mssetup {

// The symbols whose values become the group's and the items' names.
constexpr const char kGroupSymbol[] = "APP_PROGRAM_GROUP";
constexpr const char kItemNameSymbol[] = "APP_PROGRAM_ITEM_NAME";  // and 1 ... 10
constexpr const char kInstallUtilitySymbol[] = "APP_INSTALL_UTILITY";
constexpr unsigned kMaxProgramItems = 10;

// Only when the file offers the utility ("1" first in APP_INSTALL_UTILITY:
// the group may be made): the group name, and the item names from the first
// up to the first empty one, as the program reads them. Fails on the first
// name the install engine would refuse, with its line. A driver-only medium
// never makes the group, and its names are not judged.
bool CheckProgramNames(const InfContent& content, ParseError* error);

}  // namespace mssetup
