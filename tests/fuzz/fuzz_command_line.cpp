// The toolkit's command line: the input is the text after the program's
// name. Options that were taken must come out the same when written back in
// their documented form, and a refusal must always say why. The session is
// started from the line only when it names no file to read or create, so
// the run never touches a file the input names; a source folder it takes
// must be a valid one and end up in STF_SRCDIR with its backslash.
#include "mssetup/core/code_page.h"
#include "mssetup/core/command_line.h"
#include "mssetup/core/session.h"
#include "mssetup/core/symbol_table.h"
#include "mssetup/core/valid_dir.h"
#include "tests/fuzz/core_code_page.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

std::string Written(const mssetup::ToolkitOptions& options) {
  std::string line;
  auto add = [&](const char* option, const std::string& value) {
    if (!value.empty()) line += std::string(" ") + option + " \"" + value + "\"";
  };
  add("/SrcDir", options.sourceDir);
  add("/transcript", options.transcript);
  add("/ANSWERS", options.answers);
  return line;
}

bool Same(const mssetup::ToolkitOptions& a, const mssetup::ToolkitOptions& b) {
  return a.answers == b.answers && a.transcript == b.transcript && a.sourceDir == b.sourceDir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string line = fuzz::CText(fuzz::Bytes(data, size));
  mssetup::ToolkitOptions options;
  std::string problem;
  if (!mssetup::ParseToolkitCommandLine(line.c_str(), &options, &problem)) {
    FUZZ_CHECK(!problem.empty());
    return 0;
  }
  for (const std::string* value : {&options.answers, &options.transcript, &options.sourceDir})
    FUZZ_CHECK(value->empty() || ((*value)[0] != '/' && value->find('"') == std::string::npos));

  mssetup::ToolkitOptions again;
  FUZZ_CHECK(mssetup::ParseToolkitCommandLine(Written(options).c_str(), &again, &problem));
  FUZZ_CHECK(Same(options, again));

  if (!options.answers.empty() || !options.transcript.empty()) return 0;
  for (unsigned codePage : {1252u, 932u}) {
    fuzz::UseCodePage(codePage);
    mssetup::ResetToolkitState();
    const bool started = mssetup::StartSession(line.c_str(), "D:\\SETUP", &problem);
    const std::string sourceDir = mssetup::SymbolValue("STF_SRCDIR");
    if (options.sourceDir.empty()) {
      FUZZ_CHECK(started && sourceDir == "D:\\SETUP\\");
    } else if (started) {
      FUZZ_CHECK(mssetup::IsValidDir(options.sourceDir.c_str()));
      FUZZ_CHECK(sourceDir.compare(0, options.sourceDir.size(), options.sourceDir) == 0);
      FUZZ_CHECK(mssetup::EndsWithBackslash(sourceDir));
      FUZZ_CHECK(sourceDir.size() < mssetup::kMaxPath);
    } else {
      FUZZ_CHECK(!problem.empty() && sourceDir.empty());
    }
    FUZZ_CHECK(mssetup::SessionRunning() == started);
    mssetup::StopSession();
  }
  return 0;
}
