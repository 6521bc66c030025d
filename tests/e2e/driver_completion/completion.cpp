// The test environment's completion of Wine's device installer: what Wine
// lacks of the calls the driver path makes, in the documented Windows
// behaviour, and nothing more. README.md in this folder says what each piece
// supplies and why. Loaded into the unmodified setup.exe by launch.exe; on
// load it takes the system's setupapi.dll and cfgmgr32.dll from the system
// folder and redirects the few entries below to this file, so that direct,
// delayed and explicit imports all reach the same code.

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "tests/host/fakes/driver_details.h"

namespace {

// ---- the set's own level: install parameters, class driver list, selection

struct ClassDriver {
  std::string infPath;
  std::string description;
  std::string manufacturer;
  std::string provider;
  std::string section;
  std::string hardwareIds;  // a multi-string, two NULs at its end
};

struct SetLevel {
  SP_DEVINSTALL_PARAMS_A params;
  std::vector<ClassDriver> drivers;
  int selected = -1;
};

// Class-install parameters attached to one device of a set.
struct PropertyChange {
  bool attached = false;
  SP_PROPCHANGE_PARAMS params;
};

std::map<HDEVINFO, SetLevel> setLevels;
std::map<std::pair<HDEVINFO, DEVINST>, PropertyChange> propertyChanges;

// Driver records of the set's list carry this in Reserved, with the index.
constexpr ULONG_PTR kSetDriverTag = 0x5E700000;
constexpr ULONG kUnwritten = 0xA5A5A5A5;
// The device is disabled (regstr.h), in its ConfigFlags under the Enum key.
constexpr DWORD kConfigFlagDisabled = 0x00000001;

void Note(const char* text, const char* detail = "") {
  const char* log = std::getenv("DRIVER_COMPLETION_LOG");
  if (log == nullptr || *log == '\0') return;
  if (FILE* file = std::fopen(log, "ab")) {
    std::fprintf(file, "%s%s%s\n", text, *detail ? " " : "", detail);
    std::fclose(file);
  }
}

SetLevel& LevelOf(HDEVINFO set) {
  auto found = setLevels.find(set);
  if (found != setLevels.end()) return found->second;
  SetLevel& level = setLevels[set];
  std::memset(&level.params, 0, sizeof level.params);
  level.params.cbSize = sizeof level.params;
  return level;
}

BOOL Fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

// ---- A and W forms of the install parameters, for the device's own level

// Every field but cbSize and the path, which only the text differs in.
template <class From, class To>
void CopyParams(const From& from, To* to) {
  to->Flags = from.Flags;
  to->FlagsEx = from.FlagsEx;
  to->hwndParent = from.hwndParent;
  to->InstallMsgHandler = from.InstallMsgHandler;
  to->InstallMsgHandlerContext = from.InstallMsgHandlerContext;
  to->FileQueue = from.FileQueue;
  to->ClassInstallReserved = from.ClassInstallReserved;
  to->Reserved = from.Reserved;
}

void ToWide(const SP_DEVINSTALL_PARAMS_A& from, SP_DEVINSTALL_PARAMS_W* to) {
  std::memset(to, 0, sizeof *to);
  to->cbSize = sizeof *to;
  CopyParams(from, to);
  MultiByteToWideChar(CP_ACP, 0, from.DriverPath, -1, to->DriverPath, MAX_PATH);
}

void ToAnsi(const SP_DEVINSTALL_PARAMS_W& from, SP_DEVINSTALL_PARAMS_A* to) {
  DWORD size = to->cbSize;
  std::memset(to, 0, sizeof *to);
  to->cbSize = size;
  CopyParams(from, to);
  WideCharToMultiByte(CP_ACP, 0, from.DriverPath, -1, to->DriverPath, MAX_PATH, nullptr, nullptr);
}

BOOL WINAPI GetDeviceInstallParamsA(HDEVINFO set, PSP_DEVINFO_DATA device,
                                    PSP_DEVINSTALL_PARAMS_A params) {
  if (params == nullptr || params->cbSize != sizeof *params) return Fail(ERROR_INVALID_USER_BUFFER);
  if (device == nullptr) {
    *params = LevelOf(set).params;
    return TRUE;
  }
  SP_DEVINSTALL_PARAMS_W wide;
  std::memset(&wide, 0, sizeof wide);
  wide.cbSize = sizeof wide;
  if (!SetupDiGetDeviceInstallParamsW(set, device, &wide)) return FALSE;
  ToAnsi(wide, params);
  return TRUE;
}

BOOL WINAPI SetDeviceInstallParamsA(HDEVINFO set, PSP_DEVINFO_DATA device,
                                    PSP_DEVINSTALL_PARAMS_A params) {
  if (params == nullptr || params->cbSize != sizeof *params) return Fail(ERROR_INVALID_USER_BUFFER);
  if (device == nullptr) {
    LevelOf(set).params = *params;
    return TRUE;
  }
  SP_DEVINSTALL_PARAMS_W wide;
  ToWide(*params, &wide);
  return SetupDiSetDeviceInstallParamsW(set, device, &wide);
}

// ---- DIF_SELECTDEVICE: the class drivers of the INF files in DriverPath

std::string Field(PINFCONTEXT line, DWORD index) {
  char text[LINE_LEN * 2] = {};
  if (!SetupGetStringFieldA(line, index, text, sizeof text, nullptr)) return "";
  return text;
}

// The drivers one INF offers, read with the system's own INF parser: every
// model line of every manufacturer, of the class "Display" only.
void ReadClassDrivers(const std::string& path, std::vector<ClassDriver>* drivers) {
  HINF inf = SetupOpenInfFileA(path.c_str(), "Display", INF_STYLE_WIN4, nullptr);
  if (inf == INVALID_HANDLE_VALUE) return;
  char provider[LINE_LEN] = {};
  SetupGetLineTextA(nullptr, inf, "Version", "Provider", provider, sizeof provider, nullptr);
  INFCONTEXT manufacturer;
  for (BOOL more = SetupFindFirstLineA(inf, "Manufacturer", nullptr, &manufacturer); more;
       more = SetupFindNextLine(&manufacturer, &manufacturer)) {
    std::string models = Field(&manufacturer, 1);
    INFCONTEXT model;
    for (BOOL line = SetupFindFirstLineA(inf, models.c_str(), nullptr, &model); line;
         line = SetupFindNextLine(&model, &model)) {
      ClassDriver driver{path,     Field(&model, 0), Field(&manufacturer, 0),
                         provider, Field(&model, 1), ""};
      for (DWORD index = 2; index <= SetupGetFieldCount(&model); ++index)
        driver.hardwareIds += Field(&model, index) + '\0';
      driver.hardwareIds += '\0';
      drivers->push_back(driver);
    }
  }
  SetupCloseInfFile(inf);
}

// The set's class driver list, from its install parameters: every INF file
// of the class Display in DriverPath, or DriverPath itself as the one INF
// file with DI_ENUMSINGLEINF; an empty DriverPath lists nothing (the
// system's INF folder is not searched). Marks the list built (DI_FLAGSEX_DIDINFOLIST) and resets the
// selection, which belonged to the list before.
void BuildClassDriverList(SetLevel& level) {
  level.drivers.clear();
  level.selected = -1;
  std::string path = level.params.DriverPath;
  if ((level.params.Flags & DI_ENUMSINGLEINF) != 0) {
    ReadClassDrivers(path, &level.drivers);
  } else {
    if (!path.empty() && path.back() != '\\') path += '\\';
    WIN32_FIND_DATAA found;
    HANDLE search =
        path.empty() ? INVALID_HANDLE_VALUE : FindFirstFileA((path + "*.inf").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
      do ReadClassDrivers(path + found.cFileName, &level.drivers);
      while (FindNextFileA(search, &found));
      FindClose(search);
    }
  }
  level.params.FlagsEx |= DI_FLAGSEX_DIDINFOLIST;
  Note("class driver list from", path.c_str());
  for (const ClassDriver& driver : level.drivers) Note("  listed", driver.description.c_str());
}

// The test's answer to the selection (DRIVER_SELECTION): the description of
// the driver to take, "cancel", or nothing for the first one listed. The
// selection lists the set's class drivers, building the list if it has none.
BOOL SelectDevice(HDEVINFO set) {
  SetLevel& level = LevelOf(set);
  if ((level.params.FlagsEx & DI_FLAGSEX_DIDINFOLIST) == 0) BuildClassDriverList(level);
  const char* answer = std::getenv("DRIVER_SELECTION");
  std::string wanted = answer ? answer : "";
  if (wanted == "cancel") {
    Note("selection cancelled");
    return Fail(ERROR_CANCELLED);
  }
  for (size_t i = 0; i < level.drivers.size(); ++i)
    if (wanted.empty() || level.drivers[i].description == wanted) {
      level.selected = static_cast<int>(i);
      Note("selected", level.drivers[i].description.c_str());
      return TRUE;
    }
  Note("nothing to select");
  return Fail(ERROR_CANCELLED);
}

// ---- the set's selected driver and its details

void FillDriverRecord(const ClassDriver& driver, size_t index, SP_DRVINFO_DATA_V1_A* record) {
  record->DriverType = SPDIT_CLASSDRIVER;
  record->Reserved = kSetDriverTag + index;
  (void)std::snprintf(record->Description, sizeof record->Description, "%s",
                      driver.description.c_str());
  (void)std::snprintf(record->MfgName, sizeof record->MfgName, "%s", driver.manufacturer.c_str());
  (void)std::snprintf(record->ProviderName, sizeof record->ProviderName, "%s",
                      driver.provider.c_str());
}

BOOL WINAPI GetSelectedDriverA(HDEVINFO set, PSP_DEVINFO_DATA device, PSP_DRVINFO_DATA_A driver) {
  if (device != nullptr) {
    // The device's own level stays Wine's, through its wide form.
    SP_DRVINFO_DATA_W wide;
    std::memset(&wide, 0, sizeof wide);
    wide.cbSize = sizeof wide;
    if (!SetupDiGetSelectedDriverW(set, device, &wide)) return FALSE;
    if (driver == nullptr) return Fail(ERROR_INVALID_USER_BUFFER);
    auto* first = reinterpret_cast<SP_DRVINFO_DATA_V1_A*>(driver);
    first->DriverType = wide.DriverType;
    first->Reserved = wide.Reserved;
    WideCharToMultiByte(CP_ACP, 0, wide.Description, -1, first->Description, LINE_LEN, nullptr,
                        nullptr);
    WideCharToMultiByte(CP_ACP, 0, wide.MfgName, -1, first->MfgName, LINE_LEN, nullptr, nullptr);
    WideCharToMultiByte(CP_ACP, 0, wide.ProviderName, -1, first->ProviderName, LINE_LEN, nullptr,
                        nullptr);
    return TRUE;
  }
  if (driver == nullptr || (driver->cbSize != sizeof(SP_DRVINFO_DATA_V1_A) &&
                            driver->cbSize != sizeof(SP_DRVINFO_DATA_V2_A)))
    return Fail(ERROR_INVALID_USER_BUFFER);
  const SetLevel& level = LevelOf(set);
  if (level.selected < 0) return Fail(ERROR_NO_DRIVER_SELECTED);
  size_t index = static_cast<size_t>(level.selected);
  FillDriverRecord(level.drivers[index], index, reinterpret_cast<SP_DRVINFO_DATA_V1_A*>(driver));
  return TRUE;
}

// A driver record in the wide form, for Wine's own entries.
void WideDriverRecord(const SP_DRVINFO_DATA_A& driver, SP_DRVINFO_DATA_W* wide) {
  std::memset(wide, 0, sizeof *wide);
  wide->cbSize = sizeof *wide;
  wide->DriverType = driver.DriverType;
  wide->Reserved = driver.Reserved;
  MultiByteToWideChar(CP_ACP, 0, driver.Description, -1, wide->Description, LINE_LEN);
  MultiByteToWideChar(CP_ACP, 0, driver.MfgName, -1, wide->MfgName, LINE_LEN);
  MultiByteToWideChar(CP_ACP, 0, driver.ProviderName, -1, wide->ProviderName, LINE_LEN);
}

// The details of a driver of a device's list stay Wine's, through its wide
// entry: the record and the details converted each way.
BOOL DeviceDriverDetailA(HDEVINFO set, PSP_DEVINFO_DATA device, PSP_DRVINFO_DATA_A driver,
                         PSP_DRVINFO_DETAIL_DATA_A details, DWORD size, PDWORD requiredSize) {
  SP_DRVINFO_DATA_W wideDriver;
  WideDriverRecord(*driver, &wideDriver);
  if (details != nullptr && (details->cbSize != sizeof *details || size < sizeof *details))
    return Fail(ERROR_INVALID_USER_BUFFER);
  std::vector<BYTE> buffer(sizeof(SP_DRVINFO_DETAIL_DATA_W) + 2 * size_t{size});
  auto* wide = reinterpret_cast<PSP_DRVINFO_DETAIL_DATA_W>(buffer.data());
  wide->cbSize = sizeof *wide;
  DWORD wideRequired = 0;
  BOOL read = SetupDiGetDriverInfoDetailW(set, device, &wideDriver, wide,
                                          static_cast<DWORD>(buffer.size()), &wideRequired);
  DWORD error = GetLastError();
  if (!read && error != ERROR_INSUFFICIENT_BUFFER) return Fail(error);
  // The hardware-ID list in the ANSI code page, two NULs at its end.
  std::string ids;
  if (read)
    for (const wchar_t* id = wide->HardwareID; *id != L'\0'; id += wcslen(id) + 1) {
      char text[LINE_LEN * 2] = {};
      WideCharToMultiByte(CP_ACP, 0, id, -1, text, sizeof text, nullptr, nullptr);
      ids += std::string(text) + '\0';
    }
  ids += '\0';
  DWORD needed = static_cast<DWORD>(offsetof(SP_DRVINFO_DETAIL_DATA_A, HardwareID) + ids.size());
  if (!read)
    needed = static_cast<DWORD>(offsetof(SP_DRVINFO_DETAIL_DATA_A, HardwareID) +
                                (wideRequired - offsetof(SP_DRVINFO_DETAIL_DATA_W, HardwareID)) /
                                    sizeof(wchar_t));
  if (requiredSize) *requiredSize = needed;
  if (details == nullptr) return Fail(ERROR_INSUFFICIENT_BUFFER);
  details->InfDate = wide->InfDate;
  details->CompatIDsOffset = 0;
  details->CompatIDsLength = 0;
  details->Reserved = wide->Reserved;
  WideCharToMultiByte(CP_ACP, 0, wide->SectionName, -1, details->SectionName, LINE_LEN, nullptr,
                      nullptr);
  WideCharToMultiByte(CP_ACP, 0, wide->InfFileName, -1, details->InfFileName, MAX_PATH, nullptr,
                      nullptr);
  WideCharToMultiByte(CP_ACP, 0, wide->DrvDescription, -1, details->DrvDescription, LINE_LEN,
                      nullptr, nullptr);
  if (!read || needed > size) return Fail(ERROR_INSUFFICIENT_BUFFER);
  std::memcpy(details->HardwareID, ids.data(), ids.size());
  return TRUE;
}

// The details of a driver of the set's list: the fixed part whenever the
// buffer holds it, the hardware-ID list only whole, the size it needs.
BOOL WINAPI GetDriverInfoDetailA(HDEVINFO set, PSP_DEVINFO_DATA device, PSP_DRVINFO_DATA_A driver,
                                 PSP_DRVINFO_DETAIL_DATA_A details, DWORD size,
                                 PDWORD requiredSize) {
  if (driver == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  if (device != nullptr || driver->Reserved < kSetDriverTag)
    return DeviceDriverDetailA(set, device, driver, details, size, requiredSize);
  const SetLevel& level = LevelOf(set);
  size_t index = driver->Reserved - kSetDriverTag;
  if (index >= level.drivers.size()) return Fail(ERROR_INVALID_PARAMETER);
  const ClassDriver& chosen = level.drivers[index];
  const DWORD error = FillDriverDetails(
      {chosen.section.c_str(), chosen.infPath.c_str(), chosen.description.c_str(),
       chosen.hardwareIds},
      details, size, requiredSize);
  return error == 0 ? TRUE : Fail(error);
}

// ---- the set's class driver list: build, enumerate, select

// Calls Wine's own entry `name` while its start is put back as Wine had it,
// for the device's level, which stays Wine's. The program calls the device
// installer from one thread, so nothing else runs through it meanwhile.
template <class F, class... Args>
BOOL CallWine(const char* name, F* original, Args... args);

bool IsDriverRecordSize(DWORD size) {
  return size == sizeof(SP_DRVINFO_DATA_V1_A) || size == sizeof(SP_DRVINFO_DATA_V2_A);
}

// With no device, the set's class driver list (SPDIT_CLASSDRIVER is the only
// kind a set has), from its install parameters; a list already built stays.
BOOL WINAPI BuildDriverInfoList(HDEVINFO set, PSP_DEVINFO_DATA device, DWORD type) {
  if (device != nullptr)
    return CallWine("SetupDiBuildDriverInfoList", SetupDiBuildDriverInfoList, set, device, type);
  if (type != SPDIT_CLASSDRIVER) return Fail(ERROR_INVALID_PARAMETER);
  SetLevel& level = LevelOf(set);
  if ((level.params.FlagsEx & DI_FLAGSEX_DIDINFOLIST) == 0) BuildClassDriverList(level);
  return TRUE;
}

// The set's class drivers one by one, in the first or the second form of the
// record; ERROR_NO_MORE_ITEMS past the last one.
BOOL WINAPI EnumDriverInfoA(HDEVINFO set, PSP_DEVINFO_DATA device, DWORD type, DWORD index,
                            PSP_DRVINFO_DATA_A driver) {
  if (device != nullptr)
    return CallWine("SetupDiEnumDriverInfoA", SetupDiEnumDriverInfoA, set, device, type, index,
                    driver);
  if (type != SPDIT_CLASSDRIVER) return Fail(ERROR_INVALID_PARAMETER);
  if (driver == nullptr || !IsDriverRecordSize(driver->cbSize))
    return Fail(ERROR_INVALID_USER_BUFFER);
  const SetLevel& level = LevelOf(set);
  if (index >= level.drivers.size()) return Fail(ERROR_NO_MORE_ITEMS);
  if (driver->cbSize == sizeof(SP_DRVINFO_DATA_V2_A)) {
    auto* second = reinterpret_cast<SP_DRVINFO_DATA_V2_A*>(driver);
    std::memset(&second->DriverDate, 0, sizeof second->DriverDate);
    second->DriverVersion = 0;
  }
  FillDriverRecord(level.drivers[index], index, reinterpret_cast<SP_DRVINFO_DATA_V1_A*>(driver));
  return TRUE;
}

bool SameText(const char* listed, const char* given, size_t size) {
  return strnlen(given, size) < size && lstrcmpiA(listed, given) == 0;
}

// The set's selected class driver: a record of its list (by its Reserved
// value), or, with Reserved zero, the one of that type, description and
// provider, whose Reserved is then filled in; no record resets the selection.
BOOL WINAPI SetSelectedDriverA(HDEVINFO set, PSP_DEVINFO_DATA device, PSP_DRVINFO_DATA_A driver) {
  if (device != nullptr) {
    // The device's level stays Wine's, through its wide entry (which raises
    // in Wine 8, as its ANSI one does, but leaves this redirection in place).
    if (driver == nullptr) return SetupDiSetSelectedDriverW(set, device, nullptr);
    SP_DRVINFO_DATA_W wide;
    WideDriverRecord(*driver, &wide);
    BOOL selected = SetupDiSetSelectedDriverW(set, device, &wide);
    if (selected) driver->Reserved = wide.Reserved;
    return selected;
  }
  SetLevel& level = LevelOf(set);
  if (driver == nullptr) {
    level.selected = -1;
    Note("set's selected driver reset");
    return TRUE;
  }
  if (!IsDriverRecordSize(driver->cbSize)) return Fail(ERROR_INVALID_USER_BUFFER);
  if (driver->DriverType != SPDIT_CLASSDRIVER) return Fail(ERROR_INVALID_PARAMETER);
  size_t index = level.drivers.size();
  if (driver->Reserved >= kSetDriverTag && driver->Reserved - kSetDriverTag < level.drivers.size()) {
    index = driver->Reserved - kSetDriverTag;
  } else if (driver->Reserved == 0) {
    for (size_t i = 0; i < level.drivers.size() && index == level.drivers.size(); ++i)
      if (SameText(level.drivers[i].description.c_str(), driver->Description,
                   sizeof driver->Description) &&
          SameText(level.drivers[i].provider.c_str(), driver->ProviderName,
                   sizeof driver->ProviderName))
        index = i;
  }
  if (index == level.drivers.size()) return Fail(ERROR_INVALID_PARAMETER);
  driver->Reserved = kSetDriverTag + index;
  level.selected = static_cast<int>(index);
  Note("set's driver selected", level.drivers[index].description.c_str());
  return TRUE;
}

// A set's own level ends with the set: a later set may get the same handle.
BOOL WINAPI DestroyDeviceInfoList(HDEVINFO set) {
  setLevels.erase(set);
  for (auto change = propertyChanges.begin(); change != propertyChanges.end();)
    change = change->first.first == set ? propertyChanges.erase(change) : std::next(change);
  return CallWine("SetupDiDestroyDeviceInfoList", SetupDiDestroyDeviceInfoList, set);
}

// ---- DIF_INSTALLDEVICE once a driver is selected

std::wstring Wide(const std::string& text) {
  int length =
      MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), &wide[0], length);
  return wide;
}

// Wine's compatible drivers of one INF (DI_ENUMSINGLEINF) for the chosen
// driver's hardware IDs, which the device is given for that lookup and loses
// again, and the best of them selected for the device, the only way Wine
// selects a driver for a device. True when that one is the chosen driver.
// The device's install parameters are put back as they were.
bool SelectFromOneInf(HDEVINFO set, PSP_DEVINFO_DATA device, const std::string& infPath,
                      const ClassDriver& driver) {
  SP_DEVINSTALL_PARAMS_W saved;
  std::memset(&saved, 0, sizeof saved);
  saved.cbSize = sizeof saved;
  if (!SetupDiGetDeviceInstallParamsW(set, device, &saved)) return false;
  SP_DEVINSTALL_PARAMS_W single = saved;
  single.Flags |= DI_ENUMSINGLEINF;
  MultiByteToWideChar(CP_ACP, 0, infPath.c_str(), -1, single.DriverPath, MAX_PATH);
  std::wstring ids = Wide(driver.hardwareIds);
  bool found = false;
  if (SetupDiSetDeviceInstallParamsW(set, device, &single) &&
      SetupDiSetDeviceRegistryPropertyW(set, device, SPDRP_HARDWAREID,
                                        reinterpret_cast<const BYTE*>(ids.c_str()),
                                        static_cast<DWORD>(ids.size() * sizeof(wchar_t))) &&
      SetupDiBuildDriverInfoList(set, device, SPDIT_COMPATDRIVER)) {
    SP_DRVINFO_DATA_W selected;
    std::memset(&selected, 0, sizeof selected);
    selected.cbSize = sizeof selected;
    std::wstring description = Wide(driver.description);
    found = SetupDiSelectBestCompatDrv(set, device) &&
            SetupDiGetSelectedDriverW(set, device, &selected) &&
            description == selected.Description;
  }
  SetupDiSetDeviceRegistryPropertyW(set, device, SPDRP_HARDWAREID, nullptr, 0);
  SetupDiSetDeviceInstallParamsW(set, device, &saved);
  return found;
}

bool IsSection(const std::string& line, const char* name) {
  size_t start = line.find_first_not_of(" \t");
  if (start == std::string::npos || line[start] != '[') return false;
  size_t close = line.find(']', start);
  if (close == std::string::npos) return false;
  std::string inside = line.substr(start + 1, close - start - 1);
  size_t first = inside.find_first_not_of(" \t");
  size_t last = inside.find_last_not_of(" \t");
  inside = first == std::string::npos ? "" : inside.substr(first, last - first + 1);
  return lstrcmpiA(inside.c_str(), name) == 0;
}

// A copy of the chosen driver's INF that offers that driver alone: every line
// but its [Manufacturer] section, then a [Manufacturer] section of the chosen
// model's line alone. It lies beside the INF, so that the files it copies
// are found where they are. Empty when it could not be written.
std::string WriteOneModelInf(const ClassDriver& driver) {
  FILE* in = std::fopen(driver.infPath.c_str(), "rb");
  if (in == nullptr) return "";
  std::string text;
  char chunk[4096];
  for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, in)) > 0;) text.append(chunk, got);
  std::fclose(in);
  std::string kept;
  bool manufacturer = false;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find('\n', at);
    end = end == std::string::npos ? text.size() : end + 1;
    std::string line = text.substr(at, end - at);
    at = end;
    if (line.find_first_not_of(" \t") != std::string::npos &&
        line[line.find_first_not_of(" \t")] == '[')
      manufacturer = IsSection(line, "Manufacturer");
    if (!manufacturer) kept += line;
  }
  std::string ids;
  for (const char* id = driver.hardwareIds.c_str(); *id != '\0'; id += std::strlen(id) + 1)
    ids += std::string(", ") + id;
  kept += "\r\n[Manufacturer]\r\n\"" + driver.manufacturer + "\" = Completion.ChosenModel\r\n" +
          "[Completion.ChosenModel]\r\n\"" + driver.description + "\" = " + driver.section + ids +
          "\r\n";
  const size_t folder = driver.infPath.find_last_of('\\');
  const std::string path =
      driver.infPath.substr(0, folder == std::string::npos ? 0 : folder + 1) + "~chosen-model.inf";
  FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) return "";
  const bool written = std::fwrite(kept.data(), 1, kept.size(), out) == kept.size();
  if (std::fclose(out) != 0 || !written) {
    DeleteFileA(path.c_str());
    return "";
  }
  return path;
}

// Whether another model of the chosen driver's INF has one of its hardware
// IDs: Wine would list both for the device and may take the other one.
bool AnotherModelSharesAnId(const SetLevel& level, const ClassDriver& chosen) {
  for (const ClassDriver& other : level.drivers) {
    if (&other == &chosen || lstrcmpiA(other.infPath.c_str(), chosen.infPath.c_str()) != 0)
      continue;
    for (const char* id = chosen.hardwareIds.c_str(); *id != '\0'; id += std::strlen(id) + 1)
      for (const char* its = other.hardwareIds.c_str(); *its != '\0'; its += std::strlen(its) + 1)
        if (lstrcmpiA(id, its) == 0) return true;
  }
  return false;
}

// The device created with DICD_INHERIT_CLASSDRVS takes the set's selected
// driver. Wine keeps a selected driver only for a device, only from a list
// it built itself (once: it cannot be destroyed and built again), and
// selects one only as the best compatible driver: so the same driver is
// selected there as Wine's best of the chosen INF for the driver's hardware
// IDs. When another model of that INF has one of those IDs (Wine takes the
// first of equal ones), the best is taken from a copy of the INF that offers
// the chosen model alone, written beside it; *oneModelInf then names that
// copy, which the caller removes once the driver is installed.
bool InheritSelectedDriver(HDEVINFO set, PSP_DEVINFO_DATA device, std::string* oneModelInf) {
  SP_DRVINFO_DATA_W selected;
  std::memset(&selected, 0, sizeof selected);
  selected.cbSize = sizeof selected;
  if (SetupDiGetSelectedDriverW(set, device, &selected)) return true;
  const SetLevel& level = LevelOf(set);
  if (level.selected < 0) return false;
  const ClassDriver& driver = level.drivers[static_cast<size_t>(level.selected)];

  std::string inf = driver.infPath;
  if (AnotherModelSharesAnId(level, driver)) {
    inf = *oneModelInf = WriteOneModelInf(driver);
    Note(inf.empty() ? "no copy of the INF with the chosen model alone"
                     : "selected from a copy of the INF with the chosen model alone",
         driver.description.c_str());
  }
  const bool found = !inf.empty() && SelectFromOneInf(set, device, inf, driver);
  Note(found ? "device took the selected driver" : "device could not take the selected driver",
       driver.description.c_str());
  return found;
}

// Class installers and co-installers: the class "Display" has none under
// Wine, so a request goes to its default handler, as SetupDiCallClassInstaller
// does when none is registered.
BOOL WINAPI CallClassInstaller(DI_FUNCTION function, HDEVINFO set, PSP_DEVINFO_DATA device) {
  if (function == DIF_SELECTDEVICE && device == nullptr) return SelectDevice(set);
  if (function == DIF_INSTALLDEVICE && device != nullptr) {
    std::string oneModelInf;
    const bool inherited = InheritSelectedDriver(set, device, &oneModelInf);
    BOOL installed = inherited && SetupDiInstallDevice(set, device);
    const DWORD error = GetLastError();
    if (!oneModelInf.empty()) DeleteFileA(oneModelInf.c_str());
    SetLastError(error);
    if (!inherited) return Fail(ERROR_NO_DRIVER_SELECTED);
    Note(installed ? "device installed" : "device installation failed");
    return installed;
  }
  return Fail(ERROR_DI_DO_DEFAULT);
}

// ---- the device's status, where Wine gives none

std::string EnumKeyOf(DEVINST node) {
  char id[MAX_DEVICE_ID_LEN] = {};
  if (CM_Get_Device_IDA(node, id, sizeof id, 0) != CR_SUCCESS) return "";
  return std::string("SYSTEM\\CurrentControlSet\\Enum\\") + id;
}

bool ReadEnumValue(const std::string& key, const char* name, DWORD* type, BYTE* data, DWORD size) {
  HKEY handle = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_QUERY_VALUE, &handle) != ERROR_SUCCESS)
    return false;
  LONG read = RegQueryValueExA(handle, name, nullptr, type, data, &size);
  RegCloseKey(handle);
  return read == ERROR_SUCCESS;
}

// A device runs when a service drives it and it is not disabled
// (CONFIGFLAG_DISABLED in its ConfigFlags); a disabled one has the problem
// CM_PROB_DISABLED.
CONFIGRET WINAPI GetDevNodeStatus(PULONG status, PULONG problem, DEVINST node, ULONG flags) {
  ULONG wineStatus = kUnwritten;
  ULONG wineProblem = kUnwritten;
  CONFIGRET result = CM_Get_DevNode_Status_Ex(&wineStatus, &wineProblem, node, flags, nullptr);
  if (result != CR_SUCCESS) return result;
  std::string key = EnumKeyOf(node);
  if (wineStatus != kUnwritten) {
    *status = wineStatus;
    *problem = wineProblem == kUnwritten ? 0 : wineProblem;
    Note("status from Wine", key.c_str());
    return result;
  }
  char service[LINE_LEN] = {};
  DWORD type = 0;
  DWORD configFlags = 0;
  bool hasService =
      ReadEnumValue(key, "Service", &type, reinterpret_cast<BYTE*>(service), sizeof service - 1) &&
      service[0] != '\0';
  ReadEnumValue(key, "ConfigFlags", &type, reinterpret_cast<BYTE*>(&configFlags),
                sizeof configFlags);
  *status = 0;
  *problem = 0;
  if ((configFlags & kConfigFlagDisabled) != 0) {
    *status = DN_HAS_PROBLEM;
    *problem = CM_PROB_DISABLED;
  } else if (hasService) {
    *status = DN_STARTED | DN_DRIVER_LOADED;
  }
  Note((*status & DN_STARTED) ? "status started" : "status not started", key.c_str());
  return CR_SUCCESS;
}

// ---- the restart prompt

// Asks whether to restart now, owned by owner. Yes starts the restart and
// reports it in progress; No leaves it recommended. No file queue is looked
// at when none is given. An unattended run with DRIVER_RESTART_ANSWER=no
// gets the answer No without the question being shown.
INT WINAPI PromptReboot(HSPFILEQ, HWND owner, BOOL scanOnly) {
  if (scanOnly) return 0;
  const char* given = std::getenv("DRIVER_RESTART_ANSWER");
  if (given != nullptr && std::strcmp(given, "no") == 0) {
    Note("restart prompt answered no unattended");
    return SPFILEQ_REBOOT_RECOMMENDED;
  }
  Note("restart prompt shown");
  int answer = MessageBoxA(owner,
                           "You must restart your computer before the new settings will take "
                           "effect.\n\nDo you want to restart your computer now?",
                           "System Settings Change", MB_YESNO | MB_ICONQUESTION);
  Note(answer == IDYES ? "restart prompt answered yes" : "restart prompt answered no");
  if (answer != IDYES) return SPFILEQ_REBOOT_RECOMMENDED;
  ExitWindowsEx(EWX_REBOOT, 0);
  return SPFILEQ_REBOOT_RECOMMENDED | SPFILEQ_REBOOT_IN_PROGRESS;
}

// ---- a disable in all hardware profiles

BOOL WINAPI SetClassInstallParamsA(HDEVINFO set, PSP_DEVINFO_DATA device,
                                   PSP_CLASSINSTALL_HEADER params, DWORD size) {
  if (device == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  PropertyChange& change = propertyChanges[{set, device->DevInst}];
  if (params == nullptr) {
    change.attached = false;
    return TRUE;
  }
  if (params->cbSize != sizeof *params) return Fail(ERROR_INVALID_USER_BUFFER);
  if (params->InstallFunction != DIF_PROPERTYCHANGE || size != sizeof(SP_PROPCHANGE_PARAMS))
    return Fail(ERROR_INVALID_PARAMETER);
  std::memcpy(&change.params, params, sizeof change.params);
  change.attached = true;
  return TRUE;
}

// The default handler for DIF_PROPERTYCHANGE, for the change the driver
// path asks: DICS_DISABLE with DICS_FLAG_GLOBAL sets CONFIGFLAG_DISABLED in
// the device's ConfigFlags, which holds for every hardware profile.
BOOL WINAPI ChangeState(HDEVINFO set, PSP_DEVINFO_DATA device) {
  if (device == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  auto found = propertyChanges.find({set, device->DevInst});
  if (found == propertyChanges.end() || !found->second.attached)
    return Fail(ERROR_NO_CLASSINSTALL_PARAMS);
  const SP_PROPCHANGE_PARAMS& change = found->second.params;
  if (change.StateChange != DICS_DISABLE || change.Scope != DICS_FLAG_GLOBAL)
    return Fail(ERROR_NOT_SUPPORTED);
  std::string key = EnumKeyOf(device->DevInst);
  HKEY handle = nullptr;
  if (key.empty() || RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0,
                                   KEY_QUERY_VALUE | KEY_SET_VALUE, &handle) != ERROR_SUCCESS)
    return Fail(ERROR_NO_SUCH_DEVINST);
  DWORD configFlags = 0;
  DWORD size = sizeof configFlags;
  DWORD type = 0;
  RegQueryValueExA(handle, "ConfigFlags", nullptr, &type, reinterpret_cast<BYTE*>(&configFlags),
                   &size);
  configFlags |= kConfigFlagDisabled;
  LONG written = RegSetValueExA(handle, "ConfigFlags", 0, REG_DWORD,
                                reinterpret_cast<const BYTE*>(&configFlags), sizeof configFlags);
  RegCloseKey(handle);
  Note("disabled in all hardware profiles", key.c_str());
  return written == ERROR_SUCCESS ? TRUE : Fail(static_cast<DWORD>(written));
}

// ---- redirecting the system's entries

// An entry's start as Wine had it, and the jump that replaces it.
#ifdef _WIN64
constexpr size_t kJumpSize = 14;
#else
constexpr size_t kJumpSize = 5;
#endif
struct Patch {
  void* target = nullptr;
  unsigned char wine[kJumpSize] = {};
  unsigned char jump[kJumpSize] = {};
};
std::map<std::string, Patch> patches;

void Write(void* target, const unsigned char* bytes) {
  DWORD old = 0;
  VirtualProtect(target, kJumpSize, PAGE_EXECUTE_READWRITE, &old);
  std::memcpy(target, bytes, kJumpSize);
  VirtualProtect(target, kJumpSize, old, &old);
  FlushInstructionCache(GetCurrentProcess(), target, kJumpSize);
}

// Overwrites the start of target with a jump to replacement, keeping what
// was there under name.
bool Redirect(const char* name, void* target, const void* replacement) {
  Patch& patch = patches[name];
  patch.target = target;
#ifdef _WIN64
  const unsigned char start[] = {0xFF, 0x25, 0, 0, 0, 0};  // jmp [rip+0], then the address
  std::memcpy(patch.jump, start, sizeof start);
  std::memcpy(patch.jump + sizeof start, &replacement, sizeof replacement);
#else
  patch.jump[0] = 0xE9;  // jmp rel32
  auto distance = static_cast<int32_t>(reinterpret_cast<const char*>(replacement) -
                                       (static_cast<const char*>(target) + kJumpSize));
  std::memcpy(patch.jump + 1, &distance, sizeof distance);
#endif
  DWORD old = 0;
  if (!VirtualProtect(target, kJumpSize, PAGE_EXECUTE_READWRITE, &old)) return false;
  VirtualProtect(target, kJumpSize, old, &old);
  std::memcpy(patch.wine, target, kJumpSize);
  Write(target, patch.jump);
  return true;
}

template <class F, class... Args>
BOOL CallWine(const char* name, F* original, Args... args) {
  Patch& patch = patches.at(name);
  Write(patch.target, patch.wine);
  BOOL result = original(args...);
  DWORD error = GetLastError();
  Write(patch.target, patch.jump);
  SetLastError(error);
  return result;
}

struct Entry {
  const char* module;
  const char* name;
  const void* replacement;
};

template <class F>
const void* Address(F* function) {
  return reinterpret_cast<const void*>(function);
}

bool RedirectAll() {
  const Entry entries[] = {
      {"setupapi.dll", "SetupDiGetDeviceInstallParamsA", Address(GetDeviceInstallParamsA)},
      {"setupapi.dll", "SetupDiSetDeviceInstallParamsA", Address(SetDeviceInstallParamsA)},
      {"setupapi.dll", "SetupDiCallClassInstaller", Address(CallClassInstaller)},
      {"setupapi.dll", "SetupDiGetSelectedDriverA", Address(GetSelectedDriverA)},
      {"setupapi.dll", "SetupDiGetDriverInfoDetailA", Address(GetDriverInfoDetailA)},
      {"setupapi.dll", "SetupDiBuildDriverInfoList", Address(BuildDriverInfoList)},
      {"setupapi.dll", "SetupDiEnumDriverInfoA", Address(EnumDriverInfoA)},
      {"setupapi.dll", "SetupDiSetSelectedDriverA", Address(SetSelectedDriverA)},
      {"setupapi.dll", "SetupDiDestroyDeviceInfoList", Address(DestroyDeviceInfoList)},
      {"setupapi.dll", "SetupDiSetClassInstallParamsA", Address(SetClassInstallParamsA)},
      {"setupapi.dll", "SetupDiChangeState", Address(ChangeState)},
      {"cfgmgr32.dll", "CM_Get_DevNode_Status", Address(GetDevNodeStatus)},
      {"setupapi.dll", "SetupPromptReboot", Address(PromptReboot)},
  };
  std::vector<void*> done;
  for (const Entry& entry : entries) {
    HMODULE module = LoadLibraryExA(entry.module, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    void* target = module ? reinterpret_cast<void*>(GetProcAddress(module, entry.name)) : nullptr;
    if (target == nullptr) return false;
    // A forwarded entry is the same code as the one it forwards to.
    bool seen = false;
    for (const void* address : done) seen = seen || address == target;
    if (!seen && !Redirect(entry.name, target, entry.replacement)) return false;
    done.push_back(target);
    Note("redirected", entry.name);
  }
  return true;
}

}  // namespace

BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) return RedirectAll() ? TRUE : FALSE;
  return TRUE;
}
