// Drives MSINSSTF under Wine the way setup.exe does: a frame window, the copy
// list filled from setupNT.ini, the copy with its gauge, then a program group
// with items and the names that must be refused.
//
//   install_driver MODE INF SRCDIR DESTDIR LARGEDIR [toolkit options]
//
// MODE "copy" copies only; "full" also makes the group "Engine Test"; "small"
// copies the section "small" alone, for runs where a person answers the box
// about a failed file. The section "small" goes to DESTDIR, "nested" to
// DESTDIR\data\deep\ and "large" to LARGEDIR. Prints
// "copy result N" and one "check NAME ok|FAILED" line per group check.
// Exit status: the copy result when it is not 0, else 0 when every check
// held, else 99.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "mssetup/win32/toolkit_internal.h"
#include "tests/e2e/toolkit_install/test_frame.h"
#include "toolkit/toolkit_api.h"

namespace {

int g_failures = 0;

void Check(const char* name, bool held) {
  (void)std::printf("check %s %s\n", name, held ? "ok" : "FAILED");
  (void)std::fflush(stdout);
  if (!held) ++g_failures;
}

void CheckGroups(const std::string& dest) {
  const char* group = "Engine Test";
  const std::string tool = dest + "tool.exe /x \"quoted arg\"";
  const std::string readme = dest + "readme file.txt";
  Check("group-created", FCreateProgManGroup(group, "", 1) != FALSE);
  Check("group-again", FCreateProgManGroup(group, "", 1) != FALSE);
  Check("group-shown", FShowProgManGroup(group, "1", 1) != FALSE);
  Check("item-tool", FCreateProgManItem(group, "Engine Tool", tool.c_str(), 1024) != FALSE);
  Check("item-replaced", FCreateProgManItem(group, "Engine Tool", tool.c_str(), 1024) != FALSE);
  Check("item-kept-without-replace",
        FCreateProgManItem(group, "Engine Tool", tool.c_str(), 0) == FALSE);
  Check("item-document", FCreateProgManItem(group, "Read Me", readme.c_str(), 1024) != FALSE);
  Check("refused-group-escape", FCreateProgManGroup("..\\Escaped", "", 1) == FALSE);
  Check("refused-group-drive", FCreateProgManGroup("C:\\Escaped", "", 1) == FALSE);
  Check("refused-item-escape",
        FCreateProgManItem(group, "..\\..\\Escaped", tool.c_str(), 1024) == FALSE);
  Check("refused-item-device", FCreateProgManItem(group, "NUL", tool.c_str(), 1024) == FALSE);
  Check("refused-item-no-group",
        FCreateProgManItem("No Such Group", "Engine Tool", tool.c_str(), 1024) == FALSE);
  Check("refused-show-no-group", FShowProgManGroup("No Such Group", "1", 1) == FALSE);
  Check("refused-empty-command", FCreateProgManItem(group, "Empty", "  ", 1024) == FALSE);
}

std::string Quoted(const char* argument) { return std::string("\"") + argument + "\""; }

}  // namespace

int main(int argc, char** argv) {
  if (argc < 6) {
    (void)std::fprintf(
        stderr, "usage: install_driver copy|full|small INF SRCDIR DESTDIR LARGEDIR [options]\n");
    return 2;
  }
  const std::string mode = argv[1];
  const std::string dest = argv[4];
  std::string options;
  for (int i = 6; i < argc; ++i) {
    const std::string argument = argv[i];
    options += (options.empty() ? "" : " ") + (argument[0] == '/' ? argument : Quoted(argv[i]));
  }
  if (!MsSetupStart(options.c_str(), argv[3])) {
    (void)std::fprintf(stderr, "toolkit options refused: %s\n", options.c_str());
    return 2;
  }
  HINSTANCE instance = GetModuleHandleA(nullptr);
  HWND frame = MakeTestFrame(instance);
  FInitializeInstall(instance, frame);
  if (!FOpenInf(argv[2], TRUE, FALSE)) {
    (void)std::fprintf(stderr, "cannot open %s\n", argv[2]);
    return 2;
  }
  ResetCopyList();
  const std::string nested = dest + "data\\deep\\";
  const bool smallOnly = mode == "small";
  if (!FAddSectionFilesToCopyList("small", argv[3], dest.c_str()) ||
      (!smallOnly && (!FAddSectionFilesToCopyList("nested", argv[3], nested.c_str()) ||
                      !FAddSectionFilesToCopyList("large", argv[3], argv[5])))) {
    (void)std::fprintf(stderr, "cannot fill the copy list\n");
    return 2;
  }
  ProSetPos(-1, -1);
  SetSizeCheckMode(std::getenv("ENGINE_SIZE_CHECK") != nullptr ? 1 : 0);
  const int result = GrcCopyFilesInCopyList(instance);
  (void)std::printf("copy result %d\n", result);
  (void)std::fflush(stdout);
  if (result == 0 && mode == "full") CheckGroups(dest);
  TerminateInstall();
  DestroyWindow(frame);
  MsSetupStop();
  if (result != 0) return result;
  return g_failures == 0 ? 0 : 99;
}
