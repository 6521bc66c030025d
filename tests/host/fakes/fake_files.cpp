#include "tests/host/fakes/fake_files.h"

#include <map>

#include "platform/platform.h"
#include "tests/host/fakes/call_log.h"
#include "tests/host/fakes/fake_error.h"

namespace {

std::map<std::string, std::string> files;  // upper-cased path -> bytes
FakeResetHook resetFiles([] { files.clear(); });

std::string Key(const std::string& path) {
  std::string key = path;
  for (char& letter : key)
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  return key;
}

}  // namespace

void FakeFilesPut(const std::string& path, const std::string& bytes) { files[Key(path)] = bytes; }

bool FakeFilesExists(const std::string& path) { return files.count(Key(path)) != 0; }

std::string FakeFilesBytes(const std::string& path) {
  auto found = files.find(Key(path));
  return found == files.end() ? std::string() : found->second;
}

BOOL WINAPI CopyFileA(LPCSTR existingFileName, LPCSTR newFileName, BOOL failIfExists) {
  RecordCall("CopyFileA",
             {ArgText(existingFileName), ArgText(newFileName), ArgText(failIfExists)});
  auto source = files.find(Key(existingFileName));
  if (source == files.end()) {
    FakeSetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  if (failIfExists && FakeFilesExists(newFileName)) {
    FakeSetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  files[Key(newFileName)] = source->second;
  return TRUE;
}
