#include "mssetup/install/install_rules.h"

#include <algorithm>
#include <iterator>
#include <map>

#include "mssetup/core/code_page.h"

namespace mssetup {
namespace {

// A staging folder's name: the stem, the process id, the suffix.
const char kStagingStem[] = "~setup";
const char kStagingSuffix[] = ".tmp";

bool IsSeparator(char c) { return c == '\\' || c == '/'; }
bool IsDigits(const std::string& text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool EndsWithNoCase(const std::string& text, const char* suffix) {
  const std::string tail(suffix);
  return text.size() >= tail.size() && EqualNoCase(text.substr(text.size() - tail.size()), tail);
}

// Offsets where a character starts, stepped by the toolkit's walker.
std::vector<size_t> CharStarts(const std::string& text) {
  std::vector<size_t> starts;
  for (size_t i = 0; i < text.size(); i += CharLength(text, i)) starts.push_back(i);
  return starts;
}

bool HasExecutableExtension(const std::string& path) {
  static const char* const kExtensions[] = {".exe", ".com", ".bat", ".cmd"};
  return std::any_of(std::begin(kExtensions), std::end(kExtensions),
                     [&](const char* ext) { return EndsWithNoCase(path, ext); });
}

std::string Trimmed(const std::string& text) { return std::string(TrimBlanks(text)); }

// Length of the root of path that is never created: "C:\" (3), "C:" (2),
// "\\server\share\" (through the separator after the share), "\" (1).
size_t RootLength(const std::string& path) {
  if (path.size() >= 2 && path[1] == ':') return (path.size() >= 3 && IsSeparator(path[2])) ? 3 : 2;
  if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
    int separators = 0;
    for (size_t i : CharStarts(path)) {
      if (i < 2 || !IsSeparator(path[i])) continue;
      if (++separators == 2) return i + 1;
    }
    return path.size();
  }
  return (!path.empty() && IsSeparator(path[0])) ? 1 : 0;
}

}  // namespace

size_t LastSeparator(const std::string& path) {
  size_t last = std::string::npos;
  for (size_t i : CharStarts(path)) {
    if (IsSeparator(path[i])) last = i;
  }
  return last;
}

std::string FolderOf(const std::string& path) {
  const size_t separator = LastSeparator(path);
  return separator == std::string::npos ? std::string() : path.substr(0, separator + 1);
}

std::string NameOf(const std::string& path) {
  const size_t separator = LastSeparator(path);
  return separator == std::string::npos ? path : path.substr(separator + 1);
}

std::string RootOf(const std::string& path) {
  return path.substr(0, RootLength(path));
}

std::string WorkingFolderOf(const std::string& target) {
  std::string folder = FolderOf(target);
  if (folder.size() > RootLength(folder)) folder.pop_back();
  return folder;
}

std::vector<std::string> FolderChain(const std::string& folder) {
  std::vector<std::string> chain;
  const size_t root = RootLength(folder);
  size_t componentStart = root;
  for (size_t i : CharStarts(folder)) {
    if (i < root || !IsSeparator(folder[i])) continue;
    if (i > componentStart) chain.push_back(folder.substr(0, i));
    componentStart = i + 1;
  }
  if (folder.size() > componentStart) chain.push_back(folder);
  return chain;
}

std::string StagingFolderFor(const std::string& folder, unsigned long pid) {
  return folder + kStagingStem + std::to_string(pid) + kStagingSuffix + "\\";
}

std::string TempPathFor(const std::string& destination, const std::string& stagingFolder,
                        unsigned long pid, size_t maxChars) {
  if (!stagingFolder.empty()) {
    std::string staged = stagingFolder + NameOf(destination);
    if (staged.size() <= maxChars) return staged;
  }
  const std::string folder = FolderOf(destination);
  const std::string suffix = ".tmp" + std::to_string(pid);
  std::string path = folder + "~" + NameOf(destination) + suffix;
  if (path.size() <= maxChars) return path;
  path = folder + "~" + suffix;
  return path.size() <= maxChars ? path : std::string();
}

bool IsStaleTempName(const std::string& fileName, const std::string& destName) {
  for (const std::string& stem : {"~" + destName + ".tmp", std::string("~.tmp")}) {
    if (fileName.size() <= stem.size() || !EqualNoCase(fileName.substr(0, stem.size()), stem)) {
      continue;
    }
    if (IsDigits(fileName.substr(stem.size()))) return true;
  }
  return false;
}

bool IsStagingFolderName(const std::string& folderName) {
  const size_t stem = sizeof kStagingStem - 1;
  const size_t suffix = sizeof kStagingSuffix - 1;
  if (folderName.size() <= stem + suffix) return false;
  return EqualNoCase(folderName.substr(0, stem), kStagingStem) &&
         EndsWithNoCase(folderName, kStagingSuffix) &&
         IsDigits(folderName.substr(stem, folderName.size() - stem - suffix));
}

bool IsValidShellName(const std::string& name, size_t maxBytes) {
  if (name.empty() || name.size() > maxBytes || name == "." || name == "..") return false;
  if (name.front() == ' ' || name.back() == ' ' || name.back() == '.') return false;
  static const std::string kForbidden = "\\/:*?\"<>|";
  for (size_t i = 0; i < name.size(); i += CharLength(name, i)) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    if (IsLeadByte(c)) {
      if (CharLength(name, i) == 1) return false;  // cut character
      continue;
    }
    if (c < 0x20 || kForbidden.find(static_cast<char>(c)) != std::string::npos) return false;
  }
  return !IsDeviceName(name);
}

bool SplitCommandLine(const std::string& commandLine, const FileExistsTest& exists,
                      SplitCommand* out) {
  const std::string line = Trimmed(commandLine);
  if (line.empty()) return false;

  if (line[0] == '"') {
    const size_t close = line.find('"', 1);  // '"' is never a trail byte
    if (close == std::string::npos || close == 1) return false;
    out->target = line.substr(1, close - 1);
    out->arguments = Trimmed(line.substr(close + 1));
    return true;
  }

  // Prefixes ending before a blank or at the end of the line, longest first.
  const std::vector<size_t> starts = CharStarts(line);
  std::vector<size_t> ends;
  std::copy_if(starts.begin(), starts.end(), std::back_inserter(ends),
               [&](size_t i) { return IsBlank(line[i]) && i > 0 && !IsBlank(line[i - 1]); });
  ends.push_back(line.size());
  std::reverse(ends.begin(), ends.end());

  auto pick = [&](bool mustExist, bool mustBeExecutable) -> bool {
    for (size_t end : ends) {
      const std::string prefix = line.substr(0, end);
      if (mustBeExecutable && !HasExecutableExtension(prefix)) continue;
      if (mustExist && !exists(prefix)) continue;
      out->target = prefix;
      out->arguments = Trimmed(line.substr(end));
      return true;
    }
    return false;
  };
  return pick(true, true) || pick(true, false) || pick(false, true) || pick(false, false);
}

// Whole numbers only: a formatted double would bring the C library's whole
// floating-point printing into the toolkit for one digit after the point.
std::string ByteText(uint64_t bytes) {
  if (bytes < 1024) return std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
  static const char* const kUnits[] = {"KB", "MB", "GB", "TB"};
  const size_t kLastUnit = sizeof(kUnits) / sizeof(kUnits[0]) - 1;
  size_t unit = 0;
  uint64_t divisor = 1024;  // 1024 to the power unit + 1
  while (unit < kLastUnit && bytes / divisor >= 1024) {
    divisor *= 1024;
    ++unit;
  }
  // Tenths of the unit, rounded to the nearest and a tie to the even one, as
  // "%.1f" rounds. The remainder is below the divisor, 2^40 at most, so ten
  // times it cannot overflow.
  const uint64_t remainder = bytes % divisor;
  uint64_t tenths = bytes / divisor * 10 + remainder * 10 / divisor;
  const uint64_t rest = remainder * 10 % divisor;
  if (rest * 2 > divisor || (rest * 2 == divisor && tenths % 2 == 1)) ++tenths;
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " " + kUnits[unit];
}

std::string ProgressText(uint64_t done, uint64_t total) {
  return ByteText(done) + " of " + ByteText(total);
}

int ProgressPosition(uint64_t done, uint64_t total, int scale) {
  if (total == 0 || done >= total) return scale;
  // done < total, so the quotient stays below scale; the long double keeps
  // the product from overflowing for totals near 2^64.
  return static_cast<int>(static_cast<long double>(done) * scale / static_cast<long double>(total));
}

Point GaugeOrigin(int x, int y, long width, long height, const Rect& anchor, const Rect& workArea) {
  Point origin;
  if (x == -1 && y == -1) {
    origin.x = anchor.left + (anchor.right - anchor.left - width) / 2;
    origin.y = anchor.top + (anchor.bottom - anchor.top - height) / 2;
  } else {
    origin.x = anchor.left + x;
    origin.y = anchor.top + y;
  }
  origin.x = std::max(workArea.left, std::min(origin.x, workArea.right - width));
  origin.y = std::max(workArea.top, std::min(origin.y, workArea.bottom - height));
  return origin;
}

std::vector<DriveSpace> RequiredSpace(const std::vector<CopySpace>& files) {
  struct Need {
    uint64_t added = 0;
    uint64_t replaced = 0;
    uint64_t largest = 0;
  };
  // Roots that differ only in the case of their letters ("c:\", "C:\") are one
  // drive, named as its first file gives it.
  std::map<std::string, std::pair<std::string, Need>> needs;
  for (const CopySpace& file : files) {
    const std::string root = RootOf(file.destination);
    std::string drive = root;
    for (size_t i : CharStarts(root)) drive[i] = UpperAscii(drive[i]);
    Need& need = needs.try_emplace(drive, root, Need()).first->second.second;
    need.added += file.sourceBytes;
    need.replaced += file.replacedBytes;
    need.largest = std::max(need.largest, file.sourceBytes);
  }
  std::vector<DriveSpace> drives;
  drives.reserve(needs.size());
  for (const auto& entry : needs) {
    const auto& [name, need] = entry.second;
    const uint64_t grows = need.added > need.replaced ? need.added - need.replaced : 0;
    drives.push_back({name, grows + need.largest});
  }
  return drives;
}

bool IsShortOfSpace(uint64_t required, std::optional<uint64_t> available) {
  return available.has_value() && *available < required;
}

std::string NoSpaceReason(const std::string& root, uint64_t required, uint64_t available) {
  return "There is too little free space on " + root + " for the files: " + ByteText(required) +
         " are needed, " + ByteText(available) + " are free.";
}

}  // namespace mssetup
