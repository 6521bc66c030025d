// Installing the display control panel utility: its files, program group,
// install log and logon entry.
#pragma once

#include <cstddef>

// Fills the toolkit's copy list from the sections "app", "win" and "fonts".
void BuildUtilityFileList(void);
// Copies the listed files, then makes the group and its items, writes the
// install log and the logon entry.
void InstallUtilityFiles(void);
// Before anything is made: notes in setup's own key under HKEY_LOCAL_MACHINE
// (record_format.h) what this run is about to make, the folders and the
// destinations of the copy list that are not there yet, after the notes of
// earlier runs that stopped before their record; one write, checked: a note
// that cannot be written stops setup (1603). The earlier notes stay in hand
// (EarlierRunNote) for the record, which takes over what they name that is
// still there; RemoveRunNote takes the key away once the record is written.
void NoteWhatThisRunMakes(void);
const char* EarlierRunNote(size_t* size);
void RemoveRunNote(void);
// Before the copy: each file the copy list would replace directly in the
// Windows directory or its fonts folder, that is there and that no earlier
// installation under this group's entry installed, is kept aside in a
// folder only administrators can change (uninstall/saved_copy.h), for the
// record; the uninstaller puts it back.
void KeepReplacedFiles(void);
// The fonts folder inside the Windows directory; false for a directory
// without a backslash, or one too long for "Fonts" to fit.
bool FormFontsFolder(const char* windowsDir, char* fontsDir, size_t size);
// Copies the uninstaller into the install folder, writes the install record
// (the copied files, the group and items, the logon value when
// `logonCommand` is not empty, the entry) and makes the installed-programs
// entry. Without the uninstaller beside setup.exe there is no record and no
// entry, and the transcript says so.
void RecordInstallation(const char* logonCommand);

// What must be judged before anything is installed, so that nothing fails
// after the copy for what could be known before:
// - when the medium is opened and offers the utility: CheckEntrySymbols
//   reads the entry's values from setupNT.ini (APP_DISPLAY_NAME, APP_VERSION,
//   APP_PUBLISHER) with their bound; one too long ends setup there;
// - when a folder is typed (DestDir, with its backslash): UtilityFitsFolder
//   tells whether every program item's command, the logon command and the
//   record's paths fit their buffers in it (RecordFitsInstallFolder: the
//   record's part).
void CheckEntrySymbols(void);
bool UtilityFitsFolder(void);
bool RecordFitsInstallFolder(void);
// Takes the product's system-wide guard before anything changes; while
// another setup or the uninstaller holds it, ends the run at once with
// kExitAnotherInstallation, telling a person why (the transcript always).
void TakeInstallationGuard(void);
