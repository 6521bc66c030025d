// Double of the registry: keys under the predefined roots with their class
// and options, values with their types, handles with the access they were
// granted, and keys that refuse some access.
#pragma once

#include <string>

#include "platform/platform.h"

struct FakeRegistryValue {
  DWORD type;
  std::string data;  // the bytes as written, a NUL included when one was written
};

// Makes the key and every missing parent, as if they had always been there.
void FakeRegistryAddKey(HKEY root, const std::string& path);
// Opens or creates of that key that ask for any of these access bits fail
// with ERROR_ACCESS_DENIED; denying KEY_CREATE_SUB_KEY keeps keys below it
// from being created. The key is made when it does not exist.
void FakeRegistryDenyAccess(HKEY root, const std::string& path, REGSAM denied);
// Every RegSetValueExA from now on fails with error (0: none fails).
void FakeRegistryFailSetValue(LONG error);
// Only the number-th RegSetValueExA from now on fails with error, counted
// from 1 (0: none fails); the count of sets since then.
void FakeRegistryFailSetValueAt(int number, LONG error);
int FakeRegistrySetValueCount();

// For the other doubles, without logging a call: writes a value of the key
// subPath below key (a root or an open handle), making the keys it needs.
// False when key is neither.
bool FakeRegistryWriteValue(HKEY key, const std::string& subPath, const std::string& name,
                            DWORD type, const std::string& data);

bool FakeRegistryKeyExists(HKEY root, const std::string& path);
bool FakeRegistryReadValue(HKEY root, const std::string& path, const std::string& name,
                           FakeRegistryValue* value);
// The class and options a key was created with.
std::string FakeRegistryKeyClass(HKEY root, const std::string& path);
DWORD FakeRegistryKeyOptions(HKEY root, const std::string& path);
// "HKLM\path" of an open handle or of a root; "<invalid>" for anything else.
std::string FakeRegistryKeyName(HKEY key);
// Handles opened or created and not closed yet.
int FakeRegistryOpenHandles();
