// The toolkit's options on setup's command line (README.md):
//   /answers FILE     unattended run answered from FILE
//   /transcript FILE  write a transcript of the run to FILE
//   /srcdir DIR       source folder of the files instead of the medium's
//   /quiet            with /answers only: nothing is shown, not even the frame
// Option names are case-insensitive; a value may be in double quotes, which
// are taken literally (no backslash escapes, so "C:\Medium\" is a folder).
// Anything else, a repeated option or an option without its value, is
// refused: a mistyped option in a deployment script must stop the run rather
// than turn it into an interactive one. An empty command line is a plain run.
#pragma once

#include <string>

namespace mssetup {

struct ToolkitOptions {
  std::string answers;     // empty: interactive
  std::string transcript;  // empty: none
  std::string sourceDir;   // empty: the medium's folder
  bool quiet = false;      // /quiet: no window at all (answered runs only)
};

// On failure, *options holds the options read before the problem.
bool ParseToolkitCommandLine(const char* commandLine, ToolkitOptions* options,
                             std::string* problem);

}  // namespace mssetup
