// The rows of the device installer's table. Every row starts from the same
// state on both sides: one present display device of the system, with no
// service and not started, and the table's own INF in a folder of its own.
// Instance IDs are the row's own, so rows do not meet in the device tree.
#include "tests/host/driver/device_installer_table.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <functional>

#include "driver/display_driver.h"
#include "platform/platform.h"

namespace {

// What the table installs: one display driver with a services section and a
// settings section whose registry lines go under the key root.
const char kInf[] =
    "[Version]\r\n"
    "Signature = \"$Windows NT$\"\r\n"
    "Class = Display\r\n"
    "ClassGUID = {4D36E968-E325-11CE-BFC1-08002BE10318}\r\n"
    "Provider = %Vendor%\r\n"
    "DriverVer = 01/01/2024,1.0.0.0\r\n"
    "\r\n"
    "[Manufacturer]\r\n"
    "%Vendor% = Models\r\n"
    "\r\n"
    "[Models]\r\n"
    "%Adapter% = tabdrv, PCI\\VEN_FFFE&DEV_7AB1\r\n"
    "\r\n"
    "[tabdrv]\r\n"
    "CopyFiles = tabdrv.Files\r\n"
    "\r\n"
    "[tabdrv.Files]\r\n"
    "tabsvc.sys\r\n"
    "\r\n"
    "[tabdrv.Services]\r\n"
    "AddService = tabsvc, 0x00000002, tabsvc_Service_Inst\r\n"
    "\r\n"
    "[tabsvc_Service_Inst]\r\n"
    "ServiceType = 1\r\n"
    "StartType = 3\r\n"
    "ErrorControl = 0\r\n"
    "LoadOrderGroup = Video\r\n"
    "ServiceBinary = %12%\\tabsvc.sys\r\n"
    "\r\n"
    "[tabdrv.SoftwareSettings]\r\n"
    "AddReg = tabdrv_Settings\r\n"
    "\r\n"
    "[tabdrv_Settings]\r\n"
    "HKR,, TableText, 0x00000000, table\r\n"
    "HKR,, TableNumber, 0x00010001, 42\r\n"
    "\r\n"
    "[Strings]\r\n"
    "Vendor = \"Table Vendor\"\r\n"
    "Adapter = \"Table Display Adapter\"\r\n";

// The same GUID as ClassGUID in kInf. The sets, the created devices and the INF's driver have to
// agree on it, because the driver lists built below are lists of this class.
const GUID kDisplayClass = {
    0x4D36E968, 0xE325, 0x11CE, {0xBF, 0xC1, 0x08, 0x00, 0x2B, 0xE1, 0x03, 0x18}};
// A preset that no call has a reason to leave in an out field it fills.
constexpr DWORD kUnwritten = 0x5A5A0000;
// Lies under HKEY_LOCAL_MACHINE. InfSections creates it and hands it over as the relative root, so
// the HKR lines of kInf write their values here.
const char kSettingsKey[] = "SOFTWARE\\DeviceInstallerTable\\Device0";

// The record being written: the row's name, then each call's fields.
struct Recorder {
  // Not owned. All recorders of a run append to the one list in RunDeviceInstallerTable, which
  // outlives them.
  TableRecords* records;
  std::string row;

  // result: the call's result as a number; the last error only for a failure.
  void Call(const std::string& call, long long result, const std::string& fields = "") {
    // A record reads like "register-twice register: result=1". KnownWineDifferenceOf searches for
    // pieces of this text, spaces and colon included, so a change of the layout has to be made in
    // that table too.
    std::string text = row + " " + call + ": ";
    // Result and fields are dropped here, since after an exception they hold nothing the call
    // produced. The flag is cleared so that a following record written without Keep is not marked
    // as raised as well.
    if (raised) {
      records->push_back(text + "raised");
      raised = false;
      return;
    }
    // Zero stands for failure, which fits BOOL results. Records whose outcome is in the fields
    // pass a constant 1 and so carry no error left from an earlier call.
    text += "result=" + std::to_string(result);
    if (result == 0) text += " error=" + Hex(lastError);
    if (!fields.empty()) text += " " + fields;
    records->push_back(text);
  }
  // A call whose result is a handle: valid or not, and the error of an invalid one.
  void Handle(const std::string& call, bool valid, const std::string& fields = "") {
    // The handle's value stays out of the record because it differs from run to run; failure
    // becomes 0, which makes Call add the last error.
    Call(call, valid ? 1 : 0, fields);
  }
  // Keep fills this and the flag below, and Call reads them, so the record of a call has to be
  // written before the next Keep.
  DWORD lastError = 0;
  bool raised = false;  // the last call raised an exception

  // Fixed width keeps records comparable as text: 259 becomes 0x00000103. With its NUL the text
  // takes 11 of the 16 bytes.
  static std::string Hex(DWORD value) {
    char text[16];
    (void)std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(value));
    return text;
  }
};

// Calls f with the last error preset, keeps the error it leaves, and notes
// a call that raised an exception instead of returning; its result is then
// the value-initialised one.
template <class F>
auto Keep(Recorder& r, F f) {
  using Result = decltype(f());
  // The guarded function captures nothing and receives one untyped pointer, so the callable and
  // the place for its result travel together. Result must be default-constructible and assignable.
  struct Context {
    F* f;
    Result result;
  } context{&f, Result()};
  // A call that fails without setting an error then shows error=0xDEADBEEF, not a plausible code
  // left by some earlier call.
  SetLastError(0xDEADBEEF);
  r.raised = !TableCallGuarded(
      [](void* raw) {
        auto* c = static_cast<Context*>(raw);
        // An exception in the call skips this assignment, which leaves the initial value: FALSE
        // for a BOOL, null for a handle.
        c->result = (*c->f)();
      },
      &context);
  // Read at once, before building any text, since later system calls could replace the thread's
  // last error.
  r.lastError = GetLastError();
  return context.result;
}

std::string GuidText(const GUID& guid) {
  // The braced form has 38 characters, so 39 bytes with the NUL. For kDisplayClass it is
  // {4D36E968-E325-11CE-BFC1-08002BE10318}.
  char text[40];
  (void)std::snprintf(text, sizeof text, "{%08lX-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                      static_cast<unsigned long>(guid.Data1), guid.Data2, guid.Data3, guid.Data4[0],
                      guid.Data4[1], guid.Data4[2], guid.Data4[3], guid.Data4[4], guid.Data4[5],
                      guid.Data4[6], guid.Data4[7]);
  return text;
}

// The last part of a path: the double and Wine name the folder differently.
std::string FileName(const char* path) {
  // Only the backslash separates here. "C:\\a\\tabdrv.inf" gives "tabdrv.inf", and a path without
  // a backslash comes back whole.
  const char* slash = std::strrchr(path, '\\');
  return slash ? slash + 1 : path;
}

// CM_Get_DevNode_Status of a device node: its result, and the status word
// as it was written over a preset the call has no reason to leave.
std::string StatusOf(DEVINST node) {
  ULONG status = kUnwritten;
  // Passed because the call wants a place for it; the problem number does not enter the record.
  ULONG problem = kUnwritten;
  CONFIGRET result = CM_Get_DevNode_Status(&status, &problem, node, 0);
  std::string text = "cr=" + std::to_string(result);
  // The status word has a meaning only on success. A failure is recorded by its cr number alone, a
  // success for instance as "cr=0 started=0".
  if (result == CR_SUCCESS) {
    // The words "status=unwritten" are also a search text in KnownWineDifferences, so both places
    // have to change together.
    text += status == kUnwritten ? " status=unwritten"
                                 : std::string(" started=") + ((status & DN_STARTED) ? "1" : "0");
  }
  return text;
}

// The caller destroys the set. DIGCF_PRESENT limits it to present devices. PresentDevices records
// whether it opens; the other rows take it without a record.
HDEVINFO DisplaySet() {
  return SetupDiGetClassDevsA(&kDisplayClass, nullptr, nullptr, DIGCF_PRESENT);
}

// SetupAPI refuses a record whose cbSize is not the structure's size. The zeroed DevInst lets
// Create tell a device node that was filled in from one that was not.
SP_DEVINFO_DATA NewRecord() {
  SP_DEVINFO_DATA record;
  std::memset(&record, 0, sizeof record);
  record.cbSize = sizeof record;
  return record;
}

// Creates a device of the row's own in the set; fields: the record's class
// and whether it names a device node.
bool Create(Recorder& r, HDEVINFO set, const char* id, SP_DEVINFO_DATA* record,
            const char* call = "create") {
  *record = NewRecord();
  // Without DICD_GENERATE_ID the ID counts as a complete instance ID, so the same ID can be asked
  // for twice, as CreateDevice does. DICD_INHERIT_CLASSDRVS lets the device share the set's class
  // driver list.
  BOOL made = Keep(r, [&] {
    return SetupDiCreateDeviceInfoA(set, id, &kDisplayClass, "Table Display Device", nullptr,
                                    DICD_INHERIT_CLASSDRVS, record);
  });
  r.Call(call, made,
         made ? "class=" + GuidText(record->ClassGuid) +
                    " devinst=" + (record->DevInst != 0 ? "set" : "zero")
              : "");
  // Callers use this to skip steps that need a device element in the set; on failure the record
  // holds none.
  return made != FALSE;
}

bool Register(Recorder& r, HDEVINFO set, SP_DEVINFO_DATA* record, const char* call = "register") {
  // No compare routine and no record for a duplicate are passed, so a duplicate that is found
  // shows only through the result and the error.
  BOOL done = Keep(r, [&] {
    return SetupDiRegisterDeviceInfo(set, record, SPRDI_FIND_DUPS, nullptr, nullptr, nullptr);
  });
  r.Call(call, done);
  return done != FALSE;
}

// The device's install parameters point at the table's folder.
void PointAtFolder(Recorder& r, HDEVINFO set, SP_DEVINFO_DATA* record, const std::string& folder) {
  SP_DEVINSTALL_PARAMS_A params;
  std::memset(&params, 0, sizeof params);
  params.cbSize = sizeof params;
  // Read first, so that the write below changes DriverPath and one flag and hands back the other
  // members as the installer gave them.
  BOOL read = Keep(r, [&] { return SetupDiGetDeviceInstallParamsA(set, record, &params); });
  r.Call("device-params-get", read,
         read ? "cbSize=" + std::string(params.cbSize == sizeof params ? "same" : "other") +
                    " driverpath=" + (params.DriverPath[0] ? "set" : "empty")
              : "");
  (void)std::snprintf(params.DriverPath, sizeof params.DriverPath, "%s", folder.c_str());
  // Keeps the installer from offering the user a browse window for files; the table has to run
  // unattended.
  params.Flags |= DI_NOBROWSE;
  BOOL written = Keep(r, [&] { return SetupDiSetDeviceInstallParamsA(set, record, &params); });
  r.Call("device-params-set", written);
  // Cleared before the second read, so that "folder" and nobrowse=1 prove what the installer
  // stored and not what this function left in the structure.
  std::memset(&params, 0, sizeof params);
  params.cbSize = sizeof params;
  read = Keep(r, [&] { return SetupDiGetDeviceInstallParamsA(set, record, &params); });
  r.Call("device-params-reread", read,
         read ? std::string("driverpath=") + (folder == params.DriverPath ? "folder" : "other") +
                    " nobrowse=" + ((params.Flags & DI_NOBROWSE) ? "1" : "0")
              : "");
}

// Reads a text property into a buffer of `size` bytes; fields: the size
// reported, the type, and the text when the call succeeded.
void ReadProperty(Recorder& r, HDEVINFO set, SP_DEVINFO_DATA* record, DWORD property,
                  const std::string& call, DWORD size) {
  // Callers must pass a size of at most 256. They stay at 128 or less, so the zeroed rest also
  // ends the text when a property comes without its NUL.
  char buffer[256];
  std::memset(buffer, 0, sizeof buffer);
  // With the preset, a call that leaves the size alone reads "required=unwritten" and is not
  // mistaken for one that reported zero.
  DWORD required = kUnwritten;
  DWORD type = 0;
  BOOL read = Keep(r, [&] {
    return SetupDiGetDeviceRegistryPropertyA(set, record, property, &type,
                                             reinterpret_cast<PBYTE>(buffer), size, &required);
  });
  // The size reported counts where the call succeeded or said the buffer was too small.
  std::string fields;
  if (read || r.lastError == ERROR_INSUFFICIENT_BUFFER) {
    fields = required == kUnwritten ? std::string("required=unwritten")
                                    : "required=" + std::to_string(required);
  }
  // The type is the registry's number for it, 1 for REG_SZ. The text is left out on failure, when
  // the buffer may hold nothing or a part.
  if (read) fields += " type=" + std::to_string(type) + " text=" + buffer;
  r.Call(call, read, fields);
}

// A path below the Windows directory, written from there on.
std::string BelowWindows(const std::string& value) {
  char windows[MAX_PATH] = {};
  UINT length = GetWindowsDirectoryA(windows, sizeof windows);
  size_t at = value.find(':');
  // Without a colon, or when the Windows directory cannot be read, the value is returned
  // unchanged.
  if (length == 0 || at == std::string::npos) return value;
  std::string rest = value.substr(at + 1);
  if (rest.compare(0, length, windows) != 0) return value;
  return rest.substr(0, at + 1) + "%windir%" + rest.substr(length);
}

void ClassLookup(Recorder& r, const std::string&) {
  GUID guid;
  // Zeroed so that a lookup that fills nothing shows an all-zero GUID in the record instead of
  // stack contents.
  std::memset(&guid, 0, sizeof guid);
  DWORD count = 0;
  BOOL found = Keep(r, [&] { return SetupDiClassGuidsFromNameA("Display", &guid, 1, &count); });
  r.Call("lookup", found, "count=" + std::to_string(count) + " guid=" + GuidText(guid));
  count = 0;
  // Asks for the number of GUIDs without giving room for one. On success or failure the count is
  // recorded, since the size query delivers its answer there.
  found = Keep(r, [&] { return SetupDiClassGuidsFromNameA("Display", nullptr, 0, &count); });
  r.Call("lookup-size-0", found, "count=" + std::to_string(count));
  // Neither 0 nor 1, so the record tells a count that was overwritten for an unknown class name
  // from one left alone, which reads count=7.
  count = 7;
  found = Keep(r, [&] { return SetupDiClassGuidsFromNameA("NoSuchClassAtAll", &guid, 1, &count); });
  r.Call("lookup-unknown", found, "count=" + std::to_string(count));
}

void PresentDevices(Recorder& r, const std::string&) {
  HDEVINFO set = Keep(r, [] { return DisplaySet(); });
  r.Handle("set", set != INVALID_HANDLE_VALUE);
  if (set == INVALID_HANDLE_VALUE) return;
  DWORD index = 0;
  // The loop runs until the enumeration refuses an index, and that refusal is recorded with its
  // error. With one device, index 0 gives status-0 and service-0, and enum-1 ends the row.
  for (;; ++index) {
    SP_DEVINFO_DATA record = NewRecord();
    BOOL found = Keep(r, [&] { return SetupDiEnumDeviceInfo(set, index, &record); });
    if (!found) {
      r.Call("enum-" + std::to_string(index), found);
      break;
    }
    // The call answers with a CONFIGRET and no last error, so the result is a constant 1 and the
    // outcome stands in the fields as cr=.
    r.Call("status-" + std::to_string(index), 1, StatusOf(record.DevInst));
    ReadProperty(r, set, &record, SPDRP_SERVICE, "service-" + std::to_string(index), 128);
  }
  // How many the system has is its own; the double's table has one.
  r.Call("count", 1, std::string("devices=") + (index > 0 ? "some" : "none"));
  SetupDiDestroyDeviceInfoList(set);
}

// The set's own install parameters read, then written with DriverPath and
// the flags added.
void WriteSetParams(Recorder& r, HDEVINFO set, const std::string& driverPath, DWORD flags) {
  SP_DEVINSTALL_PARAMS_A params;
  std::memset(&params, 0, sizeof params);
  params.cbSize = sizeof params;
  // The null device addresses the parameters of the set itself; PointAtFolder does the same for a
  // single device.
  BOOL read = Keep(r, [&] { return SetupDiGetDeviceInstallParamsA(set, nullptr, &params); });
  r.Call("get", read);
  (void)std::snprintf(params.DriverPath, sizeof params.DriverPath, "%s", driverPath.c_str());
  // Added to the flags just read. With 0, as SetDriverListOfFolder passes, they go back unchanged.
  params.Flags |= flags;
  BOOL written = Keep(r, [&] { return SetupDiSetDeviceInstallParamsA(set, nullptr, &params); });
  r.Call("set", written);
}

void SetInstallParams(Recorder& r, const std::string& folder) {
  HDEVINFO set = DisplaySet();
  WriteSetParams(r, set, folder, DI_NOBROWSE);
  SetupDiDestroyDeviceInfoList(set);
}

void CreateDevice(Recorder& r, const std::string&) {
  const char id[] = "ROOT\\LEGACY_TABCREATE\\0000";
  HDEVINFO set = DisplaySet();
  SP_DEVINFO_DATA record;
  Create(r, set, id, &record);
  // A second record keeps the DevInst of the first creation intact for the comparison and the
  // registration below.
  SP_DEVINFO_DATA again;
  Create(r, set, id, &again, "create-again");
  SP_DEVINFO_DATA opened = NewRecord();
  // Opens the device by its ID within the set that created it, before registration. same=1 says
  // that both records name one device node.
  BOOL open = Keep(
      r, [&] { return SetupDiOpenDeviceInfoA(set, id, nullptr, DIOD_INHERIT_CLASSDRVS, &opened); });
  r.Call("open-unregistered", open,
         open ? std::string("same=") + (opened.DevInst == record.DevInst ? "1" : "0") : "");
  // Registration comes after the open above, so that the row covers the device both as an element
  // of its set and as a registered device.
  Register(r, set, &record);
  SetupDiDestroyDeviceInfoList(set);

  // A registered device outlives its set: a new set finds it present.
  set = DisplaySet();
  // Here the ID is already registered, whereas create-again met it as an unregistered element of
  // the same set.
  Create(r, set, id, &again, "create-registered");
  opened = NewRecord();
  open = Keep(
      r, [&] { return SetupDiOpenDeviceInfoA(set, id, nullptr, DIOD_INHERIT_CLASSDRVS, &opened); });
  r.Call("open-registered", open,
         open ? "class=" + GuidText(opened.ClassGuid) +
                    " devinst=" + (opened.DevInst != 0 ? "set" : "zero")
              : "");
  SetupDiDestroyDeviceInfoList(set);
}

void RegisterTwice(Recorder& r, const std::string&) {
  HDEVINFO set = DisplaySet();
  SP_DEVINFO_DATA record;
  if (Create(r, set, "ROOT\\LEGACY_TABREGISTER\\0000", &record)) {
    Register(r, set, &record);
    // The same record goes in again without a new creation, which shows how the installer answers
    // for a device that is registered already.
    Register(r, set, &record, "register-again");
  }
  SetupDiDestroyDeviceInfoList(set);
}

void SelectedDevice(Recorder& r, const std::string&) {
  HDEVINFO set = DisplaySet();
  SP_DEVINFO_DATA record;
  if (Create(r, set, "ROOT\\LEGACY_TABSELECT\\0000", &record)) {
    // The device is in the set but not registered; selecting concerns the set's own state.
    BOOL selected = Keep(r, [&] { return SetupDiSetSelectedDevice(set, &record); });
    r.Call("select", selected);
  }
  SetupDiDestroyDeviceInfoList(set);
}

// The driver details into a buffer of `size` bytes (at most the record's
// size and 512 bytes more); fields: the required size past the fixed part and
// the texts the program reads.
void ReadDetails(Recorder& r, HDEVINFO set, SP_DEVINFO_DATA* record, SP_DRVINFO_DATA_V1_A* driver,
                 const std::string& call, DWORD size) {
  // The record ends in a variable part with the hardware and compatible IDs, for which the 512
  // bytes are extra room. The alignment is needed because a char array is used as the structure.
  alignas(8) char buffer[sizeof(SP_DRVINFO_DETAIL_DATA_A) + 512];
  std::memset(buffer, 0, sizeof buffer);
  auto* details = reinterpret_cast<PSP_DRVINFO_DETAIL_DATA_A>(buffer);
  // This names the structure's declared size and stays the same in all reads; how much room there
  // is goes to the call separately as size.
  details->cbSize = sizeof(SP_DRVINFO_DETAIL_DATA_A);
  DWORD required = kUnwritten;
  BOOL read = Keep(r, [&] {
    return SetupDiGetDriverInfoDetailA(set, record, reinterpret_cast<PSP_DRVINFO_DATA_A>(driver),
                                       details, size, &required);
  });
  // The offset of HardwareID differs between 32-bit and 64-bit layouts, so the record keeps only
  // the distance from it. Signed arithmetic makes a smaller size appear as a negative number and
  // not as a huge one.
  std::string fields =
      required == kUnwritten
          ? std::string("required=unwritten")
          : "required=fixed+" + std::to_string(static_cast<long long>(required) -
                                               static_cast<long long>(
                                                   offsetof(SP_DRVINFO_DETAIL_DATA_A, HardwareID)));
  // Written on failure too, because a call with too little room may still have filled the fixed
  // part. The zeroed buffer makes untouched texts appear empty.
  fields += std::string(" section=") + details->SectionName +
            " inf=" + FileName(details->InfFileName) + " description=" + details->DrvDescription;
  if (read) fields += std::string(" hardwareid=") + details->HardwareID;
  r.Call(call, read, fields);
}

// The driver list of a device from the table's folder: the class drivers, or
// the drivers compatible with the hardware ID the device is given.
void DriverList(Recorder& r, const std::string& folder, const char* id, DWORD type) {
  HDEVINFO set = DisplaySet();
  SP_DEVINFO_DATA record;
  if (!Create(r, set, id, &record)) {
    SetupDiDestroyDeviceInfoList(set);
    return;
  }
  // Must come before the build, which takes the place to look for INFs from DriverPath.
  PointAtFolder(r, set, &record, folder);
  // A compatible list is matched by the device's hardware IDs, and the device just created has
  // none. The ID written is the one in kInf's Models section.
  if (type == SPDIT_COMPATDRIVER) {
    // The property is a list of strings closed by an empty one. The written \0 and the literal's
    // own NUL supply both ends, so 21 characters make 23 bytes.
    const char hardwareIds[] = "PCI\\VEN_FFFE&DEV_7AB1\0";
    BOOL written = Keep(r, [&] {
      return SetupDiSetDeviceRegistryPropertyA(set, &record, SPDRP_HARDWAREID,
                                               reinterpret_cast<const BYTE*>(hardwareIds),
                                               sizeof hardwareIds);
    });
    r.Call("hardware-id", written);
  }
  BOOL built = Keep(r, [&] { return SetupDiBuildDriverInfoList(set, &record, type); });
  r.Call("build", built);

  SP_DRVINFO_DATA_V1_A driver;
  std::memset(&driver, 0, sizeof driver);
  // The V1 structure is cast to the general type for the calls; cbSize tells SetupAPI which
  // version it was given and how far it may write.
  driver.cbSize = sizeof driver;
  auto* asDriver = reinterpret_cast<PSP_DRVINFO_DATA_A>(&driver);
  // Asked before anything is selected, to set it against the same question after the selection
  // below.
  BOOL none = Keep(r, [&] { return SetupDiGetSelectedDriverA(set, &record, asDriver); });
  r.Call("selected-none", none);
  BOOL listed = Keep(r, [&] { return SetupDiEnumDriverInfoA(set, &record, type, 0, asDriver); });
  r.Call("enum-0", listed,
         listed ? std::string("description=") + driver.Description + " mfg=" + driver.MfgName +
                      " provider=" + driver.ProviderName
                : "");
  // A copy, so that asking for the second entry cannot disturb the first, which the details and
  // the selection still need. It carries cbSize along.
  SP_DRVINFO_DATA_V1_A next = driver;
  BOOL more = Keep(r, [&] {
    return SetupDiEnumDriverInfoA(set, &record, type, 1,
                                  reinterpret_cast<PSP_DRVINFO_DATA_A>(&next));
  });
  r.Call("enum-1", more);
  if (listed) {
    // The end of the fixed part is the smallest room tried; the others are the declared size and
    // that plus 512 bytes, the whole buffer in ReadDetails.
    const DWORD fixed = offsetof(SP_DRVINFO_DETAIL_DATA_A, HardwareID);
    ReadDetails(r, set, &record, &driver, "details-record-size", sizeof(SP_DRVINFO_DETAIL_DATA_A));
    ReadDetails(r, set, &record, &driver, "details-fixed-part", fixed);
    ReadDetails(r, set, &record, &driver, "details-larger", sizeof(SP_DRVINFO_DETAIL_DATA_A) + 512);
    // The installer finds the list entry through the record it filled during enumeration, so this
    // has to be that record and only follows a successful enum-0.
    BOOL chosen = Keep(r, [&] { return SetupDiSetSelectedDriverA(set, &record, asDriver); });
    r.Call("select", chosen);
  }
  // Wiped so that the texts recorded for "selected" come from this call and not from the
  // enumeration.
  std::memset(&driver, 0, sizeof driver);
  driver.cbSize = sizeof driver;
  BOOL selected = Keep(r, [&] { return SetupDiGetSelectedDriverA(set, &record, asDriver); });
  // The type is 1 for SPDIT_CLASSDRIVER and 2 for SPDIT_COMPATDRIVER, so it shows which list the
  // selected driver belongs to.
  r.Call("selected", selected,
         selected
             ? "type=" + std::to_string(driver.DriverType) + " description=" + driver.Description +
                   " mfg=" + driver.MfgName + " provider=" + driver.ProviderName
             : "");
  // The set as a whole has no driver of its own selected.
  std::memset(&driver, 0, sizeof driver);
  driver.cbSize = sizeof driver;
  BOOL ofSet = Keep(r, [&] { return SetupDiGetSelectedDriverA(set, nullptr, asDriver); });
  r.Call("selected-of-set", ofSet);
  SetupDiDestroyDeviceInfoList(set);
}

void ClassDriverList(Recorder& r, const std::string& folder) {
  DriverList(r, folder, "ROOT\\LEGACY_TABCLASSLIST\\0000", SPDIT_CLASSDRIVER);
}

void CompatibleDriverList(Recorder& r, const std::string& folder) {
  DriverList(r, folder, "ROOT\\LEGACY_TABCOMPATLIST\\0000", SPDIT_COMPATDRIVER);
}

void Properties(Recorder& r, const std::string&) {
  HDEVINFO set = DisplaySet();
  SP_DEVINFO_DATA record;
  if (Create(r, set, "ROOT\\LEGACY_TABPROPERTY\\0000", &record)) {
    // "Table Display Device" with its NUL: 21 bytes.
    ReadProperty(r, set, &record, SPDRP_DEVICEDESC, "description-small", 4);
    // Exactly the text and its NUL, the smallest size that can succeed; the call before it offers
    // 4 bytes.
    ReadProperty(r, set, &record, SPDRP_DEVICEDESC, "description-exact", 21);
    ReadProperty(r, set, &record, SPDRP_DEVICEDESC, "description-larger", 128);
    // Has to come before the write below, while the new device has no service.
    ReadProperty(r, set, &record, SPDRP_SERVICE, "service-none", 128);
    const char service[] = "tabsvc";
    BOOL written = Keep(r, [&] {
      return SetupDiSetDeviceRegistryPropertyA(
          set, &record, SPDRP_SERVICE, reinterpret_cast<const BYTE*>(service), sizeof service);
    });
    r.Call("service-write", written);
    ReadProperty(r, set, &record, SPDRP_SERVICE, "service-small", 3);
    // sizeof counts the NUL: six letters make 7 bytes, the same number that was written, after a
    // try with 3.
    ReadProperty(r, set, &record, SPDRP_SERVICE, "service-exact", sizeof service);
    ReadProperty(r, set, &record, SPDRP_SERVICE, "service-larger", 128);
  }
  SetupDiDestroyDeviceInfoList(set);
}

void DeviceStatus(Recorder& r, const std::string&) {
  HDEVINFO set = DisplaySet();
  SP_DEVINFO_DATA record;
  if (Create(r, set, "ROOT\\LEGACY_TABSTATUS\\0000", &record)) {
    r.Call("status-created", 1, StatusOf(record.DevInst));
    // Asked again on the same device node, so the two records differ by the registration alone.
    // Without a successful registration the second is left out.
    if (Register(r, set, &record)) r.Call("status-registered", 1, StatusOf(record.DevInst));
  }
  SetupDiDestroyDeviceInfoList(set);
}

void InfSections(Recorder& r, const std::string& folder) {
  std::string path = folder + "tabdrv.inf";
  // SetupOpenInfFile reports failure with INVALID_HANDLE_VALUE, not null, which is why the checks
  // compare with that.
  HINF missing = Keep(r, [&] {
    return SetupOpenInfFileA((folder + "missing.inf").c_str(), nullptr, INF_STYLE_WIN4, nullptr);
  });
  r.Handle("open-missing", missing != INVALID_HANDLE_VALUE);
  if (missing != INVALID_HANDLE_VALUE) SetupCloseInfFile(missing);
  HINF inf =
      Keep(r, [&] { return SetupOpenInfFileA(path.c_str(), nullptr, INF_STYLE_WIN4, nullptr); });
  r.Handle("open", inf != INVALID_HANDLE_VALUE);
  if (inf == INVALID_HANDLE_VALUE) return;
  // The call takes the section name literally and adds no suffix. [tabdrv] has no AddService line,
  // that is in [tabdrv.Services], so the two names are tried in turn.
  BOOL services = Keep(r, [&] {
    return SetupInstallServicesFromInfSectionA(inf, "tabdrv", SPSVCINST_ASSOCSERVICE);
  });
  r.Call("services-install-section", services);
  services = Keep(r, [&] {
    return SetupInstallServicesFromInfSectionA(inf, "tabdrv.Services", SPSVCINST_ASSOCSERVICE);
  });
  const std::string serviceKey = "SYSTEM\\CurrentControlSet\\Services\\tabsvc";
  // Read back from the registry whatever the result was. From kInf, ServiceType = 1 arrives as
  // Type, StartType = 3 as Start, ErrorControl = 0 under its own name and LoadOrderGroup = Video
  // as Group.
  r.Call("services-section", services,
         "type=" + TableReadValue(serviceKey, "Type") +
             " start=" + TableReadValue(serviceKey, "Start") +
             " error=" + TableReadValue(serviceKey, "ErrorControl") +
             " group=" + TableReadValue(serviceKey, "Group") +
             " image=" + BelowWindows(TableReadValue(serviceKey, "ImagePath")));
  BOOL noSection = Keep(r, [&] {
    return SetupInstallServicesFromInfSectionA(inf, "nosuchsection", SPSVCINST_ASSOCSERVICE);
  });
  r.Call("services-missing-section", noSection);

  HKEY key = nullptr;
  DWORD disposition = 0;
  // The class parameter is a pointer to non-const char, so a string literal cannot be passed.
  char noClass[] = "";
  // Opens the key if an earlier run left it. If it cannot be had, the two settings records are
  // missing from the row.
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, kSettingsKey, 0, noClass, REG_OPTION_NON_VOLATILE,
                      KEY_ALL_ACCESS, nullptr, &key, &disposition) == ERROR_SUCCESS) {
    // Only INI and registry lines are asked for, so no files are copied and the null message
    // handler suffices. The key passed is the HKR of the section: TableText becomes "table" and
    // TableNumber 42.
    BOOL applied = Keep(r, [&] {
      return SetupInstallFromInfSectionA(nullptr, inf, "tabdrv.SoftwareSettings",
                                         SPINST_INIFILES | SPINST_REGISTRY, key, folder.c_str(), 0,
                                         nullptr, nullptr, nullptr, nullptr);
    });
    r.Call("settings", applied,
           "text=" + TableReadValue(kSettingsKey, "TableText") +
               " number=" + TableReadValue(kSettingsKey, "TableNumber"));
    // No values are read back here, because those of the call before still stand under the key.
    BOOL noSettings = Keep(r, [&] {
      return SetupInstallFromInfSectionA(nullptr, inf, "tabdrv.NoSuchSettings",
                                         SPINST_INIFILES | SPINST_REGISTRY, key, folder.c_str(), 0,
                                         nullptr, nullptr, nullptr, nullptr);
    });
    r.Call("settings-missing-section", noSettings);
    RegCloseKey(key);
  }
  SetupCloseInfFile(inf);
}

// What the driver path asks of the device installer that Wine does not do:
// the default driver selection of the set.
void SelectDeviceDefault(Recorder& r, const std::string&) {
  HDEVINFO set = DisplaySet();
  // With no device given, the request concerns the set as a whole. The set's install parameters
  // are left as they were created.
  BOOL selected =
      Keep(r, [&] { return SetupDiCallClassInstaller(DIF_SELECTDEVICE, set, nullptr); });
  r.Call("select", selected);
  SetupDiDestroyDeviceInfoList(set);
}

// Disabling a device in all hardware profiles, as the walk over the display
// devices does.
void ChangeState(Recorder& r, const std::string&) {
  HDEVINFO set = DisplaySet();
  SP_DEVINFO_DATA record;
  // The conditions run in order, so registration is tried only on a created device and the change
  // only on a registered one.
  if (Create(r, set, "ROOT\\LEGACY_TABSTATE\\0000", &record) && Register(r, set, &record)) {
    SP_PROPCHANGE_PARAMS change = GlobalDisableRequest();
    // The request has to be attached before SetupDiChangeState, which takes its action from there.
    // The pointer goes to the header, but the size is that of the whole structure, so the members
    // behind the header are handed over too.
    BOOL attached = Keep(r, [&] {
      return SetupDiSetClassInstallParamsA(set, &record, &change.ClassInstallHeader, sizeof change);
    });
    r.Call("attach", attached);
    BOOL changed = Keep(r, [&] { return SetupDiChangeState(set, &record); });
    r.Call("change", changed);
  }
  SetupDiDestroyDeviceInfoList(set);
}

// The set's own class driver list (no device), as an answered driver choice
// reads it: built from the set's DriverPath (the folder, or with
// DI_ENUMSINGLEINF the one INF file), enumerated to its end, a record of it
// selected as the set's driver, the selection reset.
void SetDriverList(Recorder& r, const std::string& driverPath, DWORD flags) {
  HDEVINFO set = DisplaySet();
  // Precedes the build for the same reason as in DriverList: the list is made from the DriverPath
  // and flags in force at that moment.
  WriteSetParams(r, set, driverPath, flags);
  BOOL built = Keep(r, [&] { return SetupDiBuildDriverInfoList(set, nullptr, SPDIT_CLASSDRIVER); });
  r.Call("build", built);
  // Compatible drivers are matched against a device's IDs, and here there is no device. The record
  // shows the answer to that request; the rows after it go on with the class list.
  BOOL compatible =
      Keep(r, [&] { return SetupDiBuildDriverInfoList(set, nullptr, SPDIT_COMPATDRIVER); });
  r.Call("build-compatible", compatible);

  SP_DRVINFO_DATA_V1_A driver;
  std::memset(&driver, 0, sizeof driver);
  driver.cbSize = sizeof driver;
  auto* asDriver = reinterpret_cast<PSP_DRVINFO_DATA_A>(&driver);
  BOOL listed =
      Keep(r, [&] { return SetupDiEnumDriverInfoA(set, nullptr, SPDIT_CLASSDRIVER, 0, asDriver); });
  r.Call("enum-0", listed,
         listed ? "type=" + std::to_string(driver.DriverType) + " description=" +
                      driver.Description + " mfg=" + driver.MfgName +
                      " provider=" + driver.ProviderName
                : "");
  SP_DRVINFO_DATA_V1_A other = driver;
  auto* asOther = reinterpret_cast<PSP_DRVINFO_DATA_A>(&other);
  BOOL more =
      Keep(r, [&] { return SetupDiEnumDriverInfoA(set, nullptr, SPDIT_CLASSDRIVER, 1, asOther); });
  r.Call("enum-1", more);
  // One byte short on purpose. Index 0 is asked for again, so where enum-0 succeeded a refusal
  // here comes from the size and not from the end of the list.
  other.cbSize = sizeof other - 1;
  BOOL small =
      Keep(r, [&] { return SetupDiEnumDriverInfoA(set, nullptr, SPDIT_CLASSDRIVER, 0, asOther); });
  r.Call("enum-wrong-size", small);
  // Without a listed entry, driver is not a record of the list, so neither its details nor its
  // selection can be asked for.
  if (listed) {
    ReadDetails(r, set, nullptr, &driver, "details", sizeof(SP_DRVINFO_DETAIL_DATA_A) + 512);
    BOOL chosen = Keep(r, [&] { return SetupDiSetSelectedDriverA(set, nullptr, asDriver); });
    r.Call("select", chosen);
  }
  // A fresh structure, so that the description recorded is the one the installer reports and not
  // the one enumerated above.
  SP_DRVINFO_DATA_V1_A selected;
  std::memset(&selected, 0, sizeof selected);
  selected.cbSize = sizeof selected;
  auto* asSelected = reinterpret_cast<PSP_DRVINFO_DATA_A>(&selected);
  BOOL ofSet = Keep(r, [&] { return SetupDiGetSelectedDriverA(set, nullptr, asSelected); });
  r.Call("selected", ofSet, ofSet ? std::string("description=") + selected.Description : "");
  // A null driver clears the selection instead of making one; the query after it shows whether the
  // set still reports a driver.
  BOOL reset = Keep(r, [&] { return SetupDiSetSelectedDriverA(set, nullptr, nullptr); });
  r.Call("reset", reset);
  BOOL none = Keep(r, [&] { return SetupDiGetSelectedDriverA(set, nullptr, asSelected); });
  r.Call("selected-after-reset", none);
  SetupDiDestroyDeviceInfoList(set);
}

// Without extra flags DriverPath is taken as a folder to search for INFs.
void SetDriverListOfFolder(Recorder& r, const std::string& folder) {
  SetDriverList(r, folder, 0);
}

// Here DriverPath names the file itself, which DI_ENUMSINGLEINF requires. The plain concatenation
// relies on the folder ending in a backslash.
void SetDriverListOfOneInf(Recorder& r, const std::string& folder) {
  SetDriverList(r, folder + "tabdrv.inf", DI_ENUMSINGLEINF);
}

// The function is a plain pointer, so a row keeps no state between runs. It gets its recorder and
// the table's folder, which several rows ignore.
struct Row {
  const char* name;
  void (*run)(Recorder&, const std::string&);
};

// The rows run and are recorded in this order. The names open their records and occur in
// KnownWineDifferences, often with the space that follows, as in "set-driver-list ", so a renamed
// row has to be renamed there too.
const Row kRows[] = {
    {"class-lookup", ClassLookup},
    {"present-devices", PresentDevices},
    {"set-install-params", SetInstallParams},
    {"create-device", CreateDevice},
    {"register-twice", RegisterTwice},
    {"selected-device", SelectedDevice},
    {"class-driver-list", ClassDriverList},
    {"compatible-driver-list", CompatibleDriverList},
    {"set-driver-list", SetDriverListOfFolder},
    {"set-single-inf", SetDriverListOfOneInf},
    {"properties", Properties},
    {"device-status", DeviceStatus},
    {"inf-sections", InfSections},
    {"select-device-default", SelectDeviceDefault},
    {"change-state", ChangeState},
};

}  // namespace

// The folder must exist and end in a backslash, since file names are appended to it directly. The
// INF is written first because the driver list and INF rows read it from there.
TableRecords RunDeviceInstallerTable(const std::string& folder) {
  TableWriteFile(folder + "tabdrv.inf", kInf);
  TableRecords records;
  for (const Row& row : kRows) {
    // A new recorder for each row, so neither the last error nor a raised flag carries over from
    // the row before.
    Recorder recorder{&records, row.name};
    row.run(recorder, folder);
  }
  return records;
}

// The list is a static built at the first call, so the reference, and the pointers
// KnownWineDifferenceOf returns into it, stay valid afterwards.
const std::vector<KnownWineDifference>& KnownWineDifferences() {
  // The first that a record holds is the one it falls under.
  static const std::vector<KnownWineDifference> differences = {
      {"selected-of-set:",
       "SetupDiGetSelectedDriver: with no device it \"retrieves the selected driver for the "
       "global class driver list\"; with none selected that is ERROR_NO_DRIVER_SELECTED, Wine "
       "refuses the null device with ERROR_INVALID_PARAMETER.",
       true},
      {"status-created:",
       "CM_Get_DevNode_Status, pulStatus: \"Address of a location to receive status bit flags.\" "
       "Wine returns CR_SUCCESS and leaves it as it was for a device not registered yet; the "
       "double answers CR_NO_SUCH_DEVINST there, as for a device node that is not present, where "
       "the completion reports the device not started.",
       false},
      {"status=unwritten",
       "CM_Get_DevNode_Status, pulStatus: \"Address of a location to receive status bit flags.\" "
       "Wine returns CR_SUCCESS and leaves the location as it was.",
       true},
      {"set-install-params ",
       "SetupDiGetDeviceInstallParams: \"If this parameter is NULL, the function retrieves the "
       "global device installation parameters that are associated with DeviceInfoSet.\" "
       "SetupDiSetDeviceInstallParams: \"If this parameter is NULL, SetupDiSetDeviceInstallParams "
       "sets the installation parameters that are associated with the global class driver list "
       "for DeviceInfoSet.\"",
       true},
      {"select-device-default ",
       "SetupDiSelectDevice: \"The SetupDiSelectDevice function is the default handler for the "
       "DIF_SELECTDEVICE request.\" ... \"If this parameter is NULL, SetupDiSelectDevice sets the "
       "selected driver in the global class driver list for DeviceInfoSet.\"",
       true},
      {"class-driver-list ",
       "SetupDiBuildDriverInfoList, DriverType: \"SPDIT_CLASSDRIVER: Build a list of class "
       "drivers.\" Wine answers ERROR_CALL_NOT_IMPLEMENTED, so nothing of the list follows.",
       false},
      {"set-driver-list ",
       "SetupDiBuildDriverInfoList: \"If this parameter is NULL, the list is associated with the "
       "global class driver list for DeviceInfoSet.\" SetupDiEnumDriverInfo: \"If this "
       "parameter is NULL, SetupDiEnumDriverInfo enumerates the global class driver list\", "
       "ERROR_NO_MORE_ITEMS past its end, ERROR_INVALID_USER_BUFFER for a wrong cbSize. "
       "SetupDiSetSelectedDriver: \"If this parameter is NULL, SetupDiSetSelectedDriver sets, or "
       "resets, the selected class driver for DeviceInfoSet.\" Wine has no install parameters "
       "for the set, answers ERROR_CALL_NOT_IMPLEMENTED for the list, and its "
       "SetupDiSetSelectedDriverA raises.",
       true},
      {"set-single-inf ",
       "DI_ENUMSINGLEINF: DriverPath is the path of a single INF file to build the list from. "
       "Wine has no class driver list for the set at all (as in set-driver-list).",
       true},
      {"compatible-driver-list select",
       "SetupDiSetSelectedDriver: \"sets, or resets, the selected driver for a device "
       "information element\"; Wine's ANSI entry is not implemented and raises an exception, so "
       "no driver is selected afterwards.",
       false},
      {"change-state attach:",
       "SetupDiSetClassInstallParams \"sets or clears class install parameters for a device "
       "information set or a particular device information element\"; Wine returns FALSE "
       "without setting a last error.",
       true},
      {"change-state change:",
       "SetupDiChangeState: \"the default handler for the DIF_PROPERTYCHANGE installation "
       "request\"; Wine's entry is not implemented and raises an exception.",
       true},
  };
  return differences;
}

// The text may stand anywhere in the record, in the row's name, the call or the fields. Null means
// that no known difference applies.
const KnownWineDifference* KnownWineDifferenceOf(const std::string& record) {
  for (const KnownWineDifference& difference : KnownWineDifferences())
    if (record.find(difference.record) != std::string::npos) return &difference;
  return nullptr;
}
