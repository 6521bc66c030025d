// InstallDisplayDriver: the driver choice, the legacy device for the driver's
// service, the installation proper, then the driver's settings. It reads top
// down in the order the device installer needs the steps. The working values
// the steps are written around keep their names (ServiceName, DeviceKey,
// DeviceInstanceId, the fields of DriverSelection); parameters and every
// other value are camelCase.
#include <cstdio>
#include <cstring>

#include "driver/display_driver.h"
#include "driver/driver_text.h"
#include "driver/trace.h"
#include "platform/format_text.h"

#if defined(_WIN32) && !defined(_WIN64)
// The 32-bit device installer takes byte-packed records of exactly these sizes.
static_assert(sizeof(SP_DEVINFO_DATA) == 28, "device record");
static_assert(sizeof(SP_DEVINSTALL_PARAMS_A) == 296, "install parameters");
#endif

char DeviceInstanceId[MAX_DEVICE_ID_LEN];

int DriverFails(DriverOutcome* outcome, LPCSTR phrase, LPCSTR detail) {
  if (outcome == nullptr) return 0;
  char* reason = outcome->reason;
  // A detail that does not fit is left out rather than cut.
  if (detail == nullptr || detail[0] == '\0' ||
      !Formed(FormatText(reason, sizeof outcome->reason, "%s: %s", phrase, detail),
              sizeof outcome->reason))
    (void)FormatText(reason, sizeof outcome->reason, "%s", phrase);
  return 0;
}

namespace {

// The "AddService" value as read (cut to 127 characters) and the service name
// cut from it. Only a value that fills the buffer may have been cut.
constexpr size_t kNameSize = 128;
// Any install section followed by the longest of its suffixes.
constexpr size_t kSectionNameSize = LINE_LEN + sizeof(".OpenGLSoftwareSettings") - 1;
constexpr size_t kKeyPathSize = 256;
// The description as the device installer may fill it; its buffer has one
// byte more, so that the text stays terminated whatever it leaves there.
constexpr DWORD kDescriptionSize = 128;

// A service name that fits the device instance ID fits the Device0 key path.
static_assert(MAX_DEVICE_ID_LEN - sizeof("Root\\LEGACY_\\0000") +
                      sizeof("SYSTEM\\CurrentControlSet\\Services\\\\Device0") <=
                  kKeyPathSize,
              "key path");

// Traces the system's text for the last error of the call that just failed,
// and gives the installation that reason: phrase, then the text without its
// line end and final full stop. Returns the error code.
DWORD TraceSystemError(LPCSTR phrase, DriverOutcome* outcome) {
  DWORD error = GetLastError();
  LPSTR text = nullptr;
  DWORD length = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM,
                                nullptr, error, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
                                reinterpret_cast<LPSTR>(&text), 0, nullptr);
  if (length == 0 || text == nullptr) {
    DriverFails(outcome, phrase, nullptr);
    return error;
  }
  Trace(text, nullptr);
  char detail[sizeof DriverOutcome::reason];
  size_t end = Formed(FormatText(detail, sizeof detail, "%s", text), sizeof detail)
                   ? std::strlen(detail)
                   : 0;
  while (end > 0 && std::strchr("\r\n. ", detail[end - 1]) != nullptr) --end;
  detail[end] = '\0';
  DriverFails(outcome, phrase, detail);
  LocalFree(text);
  return error;
}

// For the set and then for the device: the device installer takes the driver files from sourceDir
// and offers no browsing when it has to ask for one; flags are added to the
// parameters, every other field goes back as it was read.
bool ModifyInstallParams(HDEVINFO set, PSP_DEVINFO_DATA device, LPCSTR sourceDir, DWORD flags,
                         DriverOutcome* outcome) {
  Trace("modify devinstall para", nullptr);
  SP_DEVINSTALL_PARAMS_A params;
  std::memset(&params, 0, sizeof params);
  params.cbSize = sizeof params;
  if (!SetupDiGetDeviceInstallParamsA(set, device, &params)) {
    Trace("error:SetupDiGetDeviceInstallParams", nullptr);
    return DriverFails(outcome, "the device installer's parameters could not be read", nullptr) !=
           0;
  }
  // A source folder that does not fit DriverPath is never handed on cut.
  bool fits = Formed(FormatText(params.DriverPath, sizeof params.DriverPath, "%s", sourceDir),
                     sizeof params.DriverPath);
  params.Flags |= flags;
  if (!fits || !SetupDiSetDeviceInstallParamsA(set, device, &params)) {
    Trace("error:SetupDiSetDeviceInstallParams", nullptr);
    return DriverFails(outcome, "the device installer's parameters could not be set", nullptr) != 0;
  }
  return true;
}

// The device installer's own driver selection, owned by the owner
// window the set was made with.
// A cancel by the user is told as that, not as a failure.
bool ChooseDriver(HDEVINFO set, DriverOutcome* outcome) {
  Trace("call :SetupDiSelectDevice", nullptr);
  if (SetupDiCallClassInstaller(DIF_SELECTDEVICE, set, nullptr)) return true;
  const bool cancelled =
      TraceSystemError("the driver selection failed", outcome) == ERROR_CANCELLED;
  Trace("error:SetupDi_SELECTDEVICE", nullptr);
  if (cancelled) {
    if (outcome != nullptr) outcome->cancelled = 1;
    DriverFails(outcome, "the driver selection was cancelled", nullptr);
  }
  return false;
}

// The service name is the "AddService" value up to its first ",", without
// any space character; tabs, quotes and all else stay.
void CutServiceName(const char* value, char* name) {
  for (; *value != '\0' && *value != ','; ++value)
    if (*value != ' ') *name++ = *value;
  *name = '\0';
}

// The driver's service, named by the first field of "AddService" in
// the install section's services section; the install section itself when
// that names nothing. A name that may have been cut (a value that fills its
// buffer before any ",", or an install section too long for the name), or
// that would lead the Device0 key path to another key, is refused.
bool NameService(const DriverSelection& selection, char (&serviceName)[kNameSize],
                 DriverOutcome* outcome) {
  char servicesSection[LINE_LEN + sizeof(".Services") - 1];
  if (!Formed(FormatText(servicesSection, sizeof servicesSection, "%s.Services",
                         selection.InstallSection),
              sizeof servicesSection)) {
    Trace("error: name too long", selection.InstallSection);
    return DriverFails(outcome, "the driver's install section name is too long", nullptr) != 0;
  }
  char value[kNameSize];
  DWORD length = GetPrivateProfileStringA(servicesSection, "AddService", selection.InstallSection,
                                          value, sizeof value, selection.InfPath);
  Trace(selection.InfPath, value);
  if (length + 1 >= sizeof value && std::strchr(value, ',') == nullptr) {
    Trace("error: name too long", value);
    return DriverFails(outcome, "the driver's service name is too long", nullptr) != 0;
  }
  CutServiceName(value, serviceName);
  Trace(selection.InfPath, serviceName);
  if (serviceName[0] == '\0' &&
      !Formed(FormatText(serviceName, kNameSize, "%s", selection.InstallSection), kNameSize)) {
    Trace("error: name too long", selection.InstallSection);
    return DriverFails(outcome, "the driver's service name is too long", nullptr) != 0;
  }
  if (std::strpbrk(serviceName, "\\/") != nullptr) {
    Trace("error: service name holds a path separator", serviceName);
    return DriverFails(outcome, "the driver's service name holds a path separator", serviceName) !=
           0;
  }
  return true;
}

// The legacy device's instance ID, upper-cased; the service name
// keeps its case.
bool FormDeviceInstanceId(const char* serviceName, DriverOutcome* outcome) {
  if (!Formed(FormatText(DeviceInstanceId, sizeof DeviceInstanceId, "Root\\LEGACY_%s\\0000",
                         serviceName),
              sizeof DeviceInstanceId)) {
    Trace("error: name too long", serviceName);
    return DriverFails(outcome, "the driver's service name is too long for a device name",
                       nullptr) != 0;
  }
  CharUpperA(DeviceInstanceId);
  return true;
}

// Only a newly created device is registered; a duplicate or another
// failure does not stop the installation.
void RegisterDevice(HDEVINFO set, PSP_DEVINFO_DATA device) {
  Trace("call SetupDiRegisterDeviceInfo", nullptr);
  if (SetupDiRegisterDeviceInfo(set, device, SPRDI_FIND_DUPS, nullptr, nullptr, nullptr)) {
    Trace("SetupDiRegisterDeviceInfo OK!", nullptr);
  } else if (GetLastError() == ERROR_DUPLICATE_FOUND) {
    Trace("SetupDiRegisterDeviceInfo Find a Duplicate DevInst", nullptr);
  } else {
    Trace("SetupDiRegisterDeviceInfo error", nullptr);
  }
}

// Creates and registers the device, or opens the one that
// already exists. True when the device record names the device.
bool CreateDevice(HDEVINFO set, const GUID& classGuid, const DriverSelection& selection, HWND owner,
                  PSP_DEVINFO_DATA device, DriverOutcome* outcome) {
  std::memset(device, 0, sizeof *device);
  device->cbSize = sizeof *device;
  if (SetupDiCreateDeviceInfoA(set, DeviceInstanceId, &classGuid, selection.DriverDescription,
                               owner, DICD_INHERIT_CLASSDRVS, device)) {
    RegisterDevice(set, device);
    return true;
  }
  if (GetLastError() == ERROR_DEVINST_ALREADY_EXISTS) {
    BOOL opened =
        SetupDiOpenDeviceInfoA(set, DeviceInstanceId, owner, DIOD_INHERIT_CLASSDRVS, device);
    Trace("CreateDeviceInfo : Get a Already Exist DEvinst", nullptr);
    if (opened == FALSE)
      DriverFails(outcome, "the existing display device could not be opened", nullptr);
    return opened != FALSE;
  }
  Trace("CreateDeviceInfo error", nullptr);
  return DriverFails(outcome, "the display device could not be created", nullptr) != 0;
}

// The new device becomes the set's selected device; the result does not matter.
void SelectDevice(HDEVINFO set, PSP_DEVINFO_DATA device) {
  Trace("call SetupDiSetSelectedDevice", nullptr);
  SetupDiSetSelectedDevice(set, device);
  Trace("call SetupDi_INSTALLDEVICE   CALL TESTDELECTED WITH deviceInfodata", nullptr);
}

// The device installer installs the selected driver on the device.
bool InstallSelectedDriver(HDEVINFO set, PSP_DEVINFO_DATA device, DriverOutcome* outcome) {
  if (SetupDiCallClassInstaller(DIF_INSTALLDEVICE, set, device)) return true;
  TraceSystemError("the device installer could not install the driver", outcome);
  return false;
}

// The service-installation lines of the install section itself.
void InstallServices(HINF inf, const char* installSection) {
  Trace(installSection, "Install services :Service Section name");
  if (!SetupInstallServicesFromInfSectionA(inf, installSection, SPSVCINST_ASSOCSERVICE))
    Trace(installSection, "Call Install Services ERROR");
}

// The description the device installer gave the device, with its
// NUL, as "Device Description" of the Device0 key. Only a description read
// whole is written, and only into a key that is open.
void WriteDeviceDescription(HDEVINFO set, PSP_DEVINFO_DATA device, HKEY deviceKey) {
  char description[kDescriptionSize + 1];
  std::memset(description, 0, sizeof description);
  DWORD byteCount = kDescriptionSize;
  DWORD valueType = REG_NONE;
  BOOL read = SetupDiGetDeviceRegistryPropertyA(set, device, SPDRP_DEVICEDESC, &valueType,
                                                reinterpret_cast<PBYTE>(description),
                                                kDescriptionSize, &byteCount);
  Trace(description, "Driver description");
  if (!read || deviceKey == nullptr || byteCount > kDescriptionSize) return;
  RegSetValueExA(deviceKey, "Device Description", 0, REG_SZ,
                 reinterpret_cast<const BYTE*>(description), byteCount);
}

// The INI-file and registry lines of one settings section,
// entries relative to the key root going under the Device0 key.
void ApplySettingsSection(HWND owner, HINF inf, const char* installSection, const char* suffix,
                          HKEY deviceKey, LPCSTR sourceDir) {
  char section[kSectionNameSize];
  if (!Formed(FormatText(section, sizeof section, "%s.%s", installSection, suffix),
              sizeof section)) {
    Trace("error: name too long", installSection);
    return;
  }
  Trace(section, "SoftwareSettings Section name");
  if (!SetupInstallFromInfSectionA(owner, inf, section, SPINST_INIFILES | SPINST_REGISTRY,
                                   deviceKey, sourceDir, 0, nullptr, nullptr, nullptr, nullptr))
    Trace(section, "SetupInstallFromInfSection ERROR");
}

// After the installation: the driver's services and settings. No failure here fails
// the installation. Without the INF there is nothing to install from, and
// without the Device0 key nowhere for the settings to go: those steps are
// left out. The INF and the key are closed at the end, the key first.
void WriteDriverSettings(HWND owner, LPCSTR sourceDir, HDEVINFO set, PSP_DEVINFO_DATA device,
                         const DriverSelection& selection, const char* serviceName) {
  Trace("Call install services", nullptr);
  HINF inf = SetupOpenInfFileA(selection.InfPath, nullptr, INF_STYLE_WIN4, nullptr);
  if (inf == INVALID_HANDLE_VALUE) Trace("Can't open inf file", nullptr);

  if (inf != INVALID_HANDLE_VALUE) InstallServices(inf, selection.InstallSection);

  HKEY DeviceKey = nullptr;
  char keyPath[kKeyPathSize];
  if (Formed(FormatText(keyPath, sizeof keyPath, "SYSTEM\\CurrentControlSet\\Services\\%s\\Device0",
                        serviceName),
             sizeof keyPath) &&
      RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyPath, 0, KEY_ALL_ACCESS, &DeviceKey) != ERROR_SUCCESS) {
    char noClass[] = "";
    DWORD disposition = 0;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, keyPath, 0, noClass, REG_OPTION_NON_VOLATILE,
                        KEY_ALL_ACCESS, nullptr, &DeviceKey, &disposition) != ERROR_SUCCESS)
      DeviceKey = nullptr;
  }
  if (DeviceKey == nullptr) Trace("ERRROR: RegCreateKeyEx", nullptr);

  WriteDeviceDescription(set, device, DeviceKey);

  if (inf != INVALID_HANDLE_VALUE && DeviceKey != nullptr) {
    ApplySettingsSection(owner, inf, selection.InstallSection, "SoftwareSettings", DeviceKey,
                         sourceDir);
    ApplySettingsSection(owner, inf, selection.InstallSection, "OpenGLSoftwareSettings", DeviceKey,
                         sourceDir);
  }

  ApplyMemoryConfiguration(selection.InfPath, selection.InstallSection);

  DisableOtherDisplayServices(set, device);

  if (DeviceKey != nullptr) RegCloseKey(DeviceKey);
  if (inf != INVALID_HANDLE_VALUE) SetupCloseInfFile(inf);
}

// The whole installation on the set of present display devices. An answered
// run has nobody to choose or to answer a prompt: the answer stands for the
// user, and the device installer is asked to install quietly, so that what
// would ask a person fails the installation instead of waiting.
int InstallOnDeviceSet(HDEVINFO set, const GUID& classGuid, HWND owner, LPCSTR sourceDir,
                       const DriverAnswer* answer, DriverOutcome* outcome) {
  const DWORD quiet = answer != nullptr ? DI_QUIETINSTALL : 0;
  if (!ModifyInstallParams(set, nullptr, sourceDir, DI_NOBROWSE | quiet, outcome)) return 0;
  if (answer != nullptr ? !SelectAnsweredDriver(set, *answer, outcome)
                        : !ChooseDriver(set, outcome))
    return 0;

  DriverSelection selection;
  if (!GetSelectedDriver(set, nullptr, &selection))
    return DriverFails(outcome, "the device installer reported no chosen driver", nullptr);

  char ServiceName[kNameSize];
  if (!NameService(selection, ServiceName, outcome)) return 0;
  if (!FormDeviceInstanceId(ServiceName, outcome)) return 0;

  // A device record that names no device goes no further.
  SP_DEVINFO_DATA device;
  if (!CreateDevice(set, classGuid, selection, owner, &device, outcome)) return 0;
  SelectDevice(set, &device);
  if (!ModifyInstallParams(set, &device, sourceDir, DI_NOBROWSE | DI_NEEDRESTART | quiet, outcome))
    return 0;
  if (!InstallSelectedDriver(set, &device, outcome)) return 0;

  WriteDriverSettings(owner, sourceDir, set, &device, selection, ServiceName);
  return 1;
}

}  // namespace

int InstallDisplayDriver(HWND owner, LPCSTR sourceDir, const DriverAnswer* answer,
                         DriverOutcome* outcome) {
  if (outcome != nullptr) {
    outcome->reason[0] = '\0';
    outcome->cancelled = 0;
  }
  GUID classGuid;
  DWORD classCount = 0;
  if (!SetupDiClassGuidsFromNameA("Display", &classGuid, 1, &classCount) || classCount == 0) {
    Trace("error: SetupDiClassGuidsFromName", nullptr);
    return DriverFails(outcome, "the device installer does not know the class Display", nullptr);
  }

  HDEVINFO set = SetupDiGetClassDevsA(&classGuid, nullptr, owner, DIGCF_PRESENT);
  if (set == INVALID_HANDLE_VALUE) {
    Trace("error: DiGetClassDevs", nullptr);
    return DriverFails(outcome, "the device installer could not list the display devices", nullptr);
  }
  int result = InstallOnDeviceSet(set, classGuid, owner, sourceDir, answer, outcome);
  SetupDiDestroyDeviceInfoList(set);
  return result;
}
