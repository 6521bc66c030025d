// FValidDir's rule and the code-page helpers of the toolkit core. The input:
// one byte choosing the code page (odd: 932, even: 1252), then a folder
// text, a form feed and a file name. Stepping must cover a text exactly; a
// folder that passes must keep the backslash added after it a backslash of
// its own, so that a name joined to it stays a name inside it.
#include "mssetup/core/code_page.h"
#include "mssetup/core/valid_dir.h"
#include "tests/fuzz/core_code_page.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// Offsets where the characters of text start.
std::vector<size_t> Characters(std::string_view text) {
  std::vector<size_t> starts;
  for (size_t at = 0; at < text.size();) {
    const size_t length = mssetup::CharLength(text, at);
    FUZZ_CHECK(length == 1 || length == 2);
    FUZZ_CHECK(at + length <= text.size());
    starts.push_back(at);
    at += length;
  }
  return starts;
}

void CheckStepping(std::string_view text, bool doubleByte) {
  const std::vector<size_t> starts = Characters(text);
  if (!doubleByte) FUZZ_CHECK(starts.size() == text.size());
  const bool ends = mssetup::FolderEndsInBackslash(text);
  FUZZ_CHECK(ends == (!starts.empty() && starts.back() == text.size() - 1 && text.back() == '\\'));

  std::string added(text);
  mssetup::AddFolderBackslash(&added);
  FUZZ_CHECK(added.compare(0, text.size(), text) == 0);
  FUZZ_CHECK(added.size() == text.size() + (ends ? 0 : 1));
  const std::string joined = mssetup::JoinPath(text, "x");
  FUZZ_CHECK(joined == added + "x");
}

void CheckFolder(const std::string& dir, const std::string& name) {
  if (!mssetup::IsValidDir(dir.c_str())) return;
  FUZZ_CHECK(!dir.empty() && dir.size() <= mssetup::kMaxDirLength);
  const bool drive = dir.size() >= 2 && dir[1] == ':';
  FUZZ_CHECK(drive || dir.compare(0, 2, "\\\\") == 0);

  // The backslash added after a folder that passed is a character of its own.
  std::string withSeparator = dir;
  mssetup::AddFolderBackslash(&withSeparator);
  FUZZ_CHECK(mssetup::FolderEndsInBackslash(withSeparator));

  // A valid name joined to it is the last component, whole.
  if (!mssetup::IsValidFileName(name)) return;
  const std::string path = mssetup::JoinPath(dir, name);
  size_t lastSeparator = std::string::npos;
  for (size_t at : Characters(path))
    if (mssetup::CharLength(path, at) == 1 && path[at] == '\\') lastSeparator = at;
  FUZZ_CHECK(lastSeparator != std::string::npos);
  FUZZ_CHECK(path.substr(lastSeparator + 1) == name);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool doubleByte = (data[0] & 1) != 0;
  fuzz::UseCodePage(doubleByte ? 932 : 1252);
  const std::vector<std::string> parts = fuzz::Parts(fuzz::Bytes(data + 1, size - 1), 2);
  const std::string dir = fuzz::CText(parts[0]);
  const std::string name = fuzz::CText(parts[1]);

  CheckStepping(dir, doubleByte);
  CheckStepping(name, doubleByte);
  CheckFolder(dir, name);

  // A valid file name holds no separator and is no folder of its own.
  if (mssetup::IsValidFileName(name)) {
    for (size_t at : Characters(name))
      FUZZ_CHECK(!(mssetup::CharLength(name, at) == 1 && name[at] == '\\'));
    FUZZ_CHECK(!mssetup::IsValidDir(name.c_str()));
  }
  return 0;
}
