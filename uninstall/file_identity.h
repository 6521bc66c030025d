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

// What a run of setup that was stopped before its record made (the run note,
// record_format.h) is taken over by the next run only as it is now and only
// when it is plain: the identity of the file at path when it is a file under
// that very path (not a link, not one of two names of a file, not reached
// through a linked folder, where the system tells final paths); and whether
// path is such a plain folder.
bool PlainFileIdentityOf(const char* path, char (&identity)[kFileIdentitySize]);
bool IsPlainFolder(const char* path);
