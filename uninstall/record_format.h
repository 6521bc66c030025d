// The install record: what setup made, written by setup into the install
// folder beside the uninstaller, read by the uninstaller. An INI file in the
// ANSI code page (docs/uninstall.md):
//
//   [files]           1=C:\Program Files\Display Utility\dispcpl.exe ...
//   [folders]         1=C:\Program Files\Display Utility (made by the copy)
//   [group]           name=Display Utility, item1=Display Control Panel ...
//   [logon]           name=Display Utility, command="C:\...\disptray.exe"
//   [entry]           key=Display Utility
//
// Setup's own install log "wemsetup.log" is not changed by it.
#pragma once

constexpr char kUninstallerName[] = "wemunins.exe";
constexpr char kRecordName[] = "wemunins.ini";

constexpr char kRecordFiles[] = "files";
constexpr char kRecordFolders[] = "folders";
constexpr char kRecordGroup[] = "group";
constexpr char kRecordGroupName[] = "name";
constexpr char kRecordItemPrefix[] = "item";
constexpr char kRecordLogon[] = "logon";
constexpr char kRecordLogonName[] = "name";
constexpr char kRecordLogonCommand[] = "command";
constexpr char kRecordEntry[] = "entry";
constexpr char kRecordEntryKey[] = "key";

// Where the two registry parts live, under HKEY_LOCAL_MACHINE.
constexpr char kRunKeyPath[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr char kUninstallKeyPath[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

// The uninstaller's option for a run that asks nothing.
constexpr char kQuietOption[] = "/quiet";
