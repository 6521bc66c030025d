// The setupNT.ini reader: the input is the file. It is opened as
// FOpenInf opens it, from a file, and then every symbol and every file of
// every section is read back, through buffers too small, exact and large.
// A file the reader refuses must change nothing; one it takes must give back
// exactly what it holds; opening it takes at most a small multiple of its
// size in memory.
#include <sanitizer/allocator_interface.h>

#include <algorithm>

#include "mssetup/core/code_page.h"
#include "mssetup/core/copy_list.h"
#include "mssetup/core/session.h"
#include "mssetup/core/setupnt_ini.h"
#include "mssetup/core/symbol_table.h"
#include "mssetup/core/valid_dir.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/inf_view.h"
#include "toolkit/toolkit_api.h"

namespace {

constexpr char kSourceDir[] = "D:\\SETUP\\";
constexpr char kDestDir[] = "C:\\Program Files\\Display Utility";
// The file opened before the input, whose symbols and sections a refused
// input must leave as they were.
constexpr char kEarlierFile[] = "[Symbols]\nFUZZ_EARLIER = earlier\n[Earlier]\nearlier.txt\n";

std::string g_path;
std::string g_earlierPath;

// The heap that opening the file takes at its peak, counted by the
// sanitizer's allocation hooks while g_counting is set. Memory freed then
// that was taken before may count below zero, hence the signed count.
bool g_counting = false;
long long g_heapNow = 0;
long long g_heapPeak = 0;

void CountAllocation(const volatile void*, size_t size) {
  if (!g_counting) return;
  g_heapNow += static_cast<long long>(size);
  g_heapPeak = std::max(g_heapPeak, g_heapNow);
}

void CountRelease(const volatile void* block) {
  if (g_counting) g_heapNow -= static_cast<long long>(__sanitizer_get_allocated_size(block));
}

// The reader holds a file in a small multiple of its size, with room for a
// fixed overhead of its tables: a file of many short lines must not cost a
// string or a record per line (the limit is what a 32-bit process can give
// a file of the largest size the reader takes).
constexpr long long kHeapPerByte = 16;
constexpr long long kFixedHeap = 1 << 20;

bool OpenCounted(const char* path, size_t size) {
  g_heapNow = g_heapPeak = 0;
  g_counting = true;
  const bool opened = mssetup::OpenInf(path, true);
  g_counting = false;
  FUZZ_CHECK(g_heapPeak <= kFixedHeap + kHeapPerByte * static_cast<long long>(size));
  return opened;
}

void CheckSymbols(const mssetup::InfContent& content) {
  for (const auto& symbol : fuzz::SymbolsOf(content)) {
    const std::string& name = symbol.first;
    const std::string& value = symbol.second;
    FUZZ_CHECK(!name.empty());
    // The run's own state is never the file's.
    FUZZ_CHECK(mssetup::RunStateName(name) == nullptr);
    FUZZ_CHECK(mssetup::SymbolValue(name) == value);
    fuzz::CheckReadBack(value, [&](char* buffer, unsigned size) {
      return mssetup::GetSymbolValue(name.c_str(), buffer, size);
    });
    // Names are found without regard to the case of ASCII letters.
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) {
      return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    });
    FUZZ_CHECK(mssetup::SymbolValue(lower) == value);
  }
  FUZZ_CHECK(mssetup::SymbolValue(kSourceDirSymbol).empty());
}

void CheckSections(std::string_view bytes, const mssetup::InfContent& content) {
  for (const std::string& section : fuzz::FileSectionNames(bytes)) {
    std::vector<mssetup::FileEntry> files;
    FUZZ_CHECK(fuzz::FilesOf(content, section, &files));
    mssetup::ClearCopyList();
    const bool added = mssetup::AddSectionFilesToCopyList(section.c_str(), kSourceDir, kDestDir);
    bool fits = true;
    for (const mssetup::FileEntry& file : files) {
      FUZZ_CHECK(mssetup::IsValidFileName(file.source));
      FUZZ_CHECK(mssetup::IsValidFileName(file.destination));
      fits = fits && mssetup::JoinPath(kSourceDir, file.source).size() < mssetup::kMaxPath &&
             mssetup::JoinPath(kDestDir, file.destination).size() < mssetup::kMaxPath;
    }
    // A path that would not fit MAX_PATH refuses the whole section.
    FUZZ_CHECK(added == fits);
    FUZZ_CHECK(mssetup::CopyListCount() == (added ? files.size() : 0));
    for (unsigned i = 0; i < mssetup::CopyListCount(); ++i) {
      const mssetup::CopyEntry* entry = mssetup::CopyListEntry(i);
      FUZZ_CHECK(entry != nullptr);
      FUZZ_CHECK(entry->source == mssetup::JoinPath(kSourceDir, files[i].source));
      FUZZ_CHECK(entry->destination == mssetup::JoinPath(kDestDir, files[i].destination));
      // Exact buffers take the paths; one byte less takes nothing.
      for (int spare : {1, 0, 4096}) {
        std::vector<char> source(entry->source.size() + static_cast<size_t>(spare));
        std::vector<char> destination(entry->destination.size() + static_cast<size_t>(spare));
        const bool read = mssetup::GetCopyListEntry(
            i, source.data(), static_cast<unsigned>(source.size()), destination.data(),
            static_cast<unsigned>(destination.size()));
        FUZZ_CHECK(read == (spare != 0));
        FUZZ_CHECK(read ? entry->source == source.data() : source.empty() || source[0] == '\0');
        FUZZ_CHECK(read ? entry->destination == destination.data()
                        : destination.empty() || destination[0] == '\0');
      }
    }
    FUZZ_CHECK(mssetup::CopyListEntry(mssetup::CopyListCount()) == nullptr);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  g_path = fuzz::TemporaryFile("setupNT");
  g_earlierPath = fuzz::TemporaryFile("earlier");
  fuzz::WriteFile(g_earlierPath, kEarlierFile);
  FUZZ_CHECK(__sanitizer_install_malloc_and_free_hooks(CountAllocation, CountRelease) != 0);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes = fuzz::Bytes(data, size);
  mssetup::ResetToolkitState();
  FUZZ_CHECK(mssetup::OpenInf(g_earlierPath.c_str(), true));

  mssetup::InfContent content;
  mssetup::ParseError error;
  const bool parsed = mssetup::ParseInf(bytes, &content, &error);
  fuzz::WriteFile(g_path, bytes);
  const bool opened = OpenCounted(g_path.c_str(), size);
  // FOpenInf refuses whatever the reader refuses, and may refuse more: names
  // of the program group that the install engine would not take.
  FUZZ_CHECK(parsed || !opened);
  if (!parsed) {
    FUZZ_CHECK(!error.message.empty());
    FUZZ_CHECK(error.line <= fuzz::LineCount(bytes));
  }
  if (!opened) {
    FUZZ_CHECK(mssetup::SymbolValue("FUZZ_EARLIER") == "earlier");
    // None of the file's values is readable; the failure screen's reason is
    // the refusal's own, whatever the file gave that name.
    for (const auto& symbol : fuzz::SymbolsOf(content)) {
      const std::string key = mssetup::NameKey(symbol.first);
      if (key == kFailureReasonSymbol) {
        FUZZ_CHECK(mssetup::SymbolValue(key).rfind("The setup information file ", 0) == 0);
      } else {
        FUZZ_CHECK(key == "FUZZ_EARLIER" || mssetup::SymbolValue(symbol.first).empty());
      }
    }
    FUZZ_CHECK(mssetup::AddSectionFilesToCopyList("earlier", kSourceDir, kDestDir));
    return 0;
  }
  // The file's sections replace the earlier file's.
  bool hasEarlier = false;
  for (const std::string& section : fuzz::FileSectionNames(bytes))
    hasEarlier = hasEarlier || mssetup::NameKey(section) == "EARLIER";
  if (!hasEarlier) FUZZ_CHECK(!mssetup::AddSectionFilesToCopyList("earlier", kSourceDir, kDestDir));
  CheckSymbols(content);
  CheckSections(bytes, content);
  return 0;
}
