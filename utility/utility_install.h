// Installing the display control panel utility: its files, program group,
// install log and logon entry.
#pragma once

// Fills the toolkit's copy list from the sections "app", "win" and "fonts".
void BuildUtilityFileList(void);
// Copies the listed files, then makes the group and its items, writes the
// install log and the logon entry.
void InstallUtilityFiles(void);
// Copies the uninstaller into the install folder, writes the install record
// (the copied files, the group and items, the logon value when
// `logonCommand` is not empty, the entry) and makes the installed-programs
// entry.
void RecordInstallation(const char* logonCommand);
// Takes the product's system-wide guard before anything changes; while
// another setup or the uninstaller holds it, ends the run at once with
// kExitAnotherInstallation, telling a person why (the transcript always).
void TakeInstallationGuard(void);
