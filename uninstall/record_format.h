// The install record: what setup made, read by the uninstaller. INI text in
// the ANSI code page, kept as one binary value of the installed-programs
// entry under HKEY_LOCAL_MACHINE, where only administrators can change it,
// and written in one call, so it is always whole (docs/uninstall.md):
//
//   [place]           uninstaller=C:\Program Files\Display Utility\wemunins.exe,
//                     install=C:\Tools (when the uninstaller is elsewhere),
//                     folder=C:\Old Place (an earlier installation's, elsewhere)
//   [files]           1=C:\Program Files\Display Utility\dispcpl.exe ...
//   [folders]         1=C:\Program Files\Display Utility (made by the copy)
//   [group]           name=Display Utility, item1=Display Control Panel ...
//   [logon]           name=Display Utility, command="C:\...\disptray.exe"
//   [earlier]         group=Old Group, item=Display Control Panel, logon=Old Group,
//                     command=...: earlier installations' groups and logon
//                     values under other group names, carried into this one
//   [saved]           1=C:\windows\disptray.ini|IDENTITY of the copy kept aside
//                     (uninstall/saved_copy.h), put back by the uninstaller
//
// Setup's own install log "wemsetup.log" is not changed by it.
//
// Before the copy, setup notes what its run is about to make in the run note,
// the binary value kRunNoteValue of its own key kRunNoteKeyPath under
// HKEY_LOCAL_MACHINE (not the entry: a run that did not finish is no
// installation), in the same text: [place] folder=... (the run's install
// folder), [files] (destinations not there yet) and [folders] (folders not
// there yet, outermost first); the notes of earlier stopped runs come first.
// The next run takes over what it names that is still there, plain, into its
// record; the key goes once a record is written.
#pragma once

constexpr char kUninstallerName[] = "wemunins.exe";
// The value of the entry that holds the record.
constexpr char kRecordValue[] = "WemuninsRecord";

constexpr char kRecordPlace[] = "place";
constexpr char kRecordUninstaller[] = "uninstaller";
// An earlier installation's folder under the same entry, elsewhere: its
// files are carried into this record and go with this uninstall.
constexpr char kRecordInstallFolder[] = "folder";
// The install folder, when the uninstaller is not in it: setup did not make
// that folder, so the uninstaller lives in a protected folder of its own in
// the Windows directory, kUninstallerFolderPrefix and the entry's name.
constexpr char kRecordInstalledTo[] = "install";
constexpr char kUninstallerFolderPrefix[] = "wemunins-";
constexpr char kRecordFiles[] = "files";
constexpr char kRecordFolders[] = "folders";
constexpr char kRecordGroup[] = "group";
constexpr char kRecordGroupName[] = "name";
constexpr char kRecordItemPrefix[] = "item";
constexpr char kRecordLogon[] = "logon";
constexpr char kRecordLogonName[] = "name";
constexpr char kRecordLogonCommand[] = "command";
// Earlier installations under other group names, whose entries setup took
// over: each group's name, then its items' titles, then the logon value's
// name and command when there was one.
constexpr char kRecordEarlier[] = "earlier";
constexpr char kEarlierGroup[] = "group";
constexpr char kEarlierItem[] = "item";
constexpr char kEarlierLogon[] = "logon";
constexpr char kEarlierCommand[] = "command";
// Files setup replaced that were there before it, each with the identity of
// the copy kept aside.
constexpr char kRecordSaved[] = "saved";

// Where the two registry parts live, under HKEY_LOCAL_MACHINE.
constexpr char kRunKeyPath[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr char kUninstallKeyPath[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

// Setup's note of what a run is about to make, until its record is written.
constexpr char kRunNoteKeyPath[] = "SOFTWARE\\Display Utility Setup";
constexpr char kRunNoteValue[] = "RunNote";

// The uninstaller's option for a run that asks nothing.
constexpr char kQuietOption[] = "/quiet";

// One installation or removal of the product at a time, in every session:
// a second one ends at once with kExitAnotherInstallation.
constexpr char kInstallationGuard[] = "Global\\Display Utility installation";
