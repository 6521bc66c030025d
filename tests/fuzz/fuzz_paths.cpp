// The program's trailing-backslash helpers (setup/paths), stepping with the
// window services' double of CharNextA. The input: one byte choosing the
// code page (odd: 932, even: 1252), then the text. Each buffer is a heap
// block with room for exactly one more byte, as the helpers require. For a
// folder that FValidDir passes, the backslash added must be a character of
// its own and removing it must give the folder back.
#include "mssetup/core/valid_dir.h"
#include "setup/paths.h"
#include "tests/fuzz/core_code_page.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/host/fakes/fake_user.h"

namespace {

// The last character's offset by CharNextA, or npos for an empty text.
size_t LastCharacter(const std::string& text) {
  size_t last = std::string::npos;
  for (const char* at = text.c_str(); *at != '\0'; at = CharNextA(at)) last = at - text.c_str();
  return last;
}

bool EndsWithBackslashCharacter(const std::string& text) {
  const size_t last = LastCharacter(text);
  return last != std::string::npos && last == text.size() - 1 && text[last] == '\\';
}

std::string Added(const std::string& text) {
  std::unique_ptr<char[]> buffer(new char[text.size() + 2]);
  std::memcpy(buffer.get(), text.c_str(), text.size() + 1);
  AddTrailingBackslash(buffer.get());
  return buffer.get();
}

std::string Removed(const std::string& text) {
  std::unique_ptr<char[]> buffer(new char[text.size() + 1]);
  std::memcpy(buffer.get(), text.c_str(), text.size() + 1);
  RemoveTrailingBackslash(buffer.get());
  return buffer.get();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const unsigned codePage = (data[0] & 1) != 0 ? 932 : 1252;
  User().codePage = codePage;
  fuzz::UseCodePage(codePage);
  const std::string text = fuzz::CText(fuzz::Bytes(data + 1, size - 1));
  const bool ends = EndsWithBackslashCharacter(text);

  const std::string added = Added(text);
  FUZZ_CHECK(added.compare(0, text.size(), text) == 0);
  FUZZ_CHECK(added.size() == text.size() + (ends ? 0 : 1));
  FUZZ_CHECK(Added(added) == added || !EndsWithBackslashCharacter(added));

  const std::string removed = Removed(text);
  FUZZ_CHECK(text.compare(0, removed.size(), removed) == 0);
  FUZZ_CHECK(removed.size() == text.size() - (ends ? 1 : 0));

  if (mssetup::IsValidDir(text.c_str())) {
    FUZZ_CHECK(EndsWithBackslashCharacter(added));
    if (!ends) FUZZ_CHECK(Removed(added) == text);
  }
  return 0;
}
