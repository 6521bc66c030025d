// Loads MSCOMSTF.dll through its import library and checks its common
// services on the setupNT.ini and answers.txt beside this program: symbols
// and lists with their overflow cases, the copy list, the folder check, the
// unattended answers and message box, the transcript, and that every export
// resolves by its undecorated name. Prints each failed check; exit status 0
// when all held, 1 otherwise.
//
//   toolkit_core_check            the checks above
//   toolkit_core_check dbcs       folder checks that need code page 932
//   toolkit_core_check msgbox     an interactive run's message box, which a
//                                 person (or run.sh) closes with OK
#include <cstdio>
#include <cstring>
#include <string>

#include "mssetup/win32/toolkit_internal.h"
#include "toolkit/dialog_host.h"
#include "toolkit/toolkit_api.h"

namespace {

int g_failures = 0;

void Check(bool held, const char* what) {
  if (!held) {
    std::printf("FAILED: %s\n", what);
    ++g_failures;
  }
}

std::string Symbol(const char* name, UINT size, UINT* length) {
  char buffer[512];
  std::memset(buffer, '#', sizeof buffer);
  *length = CbGetSymbolValue(name, buffer, size);
  Check(buffer[size] == '#', "a read wrote past its buffer");
  return size > 0 ? std::string(buffer) : std::string();
}

void CheckSymbols() {
  UINT length = 0;
  Check(Symbol("app_title", 255, &length) == "Display Adapter Setup" && length == 21,
        "APP_TITLE read without regard to case");
  std::string value = Symbol("FITS_254", 255, &length);
  Check(length == 254 && value.size() == 254, "254 characters fit a buffer of 255");
  value = Symbol("OVER_255", 255, &length);
  Check(length == 255 && value.size() == 254, "255 characters are cut and reported as 255");
  char untouched[4] = "abc";
  Check(CbGetSymbolValue("APP_TITLE", untouched, 0) == 21 && std::strcmp(untouched, "abc") == 0,
        "size 0 writes nothing and reports the length");
  Check(Symbol("NOT_DEFINED", 255, &length).empty() && length == 0, "undefined reads empty");
  Check(Symbol("Empty", 255, &length).empty() && length == 0, "\"\" reads empty");
  Check(MsSetupSetSymbol("DLGEVENT", "CONTINUE") && Symbol("DlgEvent", 15, &length) == "CONTINUE",
        "MsSetupSetSymbol then CbGetSymbolValue");
}

void CheckLists() {
  Check(UsGetListLength("StatusItemsText") == 0, "an unknown list is empty");
  Check(FAddListItem("StatusItemsText", "Display Control Panel Utility") &&
            FAddListItem("StatusItemsText", "Windows NT Display Drivers"),
        "FAddListItem");
  Check(UsGetListLength("STATUSITEMSTEXT") == 2, "list length after two appends");
  char item[8];
  Check(CbGetListItem("StatusItemsText", 2, item, sizeof item) == 26 &&
            std::strcmp(item, "Windows") == 0,
        "an item longer than the buffer is cut and reported by its length");
  Check(CbGetListItem("StatusItemsText", 0, item, sizeof item) == 0 && item[0] == '\0',
        "index 0 reads empty");
  Check(CbGetListItem("StatusItemsText", 3, item, sizeof item) == 0 && item[0] == '\0',
        "an index past the end reads empty");
  Check(FReplaceListItem("StatusItemsText", 1, "Utility") &&
            CbGetListItem("StatusItemsText", 1, item, sizeof item) == 7 &&
            std::strcmp(item, "Utility") == 0,
        "FReplaceListItem replaces item 1");
  Check(
      !FReplaceListItem("StatusItemsText", 3, "x") && !FReplaceListItem("StatusItemsText", 0, "x"),
      "FReplaceListItem outside 1..n fails");
}

void CheckCopyList(const std::string& dir) {
  Check(!FAddSectionFilesToCopyList("drivers", dir.c_str(), "C:\\x"), "a missing section fails");
  Check(FAddSectionFilesToCopyList("APP", dir.c_str(), "C:\\Program Files\\Display Utility\\"),
        "FAddSectionFilesToCopyList");
  Check(MsSetupCopyListCount() == 2, "two files on the copy list");
  char source[MAX_PATH];
  char destination[MAX_PATH];
  Check(MsSetupGetCopyListEntry(1, source, sizeof source, destination, sizeof destination) &&
            dir + "readme.txt" == source &&
            std::strcmp(destination, "C:\\Program Files\\Display Utility\\readme-display.txt") == 0,
        "second copy-list entry joins folder and names");
  Check(!MsSetupGetCopyListEntry(2, source, sizeof source, destination, sizeof destination),
        "no third entry");
  MsSetupClearCopyList();
  Check(MsSetupCopyListCount() == 0, "MsSetupClearCopyList empties the list");
}

void CheckFolders() {
  Check(FValidDir("C:\\Program Files\\Display Utility") && FValidDir("C:\\") && FValidDir("C:") &&
            FValidDir("\\\\server\\share\\dir"),
        "valid folders");
  Check(!FValidDir("Program Files") && !FValidDir("C:\\a\\\\b") && !FValidDir("C:\\CON") &&
            !FValidDir("C:\\a?b") && !FValidDir("C:\\dot.") && !FValidDir(""),
        "invalid folders");
}

// The session's answers, whatever the symbols of the run's state say now;
// a text that does not fit with its NUL is not given.
void CheckRunAnswers(bool answeredRun) {
  MsSetupSetSymbol("STF_UNATTENDED", answeredRun ? "" : "1");
  MsSetupSetSymbol("STF_ANSWER_DRIVER_INF", "other.inf");
  MsSetupSetSymbol("STF_ANSWER_RESTART", answeredRun ? "NO" : "YES");
  BOOL answered = !answeredRun;
  char inf[MAX_PATH] = "x";
  char model[MAX_PATH] = "x";
  INT restart = -1;
  Check(FGetRunAnswers(&answered, inf, sizeof inf, model, sizeof model, &restart) != FALSE,
        "FGetRunAnswers");
  Check((answered != FALSE) == answeredRun, "FGetRunAnswers: answered as the session is");
  Check(std::strcmp(inf, answeredRun ? "wemdisp.inf" : "") == 0 &&
            std::strcmp(model, answeredRun ? "Sample Display Adapter" : "") == 0,
        "FGetRunAnswers: the answer file's driver");
  Check(restart == (answeredRun ? kRestartYes : kRestartNotAnswered),
        "FGetRunAnswers: the answer file's restart");
  if (!answeredRun) return;
  Check(!FGetRunAnswers(&answered, inf, 11, model, sizeof model, &restart) && inf[0] == '\0' &&
            model[0] == '\0',
        "FGetRunAnswers: an INF name one byte too long for its buffer is not given");
}

void CheckUnattended() {
  Check(MsSetupIsUnattended() != FALSE, "the answer file makes the run unattended");
  FAddListItem("CheckItemsState", "ON");
  FAddListItem("CheckItemsState", "ON");
  char event[15];
  Check(MsSetupTakeAnswer(6200, event, sizeof event) && std::strcmp(event, "CONTINUE") == 0,
        "the answer of dialog 6200");
  char item[8];
  CbGetListItem("CheckItemsState", 2, item, sizeof item);
  Check(std::strcmp(item, "OFF") == 0, "the answer replaced CheckItemsState item 2");
  UINT length = 0;
  Check(Symbol("EditTextOut", 255, &length) == "C:\\Program Files\\Display Utility",
        "the answer set EditTextOut");
  Check(!MsSetupTakeAnswer(6200, event, sizeof event), "the answers of 6200 are used up");
  Check(MsSetupTakeAnswer(400, event, sizeof event) && std::strcmp(event, "CONTINUE") == 0,
        "dialog 400 answers itself");
  Check(DoMsgBox("Buffer Overflow", "MS-Setup Error", 16) == IDOK,
        "an unattended message box answers OK without showing");
  CheckRunAnswers(true);
}

const char* const kExports[] = {
    "FOpenInf",
    "CbGetSymbolValue",
    "UsGetListLength",
    "CbGetListItem",
    "FAddListItem",
    "FReplaceListItem",
    "DoMsgBox",
    "FValidDir",
    "FAddSectionFilesToCopyList",
    "MsSetupStart",
    "MsSetupStop",
    "MsSetupSetFrameWindow",
    "MsSetupIsUnattended",
    "MsSetupTakeAnswer",
    "AddTranscriptLine",
    "FGetRunAnswers",
    "MsSetupSetSymbol",
    "MsSetupClearCopyList",
    "MsSetupCopyListCount",
    "MsSetupGetCopyListEntry",
};

void CheckExportNames() {
  HMODULE dll = GetModuleHandleA("MSCOMSTF.dll");
  Check(dll != nullptr, "MSCOMSTF.dll is loaded");
  if (dll == nullptr) return;
  for (const char* name : kExports) {
    if (GetProcAddress(dll, name) == nullptr) {
      std::printf("FAILED: export %s does not resolve\n", name);
      ++g_failures;
    }
  }
  Check(GetProcAddress(dll, "FOpenInf@12") == nullptr &&
            GetProcAddress(dll, "_FOpenInf@12") == nullptr,
        "no decorated export names");
}

std::string OwnDirectory() {
  char path[MAX_PATH];
  DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
  if (length == 0 || length >= sizeof path) return std::string();
  char* slash = std::strrchr(path, '\\');
  if (slash == nullptr) return std::string();
  slash[1] = '\0';
  return path;
}

int RunChecks() {
  std::string dir = OwnDirectory();
  std::string commandLine =
      "/answers \"" + dir + "answers.txt\" /transcript \"" + dir + "transcript.txt\"";
  // The medium folder without its backslash: the toolkit adds it.
  std::string medium = dir.substr(0, dir.size() - 1);
  Check(MsSetupStart(commandLine.c_str(), medium.c_str()) != FALSE, "MsSetupStart");
  UINT length = 0;
  Check(Symbol("STF_SRCDIR", 255, &length) == dir, "STF_SRCDIR is the medium folder with \\");
  Check(!FOpenInf((dir + "missing.ini").c_str(), TRUE, FALSE), "a missing setupNT.ini fails");
  Check(FOpenInf((dir + "setupNT.ini").c_str(), TRUE, FALSE) != FALSE, "FOpenInf");
  CheckSymbols();
  CheckLists();
  CheckCopyList(dir);
  CheckFolders();
  CheckUnattended();
  CheckExportNames();
  AddTranscriptLine("check done");
  MsSetupStop();
  return g_failures == 0 ? 0 : 1;
}

// 0x83 0x61 and 0x83 0x41 are two katakana whose second bytes have the codes
// of a and A: two sections, each with its own file, as the system's lead
// bytes say.
void CheckDoubleByteSections() {
  const std::string dir = OwnDirectory();
  const std::string path = dir + "dbcs.ini";
  const char text[] = "[Symbols]\r\n[\x83\x61]\r\na.dll\r\n[\x83\x41]\r\nb.dll\r\n";
  std::FILE* file = std::fopen(path.c_str(), "wb");
  const bool written =
      file != nullptr && std::fwrite(text, 1, sizeof text - 1, file) == sizeof text - 1;
  if (file != nullptr) (void)std::fclose(file);
  Check(written, "dbcs.ini written");
  Check(FOpenInf(path.c_str(), TRUE, FALSE) != FALSE, "FOpenInf: two sections, not one twice");
  Check(FAddSectionFilesToCopyList("\x83\x61", dir.c_str(), "C:\\dest\\") != FALSE &&
            FAddSectionFilesToCopyList("\x83\x41", dir.c_str(), "C:\\dest\\") != FALSE,
        "both sections go on the copy list");
  char source[MAX_PATH];
  char destination[MAX_PATH];
  Check(MsSetupCopyListCount() == 2 &&
            MsSetupGetCopyListEntry(0, source, sizeof source, destination, sizeof destination) &&
            std::strcmp(destination, "C:\\dest\\a.dll") == 0 &&
            MsSetupGetCopyListEntry(1, source, sizeof source, destination, sizeof destination) &&
            std::strcmp(destination, "C:\\dest\\b.dll") == 0,
        "each section gives its own file");
  MsSetupClearCopyList();
}

// Under code page 932 the second byte of a double-byte character may have
// the code of "\" or "|"; neither makes a folder invalid.
int RunDoubleByteChecks() {
  Check(GetACP() == 932, "running under code page 932");
  Check(FValidDir("C:\\\x95\x5C\\sub") != FALSE, "a folder whose name ends in 0x95 0x5C");
  Check(FValidDir("C:\\\x83\x7C") != FALSE, "a folder whose name ends in 0x83 0x7C");
  Check(!FValidDir("C:\\\x95\x5C\\\\sub"), "a doubled backslash after it");
  CheckDoubleByteSections();
  return g_failures == 0 ? 0 : 1;
}

// Not unattended: DoMsgBox shows the box and returns the button pressed.
int RunMessageBox() {
  std::string dir = OwnDirectory();
  std::string commandLine = "/transcript \"" + dir + "msgbox.txt\"";
  Check(MsSetupStart(commandLine.c_str(), dir.c_str()) != FALSE, "MsSetupStart");
  Check(MsSetupIsUnattended() == FALSE, "no answer file: an interactive run");
  CheckRunAnswers(false);
  Check(DoMsgBox("Buffer Overflow", "MS-Setup Error", MB_ICONHAND) == IDOK, "OK was pressed");
  MsSetupStop();
  return g_failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const char* mode = argc > 1 ? argv[1] : "";
  int result = std::strcmp(mode, "dbcs") == 0     ? RunDoubleByteChecks()
               : std::strcmp(mode, "msgbox") == 0 ? RunMessageBox()
                                                  : RunChecks();
  std::printf("%s\n", result == 0 ? "all checks held" : "some checks failed");
  return result;
}
