// The entry routine: starts the toolkit, reads the configuration from
// setupNT.ini, shows the screens, installs the chosen components and ends.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "driver/display_driver.h"
#include "platform/platform.h"
#include "setup/dll_loading.h"
#include "setup/screens.h"
#include "setup/setup_state.h"
#include "toolkit/dialog_library.h"
#include "toolkit/guarded.h"
#include "toolkit/toolkit_api.h"
#include "utility/utility_install.h"

namespace {

constexpr char kSetupInfName[] = "setupNT.ini";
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

  const int formed = std::snprintf(infPath, static_cast<size_t>(infPathSize), "%s%s",
                                   SetupState.SourceDir, kSetupInfName);
  if (formed < 0 || formed >= infPathSize) {
    infPath[0] = '\0';
    return false;
  }
  return true;
}

void SizeFrameToScreen(void) {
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
    (void)std::snprintf(symbol, sizeof symbol, "%s%d", "APP_PROGRAM_ITEM_NAME", number);
    ReadSymbol(symbol, SetupState.ItemNames[number - 1], kTextReadBound);
    if (SetupState.ItemNames[number - 1][0] == '\0') break;
    (void)std::snprintf(symbol, sizeof symbol, "%s%d", "APP_PROGRAM_ITEM_FILE", number);
    ReadSymbol(symbol, SetupState.ItemFiles[number - 1], kTextReadBound);
    SetupState.ItemCount = number;
  }
}

void ReadConfiguration(void) {
  ReadSymbol("APP_DEST_PATH", SetupState.DestDir, kTextReadBound);
  ReadSymbol("STF_SRCDIR", SetupState.SourceDir, kTextReadBound);
  ReadSymbol("APP_PROGRAM_GROUP", SetupState.GroupName, kTextReadBound);
  ReadProgramItems();
  ReadSymbol("APP_STARTUP", SetupState.StartupFile, kTextReadBound);
  ReadSymbol("APP_INSTALL_UTILITY", SetupState.UtilityOption, kOptionReadBound);
  ReadSymbol("APP_INSTALL_DRIVER", SetupState.DriverOption, kOptionReadBound);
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

void InstallDriverAndOfferRestart(void) {
  ReadSymbol("STF_SRCDIR", SetupState.SourceDir, kTextReadBound);
  if (InstallDisplayDriver(HwndFrame(), SetupState.SourceDir) != 0)
    SetupPromptReboot(nullptr, HwndFrame(), FALSE);
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
  RestrictDllSearch();
  char infPath[kSetupInfPathSize];
  const bool infLocated = LocateSetupInf(infPath, kSetupInfPathSize);

  if (StartSetup(commandLine) <= 0) ExitProcess(0);

  SizeFrameToScreen();
  SetGaugePosition(-1, -1);
  SetSizeCheckMode(0);

  // Without a path to setupNT.ini there is nothing to install from; the
  // toolkit is up, so the user learns of it on the failure screen.
  if (!infLocated) FailureExit();
  OpenSetupInf(infPath);

  ShowFrameBitmapAndTitle();
  ReadConfiguration();
  ChooseComponents();

  if (SetupState.InstallUtility) {
    BuildUtilityFileList();
    InstallUtilityFiles();
  }
  if (SetupState.InstallDriver) InstallDriverAndOfferRestart();

  LeaveSetup();
}
