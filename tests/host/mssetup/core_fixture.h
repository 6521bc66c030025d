// Shared by the core's tests: a clean toolkit state per test and scratch
// files in a folder of the test's own.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "mssetup/core/text_lines.h"

class CoreTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes bytes to a file in the scratch folder, the current folder during
  // a test; returns its path.
  std::string WriteFile(const std::string& name, const std::string& bytes);
  std::string ScratchPath(const std::string& name) const;
  static std::string ReadFile(const std::string& path);

 private:
  std::string scratch_;
  std::filesystem::path previous_;
};

// A broken file and where and why its reader must refuse it.
struct BrokenCase {
  const char* what;
  std::string text;
  unsigned line;        // 0: the whole file
  const char* message;  // part of the reported message
};

// parse(text, &error) must fail on every case with its line and message.
template <typename Parse>
void ExpectAllRefused(const std::vector<BrokenCase>& cases, Parse parse) {
  for (const BrokenCase& c : cases) {
    mssetup::ParseError error;
    EXPECT_FALSE(parse(c.text, &error)) << c.what;
    EXPECT_EQ(error.line, c.line) << c.what;
    EXPECT_NE(error.message.find(c.message), std::string::npos) << c.what << ": " << error.message;
  }
}

// A lead-byte test of code page 932 (Shift-JIS), for double-byte cases.
bool ShiftJisLeadByte(unsigned char byte);
