#include "tests/host/mssetup/core_fixture.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "mssetup/core/code_page.h"
#include "mssetup/core/session.h"

void CoreTest::SetUp() {
  mssetup::ResetToolkitState();
  mssetup::SetLeadByteTest(nullptr);
  std::string pattern = (std::filesystem::temp_directory_path() / "mssetup-core-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  scratch_ = pattern;
  // Work inside the folder: paths given to the command line are relative, as
  // a Windows path never starts with the option character.
  previous_ = std::filesystem::current_path();
  std::filesystem::current_path(scratch_);
}

void CoreTest::TearDown() {
  mssetup::ResetToolkitState();
  mssetup::SetLeadByteTest(nullptr);
  std::filesystem::current_path(previous_);
  std::error_code ignored;
  std::filesystem::remove_all(scratch_, ignored);
}

std::string CoreTest::ScratchPath(const std::string& name) const { return name; }

std::string CoreTest::WriteFile(const std::string& name, const std::string& bytes) {
  std::string path = ScratchPath(name);
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return path;
}

std::string CoreTest::ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

bool ShiftJisLeadByte(unsigned char byte) {
  return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}
