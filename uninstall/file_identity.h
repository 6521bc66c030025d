// What identifies a file setup installed, so that the uninstaller removes it
// only while it is still that file: its size, its volume's serial number and
// file index, and the SHA-256 of its bytes, as text: "SIZE SERIAL-INDEX HASH".
// Setup records it for each copied file; the uninstaller compares it with
// what it opened, all but the index (IsRecordedFile, uninstall_rules.h).
// Windows: the system's CryptoAPI (uninstall/file_identity_win32.cpp); the
// host tests answer from their doubles.
#pragma once

#include <cstddef>

// A decimal size, the serial and index in hex and 64 hex digits, with room.
constexpr size_t kFileIdentitySize = 128;

// The identity of the file at path (opened without following a link); false
// when it cannot be opened or read, or is a link itself.
bool FileIdentityOf(const char* path, char (&identity)[kFileIdentitySize]);
