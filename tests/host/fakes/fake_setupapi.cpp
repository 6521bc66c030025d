// The device installer as a test double. A device tree outlives the sets;
// a set holds elements that name devices of the tree or devices created in
// it, each with its own install parameters, driver list and class-install
// parameters. Driver lists come from the INF files in the folder that the
// install parameters' DriverPath names, read through the profile double.
#include "tests/host/fakes/fake_setupapi.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "tests/host/fakes/call_log.h"
#include "tests/host/fakes/driver_details.h"
#include "tests/host/fakes/fake_error.h"
#include "tests/host/fakes/fake_kernel.h"
#include "tests/host/fakes/fake_profile.h"
#include "tests/host/fakes/fake_registry.h"
#include "tests/host/fakes/fake_text.h"

// Plays the device installer over three lists: devices, sets and opened INF files. A set handle
// leads to a Set, a device record leads to one of its Elements, and the element leads by index to
// a Device that sets can share. The usual path makes a set, gives it a DriverPath, fills and
// selects from its driver list, creates or opens a device that inherits both, then registers and
// installs it. Calls log themselves first, then meet any scripted failure, then check their
// arguments. The FakeSetup functions script outcomes and read back the state.
const GUID kFakeDisplayClass = {
    0x4D36E968, 0xE325, 0x11CE, {0xBF, 0xC1, 0x08, 0x00, 0x2B, 0xE1, 0x03, 0x18}};

namespace {

// Errors of the device installer that only the double reports.
constexpr DWORD kWrongInfStyle = 0xE0000100;
constexpr DWORD kSectionNotFound = 0xE0000101;
constexpr DWORD kClassMismatch = 0xE0000201;
constexpr DWORD kInvalidDevinstName = 0xE0000205;
constexpr DWORD kNoClassInstallParams = 0xE0000215;
// A configuration manager result: it is returned to the caller directly and does not go through
// the last error as the codes above do.
constexpr CONFIGRET kNoSuchDevinst = 0x0000000D;
constexpr ULONG kProblemDisabled = 0x16;

// One model line of an INF. The INF path and section name are kept because InstallDevice goes back
// to the file for the services section.
struct Driver {
  std::string infPath;
  std::string description;
  std::string manufacturer;
  std::string provider;
  std::string section;
  std::vector<std::string> hardwareIds;
};

// The position in devices, plus one, is the device's DevInst. Entries are therefore marked as
// removed and not erased, since erasing one would shift the numbers of those after it.
struct Device {
  std::string instanceId;
  GUID classGuid;
  std::string service;
  std::string description;
  ULONG status = 0;
  ULONG problem = 0;
  bool present = false;
  bool registered = false;  // in the tree; otherwise only in the set that made it
  bool removed = false;
  std::string installedDriver;
  std::vector<std::string> hardwareIds;
};

// Refers to its device by index because devices can grow and move its items. The driver list is
// the element's own copy, so rebuilding the set's list later does not change it.
struct Element {
  size_t device;
  SP_DEVINSTALL_PARAMS_A params;
  std::vector<Driver> drivers;
  // Position in drivers counted from 0, with -1 for none. Driver records carry the same position
  // counted from 1.
  int selectedDriver = -1;
  // Tells whether propChange holds parameters; SetupDiChangeState refuses to work without them.
  bool hasPropChange = false;
  SP_PROPCHANGE_PARAMS propChange;
};

// A destroyed set stays in the list with alive cleared, so the handles of later sets keep their
// numbers and the old handle stops working.
struct Set {
  bool alive = true;
  GUID classGuid;
  HWND owner;
  SP_DEVINSTALL_PARAMS_A params;
  std::vector<Element> elements;
  std::vector<Driver> drivers;
  int selectedDriver = -1;
  int selectedDevice = -1;
};

struct Inf {
  std::string path;
  bool alive;
};

// An occurrence of 0 fails each call of that name; n fails only the n-th one.
struct Failure {
  DWORD error;
  int occurrence;
};

std::vector<Device> devices;
std::vector<Set> sets;
std::vector<Inf> infs;
std::map<std::string, Failure> failures;
// Calls per function name since the last reset, successful ones included, so an occurrence counts
// from there and not from the moment the failure was set.
std::map<std::string, int> callCounts;
std::vector<FakeSelection> selections;
std::vector<FakeStateChange> stateChanges;
std::string chosenDriver;
bool cancelSelection = false;
DWORD cancelError = ERROR_CANCELLED;
DWORD classCount = 1;
BOOL selectedDriverResult = TRUE;
bool omitInfName = false;
DWORD registerError = 0;
ULONG installedStatus = DN_STARTED;
DWORD presetFlags = 0;
DWORD presetFlagsEx = 0;

// Puts back each variable above to its initial value. A new scripted value has to be added here
// too, or it would outlive the reset.
FakeResetHook reset([] {
  devices.clear();
  sets.clear();
  infs.clear();
  failures.clear();
  callCounts.clear();
  selections.clear();
  stateChanges.clear();
  chosenDriver.clear();
  cancelSelection = false;
  cancelError = ERROR_CANCELLED;
  classCount = 1;
  selectedDriverResult = TRUE;
  omitInfName = false;
  registerError = 0;
  installedStatus = DN_STARTED;
  presetFlags = 0;
  presetFlagsEx = 0;
});

bool SameText(const std::string& a, const std::string& b) { return AsciiUpper(a) == AsciiUpper(b); }

// Whether the call is to fail now; sets the last error when it is.
bool Fails(const char* call, DWORD* error = nullptr) {
  // Counted before the lookup, so calls that pass count as well. With occurrence 2 the first call
  // passes, the second fails and the third passes again.
  int count = ++callCounts[call];
  auto found = failures.find(call);
  if (found == failures.end()) return false;
  if (found->second.occurrence != 0 && found->second.occurrence != count) return false;
  FakeSetLastError(found->second.error);
  // For CM_Get_DevNode_Status, which returns its error code.
  if (error) *error = found->second.error;
  return true;
}

// Returns FALSE so that a BOOL function can fail in one statement. Functions that return a handle
// call it for the last error and return INVALID_HANDLE_VALUE themselves.
BOOL Fail(DWORD error) {
  FakeSetLastError(error);
  return FALSE;
}

// The form has 38 characters, 32 digits, 4 dashes and 2 braces, so it fits the buffer with its
// NUL. ReadInfDrivers compares the same form with an INF's ClassGUID entry, so its layout matters
// beyond the log.
std::string GuidText(const GUID* guid) {
  if (guid == nullptr) return "<null>";
  char text[40];
  (void)std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                      guid->Data1, guid->Data2, guid->Data3, guid->Data4[0], guid->Data4[1],
                      guid->Data4[2], guid->Data4[3], guid->Data4[4], guid->Data4[5],
                      guid->Data4[6], guid->Data4[7]);
  return text;
}

bool SameGuid(const GUID& a, const GUID& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

std::string HwndText(HWND window) { return ArgHex(reinterpret_cast<uintptr_t>(window)); }

// Set and INF handles start from different bases, so one kind passed in place of the other falls
// outside the range and is not found.
constexpr uintptr_t kSetBase = 0x5E700000;
constexpr uintptr_t kInfBase = 0x1F000000;

// Handles count from just above their base: the n-th set or INF made.
template <class Item>
Item* FromHandle(std::vector<Item>& items, const void* handle, uintptr_t base) {
  // A handle of base + 3 is items[2]. Null and INVALID_HANDLE_VALUE fall outside the range, and a
  // closed item gives null too. The pointer returned holds only until the list grows.
  uintptr_t value = reinterpret_cast<uintptr_t>(handle);
  if (value <= base || value > base + items.size()) return nullptr;
  Item* item = &items[value - base - 1];
  return item->alive ? item : nullptr;
}

Set* FindSet(HDEVINFO handle) { return FromHandle(sets, handle, kSetBase); }

// Does not look at alive, so a call on a destroyed set is still logged under that set's number.
std::string SetText(HDEVINFO handle) {
  if (handle == nullptr) return "<null>";
  uintptr_t value = reinterpret_cast<uintptr_t>(handle);
  if (value <= kSetBase || value > kSetBase + sets.size()) return "<invalid>";
  return "set" + std::to_string(value - kSetBase);
}

// The element a device record names: filled by this double for this set.
Element* FindElement(Set* set, PSP_DEVINFO_DATA record) {
  // The caller has to fill in cbSize before each use of a record, as the check on it comes first.
  if (set == nullptr || record == nullptr || record->cbSize != sizeof(SP_DEVINFO_DATA))
    return nullptr;
  if (record->Reserved == 0 || record->Reserved > set->elements.size()) return nullptr;
  Element* element = &set->elements[record->Reserved - 1];
  // Reserved picks the element and DevInst must agree with it. A record with Reserved 2 and
  // DevInst 5 needs elements[1] to refer to devices[4]; a record filled from another set usually
  // fails here.
  return record->DevInst == element->device + 1 ? element : nullptr;
}

// The start of a call on one device of a set: the scripted failure, then
// the set and the element the record names. Null, with the last error set,
// when the call fails there.
Element* DeviceOfSet(const char* call, HDEVINFO handle, PSP_DEVINFO_DATA record,
                     Set** set = nullptr) {
  // The scripted failure comes before the handle check, so the call is counted even with a bad
  // handle. A caller that uses this function must not call Fails itself, or one call would count
  // twice.
  if (Fails(call)) return nullptr;
  Set* found = FindSet(handle);
  if (found == nullptr) {
    FakeSetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  Element* element = FindElement(found, record);
  if (element == nullptr) {
    FakeSetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (set) *set = found;
  return element;
}

// Runs for the log before the arguments are checked, so it has to cope with a bad handle, a null
// record or a record that was not filled.
std::string DeviceText(HDEVINFO handle, PSP_DEVINFO_DATA record) {
  if (record == nullptr) return "<null>";
  Element* element = FindElement(FindSet(handle), record);
  return element ? devices[element->device].instanceId : std::string("<unnamed>");
}

// Leaves cbSize alone, which the callers have checked. Both numbers are one above their index, so
// a zeroed record names no element.
void FillRecord(const Set& set, size_t index, PSP_DEVINFO_DATA record) {
  const Device& device = devices[set.elements[index].device];
  record->ClassGuid = device.classGuid;
  record->DevInst = static_cast<DEVINST>(set.elements[index].device + 1);
  record->Reserved = index + 1;
}

// Zeroing leaves DriverPath empty. The preset flags are read when a set or element is made, so a
// preset does not reach those that exist already.
SP_DEVINSTALL_PARAMS_A FreshParams(HWND owner) {
  SP_DEVINSTALL_PARAMS_A params;
  std::memset(&params, 0, sizeof params);
  params.cbSize = sizeof params;
  params.Flags = presetFlags;
  params.FlagsEx = presetFlagsEx;
  params.hwndParent = owner;
  return params;
}

// Adds a device of the tree to the set, inheriting the set's class drivers
// and selected driver when asked to.
size_t AddElement(Set* set, size_t device, HWND owner, bool inherit) {
  Element element;
  element.device = device;
  element.params = FreshParams(owner);
  // Copies the list together with the selection, since the selection is an index into that list. A
  // set whose driver is chosen after this point does not pass the choice on.
  if (inherit) {
    element.drivers = set->drivers;
    element.selectedDriver = set->selectedDriver;
  }
  std::memset(&element.propChange, 0, sizeof element.propChange);
  // Can move the set's elements, so a pointer to an Element must not be kept across this call.
  set->elements.push_back(element);
  return set->elements.size() - 1;
}

// Takes off one pair of quotes; a single quote character alone is left as it is.
std::string Unquote(const std::string& text) {
  if (text.size() >= 2 && text[0] == '"' && text.back() == '"')
    return text.substr(1, text.size() - 2);
  return text;
}

// Cuts at commas first, then trims and unquotes each piece. The result has at least one field even
// for an empty text, which is why callers may take element 0 unchecked. A value of "A, ,B" gives
// "A", "" and "B".
std::vector<std::string> Fields(const std::string& value) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (;;) {
    size_t comma = value.find(',', start);
    std::string field = value.substr(start, comma == std::string::npos ? comma : comma - start);
    size_t first = field.find_first_not_of(" \t");
    size_t last = field.find_last_not_of(" \t");
    fields.push_back(first == std::string::npos ? ""
                                                : Unquote(field.substr(first, last - first + 1)));
    // A value that ends in a comma goes round once more and yields a last empty field.
    if (comma == std::string::npos) return fields;
    start = comma + 1;
  }
}

using Entries = std::vector<std::pair<std::string, std::string>>;

// The first match wins, and a missing key looks the same as an empty value. Where each of several
// lines with one key counts, the callers walk the entries themselves.
std::string EntryValue(const Entries& entries, const std::string& key) {
  for (const auto& entry : entries)
    if (SameText(entry.first, key)) return Unquote(entry.second);
  return "";
}

// The display drivers an INF offers: each model line of each manufacturer.
void ReadInfDrivers(const std::string& path, std::vector<Driver>* drivers) {
  Entries version, strings, manufacturers;
  if (!FakeProfileSection(path, "Version", &version)) return;
  // Either the class name or the class GUID is enough to make it a display INF; any other INF adds
  // no drivers.
  if (!SameText(EntryValue(version, "Class"), "Display") &&
      !SameText(EntryValue(version, "ClassGUID"), GuidText(&kFakeDisplayClass)))
    return;
  // The result is not needed: without [Strings] the list stays empty and a %name% resolves to
  // itself.
  FakeProfileSection(path, "Strings", &strings);
  auto resolve = [&](const std::string& text) {
    // The length test asks for at least one character between the percent signs. An unknown or
    // empty name returns the text with its signs still on.
    if (text.size() > 2 && text[0] == '%' && text.back() == '%') {
      std::string value = EntryValue(strings, text.substr(1, text.size() - 2));
      if (!value.empty()) return value;
    }
    return text;
  };
  std::string provider = resolve(EntryValue(version, "Provider"));
  if (!FakeProfileSection(path, "Manufacturer", &manufacturers)) return;
  for (const auto& [manufacturer, modelsValue] : manufacturers) {
    Entries models;
    // Only the first field of the manufacturer's value names the models section; "Acme=Models,NT"
    // reads [Models]. A missing section skips this manufacturer and not the whole INF.
    if (!FakeProfileSection(path, Fields(modelsValue)[0], &models)) continue;
    for (const auto& [description, modelValue] : models) {
      std::vector<std::string> fields = Fields(modelValue);
      // A line "Card=Card_Inst,ID1,ID2" gives the description "Card", the section "Card_Inst" and
      // two hardware IDs. Taking begin() + 1 is valid because Fields returns at least one item; a
      // line without IDs gets an empty list.
      Driver driver{path,
                    resolve(Unquote(description)),
                    resolve(Unquote(manufacturer)),
                    provider,
                    fields[0],
                    std::vector<std::string>(fields.begin() + 1, fields.end())};
      drivers->push_back(driver);
    }
  }
}

// The drivers of the INF files in the folder of DriverPath.
// The drivers of the INF files in the set's DriverPath, or of DriverPath
// itself with DI_ENUMSINGLEINF.
std::vector<Driver> DriversInDriverPath(const Set& set) {
  std::vector<Driver> drivers;
  // With this flag DriverPath holds the path of one INF file and not of a folder. Driver indexes
  // follow the order in which files and lines are read here.
  if ((set.params.Flags & DI_ENUMSINGLEINF) != 0) {
    ReadInfDrivers(set.params.DriverPath, &drivers);
    return drivers;
  }
  for (const std::string& path : FakeProfileInfFilesIn(set.params.DriverPath))
    ReadInfDrivers(path, &drivers);
  return drivers;
}

// A caller may use either form of the record. It must set cbSize first, and any other size makes
// the calls answer ERROR_INVALID_USER_BUFFER.
bool DriverRecordSize(PSP_DRVINFO_DATA_A record) {
  return record != nullptr && (record->cbSize == sizeof(SP_DRVINFO_DATA_V1_A) ||
                               record->cbSize == sizeof(SP_DRVINFO_DATA_V2_A));
}

// The user's choice among the drivers found in the folder of DriverPath.
BOOL SelectDevice(Set* set) {
  std::vector<Driver> drivers = DriversInDriverPath(*set);
  FakeSelection shown{set->params.DriverPath, set->params.Flags, set->params.hwndParent, {}};
  for (const Driver& driver : drivers) shown.drivers.push_back(driver.description);
  // The window is recorded and the list stored before the cancel check, so a cancelled selection
  // still shows up in FakeSetupSelections and the set keeps its drivers.
  selections.push_back(shown);
  set->drivers = drivers;
  if (cancelSelection) return Fail(cancelError);
  for (size_t i = 0; i < drivers.size(); ++i) {
    // With no chosen description the first driver is taken. The comparison is exact, case
    // included.
    if (chosenDriver.empty() || drivers[i].description == chosenDriver) {
      set->selectedDriver = static_cast<int>(i);
      return TRUE;
    }
  }
  // Reached when the list is empty or holds no driver of the chosen description; it looks like a
  // user who cancelled. The set's earlier selection is left as it was.
  return Fail(ERROR_CANCELLED);
}

// Installs the element's selected driver: the device takes the driver's
// service (the first field of "AddService" in its services section) and
// starts with the status the test set.
BOOL InstallDevice(Element* element) {
  // Reads the element's selection, not the set's. A driver picked with DIF_SELECTDEVICE gets here
  // by inheritance when the element is made, or through SetupDiSetSelectedDriverA.
  if (element->selectedDriver < 0) return Fail(ERROR_NO_DRIVER_SELECTED);
  const Driver& driver = element->drivers[static_cast<size_t>(element->selectedDriver)];
  Device& device = devices[element->device];
  Entries services;
  // For the section "Card_Inst" this reads [Card_Inst.Services]. Without that section or its
  // AddService entry the device keeps the service it had. No registry key is written here.
  if (FakeProfileSection(driver.infPath, driver.section + ".Services", &services)) {
    std::string addService = EntryValue(services, "AddService");
    if (!addService.empty()) device.service = Fields(addService)[0];
  }
  device.installedDriver = driver.description;
  // Replaces the whole status, while SetupDiChangeState only touches DN_STARTED. Presence is left
  // alone, so a device not yet registered still has no status to query.
  device.status = installedStatus;
  device.problem = 0;
  return TRUE;
}

// A device instance ID is made of the characters above the space and below
// DEL, without ",", shorter than MAX_DEVICE_ID_LEN.
bool ValidInstanceId(const char* id) {
  size_t length = std::strlen(id);
  if (length == 0 || length >= MAX_DEVICE_ID_LEN) return false;
  for (size_t i = 0; i < length; ++i) {
    unsigned char c = static_cast<unsigned char>(id[i]);
    if (c <= 0x20 || c >= 0x7F || c == ',') return false;
  }
  return true;
}

// Removed devices are passed over, so their ID can be used again. Creation and FakeSetupFindDevice
// also look at unregistered devices; SetupDiOpenDeviceInfoA asks for registered ones only.
int FindDevice(const std::string& instanceId, bool registeredOnly) {
  for (size_t i = 0; i < devices.size(); ++i) {
    if (!devices[i].removed && (devices[i].registered || !registeredOnly) &&
        SameText(devices[i].instanceId, instanceId))
      return static_cast<int>(i);
  }
  return -1;
}

Inf* FindInf(HINF handle) { return FromHandle(infs, handle, kInfBase); }

// A closed INF reads as "<invalid>". INVALID_HANDLE_VALUE has its own text because it is what a
// failed SetupOpenInfFileA returns, so the log shows when a caller goes on with it.
std::string InfText(HINF handle) {
  Inf* inf = FindInf(handle);
  if (inf) return inf->path;
  return handle == INVALID_HANDLE_VALUE ? "<invalid-handle-value>" : "<invalid>";
}

// The install parameters of the set itself (no device), or of one device in
// it; null for a device the set does not hold.
// The value of a %name% in the INF's [Strings], or the text itself.
std::string Resolve(const std::string& path, const std::string& text) {
  // Reads [Strings] from the file on each call, for callers that hold only the INF's path. A name
  // without a value gives back the text with its percent signs.
  if (text.size() > 2 && text[0] == '%' && text.back() == '%') {
    Entries strings;
    FakeProfileSection(path, "Strings", &strings);
    std::string value = EntryValue(strings, text.substr(1, text.size() - 2));
    if (!value.empty()) return value;
  }
  return text;
}

// Base 0 lets the prefix decide: "0x10" is 16 and "10" is ten. An empty text or one that is no
// number gives 0.
unsigned long Number(const std::string& text) { return std::strtoul(text.c_str(), nullptr, 0); }

// Cut to 32 bits first, as unsigned long is wider on some hosts. The result is the four bytes in
// the host's order, as a caller of RegSetValueExA would pass them.
std::string DwordBytes(unsigned long number) {
  DWORD value = static_cast<DWORD>(number);
  return std::string(reinterpret_cast<const char*>(&value), sizeof value);
}

// The service key of an "AddService" line (name, flags, service-install
// section): type, start, error control, group and image path, the image's
// %12% standing for the Windows directory's system32\drivers.
void InstallService(const std::string& path, const std::vector<std::string>& fields) {
  if (fields.empty() || fields[0].empty()) return;
  Entries install;
  // Without a third field that names an existing section nothing is written, not even an empty
  // service key.
  if (fields.size() < 3 || !FakeProfileSection(path, fields[2], &install)) return;
  std::string keyPath = "SYSTEM\\CurrentControlSet\\Services\\" + fields[0];
  auto SetValue = [&](const char* name, DWORD type, const std::string& data) {
    FakeRegistryWriteValue(HKEY_LOCAL_MACHINE, keyPath, name, type, data);
  };
  // The first field of an entry, or an empty text when the entry is missing. For the three numbers
  // below that means 0 is written.
  auto first = [&](const char* name) { return Fields(EntryValue(install, name))[0]; };
  SetValue("Type", REG_DWORD, DwordBytes(Number(first("ServiceType"))));
  SetValue("Start", REG_DWORD, DwordBytes(Number(first("StartType"))));
  SetValue("ErrorControl", REG_DWORD, DwordBytes(Number(first("ErrorControl"))));
  std::string group = first("LoadOrderGroup");
  // The NUL is added to the data itself, since the registry double stores bytes as given and
  // REG_SZ data normally includes its terminator. A service without a group gets no Group value.
  if (!group.empty()) SetValue("Group", REG_SZ, group + '\0');
  std::string image = first("ServiceBinary");
  // Tests for the prefix only. "%12%\card.sys" becomes the Windows directory followed by
  // "\system32\drivers\card.sys", since substr(4) drops the four characters of "%12%" and keeps
  // the backslash.
  if (image.rfind("%12%", 0) == 0)
    image = std::string(Kernel().windowsDirectory) + "\\system32\\drivers" + image.substr(4);
  SetValue("ImagePath", REG_SZ, image + '\0');
}

// One AddReg section's lines "root, subkey, name, flags, value"; HKR is the
// key root given, HKLM the machine's. Texts and numbers, as the INFs here use.
void ApplyAddReg(const std::string& path, const std::string& section, HKEY keyRoot) {
  Entries lines;
  if (!FakeProfileSection(path, section, &lines)) return;
  for (const auto& [key, value] : lines) {
    // The profile double splits lines at "=", but an AddReg line is a plain list of fields. A line
    // "HKR,,Mode,,a=b" arrives in two parts and is joined again before it is cut at its commas.
    std::string line = key;
    if (!value.empty()) line.append("=").append(value);
    std::vector<std::string> fields = Fields(line);
    // Short lines are filled up to five fields, so missing flags count as 0 and a missing value as
    // an empty text.
    if (fields.size() < 5) fields.resize(5);
    HKEY root = SameText(fields[0], "HKR")    ? keyRoot
                : SameText(fields[0], "HKLM") ? HKEY_LOCAL_MACHINE
                                              : nullptr;
    // Skips lines for other roots, and HKR lines when the caller gave no key root.
    if (root == nullptr) continue;
    // The flags may be a %name% from [Strings], so they are resolved before they are read as a
    // number.
    unsigned long flags = Number(Resolve(path, fields[3]));
    std::string data = Resolve(path, fields[4]);
    if (flags == 0x00010001) {
      FakeRegistryWriteValue(root, fields[1], fields[2], REG_DWORD, DwordBytes(Number(data)));
    } else if (flags == 0x00010000) {
      // Type 7 is REG_MULTI_SZ. The first NUL ends the single string and the second ends the list.
      FakeRegistryWriteValue(root, fields[1], fields[2], 7, data + '\0' + '\0');
    } else {
      FakeRegistryWriteValue(root, fields[1], fields[2], REG_SZ, data + '\0');
    }
  }
}

// A driver record names the index-th driver of its list (Reserved, counted
// from 1); only the first form's fields, whatever form the record has.
void FillDriverRecord(const Driver& driver, DWORD type, size_t index, PSP_DRVINFO_DATA_A record) {
  // Both forms begin with the same fields, so writing through the first form suits either size.
  // cbSize is not touched, and the texts are cut to their arrays and ended with NUL by snprintf.
  auto* first = reinterpret_cast<SP_DRVINFO_DATA_V1_A*>(record);
  first->DriverType = type;
  // One above the index, so 0 can mean that no driver is named. SetupDiGetDriverInfoDetailA and
  // SelectDriverOf take the one off again.
  first->Reserved = static_cast<ULONG_PTR>(index) + 1;
  (void)std::snprintf(first->Description, sizeof first->Description, "%s",
                      driver.description.c_str());
  (void)std::snprintf(first->MfgName, sizeof first->MfgName, "%s", driver.manufacturer.c_str());
  (void)std::snprintf(first->ProviderName, sizeof first->ProviderName, "%s",
                      driver.provider.c_str());
}

// A null record asks for the set's own parameters. The pointer leads into the set, so writing
// through it changes the stored parameters.
SP_DEVINSTALL_PARAMS_A* InstallParamsOf(Set* set, PSP_DEVINFO_DATA record) {
  if (record == nullptr) return &set->params;
  Element* element = FindElement(set, record);
  return element != nullptr ? &element->params : nullptr;
}

}  // namespace

// Adds a device that is registered from the start. Sets made earlier do not gain it, as they
// collect their devices when they are made. The returned DevInst is the new count, which is the
// index plus one.
DEVINST FakeSetupAddDevice(const std::string& instanceId, const std::string& service, ULONG status,
                           bool present) {
  Device device;
  device.instanceId = instanceId;
  device.classGuid = kFakeDisplayClass;
  device.service = service;
  device.description = "Display device " + instanceId;
  device.status = present ? status : 0;
  device.present = present;
  device.registered = true;
  devices.push_back(device);
  return static_cast<DEVINST>(devices.size());
}

// Also finds a device that was created but not registered yet, which the registered member of the
// result tells. On false the caller's device is left as it was.
bool FakeSetupFindDevice(const std::string& instanceId, FakeDevice* device) {
  int index = FindDevice(instanceId, false);
  if (index < 0) return false;
  const Device& found = devices[static_cast<size_t>(index)];
  *device = FakeDevice{found.instanceId, found.service,    found.description,    found.status,
                       found.present,    found.registered, found.installedDriver};
  return true;
}

// Takes back an earlier FakeSetupCancelSelection; the last of the two calls decides. An empty
// description means the first driver in the list.
void FakeSetupChooseDriver(const std::string& description) {
  chosenDriver = description;
  cancelSelection = false;
}

void FakeSetupCancelSelection(DWORD error) {
  cancelSelection = true;
  cancelError = error;
}

const std::vector<FakeSelection>& FakeSetupSelections() { return selections; }
void FakeSetupSetClassCount(DWORD count) { classCount = count; }
void FakeSetupSetSelectedDriverResult(BOOL result) { selectedDriverResult = result; }
void FakeSetupOmitDetailsInfName() { omitInfName = true; }
void FakeSetupSetRegisterError(DWORD error) { registerError = error; }
void FakeSetupSetInstalledStatus(ULONG status) { installedStatus = status; }

// Affects sets and elements made from now on, to check that a caller keeps flags it finds already
// set.
void FakeSetupPresetInstallFlags(DWORD flags, DWORD flagsEx) {
  presetFlags = flags;
  presetFlagsEx = flagsEx;
}

// Holds one failure per function name; a second one for the same name replaces the first.
void FakeSetupFailCall(const std::string& call, DWORD error, int occurrence) {
  failures[call] = Failure{error, occurrence};
}

const std::vector<FakeStateChange>& FakeSetupStateChanges() { return stateChanges; }

// The set made last, even if it has been destroyed, so a test can look at the parameters after the
// run.
SP_DEVINSTALL_PARAMS_A FakeSetupSetInstallParams() {
  return sets.empty() ? FreshParams(nullptr) : sets.back().params;
}

// Searches only the set made last. A device that is not in it gets fresh parameters, which look
// the same as ones that were not changed.
SP_DEVINSTALL_PARAMS_A FakeSetupDeviceInstallParams(const std::string& instanceId) {
  if (!sets.empty()) {
    for (const Element& element : sets.back().elements)
      if (SameText(devices[element.device].instanceId, instanceId)) return element.params;
  }
  return FreshParams(nullptr);
}

int FakeSetupOpenSets() {
  int open = 0;
  for (const Set& set : sets) open += set.alive ? 1 : 0;
  return open;
}

int FakeSetupOpenInfs() {
  int open = 0;
  for (const Inf& inf : infs) open += inf.alive ? 1 : 0;
  return open;
}

BOOL WINAPI SetupDiClassGuidsFromNameA(PCSTR className, LPGUID guidList, DWORD guidListSize,
                                       PDWORD requiredSize) {
  RecordCall("SetupDiClassGuidsFromNameA",
             {ArgText(className), ArgPtr(guidList), ArgText(guidListSize), ArgPtr(requiredSize)});
  if (Fails("SetupDiClassGuidsFromNameA")) return FALSE;
  // An unknown class name is not an error: the call succeeds with a count of 0.
  DWORD count = className && SameText(className, "Display") ? classCount : 0;
  // Written before the size check, so a caller may ask for the count with size 0, get
  // ERROR_INSUFFICIENT_BUFFER and come back with enough room.
  if (requiredSize) *requiredSize = count;
  if (count > guidListSize) return Fail(ERROR_INSUFFICIENT_BUFFER);
  for (DWORD i = 0; i < count; ++i) {
    guidList[i] = kFakeDisplayClass;
    // Makes the GUIDs differ when a test asks for several; the first stays the display class
    // itself.
    guidList[i].Data1 += i;
  }
  return TRUE;
}

HDEVINFO WINAPI SetupDiGetClassDevsA(const GUID* classGuid, PCSTR enumerator, HWND parent,
                                     DWORD flags) {
  RecordCall("SetupDiGetClassDevsA",
             {GuidText(classGuid), ArgText(enumerator), HwndText(parent), ArgHex(flags)});
  if (Fails("SetupDiGetClassDevsA")) return INVALID_HANDLE_VALUE;
  // A null class is accepted only together with DIGCF_ALLCLASSES.
  if (classGuid == nullptr && (flags & DIGCF_ALLCLASSES) == 0) {
    Fail(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  Set set;
  set.classGuid = classGuid ? *classGuid : GUID{};
  set.owner = parent;
  set.params = FreshParams(parent);
  // The set goes into the list first, and the elements are then added to the stored one. The
  // handle below is the base plus the new count, so the first set is base + 1.
  sets.push_back(set);
  Set& made = sets.back();
  for (size_t i = 0; i < devices.size(); ++i) {
    const Device& device = devices[i];
    // Devices made in another set and not registered yet belong to that set alone, so they are
    // left out here. Without DIGCF_PRESENT absent devices are listed too.
    if (device.removed || !device.registered) continue;
    if (classGuid && !SameGuid(device.classGuid, *classGuid)) continue;
    if ((flags & DIGCF_PRESENT) && !device.present) continue;
    AddElement(&made, i, parent, false);
  }
  return reinterpret_cast<HDEVINFO>(kSetBase + sets.size());
}

BOOL WINAPI SetupDiDestroyDeviceInfoList(HDEVINFO handle) {
  RecordCall("SetupDiDestroyDeviceInfoList", {SetText(handle)});
  Set* set = FindSet(handle);
  if (set == nullptr) return Fail(ERROR_INVALID_HANDLE);
  // Devices made in the set and never registered go with it.
  for (const Element& element : set->elements)
    if (!devices[element.device].registered) devices[element.device].removed = true;
  // The entry itself stays, and with it the parameters that FakeSetupSetInstallParams reads later.
  set->alive = false;
  return TRUE;
}

BOOL WINAPI SetupDiGetDeviceInstallParamsA(HDEVINFO handle, PSP_DEVINFO_DATA record,
                                           PSP_DEVINSTALL_PARAMS_A params) {
  RecordCall("SetupDiGetDeviceInstallParamsA",
             {SetText(handle), DeviceText(handle, record),
              params ? ArgText(params->cbSize) : std::string("<null>")});
  if (Fails("SetupDiGetDeviceInstallParamsA")) return FALSE;
  Set* set = FindSet(handle);
  if (set == nullptr) return Fail(ERROR_INVALID_HANDLE);
  // The caller has to fill in cbSize before asking; the whole structure is overwritten on success.
  if (params == nullptr || params->cbSize != sizeof *params) return Fail(ERROR_INVALID_USER_BUFFER);
  SP_DEVINSTALL_PARAMS_A* current = InstallParamsOf(set, record);
  if (current == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  *params = *current;
  return TRUE;
}

BOOL WINAPI SetupDiSetDeviceInstallParamsA(HDEVINFO handle, PSP_DEVINFO_DATA record,
                                           PSP_DEVINSTALL_PARAMS_A params) {
  RecordCall("SetupDiSetDeviceInstallParamsA",
             {SetText(handle), DeviceText(handle, record),
              params ? ArgText(params->cbSize) : std::string("<null>"),
              params ? ArgHex(params->Flags) : std::string("<null>"),
              params ? ArgText(params->DriverPath) : std::string("<null>")});
  if (Fails("SetupDiSetDeviceInstallParamsA")) return FALSE;
  Set* set = FindSet(handle);
  if (set == nullptr) return Fail(ERROR_INVALID_HANDLE);
  // A length equal to the array's size means there is no NUL in it. Such a path must not be
  // stored, as DriverPath is later read as a C string.
  if (params == nullptr || params->cbSize != sizeof *params ||
      strnlen(params->DriverPath, sizeof params->DriverPath) == sizeof params->DriverPath)
    return Fail(ERROR_INVALID_USER_BUFFER);
  SP_DEVINSTALL_PARAMS_A* current = InstallParamsOf(set, record);
  // The structure replaces the stored one as a whole, so a caller that wants to change one field
  // reads the parameters first and keeps the rest.
  if (current == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  *current = *params;
  return TRUE;
}

BOOL WINAPI SetupDiCallClassInstaller(DI_FUNCTION function, HDEVINFO handle,
                                      PSP_DEVINFO_DATA record) {
  RecordCall("SetupDiCallClassInstaller",
             {ArgHex(function), SetText(handle), DeviceText(handle, record)});
  if (Fails("SetupDiCallClassInstaller")) return FALSE;
  Set* set = FindSet(handle);
  if (set == nullptr) return Fail(ERROR_INVALID_HANDLE);
  Element* element = record ? FindElement(set, record) : nullptr;
  if (record != nullptr && element == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  // Selecting works on a whole set and installing on one device. The other pairings and functions
  // end in ERROR_INVALID_PARAMETER.
  if (function == DIF_SELECTDEVICE && element == nullptr) return SelectDevice(set);
  if (function == DIF_INSTALLDEVICE && element != nullptr) return InstallDevice(element);
  return Fail(ERROR_INVALID_PARAMETER);
}

BOOL WINAPI SetupDiGetSelectedDriverA(HDEVINFO handle, PSP_DEVINFO_DATA record,
                                      PSP_DRVINFO_DATA_A driver) {
  RecordCall("SetupDiGetSelectedDriverA",
             {SetText(handle), DeviceText(handle, record),
              driver ? ArgText(driver->cbSize) : std::string("<null>")});
  if (Fails("SetupDiGetSelectedDriverA")) return FALSE;
  Set* set = FindSet(handle);
  if (set == nullptr) return Fail(ERROR_INVALID_HANDLE);
  if (!DriverRecordSize(driver)) return Fail(ERROR_INVALID_USER_BUFFER);
  // Starts from the set's list and selection; a record switches both to the element's, as an index
  // fits only its own list.
  const std::vector<Driver>* drivers = &set->drivers;
  int selected = set->selectedDriver;
  if (record != nullptr) {
    Element* element = FindElement(set, record);
    if (element == nullptr) return Fail(ERROR_INVALID_PARAMETER);
    drivers = &element->drivers;
    selected = element->selectedDriver;
  }
  if (selected < 0) return Fail(ERROR_NO_DRIVER_SELECTED);
  FillDriverRecord((*drivers)[static_cast<size_t>(selected)], SPDIT_CLASSDRIVER,
                   static_cast<size_t>(selected), driver);
  // The record is filled by now, so a test that scripts FALSE here gives the caller a failed call
  // with valid data in the record.
  return selectedDriverResult;
}

BOOL WINAPI SetupDiGetDriverInfoDetailA(HDEVINFO handle, PSP_DEVINFO_DATA record,
                                        PSP_DRVINFO_DATA_A driver,
                                        PSP_DRVINFO_DETAIL_DATA_A details, DWORD size,
                                        PDWORD requiredSize) {
  RecordCall("SetupDiGetDriverInfoDetailA",
             {SetText(handle), DeviceText(handle, record), ArgPtr(driver),
              details ? ArgText(details->cbSize) : std::string("<null>"), ArgText(size),
              ArgPtr(requiredSize)});
  if (Fails("SetupDiGetDriverInfoDetailA")) return FALSE;
  Set* set = FindSet(handle);
  if (set == nullptr) return Fail(ERROR_INVALID_HANDLE);
  const std::vector<Driver>* drivers = &set->drivers;
  if (record != nullptr) {
    Element* element = FindElement(set, record);
    if (element == nullptr) return Fail(ERROR_INVALID_PARAMETER);
    drivers = &element->drivers;
  }
  // Finds the driver by Reserved alone. The record must come from the same set or device list it
  // is used with, as the number means another driver in another list.
  if (driver == nullptr || driver->Reserved == 0 || driver->Reserved > drivers->size())
    return Fail(ERROR_INVALID_PARAMETER);
  const Driver& chosen = (*drivers)[driver->Reserved - 1];
  // Builds a multi-string: the IDs "A" and "B" become "A\0B\0\0", and no IDs leave a single NUL.
  std::string ids;
  for (const std::string& id : chosen.hardwareIds) ids += id + '\0';
  ids += '\0';
  // Returns an error code, with 0 for success. An omitted INF name is passed as an empty text.
  const DWORD error =
      FillDriverDetails({chosen.section.c_str(), omitInfName ? "" : chosen.infPath.c_str(),
                         chosen.description.c_str(), ids},
                        details, size, requiredSize);
  if (error != 0) return Fail(error);
  return TRUE;
}

BOOL WINAPI SetupDiCreateDeviceInfoA(HDEVINFO handle, PCSTR deviceName, const GUID* classGuid,
                                     PCSTR description, HWND parent, DWORD flags,
                                     PSP_DEVINFO_DATA record) {
  RecordCall(
      "SetupDiCreateDeviceInfoA",
      {SetText(handle), ArgText(deviceName), GuidText(classGuid), ArgText(description),
       HwndText(parent), ArgHex(flags), record ? ArgText(record->cbSize) : std::string("<null>")});
  if (Fails("SetupDiCreateDeviceInfoA")) return FALSE;
  Set* set = FindSet(handle);
  if (set == nullptr) return Fail(ERROR_INVALID_HANDLE);
  if (deviceName == nullptr || classGuid == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  if (record != nullptr && record->cbSize != sizeof *record) return Fail(ERROR_INVALID_USER_BUFFER);
  if (!ValidInstanceId(deviceName)) return Fail(kInvalidDevinstName);
  // The new device must be of the set's class. A set made for all classes holds a zero GUID and so
  // refuses a display device.
  if (!SameGuid(set->classGuid, *classGuid)) return Fail(kClassMismatch);
  // Compares without regard to case, and also with devices that other sets made and have not
  // registered.
  if (FindDevice(deviceName, false) >= 0) return Fail(ERROR_DEVINST_ALREADY_EXISTS);
  Device device;
  device.instanceId = deviceName;
  device.classGuid = *classGuid;
  device.description = description ? description : "";
  // The device goes into the shared list at once, but neither registered nor present. It is marked
  // as removed if its set is destroyed before SetupDiRegisterDeviceInfo.
  devices.push_back(device);
  size_t index = AddElement(set, devices.size() - 1, parent, (flags & DICD_INHERIT_CLASSDRVS) != 0);
  if (record) FillRecord(*set, index, record);
  return TRUE;
}

BOOL WINAPI SetupDiOpenDeviceInfoA(HDEVINFO handle, PCSTR instanceId, HWND parent, DWORD flags,
                                   PSP_DEVINFO_DATA record) {
  RecordCall("SetupDiOpenDeviceInfoA",
             {SetText(handle), ArgText(instanceId), HwndText(parent), ArgHex(flags),
              record ? ArgText(record->cbSize) : std::string("<null>")});
  if (Fails("SetupDiOpenDeviceInfoA")) return FALSE;
  Set* set = FindSet(handle);
  if (set == nullptr) return Fail(ERROR_INVALID_HANDLE);
  if (instanceId == nullptr) return Fail(ERROR_INVALID_PARAMETER);
  if (record != nullptr && record->cbSize != sizeof *record) return Fail(ERROR_INVALID_USER_BUFFER);
  // Only registered devices can be opened; one that was just created is reached through the record
  // its creation filled.
  int device = FindDevice(instanceId, true);
  if (device < 0) return Fail(ERROR_NO_SUCH_DEVINST);
  if (!SameGuid(devices[static_cast<size_t>(device)].classGuid, set->classGuid))
    return Fail(kClassMismatch);
  // A device the set already holds is not added twice. Its element keeps its parameters, drivers
  // and selection, so the inherit flag has no effect then.
  for (size_t i = 0; i < set->elements.size(); ++i) {
    if (set->elements[i].device == static_cast<size_t>(device)) {
      if (record) FillRecord(*set, i, record);
      return TRUE;
    }
  }
  size_t index =
      AddElement(set, static_cast<size_t>(device), parent, (flags & DIOD_INHERIT_CLASSDRVS) != 0);
  if (record) FillRecord(*set, index, record);
  return TRUE;
}

BOOL WINAPI SetupDiRegisterDeviceInfo(HDEVINFO handle, PSP_DEVINFO_DATA record, DWORD flags,
                                      PSP_DETSIG_CMPPROC compare, PVOID context,
                                      PSP_DEVINFO_DATA duplicate) {
  RecordCall("SetupDiRegisterDeviceInfo",
             {SetText(handle), DeviceText(handle, record), ArgHex(flags),
              ArgPtr(reinterpret_cast<const void*>(compare)), ArgPtr(context), ArgPtr(duplicate)});
  Set* set = nullptr;
  Element* element = DeviceOfSet("SetupDiRegisterDeviceInfo", handle, record, &set);
  if (element == nullptr) return FALSE;
  Device& device = devices[element->device];
  // Registering twice succeeds, and this comes before the scripted register error, which therefore
  // hits new devices only.
  if (device.registered) return TRUE;
  if (registerError != 0) return Fail(registerError);
  // From here the device outlasts its set, is collected by later sets and has a status to query.
  // The compare function is logged and not called.
  device.registered = true;
  device.present = true;
  return TRUE;
}

BOOL WINAPI SetupDiSetSelectedDevice(HDEVINFO handle, PSP_DEVINFO_DATA record) {
  RecordCall("SetupDiSetSelectedDevice", {SetText(handle), DeviceText(handle, record)});
  Set* set = nullptr;
  Element* element = DeviceOfSet("SetupDiSetSelectedDevice", handle, record, &set);
  if (element == nullptr) return FALSE;
  set->selectedDevice = static_cast<int>(element - set->elements.data());
  return TRUE;
}

BOOL WINAPI SetupDiGetDeviceRegistryPropertyA(HDEVINFO handle, PSP_DEVINFO_DATA record,
                                              DWORD property, PDWORD valueType, PBYTE buffer,
                                              DWORD size, PDWORD requiredSize) {
  RecordCall("SetupDiGetDeviceRegistryPropertyA",
             {SetText(handle), DeviceText(handle, record), ArgHex(property), ArgPtr(valueType),
              ArgPtr(buffer), ArgText(size), ArgPtr(requiredSize)});
  Set* set = nullptr;
  Element* element = DeviceOfSet("SetupDiGetDeviceRegistryPropertyA", handle, record, &set);
  if (element == nullptr) return FALSE;
  const Device& device = devices[element->device];
  std::string text;
  if (property == SPDRP_DEVICEDESC) {
    text = device.description;
  } else if (property == SPDRP_SERVICE) {
    text = device.service;
  }
  // Covers an empty text as well as a property other than these two.
  if (text.empty()) return Fail(ERROR_INVALID_DATA);
  // Counts the NUL, so "vga" needs 4 bytes. The needed size is reported even when the buffer is
  // too small; the value type is set only on success.
  DWORD needed = static_cast<DWORD>(text.size() + 1);
  if (requiredSize) *requiredSize = needed;
  if (buffer == nullptr || size < needed) return Fail(ERROR_INSUFFICIENT_BUFFER);
  std::memcpy(buffer, text.c_str(), needed);
  if (valueType) *valueType = REG_SZ;
  return TRUE;
}

BOOL WINAPI SetupDiEnumDeviceInfo(HDEVINFO handle, DWORD index, PSP_DEVINFO_DATA record) {
  RecordCall("SetupDiEnumDeviceInfo", {SetText(handle), ArgText(index),
                                       record ? ArgText(record->cbSize) : std::string("<null>")});
  if (Fails("SetupDiEnumDeviceInfo")) return FALSE;
  Set* set = FindSet(handle);
  if (set == nullptr) return Fail(ERROR_INVALID_HANDLE);
  if (record == nullptr || record->cbSize != sizeof *record) return Fail(ERROR_INVALID_USER_BUFFER);
  // The normal end of an enumeration: a caller counts index up from 0 until it sees this error.
  if (index >= set->elements.size()) return Fail(ERROR_NO_MORE_ITEMS);
  FillRecord(*set, index, record);
  return TRUE;
}

BOOL WINAPI SetupDiSetClassInstallParamsA(HDEVINFO handle, PSP_DEVINFO_DATA record,
                                          PSP_CLASSINSTALL_HEADER params, DWORD size) {
  RecordCall("SetupDiSetClassInstallParamsA",
             {SetText(handle), DeviceText(handle, record),
              params ? ArgHex(params->InstallFunction) : std::string("<null>"), ArgText(size)});
  Set* set = nullptr;
  Element* element = DeviceOfSet("SetupDiSetClassInstallParamsA", handle, record, &set);
  if (element == nullptr) return FALSE;
  // Null parameters clear the stored ones, so a following SetupDiChangeState fails until new ones
  // are set.
  if (params == nullptr) {
    element->hasPropChange = false;
    return TRUE;
  }
  // cbSize is the size of the header alone, while the size argument covers the full
  // property-change structure. The header is that structure's first member, so the copy below
  // starts at params.
  if (params->cbSize != sizeof *params) return Fail(ERROR_INVALID_USER_BUFFER);
  if (params->InstallFunction != DIF_PROPERTYCHANGE || size != sizeof(SP_PROPCHANGE_PARAMS))
    return Fail(ERROR_INVALID_PARAMETER);
  std::memcpy(&element->propChange, params, sizeof element->propChange);
  element->hasPropChange = true;
  return TRUE;
}

BOOL WINAPI SetupDiChangeState(HDEVINFO handle, PSP_DEVINFO_DATA record) {
  RecordCall("SetupDiChangeState", {SetText(handle), DeviceText(handle, record)});
  Set* set = nullptr;
  Element* element = DeviceOfSet("SetupDiChangeState", handle, record, &set);
  if (element == nullptr) return FALSE;
  // SetupDiSetClassInstallParamsA has to come first. The parameters stay stored after the change,
  // so a second call would apply them again.
  if (!element->hasPropChange) return Fail(kNoClassInstallParams);
  const SP_PROPCHANGE_PARAMS& change = element->propChange;
  Device& device = devices[element->device];
  // Recorded before the scope is looked at, so a change for another hardware profile shows up here
  // although the device stays as it is.
  stateChanges.push_back(
      FakeStateChange{device.instanceId, change.StateChange, change.Scope, change.HwProfile});
  // A change in all profiles, or in the current one (0), takes effect now.
  if (change.Scope == DICS_FLAG_GLOBAL || change.HwProfile == 0) {
    if (change.StateChange == DICS_DISABLE) {
      // Clears the one bit and keeps the others. State changes other than disable and enable are
      // only recorded.
      device.status &= ~static_cast<ULONG>(DN_STARTED);
      device.problem = kProblemDisabled;
    } else if (change.StateChange == DICS_ENABLE) {
      device.status |= DN_STARTED;
      device.problem = 0;
    }
  }
  return TRUE;
}

CONFIGRET WINAPI CM_Get_DevNode_Status(PULONG status, PULONG problemNumber, DEVINST devInst,
                                       ULONG flags) {
  RecordCall("CM_Get_DevNode_Status",
             {ArgPtr(status), ArgPtr(problemNumber),
              devInst >= 1 && devInst <= devices.size() ? devices[devInst - 1].instanceId
                                                        : std::string("<unknown>"),
              ArgHex(flags)});
  DWORD error = 0;
  // Configuration manager calls return their error, so the scripted code is fetched through the
  // pointer and handed back as the result.
  if (Fails("CM_Get_DevNode_Status", &error)) return error;
  if (devInst == 0 || devInst > devices.size()) return kNoSuchDevinst;
  const Device& device = devices[devInst - 1];
  // An absent device has no node to ask. The two outputs are written only on success, so a caller
  // must check the result before it reads them.
  if (device.removed || !device.present) return kNoSuchDevinst;
  *status = device.status;
  *problemNumber = device.problem;
  return CR_SUCCESS;
}

HINF WINAPI SetupOpenInfFileA(PCSTR fileName, PCSTR infClass, DWORD style, PUINT errorLine) {
  RecordCall("SetupOpenInfFileA",
             {ArgText(fileName), ArgText(infClass), ArgHex(style), ArgPtr(errorLine)});
  if (Fails("SetupOpenInfFileA")) return INVALID_HANDLE_VALUE;
  if (fileName == nullptr || !FakeProfileFileExists(fileName)) {
    Fail(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  Entries version;
  FakeProfileSection(fileName, "Version", &version);
  std::string signature = EntryValue(version, "Signature");
  // Needs both the Windows 4 style in the request and one of the two known signatures in
  // [Version]; a missing section counts as a wrong style.
  if ((style & INF_STYLE_WIN4) == 0 ||
      (!SameText(signature, "$Windows NT$") && !SameText(signature, "$Chicago$"))) {
    Fail(kWrongInfStyle);
    return INVALID_HANDLE_VALUE;
  }
  // The class is checked only when the caller names one.
  if (infClass != nullptr && !SameText(EntryValue(version, "Class"), infClass)) {
    Fail(kClassMismatch);
    return INVALID_HANDLE_VALUE;
  }
  // Pushed first, so the count gives the handle: the first INF is base + 1.
  infs.push_back(Inf{fileName, true});
  return reinterpret_cast<HINF>(kInfBase + infs.size());
}

void WINAPI SetupCloseInfFile(HINF handle) {
  RecordCall("SetupCloseInfFile", {InfText(handle)});
  // A closed or unknown handle is not found, so closing it again does nothing.
  if (Inf* inf = FindInf(handle)) inf->alive = false;
}

BOOL WINAPI SetupInstallServicesFromInfSectionA(HINF handle, PCSTR section, DWORD flags) {
  RecordCall("SetupInstallServicesFromInfSectionA",
             {InfText(handle), ArgText(section), ArgHex(flags)});
  if (Fails("SetupInstallServicesFromInfSectionA")) return FALSE;
  Inf* inf = FindInf(handle);
  if (inf == nullptr) return Fail(ERROR_INVALID_HANDLE);
  Entries entries;
  // A missing section is an error here, while SetupInstallFromInfSectionA treats it as success. An
  // AddService line whose own install section is missing is passed over, and the call still
  // succeeds.
  if (section == nullptr || !FakeProfileSection(inf->path, section, &entries))
    return Fail(kSectionNotFound);
  // Each "AddService" line makes the service's key from its service-install section.
  for (const auto& [key, value] : entries)
    if (SameText(key, "AddService")) InstallService(inf->path, Fields(value));
  return TRUE;
}

BOOL WINAPI SetupInstallFromInfSectionA(HWND owner, HINF handle, PCSTR section, UINT flags,
                                        HKEY relativeKeyRoot, PCSTR sourceRootPath, UINT copyFlags,
                                        PSP_FILE_CALLBACK_A msgHandler, PVOID context, HDEVINFO set,
                                        PSP_DEVINFO_DATA device) {
  RecordCall("SetupInstallFromInfSectionA",
             {HwndText(owner), InfText(handle), ArgText(section), ArgHex(flags),
              relativeKeyRoot ? FakeRegistryKeyName(relativeKeyRoot) : std::string("<null>"),
              ArgText(sourceRootPath), ArgHex(copyFlags),
              ArgPtr(reinterpret_cast<const void*>(msgHandler)), ArgPtr(context), ArgPtr(set),
              ArgPtr(device)});
  if (Fails("SetupInstallFromInfSectionA")) return FALSE;
  Inf* inf = FindInf(handle);
  if (inf == nullptr) return Fail(ERROR_INVALID_HANDLE);
  // A missing section is nothing to do, as for the system's device installer.
  Entries entries;
  if (section == nullptr || !FakeProfileSection(inf->path, section, &entries)) return TRUE;
  // Only the registry part is carried out. File queues and the other flags are logged, and the
  // message handler is not called.
  if ((flags & SPINST_REGISTRY) != 0) {
    for (const auto& [key, value] : entries) {
      if (SameText(key, "AddReg")) {
        // One AddReg entry may name several sections, as in "AddReg=Reg1,Reg2", and several AddReg
        // lines may follow each other; they are applied in that order.
        for (const std::string& addReg : Fields(value))
          ApplyAddReg(inf->path, addReg, relativeKeyRoot);
      }
    }
  }
  return TRUE;
}

// Without a device: the set's own class driver list (an answered run's driver
// choice), from the INF files of the set's DriverPath, recorded as a list
// that no selection window showed.
BOOL BuildSetDriverList(HDEVINFO handle, DWORD driverType) {
  // Checked here because this path does not go through DeviceOfSet. The name is the public call's,
  // so builds with and without a device share one count.
  if (Fails("SetupDiBuildDriverInfoList")) return FALSE;
  Set* set = FindSet(handle);
  if (set == nullptr) return Fail(ERROR_INVALID_HANDLE);
  // A list of compatible drivers needs a device to compare with, so a set can only have a class
  // list.
  if (driverType != SPDIT_CLASSDRIVER) return Fail(ERROR_INVALID_PARAMETER);
  set->drivers = DriversInDriverPath(*set);
  FakeSelection listed{set->params.DriverPath, set->params.Flags, set->params.hwndParent, {}};
  for (const Driver& driver : set->drivers) listed.drivers.push_back(driver.description);
  // Marks the entry as listed without a window, to tell it from the ones SelectDevice records.
  listed.shown = false;
  selections.push_back(listed);
  return TRUE;
}

BOOL WINAPI SetupDiBuildDriverInfoList(HDEVINFO handle, PSP_DEVINFO_DATA record, DWORD driverType) {
  RecordCall("SetupDiBuildDriverInfoList",
             {SetText(handle), DeviceText(handle, record), ArgHex(driverType)});
  if (record == nullptr) return BuildSetDriverList(handle, driverType);
  Set* set = nullptr;
  Element* element = DeviceOfSet("SetupDiBuildDriverInfoList", handle, record, &set);
  if (element == nullptr) return FALSE;
  if (driverType != SPDIT_CLASSDRIVER && driverType != SPDIT_COMPATDRIVER)
    return Fail(ERROR_INVALID_PARAMETER);
  std::vector<Driver> found;
  for (const std::string& path : FakeProfileInfFilesIn(element->params.DriverPath))
    ReadInfDrivers(path, &found);
  // The new list replaces the old one, inherited drivers included.
  element->drivers.clear();
  const Device& device = devices[element->device];
  for (const Driver& driver : found) {
    // A class list takes each driver found. A compatible list takes those that share a hardware ID
    // with the device, case aside: a driver for "A" and "B" fits a device with "b". The device's
    // IDs come from SetupDiSetDeviceRegistryPropertyA with SPDRP_HARDWAREID, and without them no
    // driver fits.
    bool matches = driverType == SPDIT_CLASSDRIVER;
    for (const std::string& id : driver.hardwareIds)
      for (const std::string& own : device.hardwareIds) matches = matches || SameText(id, own);
    if (matches) element->drivers.push_back(driver);
  }
  return TRUE;
}

BOOL WINAPI SetupDiEnumDriverInfoA(HDEVINFO handle, PSP_DEVINFO_DATA record, DWORD driverType,
                                   DWORD index, PSP_DRVINFO_DATA_A driver) {
  RecordCall("SetupDiEnumDriverInfoA", {SetText(handle), DeviceText(handle, record),
                                        ArgHex(driverType), ArgText(index), ArgPtr(driver)});
  if (record == nullptr) {  // the set's own list
    // The path without a device counts and checks for itself, as DeviceOfSet would turn down the
    // null record.
    if (Fails("SetupDiEnumDriverInfoA")) return FALSE;
    Set* own = FindSet(handle);
    if (own == nullptr) return Fail(ERROR_INVALID_HANDLE);
    if (!DriverRecordSize(driver)) return Fail(ERROR_INVALID_USER_BUFFER);
    if (index >= own->drivers.size()) return Fail(ERROR_NO_MORE_ITEMS);
    FillDriverRecord(own->drivers[index], driverType, index, driver);
    return TRUE;
  }
  Set* set = nullptr;
  Element* element = DeviceOfSet("SetupDiEnumDriverInfoA", handle, record, &set);
  if (element == nullptr) return FALSE;
  if (driver == nullptr || (driver->cbSize != sizeof(SP_DRVINFO_DATA_V1_A) &&
                            driver->cbSize != sizeof(SP_DRVINFO_DATA_V2_A)))
    return Fail(ERROR_INVALID_USER_BUFFER);
  if (index >= element->drivers.size()) return Fail(ERROR_NO_MORE_ITEMS);
  // The record gets the driver type the caller passed; it does not filter the list, which holds
  // what the last build or the inheritance put there.
  FillDriverRecord(element->drivers[index], driverType, index, driver);
  return TRUE;
}

namespace {

// Makes driver, a member of drivers, the selected one; no driver resets the
// selection.
BOOL SelectDriverOf(const std::vector<Driver>& drivers, PSP_DRVINFO_DATA_A driver, int* selected) {
  if (driver == nullptr) {
    *selected = -1;
    return TRUE;
  }
  // Reserved counts from 1 and must lie within this list. A refused record leaves the earlier
  // selection in place.
  if (driver->Reserved == 0 || driver->Reserved > drivers.size())
    return Fail(ERROR_INVALID_PARAMETER);
  *selected = static_cast<int>(driver->Reserved - 1);
  return TRUE;
}

}  // namespace

BOOL WINAPI SetupDiSetSelectedDriverA(HDEVINFO handle, PSP_DEVINFO_DATA record,
                                      PSP_DRVINFO_DATA_A driver) {
  RecordCall("SetupDiSetSelectedDriverA",
             {SetText(handle), DeviceText(handle, record), ArgPtr(driver)});
  if (record == nullptr) {  // the set's own selected driver
    if (Fails("SetupDiSetSelectedDriverA")) return FALSE;
    Set* own = FindSet(handle);
    if (own == nullptr) return Fail(ERROR_INVALID_HANDLE);
    // Sets the selection that a device created or opened later with the inherit flag takes over;
    // elements that exist already are not changed.
    return SelectDriverOf(own->drivers, driver, &own->selectedDriver);
  }
  Set* set = nullptr;
  Element* element = DeviceOfSet("SetupDiSetSelectedDriverA", handle, record, &set);
  if (element == nullptr) return FALSE;
  return SelectDriverOf(element->drivers, driver, &element->selectedDriver);
}

BOOL WINAPI SetupDiSetDeviceRegistryPropertyA(HDEVINFO handle, PSP_DEVINFO_DATA record,
                                              DWORD property, const BYTE* buffer, DWORD size) {
  RecordCall("SetupDiSetDeviceRegistryPropertyA",
             {SetText(handle), DeviceText(handle, record), ArgHex(property), ArgText(size)});
  Set* set = nullptr;
  Element* element = DeviceOfSet("SetupDiSetDeviceRegistryPropertyA", handle, record, &set);
  if (element == nullptr) return FALSE;
  Device& device = devices[element->device];
  std::string data = buffer ? std::string(reinterpret_cast<const char*>(buffer), size) : "";
  // Ends at the first NUL, or takes all the bytes when there is none, so a terminator counted in
  // size does not get into the text.
  std::string text = data.substr(0, data.find('\0'));
  if (property == SPDRP_DEVICEDESC) {
    device.description = text;
  } else if (property == SPDRP_SERVICE) {
    device.service = text;
  } else if (property == SPDRP_HARDWAREID) {
    device.hardwareIds.clear();
    // Reads a multi-string into a list that replaces the old one. "A\0B\0\0" gives "A" and "B",
    // and the empty string at offset 4 ends the loop.
    for (size_t start = 0; start < data.size() && data[start] != '\0';) {
      size_t end = data.find('\0', start);
      // A last ID without its NUL is still taken, up to the end of the data.
      if (end == std::string::npos) end = data.size();
      device.hardwareIds.push_back(data.substr(start, end - start));
      start = end + 1;
    }
  } else {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  return TRUE;
}
