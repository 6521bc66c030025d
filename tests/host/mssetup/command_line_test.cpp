// The toolkit's options on setup's command line.
#include "mssetup/core/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using mssetup::ParseToolkitCommandLine;
using mssetup::ToolkitOptions;

struct GoodCase {
  const char* commandLine;
  const char* answers;
  const char* transcript;
  const char* sourceDir;
};

TEST(CommandLine, OptionsAndTheirValues) {
  const std::vector<GoodCase> cases = {
      {"", "", "", ""},
      {"   \t ", "", "", ""},
      {"/answers a.txt", "a.txt", "", ""},
      {"/ANSWERS a.txt /Transcript t.log /srcdir D:\\medium", "a.txt", "t.log", "D:\\medium"},
      {"/answers \"C:\\my answers\\a.txt\" /transcript \"C:\\logs\\t.log\"",
       "C:\\my answers\\a.txt", "C:\\logs\\t.log", ""},
      // A quote is never escaped: this folder ends with its backslash.
      {"/srcdir \"D:\\my medium\\\" /answers a", "a", "", "D:\\my medium\\"},
      {"/srcdir D:\\\"my medium\"\\x", "", "", "D:\\my medium\\x"},
  };
  for (const GoodCase& c : cases) {
    ToolkitOptions options;
    std::string problem;
    ASSERT_TRUE(ParseToolkitCommandLine(c.commandLine, &options, &problem))
        << c.commandLine << ": " << problem;
    EXPECT_EQ(options.answers, c.answers) << c.commandLine;
    EXPECT_EQ(options.transcript, c.transcript) << c.commandLine;
    EXPECT_EQ(options.sourceDir, c.sourceDir) << c.commandLine;
  }
  ToolkitOptions options;
  std::string problem;
  EXPECT_TRUE(ParseToolkitCommandLine(nullptr, &options, &problem));
}

TEST(CommandLine, AnythingElseIsRefused) {
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"/answer a.txt", "unknown option /answer"},
      {"answers.txt", "unknown option answers.txt"},
      {"-answers a.txt", "unknown option -answers"},
      {"/answers", "/answers needs a value"},
      {"/answers \"\"", "/answers needs a value"},
      {"/answers /transcript t.log", "/answers needs a value"},
      {"/answers a /answers b", "/answers given twice"},
      {"/srcdir \"D:\\medium", "missing closing quote"},
  };
  for (const auto& c : cases) {
    ToolkitOptions options;
    std::string problem;
    EXPECT_FALSE(ParseToolkitCommandLine(c.first, &options, &problem)) << c.first;
    EXPECT_EQ(problem, c.second) << c.first;
  }
}

}  // namespace
