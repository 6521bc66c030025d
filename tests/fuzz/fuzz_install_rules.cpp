// The install engine's rules: names and paths of the copied files and of
// the links. The input: a header of 8 bytes (code page, process id, the
// longest temporary path, gauge numbers), then a destination path, a group
// or item name, a program item's command line and the files that exist, one
// a line, each part ending at a form feed; those files are also the
// destinations of the free-space check.
#include <algorithm>
#include <optional>
#include <set>

#include "mssetup/core/code_page.h"
#include "mssetup/install/install_rules.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

void CheckPath(const std::string& path) {
  const std::string folder = mssetup::FolderOf(path);
  const std::string name = mssetup::NameOf(path);
  FUZZ_CHECK(folder + name == path);
  FUZZ_CHECK(mssetup::LastSeparator(name) == std::string::npos);

  const std::string root = mssetup::RootOf(path);
  FUZZ_CHECK(StartsWith(path, root));
  FUZZ_CHECK(StartsWith(mssetup::WorkingFolderOf(path), mssetup::RootOf(folder)));

  // Outermost first, each a longer prefix, none of them the root itself.
  size_t previous = mssetup::RootOf(path).size();
  for (const std::string& step : mssetup::FolderChain(path)) {
    FUZZ_CHECK(StartsWith(path, step));
    FUZZ_CHECK(step.size() > previous);
    previous = step.size();
  }
}

void CheckTempPath(const std::string& destination, unsigned long pid, size_t maxChars) {
  const std::string folder = mssetup::FolderOf(destination);
  const std::string staging = mssetup::StagingFolderFor(folder, pid);
  // The staging folder is one folder inside the destination's, recognised
  // as a staging folder by a later run.
  FUZZ_CHECK(mssetup::FolderOf(staging) == staging);
  const std::string stagingPath = staging.substr(0, staging.size() - 1);
  FUZZ_CHECK(mssetup::FolderOf(stagingPath) == folder);
  FUZZ_CHECK(mssetup::IsStagingFolderName(mssetup::NameOf(stagingPath)));
  for (const std::string& place : {std::string(), staging}) {
    const std::string temp = mssetup::TempPathFor(destination, place, pid, maxChars);
    if (temp.empty()) continue;
    FUZZ_CHECK(temp.size() <= maxChars);
    if (mssetup::FolderOf(temp) == staging) {
      // In the staging folder under the destination's own name...
      FUZZ_CHECK(mssetup::NameOf(temp) == mssetup::NameOf(destination));
    } else {
      // ...or in the destination's folder, recognised as left behind for it.
      FUZZ_CHECK(mssetup::FolderOf(temp) == folder);
      FUZZ_CHECK(mssetup::IsStaleTempName(mssetup::NameOf(temp), mssetup::NameOf(destination)));
    }
  }
}

void CheckShellName(const std::string& name) {
  for (size_t maxBytes :
       {size_t{0}, name.size() - (name.empty() ? 0 : 1), name.size(), size_t{259}}) {
    if (!mssetup::IsValidShellName(name, maxBytes)) continue;
    FUZZ_CHECK(!name.empty() && name.size() <= maxBytes);
    // One entry inside the Programs folder: no separator, no folder part.
    FUZZ_CHECK(mssetup::LastSeparator(name) == std::string::npos);
    FUZZ_CHECK(name != "." && name != "..");
  }
}

void CheckCommand(const std::string& line, const std::set<std::string>& existing) {
  mssetup::SplitCommand split;
  const auto exists = [&](const std::string& path) { return existing.count(path) != 0; };
  if (!mssetup::SplitCommandLine(line, exists, &split)) return;
  FUZZ_CHECK(!split.target.empty());
  FUZZ_CHECK(split.target.find('"') == std::string::npos || line.find('"') != std::string::npos);
  // Target then arguments, in the line's order.
  const size_t target = line.find(split.target);
  FUZZ_CHECK(target != std::string::npos);
  if (!split.arguments.empty())
    FUZZ_CHECK(line.find(split.arguments, target + split.target.size()) != std::string::npos);
}

void CheckGauge(const uint8_t* header) {
  const uint64_t total = header[5] * 1000003ull;
  const uint64_t done = header[6] * 999983ull;
  const int position = mssetup::ProgressPosition(done, total, 100);
  FUZZ_CHECK(position >= 0 && position <= 100);
  FUZZ_CHECK(!mssetup::ProgressText(done, total).empty());

  const long scale = header[7];
  const mssetup::Rect anchor{0, 0, 40 * scale, 30 * scale};
  const mssetup::Rect work{0, 0, 1024, 768};
  const long width = 4L * header[6];
  const long height = 2L * header[5];
  const int x = header[5] == 0 ? -1 : header[5] - 128;
  const int y = header[5] == 0 ? -1 : header[6] - 128;
  const mssetup::Point origin = mssetup::GaugeOrigin(x, y, width, height, anchor, work);
  // Kept inside the work area whenever the gauge fits there.
  if (width <= work.right) FUZZ_CHECK(origin.x >= 0 && origin.x + width <= work.right);
  if (height <= work.bottom) FUZZ_CHECK(origin.y >= 0 && origin.y + height <= work.bottom);
}

// The free-space check over the listed files taken as destinations, with
// sizes from the header that pass 32 bits: each drive once, named as one of
// its files' roots, needing at least its largest file and never more than
// all its files twice over; exactly enough free space is enough.
void CheckFreeSpace(const std::set<std::string>& destinations, const uint8_t* header) {
  std::vector<mssetup::CopySpace> files;
  uint64_t allSources = 0;
  for (const std::string& destination : destinations) {
    const uint64_t source = destination.size() * (header[5] + 1ull) << 26;
    const uint64_t replaced = destination.size() * uint64_t{header[6]} << 26;
    files.push_back({destination, source, replaced});
    allSources += source;
  }
  const std::vector<mssetup::DriveSpace> drives = mssetup::RequiredSpace(files);
  FUZZ_CHECK(drives.size() <= files.size());
  uint64_t allRequired = 0;
  std::set<std::string> roots;
  for (const mssetup::DriveSpace& drive : drives) {
    FUZZ_CHECK(roots.insert(drive.root).second);
    uint64_t largest = 0;
    bool named = false;
    for (const mssetup::CopySpace& file : files) {
      if (mssetup::RootOf(file.destination) != drive.root) continue;
      named = true;
      largest = std::max(largest, file.sourceBytes);
    }
    FUZZ_CHECK(named);
    FUZZ_CHECK(drive.requiredBytes >= largest);
    FUZZ_CHECK(!mssetup::IsShortOfSpace(drive.requiredBytes, drive.requiredBytes));
    FUZZ_CHECK(!mssetup::IsShortOfSpace(drive.requiredBytes, std::nullopt));
    if (drive.requiredBytes > 0)
      FUZZ_CHECK(mssetup::IsShortOfSpace(drive.requiredBytes, drive.requiredBytes - 1));
    allRequired += drive.requiredBytes;
  }
  FUZZ_CHECK(allRequired <= 2 * allSources);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 8) return 0;
  const bool doubleByte = (data[0] & 1) != 0;
  mssetup::SetLeadByteTest(doubleByte ? fuzz::IsLeadByte932 : nullptr);
  const unsigned long pid = data[1] | (data[2] << 8) | (data[3] << 16);
  const size_t maxChars = data[4] + 4u;

  const std::vector<std::string> parts = fuzz::Parts(fuzz::Bytes(data + 8, size - 8), 4);
  std::set<std::string> existing;
  for (size_t start = 0; start <= parts[3].size();) {
    const size_t end = std::min(parts[3].find('\n', start), parts[3].size());
    existing.insert(parts[3].substr(start, end - start));
    start = end + 1;
  }

  CheckPath(parts[0]);
  CheckTempPath(parts[0], pid, maxChars);
  CheckShellName(parts[1]);
  CheckCommand(parts[2], existing);
  CheckGauge(data);
  CheckFreeSpace(existing, data);
  return 0;
}
