// The whole program on the toolkit double: WinMain from start to end with a
// fuzzed medium. The input: one byte of what the system does (code page,
// the copy's result, a missing logon key, a quit waiting in the queue,
// whether the copy made the install folder), then
// setupNT.ini, the answers to the dialogs (the answer file's format) and the
// driver INF, each ending at a form feed. The toolkit's own readers turn the
// first two into the double's script and its own FValidDir judges folders,
// so the program sees what the real toolkit would hand it. Whatever the
// medium holds, setup ends through ExitProcess, releases every handle, and
// copies into a chosen folder that ends in a backslash of its own, and hands
// the install engine no group or item name that it would refuse. The
// uninstaller lies beside setup.exe, so the record and the entry are
// written; read back by the uninstaller, the record removes nothing that
// setup did not install (tests/fuzz/record_readback.h).
#include "mssetup/core/answer_file.h"
#include "mssetup/core/session.h"
#include "mssetup/core/setupnt_ini.h"
#include "mssetup/core/symbol_table.h"
#include "mssetup/core/valid_dir.h"
#include "mssetup/install/install_rules.h"
#include "setup/setup_state.h"
#include "tests/fuzz/core_code_page.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/inf_view.h"
#include "tests/fuzz/record_readback.h"
#include "tests/host/fakes/call_log.h"
#include "tests/host/fakes/fake_error.h"
#include "tests/host/fakes/fake_kernel.h"
#include "tests/host/fakes/fake_profile.h"
#include "tests/host/fakes/fake_registry.h"
#include "tests/host/fakes/fake_setupapi.h"
#include "tests/host/fakes/fake_toolkit.h"
#include "tests/host/fakes/fake_user.h"
#include "tests/host/fakes/sample_setup.h"

namespace {

constexpr char kRunKey[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";

std::string g_iniPath;

// setupNT.ini opened by the toolkit's own FOpenInf, its symbols then handed
// to the double; false when the toolkit refuses the file.
bool ScriptSymbols(const std::string& ini) {
  fuzz::WriteFile(g_iniPath, ini);
  mssetup::ResetToolkitState();
  if (!mssetup::OpenInf(g_iniPath.c_str(), true)) return false;
  mssetup::InfContent content;
  mssetup::ParseError error;
  FUZZ_CHECK(mssetup::ParseInf(ini, &content, &error));
  for (const auto& symbol : fuzz::SymbolsOf(content))
    Toolkit().symbols[mssetup::NameKey(symbol.first)] = mssetup::SymbolValue(symbol.first);
  return true;
}

// A name the install engine refuses (MSINSSTF's rule) never reaches it: the
// toolkit refuses such a medium before anything is copied.
// The toolkit's code page is the run's (fuzz::UseCodePage).
void CheckNamesReachingTheEngine() {
  for (const RecordedCall& call : CallsOf("FCreateProgManGroup"))
    FUZZ_CHECK(mssetup::IsValidShellName(call.args[0], MAX_PATH));
  for (const RecordedCall& call : CallsOf("FCreateProgManItem")) {
    FUZZ_CHECK(mssetup::IsValidShellName(call.args[0], MAX_PATH));
    FUZZ_CHECK(mssetup::IsValidShellName(call.args[1], MAX_PATH));
  }
}

// The answers of each dialog, in showing order; false for a file the
// toolkit would refuse to start with.
bool ScriptAnswers(const std::string& text, bool quitAfterFirst) {
  mssetup::AnswerQueues queues;
  mssetup::ParseError error;
  if (!mssetup::ParseAnswerFile(text, &queues, &error)) return false;
  for (const auto& [dialog, answers] : queues) {
    std::vector<DialogAnswer> script;
    for (const mssetup::Answer& answer : answers) {
      DialogAnswer showing;
      showing.event = answer.event;
      for (const mssetup::AnswerAction& action : answer.actions) {
        if (!action.isList) {
          showing.symbols[action.name] = action.values[0];
          continue;
        }
        for (size_t i = 0; i < action.values.size(); ++i)
          showing.listItems[action.name][static_cast<int>(i + 1)] = action.values[i];
      }
      showing.postQuit = quitAfterFirst && script.empty();
      script.push_back(std::move(showing));
    }
    ScriptDialog(dialog, std::move(script));
  }
  return true;
}

bool EndsWithBackslashCharacter(const std::string& text) {
  const char* last = nullptr;
  for (const char* at = text.c_str(); *at != '\0'; at = CharNextA(at)) last = at;
  return last != nullptr && last == text.c_str() + text.size() - 1 && *last == '\\';
}

void PrintCalls() {
  for (const std::string& call : CallTexts()) (void)std::fprintf(stderr, "  %s\n", call.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::g_onFailure = PrintCalls;
  g_iniPath = fuzz::TemporaryFile("setupNT");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t flags = data[0];
  const std::vector<std::string> parts = fuzz::Parts(fuzz::Bytes(data + 1, size - 1), 3);

  ResetProgram();
  const unsigned codePage = (flags & 0x01) != 0 ? 932 : 1252;
  User().codePage = codePage;
  fuzz::UseCodePage(codePage);
  Toolkit().validDirRule = [](const char* path) { return mssetup::IsValidDir(path); };
  Toolkit().symbols["STF_SRCDIR"] = "D:\\SETUP\\";
  if (!ScriptSymbols(parts[0])) FailCall("FOpenInf");
  if (!ScriptAnswers(parts[1], (flags & 0x02) != 0)) return 0;
  Toolkit().copyResult = (flags & 0x04) != 0 ? ((flags & 0x08) != 0 ? 48 : 1) : 0;
  if ((flags & 0x10) == 0) FakeRegistryAddKey(HKEY_LOCAL_MACHINE, kRunKey);
  if (!parts[2].empty()) FakeProfileSetFile("D:\\SETUP\\vgadrv.inf", parts[2]);
  FakeRegistryAddKey(HKEY_LOCAL_MACHINE,
                     "SYSTEM\\CurrentControlSet\\Control\\Session Manager\\Memory Management");
  FakeFilesPut("D:\\SETUP\\wemunins.exe", "MZ uninstaller");
  fuzz::g_copyMakesInstallFolder = (flags & 0x20) != 0;
  Toolkit().onCopy = fuzz::CopyPayload;

  std::string commandLine;
  const int exitCode = RunToExit([&] { WinMain(nullptr, nullptr, commandLine.data(), 1); });
  // Every way out gives one of the statuses deployment tools know.
  FUZZ_CHECK(exitCode == 0 || exitCode == 3010 || exitCode == 1602 || exitCode == 1603);
  FUZZ_CHECK(FakeSetupOpenSets() == 0);
  FUZZ_CHECK(FakeSetupOpenInfs() == 0);
  FUZZ_CHECK(FakeRegistryOpenHandles() == 0);
  FUZZ_CHECK(FakeOutstandingErrorTexts() == 0);
  FUZZ_CHECK(CallsOf("SetupPromptReboot").size() <= 1);
  CheckNamesReachingTheEngine();
  // The chosen folder, as the copy and the links get it.
  for (const auto& copy : Toolkit().copies)
    for (const CopyListEntry& entry : copy) {
      FUZZ_CHECK(EndsWithBackslashCharacter(entry.sourceDir));
      if (entry.section == "app") FUZZ_CHECK(EndsWithBackslashCharacter(entry.destDir));
    }
  fuzz::CheckRecordReadBack();
  return 0;
}
