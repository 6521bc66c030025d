#include "uninstall/file_identity.h"

#include <windows.h>
#include <wincrypt.h>

#include "uninstall/file_identity_win32.h"

namespace {

// CALG_SHA_256, which the headers declare for Vista and later only; the
// system's providers have it since XP SP3.
constexpr ALG_ID kSha256 = ALG_CLASS_HASH | ALG_TYPE_ANY | 12;

char* PutHex(char* at, const BYTE* bytes, DWORD count) {
  static const char kDigits[] = "0123456789abcdef";
  for (DWORD index = 0; index < count; ++index) {
    *at++ = kDigits[bytes[index] >> 4];
    *at++ = kDigits[bytes[index] & 15];
  }
  return at;
}

char* PutNumberHex(char* at, DWORD number) {
  const BYTE bytes[4] = {static_cast<BYTE>(number >> 24), static_cast<BYTE>(number >> 16),
                         static_cast<BYTE>(number >> 8), static_cast<BYTE>(number)};
  return PutHex(at, bytes, 4);
}

char* PutDecimal(char* at, unsigned long long number) {
  char digits[24];
  int count = 0;
  do {
    digits[count++] = static_cast<char>('0' + number % 10);
    number /= 10;
  } while (number != 0);
  while (count > 0) *at++ = digits[--count];
  return at;
}

// The system's hash provider, acquired once for the process: acquiring it
// costs milliseconds, once per file of a thousand-file payload. The system
// releases it when the process ends.
HCRYPTPROV HashProvider(void) {
  static HCRYPTPROV provider = 0;
  if (provider == 0 &&
      !CryptAcquireContextA(&provider, nullptr, nullptr, PROV_RSA_AES, CRYPT_VERIFYCONTEXT))
    provider = 0;
  return provider;
}

// The SHA-256 of the file's bytes from its start.
bool HashFile(HANDLE file, BYTE (&digest)[32]) {
  const HCRYPTPROV provider = HashProvider();
  if (provider == 0) return false;
  HCRYPTHASH hash = 0;
  bool ok = CryptCreateHash(provider, kSha256, 0, 0, &hash) != FALSE;
  LARGE_INTEGER start = {};
  ok = ok && SetFilePointerEx(file, start, nullptr, FILE_BEGIN);
  BYTE buffer[16384];
  DWORD got = 0;
  while (ok && ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0)
    ok = CryptHashData(hash, buffer, got, 0) != FALSE;
  DWORD length = sizeof digest;
  ok = ok && got == 0 && CryptGetHashParam(hash, HP_HASHVAL, digest, &length, 0) &&
       length == sizeof digest;
  if (hash != 0) CryptDestroyHash(hash);
  return ok;
}

}  // namespace

bool ReadFileIdentity(HANDLE file, char (&identity)[kFileIdentitySize]) {
  BY_HANDLE_FILE_INFORMATION info;
  BYTE digest[32];
  if (!GetFileInformationByHandle(file, &info) ||
      (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) != 0 ||
      !HashFile(file, digest))
    return false;
  // 20 digits, 1 + 8 + 1 + 16, 1 + 64 and the NUL fit in 128.
  char* at = PutDecimal(identity, (static_cast<unsigned long long>(info.nFileSizeHigh) << 32) |
                                      info.nFileSizeLow);
  *at++ = ' ';
  at = PutNumberHex(at, info.dwVolumeSerialNumber);
  *at++ = '-';
  at = PutNumberHex(at, info.nFileIndexHigh);
  at = PutNumberHex(at, info.nFileIndexLow);
  *at++ = ' ';
  at = PutHex(at, digest, sizeof digest);
  *at = '\0';
  return true;
}

HANDLE OpenWithoutFollowing(const char* path, DWORD access) {
  return CreateFileA(path, access, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                     FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
}

bool ReadIdentityAndClose(HANDLE file, char (&identity)[kFileIdentitySize]) {
  if (file == INVALID_HANDLE_VALUE) return false;
  const bool ok = ReadFileIdentity(file, identity);
  CloseHandle(file);
  return ok;
}

bool FileIdentityOf(const char* path, char (&identity)[kFileIdentitySize]) {
  return ReadIdentityAndClose(OpenWithoutFollowing(path, GENERIC_READ), identity);
}
