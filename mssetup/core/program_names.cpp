#include "mssetup/core/program_names.h"

#include <string>

#include "mssetup/core/valid_dir.h"
#include "mssetup/install/install_rules.h"

namespace mssetup {
namespace {

// The install engine's own test, in the code page the toolkit steps in.
bool IsRefusedName(std::string_view name) { return !IsValidShellName(std::string(name), kMaxPath); }

}  // namespace

bool CheckProgramNames(const InfContent& content, ParseError* error) {
  size_t index = 0;
  std::string_view offer;
  bool offersUtility =
      content.FindSymbol(kInstallUtilitySymbol, &offer) && !offer.empty() && offer[0] == '1';
  // A driver-only medium never makes the group: its names are not judged.
  if (!offersUtility) return true;
  bool hasGroup = content.FindSymbolIndex(kGroupSymbol, &index);
  std::string_view group = hasGroup ? content.SymbolValue(index) : std::string_view();
  if (IsRefusedName(group)) {
    *error = {hasGroup ? content.SymbolLine(index) : 0,
              "program group name \"" + std::string(group) + "\" is not a valid folder name"};
    return false;
  }
  for (unsigned item = 1; item <= kMaxProgramItems; ++item) {
    std::string symbol = kItemNameSymbol + std::to_string(item);
    if (!content.FindSymbolIndex(symbol, &index) || content.SymbolValue(index).empty()) break;
    std::string_view name = content.SymbolValue(index);
    if (IsRefusedName(name)) {
      *error = {content.SymbolLine(index),
                "program item name \"" + std::string(name) + "\" is not a valid file name"};
      return false;
    }
  }
  return true;
}

}  // namespace mssetup
