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
  bool quiet;
};

TEST(CommandLine, OptionsAndTheirValues) {
  const std::vector<GoodCase> cases = {
      {"", "", "", "", false},
      {"   \t ", "", "", "", false},
      {"/answers a.txt", "a.txt", "", "", false},
      {"/ANSWERS a.txt /Transcript t.log /srcdir D:\\medium", "a.txt", "t.log", "D:\\medium",
       false},
      {"/answers \"C:\\my answers\\a.txt\" /transcript \"C:\\logs\\t.log\"",
       "C:\\my answers\\a.txt", "C:\\logs\\t.log", "", false},
      // A quote is never escaped: this folder ends with its backslash.
      {"/srcdir \"D:\\my medium\\\" /answers a", "a", "", "D:\\my medium\\", false},
      {"/srcdir D:\\\"my medium\"\\x", "", "", "D:\\my medium\\x", false},
      // /quiet is a flag, anywhere among the options.
      {"/quiet /answers a.txt", "a.txt", "", "", true},
      {"/answers a.txt /QUIET /transcript t.log", "a.txt", "t.log", "", true},
      {"/answers a.txt /quiet", "a.txt", "", "", true},
  };
  for (const GoodCase& c : cases) {
    ToolkitOptions options;
    std::string problem;
    ASSERT_TRUE(ParseToolkitCommandLine(c.commandLine, &options, &problem))
        << c.commandLine << ": " << problem;
    EXPECT_EQ(options.answers, c.answers) << c.commandLine;
    EXPECT_EQ(options.transcript, c.transcript) << c.commandLine;
    EXPECT_EQ(options.sourceDir, c.sourceDir) << c.commandLine;
    EXPECT_EQ(options.quiet, c.quiet) << c.commandLine;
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
      // Quiet is for answered runs only: nobody could answer otherwise.
      {"/quiet", "/quiet needs /answers"},
      {"/quiet /transcript t.log", "/quiet needs /answers"},
      {"/answers a /quiet /quiet", "/quiet given twice"},
      {"/answers /quiet", "/answers needs a value"},
  };
  for (const auto& c : cases) {
    ToolkitOptions options;
    std::string problem;
    EXPECT_FALSE(ParseToolkitCommandLine(c.first, &options, &problem)) << c.first;
    EXPECT_EQ(problem, c.second) << c.first;
  }
}

}  // namespace
