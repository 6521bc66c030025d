// The medium, the driver INF and the fixture the driver tests share.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/display_driver.h"
#include "platform/platform.h"

HWND FrameWindow();  // the setup frame, as the tests pass it
constexpr char kSourceDir[] = "Z:\\medium\\";
constexpr char kInfPath[] = "Z:\\medium\\vgadrv.inf";
constexpr char kMemoryKey[] =
    "SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Memory Management";

// A display-class INF with one model, "Example VGA Adapter", installed from
// installSection, followed by `sections`.
std::string DriverInf(const std::string& installSection, const std::string& sections);
// The sample driver: install section "vgadrv", service "vgasvc", both
// settings sections and a memory configuration of 2.
std::string StandardInf();

// "Trace(text,detail)" as the call log renders it; no detail is "<null>".
std::string TraceText(const std::string& text, const std::string& detail = "<null>");

class DriverTest : public testing::Test {
 protected:
  void SetUp() override;
  // Whatever a test did, the routine released what it opened.
  void TearDown() override;

  // How the last run ended, as InstallDisplayDriver returned it.
  DriverOutcome outcome = {};
  int Run() { return InstallDisplayDriver(FrameWindow(), kSourceDir, nullptr, &outcome); }
  static std::vector<std::string> Traces();
  // Whether a call of this name was made.
  static bool Called(const char* name);
};
