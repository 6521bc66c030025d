// The process-wide record of configuration and choices. Its texts are
// NUL-terminated byte strings in the ANSI code page; each is read from the
// toolkit with a bound of one less than its size, or as the table says.
#pragma once

constexpr int kPathTextSize = 256;  // SourceDir, DestDir, GroupName, StartupFile
constexpr int kItemTextSize = 255;  // one entry of ItemNames or ItemFiles
constexpr int kMaxProgramItems = 10;
constexpr int kOptionTextSize = 16;  // UtilityOption, DriverOption
constexpr int kTextReadBound = 255;
constexpr int kOptionReadBound = 10;

struct SetupStateRecord {
  char SourceDir[kPathTextSize];
  char DestDir[kPathTextSize];
  char GroupName[kPathTextSize];
  char ItemNames[kMaxProgramItems][kItemTextSize];
  char ItemFiles[kMaxProgramItems][kItemTextSize];
  int ItemCount;
  char StartupFile[kPathTextSize];
  char UtilityOption[kOptionTextSize];
  char DriverOption[kOptionTextSize];
  int InstallUtility;
  int InstallDriver;
};

extern SetupStateRecord SetupState;
