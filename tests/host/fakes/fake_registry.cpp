// The registry as a map of key paths. Names compare without regard to the
// case of ASCII letters, as the registry's do; every call is logged with the
// key it works on.
#include "tests/host/fakes/fake_registry.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "tests/host/fakes/call_log.h"
#include "tests/host/fakes/fake_text.h"

namespace {

struct Value {
  std::string name;
  DWORD type;
  std::string data;
};

struct Key {
  std::string name;  // as first written, "HKLM\..."
  std::string keyClass;
  DWORD options = 0;
  REGSAM denied = 0;
  std::map<std::string, Value> values;
};

struct Handle {
  std::string key;  // the upper-cased path of keys
  REGSAM access;
};

std::map<std::string, Key> keys;
std::map<uintptr_t, Handle> handles;
uintptr_t nextHandle = 0x4B000;
LONG setValueError = 0;
int setValueFailsAt = 0;  // the set that fails, counted from 1; 0: none
int setValueCount = 0;

FakeResetHook reset([] {
  keys.clear();
  handles.clear();
  nextHandle = 0x4B000;
  setValueError = 0;
  setValueFailsAt = 0;
  setValueCount = 0;
});

const char* RootName(HKEY root) {
  if (root == HKEY_LOCAL_MACHINE) return "HKLM";
  if (root == HKEY_CURRENT_USER) return "HKCU";
  if (root == HKEY_CLASSES_ROOT) return "HKCR";
  return nullptr;
}

// The full name of a root or an open key; empty when it is neither.
std::string BaseName(HKEY key) {
  if (const char* root = RootName(key)) return root;
  auto found = handles.find(reinterpret_cast<uintptr_t>(key));
  return found == handles.end() ? std::string() : keys[found->second.key].name;
}

std::string Join(const std::string& base, const char* subKey) {
  return subKey == nullptr || *subKey == '\0' ? base : base + "\\" + subKey;
}

// Makes the key named `name` and its missing parents; the upper-cased path.
std::string MakeKey(const std::string& name, const std::string& keyClass, DWORD options) {
  size_t separator = 0;
  std::string upper = AsciiUpper(name);
  while ((separator = name.find('\\', separator + 1)) != std::string::npos) {
    std::string parent = upper.substr(0, separator);
    if (!keys.count(parent)) keys[parent].name = name.substr(0, separator);
  }
  if (!keys.count(upper)) {
    Key& key = keys[upper];
    key.name = name;
    key.keyClass = keyClass;
    key.options = options;
  }
  return upper;
}

// Whether any existing key from the root down to `name` refuses `access`.
bool Refused(const std::string& upper, REGSAM access) {
  auto found = keys.find(upper);
  return found != keys.end() && (found->second.denied & access) != 0;
}

bool ParentRefusesCreation(const std::string& upper) {
  for (size_t separator = upper.rfind('\\'); separator != std::string::npos && separator > 0;
       separator = upper.rfind('\\', separator - 1)) {
    std::string parent = upper.substr(0, separator);
    if (keys.count(parent)) return Refused(parent, KEY_CREATE_SUB_KEY);
  }
  return false;
}

HKEY NewHandle(const std::string& upper, REGSAM access) {
  uintptr_t value = nextHandle++;
  handles[value] = Handle{upper, access};
  return reinterpret_cast<HKEY>(value);
}

std::string DataText(DWORD type, const BYTE* data, DWORD size) {
  if (data == nullptr) return "<null>";
  if (type == REG_DWORD && size == 4) {
    DWORD number = 0;
    for (int i = 3; i >= 0; --i) number = (number << 8) | data[i];
    return std::to_string(number);
  }
  std::string text;
  for (DWORD i = 0; i < size; ++i)
    text += data[i] == 0 ? std::string("\\0") : std::string(1, static_cast<char>(data[i]));
  return text;
}

}  // namespace

void FakeRegistryAddKey(HKEY root, const std::string& path) {
  MakeKey(Join(RootName(root), path.c_str()), "", REG_OPTION_NON_VOLATILE);
}

void FakeRegistryDenyAccess(HKEY root, const std::string& path, REGSAM denied) {
  keys[MakeKey(Join(RootName(root), path.c_str()), "", REG_OPTION_NON_VOLATILE)].denied = denied;
}

void FakeRegistryFailSetValue(LONG error) { setValueError = error; }

void FakeRegistryFailSetValueAt(int number, LONG error) {
  setValueFailsAt = number;
  setValueCount = 0;
  setValueError = 0;
  if (number > 0) setValueError = error;
}

int FakeRegistrySetValueCount() { return setValueCount; }

bool FakeRegistryWriteValue(HKEY key, const std::string& subPath, const std::string& name,
                            DWORD type, const std::string& data) {
  std::string base = BaseName(key);
  if (base.empty()) return false;
  std::string upper = MakeKey(Join(base, subPath.c_str()), "", REG_OPTION_NON_VOLATILE);
  keys[upper].values[AsciiUpper(name)] = Value{name, type, data};
  return true;
}

bool FakeRegistryKeyExists(HKEY root, const std::string& path) {
  return keys.count(AsciiUpper(Join(RootName(root), path.c_str()))) != 0;
}

bool FakeRegistryReadValue(HKEY root, const std::string& path, const std::string& name,
                           FakeRegistryValue* value) {
  auto key = keys.find(AsciiUpper(Join(RootName(root), path.c_str())));
  if (key == keys.end()) return false;
  auto found = key->second.values.find(AsciiUpper(name));
  if (found == key->second.values.end()) return false;
  *value = FakeRegistryValue{found->second.type, found->second.data};
  return true;
}

std::string FakeRegistryKeyClass(HKEY root, const std::string& path) {
  auto key = keys.find(AsciiUpper(Join(RootName(root), path.c_str())));
  return key == keys.end() ? std::string("<none>") : key->second.keyClass;
}

DWORD FakeRegistryKeyOptions(HKEY root, const std::string& path) {
  auto key = keys.find(AsciiUpper(Join(RootName(root), path.c_str())));
  return key == keys.end() ? 0xFFFFFFFFu : key->second.options;
}

std::string FakeRegistryKeyName(HKEY key) {
  std::string name = BaseName(key);
  return name.empty() ? std::string("<invalid>") : name;
}

int FakeRegistryOpenHandles() { return static_cast<int>(handles.size()); }

LONG WINAPI RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD options, REGSAM access, PHKEY result) {
  RecordCall("RegOpenKeyExA", {FakeRegistryKeyName(key), ArgText(subKey), ArgText(options),
                               ArgHex(access), ArgPtr(result)});
  std::string base = BaseName(key);
  if (base.empty() || result == nullptr) return ERROR_INVALID_HANDLE;
  std::string upper = AsciiUpper(Join(base, subKey));
  if (!keys.count(upper)) return ERROR_FILE_NOT_FOUND;
  if (Refused(upper, access)) return ERROR_ACCESS_DENIED;
  *result = NewHandle(upper, access);
  return ERROR_SUCCESS;
}

LONG WINAPI RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD reserved, LPSTR keyClass, DWORD options,
                            REGSAM access, LPSECURITY_ATTRIBUTES security, PHKEY result,
                            LPDWORD disposition) {
  RecordCall("RegCreateKeyExA", {FakeRegistryKeyName(key), ArgText(subKey), ArgText(reserved),
                                 ArgText(keyClass), ArgHex(options), ArgHex(access),
                                 ArgPtr(security), ArgPtr(result), ArgPtr(disposition)});
  std::string base = BaseName(key);
  if (base.empty() || result == nullptr || subKey == nullptr) return ERROR_INVALID_HANDLE;
  std::string name = Join(base, subKey);
  std::string upper = AsciiUpper(name);
  DWORD outcome = REG_OPENED_EXISTING_KEY;
  if (!keys.count(upper)) {
    if (ParentRefusesCreation(upper)) return ERROR_ACCESS_DENIED;
    MakeKey(name, keyClass ? keyClass : "", options);
    outcome = REG_CREATED_NEW_KEY;
  } else if (Refused(upper, access)) {
    return ERROR_ACCESS_DENIED;
  }
  *result = NewHandle(upper, access);
  if (disposition) *disposition = outcome;
  return ERROR_SUCCESS;
}

LONG WINAPI RegSetValueExA(HKEY key, LPCSTR valueName, DWORD reserved, DWORD type, const BYTE* data,
                           DWORD size) {
  RecordCall("RegSetValueExA", {FakeRegistryKeyName(key), ArgText(valueName), ArgText(reserved),
                                ArgText(type), DataText(type, data, size), ArgText(size)});
  auto handle = handles.find(reinterpret_cast<uintptr_t>(key));
  if (handle == handles.end()) return ERROR_INVALID_HANDLE;
  if ((handle->second.access & KEY_SET_VALUE) == 0) return ERROR_ACCESS_DENIED;
  ++setValueCount;
  if (setValueError != 0 && (setValueFailsAt == 0 || setValueFailsAt == setValueCount))
    return setValueError;
  std::string name = valueName ? valueName : "";
  std::string bytes = data ? std::string(reinterpret_cast<const char*>(data), size) : "";
  keys[handle->second.key].values[AsciiUpper(name)] = Value{name, type, bytes};
  return ERROR_SUCCESS;
}

LONG WINAPI RegCloseKey(HKEY key) {
  RecordCall("RegCloseKey", {FakeRegistryKeyName(key)});
  if (RootName(key)) return ERROR_SUCCESS;
  return handles.erase(reinterpret_cast<uintptr_t>(key)) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LONG WINAPI RegQueryValueExA(HKEY key, LPCSTR valueName, LPDWORD reserved, LPDWORD type,
                             LPBYTE data, LPDWORD size) {
  RecordCall("RegQueryValueExA", {FakeRegistryKeyName(key), ArgText(valueName), ArgPtr(reserved)});
  auto handle = handles.find(reinterpret_cast<uintptr_t>(key));
  if (handle == handles.end()) return ERROR_INVALID_HANDLE;
  if ((handle->second.access & KEY_QUERY_VALUE) == 0) return ERROR_ACCESS_DENIED;
  const auto& values = keys[handle->second.key].values;
  auto found = values.find(AsciiUpper(valueName ? valueName : ""));
  if (found == values.end()) return ERROR_FILE_NOT_FOUND;
  const std::string& bytes = found->second.data;
  if (type != nullptr) *type = found->second.type;
  if (size == nullptr) return data == nullptr ? ERROR_SUCCESS : ERROR_INVALID_PARAMETER;
  const DWORD room = *size;
  *size = static_cast<DWORD>(bytes.size());
  if (data == nullptr) return ERROR_SUCCESS;
  if (room < bytes.size()) return ERROR_MORE_DATA;
  std::copy(bytes.begin(), bytes.end(), data);
  return ERROR_SUCCESS;
}

// A key without keys below it, as RegDeleteKeyA deletes.
LONG WINAPI RegDeleteKeyA(HKEY key, LPCSTR subKey) {
  RecordCall("RegDeleteKeyA", {FakeRegistryKeyName(key), ArgText(subKey)});
  std::string base = BaseName(key);
  if (base.empty() || subKey == nullptr || *subKey == '\0') return ERROR_INVALID_HANDLE;
  std::string upper = AsciiUpper(Join(base, subKey));
  auto found = keys.find(upper);
  if (found == keys.end()) return ERROR_FILE_NOT_FOUND;
  const std::string below = upper + "\\";
  if (std::any_of(keys.begin(), keys.end(),
                  [&below](const auto& entry) { return entry.first.rfind(below, 0) == 0; }))
    return ERROR_ACCESS_DENIED;
  keys.erase(found);
  return ERROR_SUCCESS;
}

// The keys directly below key, in the order of their upper-cased names.
LONG WINAPI RegEnumKeyExA(HKEY key, DWORD index, LPSTR name, LPDWORD nameSize, LPDWORD reserved,
                          LPSTR keyClass, LPDWORD classSize, PFILETIME lastWrite) {
  RecordCall("RegEnumKeyExA", {FakeRegistryKeyName(key), ArgText(index)});
  (void)reserved;
  (void)keyClass;
  (void)classSize;
  (void)lastWrite;
  auto handle = handles.find(reinterpret_cast<uintptr_t>(key));
  if (handle == handles.end()) return ERROR_INVALID_HANDLE;
  if ((handle->second.access & KEY_ENUMERATE_SUB_KEYS) == 0) return ERROR_ACCESS_DENIED;
  const std::string below = handle->second.key + "\\";
  DWORD found = 0;
  for (const auto& entry : keys) {
    if (entry.first.rfind(below, 0) != 0 || entry.first.find('\\', below.size()) != std::string::npos)
      continue;
    if (found++ != index) continue;
    const std::string own = entry.second.name.substr(entry.second.name.size() - (entry.first.size() - below.size()));
    if (own.size() >= *nameSize) return ERROR_MORE_DATA;
    std::memcpy(name, own.c_str(), own.size() + 1);
    *nameSize = static_cast<DWORD>(own.size());
    return ERROR_SUCCESS;
  }
  return ERROR_NO_MORE_ITEMS;
}

LONG WINAPI RegFlushKey(HKEY key) {
  RecordCall("RegFlushKey", {FakeRegistryKeyName(key)});
  return BaseName(key).empty() ? ERROR_INVALID_HANDLE : ERROR_SUCCESS;
}
