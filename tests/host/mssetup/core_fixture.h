// Shared by the core's tests: a clean toolkit state per test and scratch
// files in a folder of the test's own.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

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

// A lead-byte test of code page 932 (Shift-JIS), for double-byte cases.
bool ShiftJisLeadByte(unsigned char byte);
