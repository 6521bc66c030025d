// The entry routine: starts the toolkit, reads the configuration from
// setupNT.ini, shows the screens, installs the chosen components and ends.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "driver/display_driver.h"
#include "platform/format_text.h"
#include "platform/platform.h"
#include "setup/dll_loading.h"
#include "setup/restart.h"
#include "setup/screens.h"
#include "setup/setup_state.h"
#include "toolkit/dialog_library.h"
#include "toolkit/guarded.h"
#include "toolkit/toolkit_api.h"
#include "utility/utility_install.h"

namespace {

constexpr char kSetupInfName[] = "setupNT.ini";
// The caption and the messages of this file are kept byte for byte: tools and people match on them.
constexpr char kSetupCaption[] = "Display Adapter Setup";
constexpr int kSetupInfPathSize = 260;

// The program's own directory, with its trailing backslash, into SourceDir,
// and the path of setupNT.ini beside it. False when either does not fit its
// buffer; SourceDir is then empty and nothing else was formed.
bool LocateSetupInf(LPSTR infPath, int infPathSize) {
  infPath[0] = '\0';
  const DWORD length = GetModuleFileNameA(nullptr, SetupState.SourceDir, kPathTextSize);
  // A path that fills the buffer was cut, and may lack its NUL.
  if (length == 0 || length >= static_cast<DWORD>(kPathTextSize)) {
    SetupState.SourceDir[0] = '\0';
    return false;
  }
  char* lastBackslash = std::strrchr(SetupState.SourceDir, '\\');
  if (lastBackslash == nullptr) {
    SetupState.SourceDir[0] = '\0';
    return false;
  }
  lastBackslash[1] = '\0';

  const int formed = FormatText(infPath, static_cast<size_t>(infPathSize), "%s%s",
                                SetupState.SourceDir, kSetupInfName);
  if (formed < 0 || formed >= infPathSize) {
    infPath[0] = '\0';
    return false;
  }
  return true;
}

// A quiet run has no frame, and the screen is not asked about.
void SizeFrameToScreen(void) {
  if (HwndFrame() == nullptr) return;
  const int width = GetSystemMetrics(SM_CXSCREEN);
  const int height = GetSystemMetrics(SM_CYSCREEN);
  SetWindowPos(HwndFrame(), nullptr, 0, 0, width, height, SWP_NOZORDER);
}

// A decimal number with optional leading white space and sign; the first other
// character ends it, no digits give 0, and a number beyond int saturates.
int DecimalValue(LPCSTR text) {
  const long value = std::strtol(text, nullptr, 10);
  if (value > INT_MAX) return INT_MAX;
  if (value < INT_MIN) return INT_MIN;
  return static_cast<int>(value);
}

void ShowFrameBitmapAndTitle(void) {
  char scratch[kPathTextSize];
  ReadSymbol("APP_BITMAP", scratch, kTextReadBound);
  SetFrameBitmap(kDialogLibrary, DecimalValue(scratch));
  ReadSymbol("APP_TITLE", scratch, kTextReadBound);
  SetFrameTitle(scratch);
}

// Items are read up to the first empty name; an item after a gap is never read.
void ReadProgramItems(void) {
  SetupState.ItemCount = 0;
  for (int number = 1; number <= kMaxProgramItems; ++number) {
    char symbol[64];  // the longer prefix and two digits fit with room to spare
    (void)FormatText(symbol, sizeof symbol, "%s%d", "APP_PROGRAM_ITEM_NAME", number);
    ReadSymbol(symbol, SetupState.ItemNames[number - 1], kTextReadBound);
    if (SetupState.ItemNames[number - 1][0] == '\0') break;
    (void)FormatText(symbol, sizeof symbol, "%s%d", "APP_PROGRAM_ITEM_FILE", number);
    ReadSymbol(symbol, SetupState.ItemFiles[number - 1], kTextReadBound);
    SetupState.ItemCount = number;
  }
}

void ReadConfiguration(void) {
  ReadSymbol("APP_DEST_PATH", SetupState.DestDir, kTextReadBound);
  ReadSymbol(kSourceDirSymbol, SetupState.SourceDir, kTextReadBound);
  ReadSymbol("APP_PROGRAM_GROUP", SetupState.GroupName, kTextReadBound);
  ReadProgramItems();
  ReadSymbol("APP_STARTUP", SetupState.StartupFile, kTextReadBound);
  ReadSymbol("APP_INSTALL_UTILITY", SetupState.UtilityOption, kOptionReadBound);
  ReadSymbol(kInstallDriverSymbol, SetupState.DriverOption, kOptionReadBound);
}

bool DriverWithheld(void) { return SetupState.DriverOption[0] == '0'; }

// Without the utility on offer there is only the welcome screen, and the
// driver is the one component; otherwise the user chooses.
void ChooseComponents(void) {
  if (SetupState.UtilityOption[0] != '1') {
    ShowWelcome();
    SetupState.InstallUtility = 0;
    SetupState.InstallDriver = 1;
  } else if (DriverWithheld()) {
    RunCustomInstall(kCustomInstallNoDriverDialog);
  } else {
    RunCustomInstall(kCustomInstallDialog);
  }
  if (DriverWithheld()) SetupState.InstallDriver = 0;
}

// The transcript's path for a message, or empty when it does not fit: it is
// only told, never used.
void ReadTranscriptPath(LPSTR path, UINT size) {
  if (CbGetSymbolValue(kTranscriptSymbol, path, size) >= size) path[0] = '\0';
}

// The driver was not installed: the transcript says why. A driver the user
// chose (or the answer file named) is told in one message, with the reason
// and where the transcript is; a cancelled selection is the user's own
// choice and needs no message.
void TellDriverNotInstalled(const DriverOutcome& outcome) {
  char line[sizeof outcome.reason + 32];
  (void)FormatText(line, sizeof line, "driver not installed: %s", outcome.reason);
  AddTranscriptLine(line);
  if (outcome.cancelled) return;

  char transcript[kPathTextSize * 2];
  ReadTranscriptPath(transcript, sizeof transcript);
  char text[sizeof outcome.reason + sizeof transcript + 160];
  (void)FormatText(text, sizeof text, "The display driver was not installed: %s.%s%s%s",
                   outcome.reason,
                   transcript[0] != '\0' ? " The transcript of this run is in " : "", transcript,
                   transcript[0] != '\0' ? "." : "");
  DoMsgBox(text, kSetupCaption, MB_OK | MB_ICONEXCLAMATION);
}

// The installed driver needs a restart (the device installer was told so).
// A person is asked; an answered run does what the answer file says
// (restart: FGetRunAnswers' answer), and by default does not restart. 0 when
// the restart has begun, else 3010.
UINT RestartForTheDriver(bool answered, INT restart) {
  if (!answered) {
    AddTranscriptLine("restart needed: asked");
    const INT chosen = SetupPromptReboot(nullptr, HwndFrame(), FALSE);
    if (chosen != -1 && (chosen & SPFILEQ_REBOOT_IN_PROGRESS) != 0) {
      AddTranscriptLine("restart needed: restarting");
      return kExitDone;
    }
    AddTranscriptLine("restart needed: not done, the user chose to restart later");
    return kExitRestartNeeded;
  }
  if (restart != kRestartYes) {
    AddTranscriptLine(restart == kRestartNo
                          ? "restart needed: not done, the answer file says Restart = no"
                          : "restart needed: not done, the answer file gives no Restart");
    return kExitRestartNeeded;
  }
  if (RestartComputer()) {
    AddTranscriptLine("restart needed: restarting, the answer file says Restart = yes");
    return kExitDone;
  }
  AddTranscriptLine("restart needed: not done, the restart could not be started");
  return kExitRestartNeeded;
}

// The driver path, then the restart it needs. The exit status: 0 or 3010 when
// the driver was installed, 1602 when the user cancelled its selection, 1603
// when it was not installed otherwise.
UINT InstallDriverAndOfferRestart(void) {
  ReadSymbol(kSourceDirSymbol, SetupState.SourceDir, kTextReadBound);
  char infName[kPathTextSize];
  char model[kPathTextSize];
  INT restart = kRestartNotAnswered;
  const bool answered = ReadRunAnswers(infName, model, kTextReadBound, &restart);
  DriverAnswer answer = {infName, model};
  if (answered) {
    char line[2 * kPathTextSize + 32];
    (void)FormatText(line, sizeof line, "driver answered: %s / %s",
                     infName[0] != '\0' ? infName : "(none)", model[0] != '\0' ? model : "(none)");
    AddTranscriptLine(line);
  }
  DriverOutcome outcome;
  if (InstallDisplayDriver(HwndFrame(), SetupState.SourceDir, answered ? &answer : nullptr,
                           &outcome) == 0) {
    TellDriverNotInstalled(outcome);
    return outcome.cancelled ? kExitUserQuit : kExitFailed;
  }
  AddTranscriptLine("driver installed");
  return RestartForTheDriver(answered, restart);
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
  RestrictDllSearch();
  char infPath[kSetupInfPathSize];
  const bool infLocated = LocateSetupInf(infPath, kSetupInfPathSize);

  // A start that failed (a bad command line, an answer file that cannot be
  // used) is a failed run, for the script that started it.
  if (StartSetup(commandLine) <= 0) ExitProcess(kExitFailed);
  TakeInstallationGuard();

  SizeFrameToScreen();
  SetGaugePosition(-1, -1);
  SetSizeCheckMode(0);

  // Without a path to setupNT.ini there is nothing to install from; the
  // toolkit is up, so the user learns of it on the failure screen.
  if (!infLocated) FailBecause("The folder of the setup program has too long a path.");
  OpenSetupInf(infPath);

  ShowFrameBitmapAndTitle();
  ReadConfiguration();
  // What the utility's installed-programs entry takes from setupNT.ini is
  // judged now: a run stops before anything is copied, or never for it.
  if (SetupState.UtilityOption[0] == '1') CheckEntrySymbols();
  ChooseComponents();

  if (SetupState.InstallUtility) {
    BuildUtilityFileList();
    InstallUtilityFiles();
  }
  UINT exitStatus = kExitDone;
  if (SetupState.InstallDriver) exitStatus = InstallDriverAndOfferRestart();

  LeaveSetup(exitStatus);
}
