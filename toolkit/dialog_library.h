// What this program and the dialog library mscuistf.dll agree on: the library's
// file name, its dialog numbers and procedure names, the symbols and lists they
// exchange and the event texts a dialog leaves in DLGEVENT.
#pragma once

constexpr const char kDialogLibrary[] = "mscuistf.dll";

// Dialogs and the help dialog.
constexpr int kWelcomeDialog = 100;
constexpr int kAskQuitDialog = 200;
constexpr int kFailureDialog = 400;
constexpr int kCustomInstallDialog = 6200;
constexpr int kCustomInstallNoDriverDialog = 6201;
constexpr int kBadPathDialog = 6400;
constexpr int kHelpDialog = 900;
constexpr int kNoHelpDialog = 0;

// Dialog procedures, exported by the library under these names.
constexpr const char kInfoDlgProc[] = "FInfoDlgProc";          // 100
constexpr const char kQuitDlgProc[] = "FQuitDlgProc";          // 200
constexpr const char kInfo0DlgProc[] = "FInfo0DlgProc";        // 400, 6400
constexpr const char kCustInstDlgProc[] = "FCustInstDlgProc";  // 6200, 6201
constexpr const char kHelpDlgProc[] = "FHelpDlgProc";          // 900

// Symbols and lists.
constexpr const char kDialogEventSymbol[] = "DLGEVENT";
constexpr const char kEditTextInSymbol[] = "EditTextIn";
constexpr const char kEditFocusSymbol[] = "EditFocus";
constexpr const char kEditTextOutSymbol[] = "EditTextOut";
constexpr const char kCheckItemsStateList[] = "CheckItemsState";
constexpr const char kStatusItemsTextList[] = "StatusItemsText";
// The driver option of setupNT.ini, which the welcome dialog (100) reads as
// the program does: "0" first, the driver is withheld.
constexpr const char kInstallDriverSymbol[] = "APP_INSTALL_DRIVER";
// The failure dialog (400) also reads the run's STF_FAILURE_REASON and
// STF_TRANSCRIPT (toolkit/toolkit_api.h) to say why setup stopped and where
// the transcript is.

// Event texts. Only their first two characters matter to the program.
constexpr const char kEventContinue[] = "CONTINUE";
constexpr const char kEventCancel[] = "CANCEL";
constexpr const char kEventExit[] = "EXIT";

// Check states of the custom installation dialog.
constexpr const char kCheckOn[] = "ON";
constexpr const char kCheckOff[] = "OFF";
