// The system's own view of the images on a release's disc, for run.sh:
//
//   release_probe version FILE...  each file's version resource as
//                                  GetFileVersionInfo reads it, one line each:
//                                  NAME FIXED a.b.c.d,a.b.c.d STRINGS file,product
//                                  (the fixed file and product versions, then the
//                                  FileVersion and ProductVersion texts), or
//                                  NAME none
//   release_probe manifest FILE... the version in the assembly identity of
//                                  each file's application manifest, as the
//                                  resource the loader reads:
//                                  NAME VERSION, or NAME none
//   release_probe root CERT.der    puts the certificate among the machine's
//                                  trusted roots
//   release_probe trust FILE...    WinVerifyTrust's Authenticode verdict on each
//                                  file, one line each: NAME 0xRESULT (0: trusted)
//
// Exit status 0 when every step could be asked, 1 otherwise (a verdict other
// than trusted is an answer, not a failure of the probe).
#include <windows.h>
// The trust and certificate calls need windows.h's types first.
#include <wincrypt.h>
#include <wintrust.h>
// softpub.h names the Authenticode policy, in wintrust.h's types.
#include <softpub.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char* BaseName(const char* path) {
  const char* name = path;
  for (const char* p = path; *p != '\0'; ++p) {
    if (*p == '\\' || *p == '/') name = p + 1;
  }
  return name;
}

std::string StringValue(const std::vector<BYTE>& info, const char* name) {
  // The one translation the version resources carry: US English, Unicode.
  char query[64];
  int n = std::snprintf(query, sizeof query, "\\StringFileInfo\\040904b0\\%s", name);
  if (n < 0 || static_cast<size_t>(n) >= sizeof query) return "?";
  char* text = nullptr;
  UINT length = 0;
  if (!VerQueryValueA(info.data(), query, reinterpret_cast<void**>(&text), &length) ||
      text == nullptr) {
    return "(none)";
  }
  return std::string(text, strnlen(text, length));
}

bool PrintVersion(const char* path) {
  DWORD ignored = 0;
  DWORD size = GetFileVersionInfoSizeA(path, &ignored);
  if (size == 0) {
    std::printf("%s none\n", BaseName(path));
    return true;
  }
  std::vector<BYTE> info(size);
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  if (!GetFileVersionInfoA(path, 0, size, info.data()) ||
      !VerQueryValueA(info.data(), "\\", reinterpret_cast<void**>(&fixed), &length) ||
      fixed == nullptr || length < sizeof *fixed) {
    std::printf("%s unreadable\n", BaseName(path));
    return false;
  }
  std::printf("%s FIXED %u.%u.%u.%u,%u.%u.%u.%u STRINGS %s,%s\n", BaseName(path),
              HIWORD(fixed->dwFileVersionMS), LOWORD(fixed->dwFileVersionMS),
              HIWORD(fixed->dwFileVersionLS), LOWORD(fixed->dwFileVersionLS),
              HIWORD(fixed->dwProductVersionMS), LOWORD(fixed->dwProductVersionMS),
              HIWORD(fixed->dwProductVersionLS), LOWORD(fixed->dwProductVersionLS),
              StringValue(info, "FileVersion").c_str(),
              StringValue(info, "ProductVersion").c_str());
  return true;
}

// The value of the version attribute in the manifest's first assemblyIdentity
// element (the program's own; its dependencies' come after it), or "?".
std::string IdentityVersion(const char* text, size_t length) {
  const std::string manifest(text, strnlen(text, length));
  const size_t start = manifest.find("<assemblyIdentity");
  if (start == std::string::npos) return "?";
  const size_t end = manifest.find('>', start);
  const std::string identity =
      manifest.substr(start, end == std::string::npos ? std::string::npos : end - start);
  for (size_t at = identity.find("version=\""); at != std::string::npos;
       at = identity.find("version=\"", at + 1)) {
    // manifestVersion and the like end in "Version", not in " version".
    if (at == 0 || std::strchr(" \t\r\n", identity[at - 1]) == nullptr) continue;
    const size_t value = at + std::strlen("version=\"");
    const size_t quote = identity.find('"', value);
    if (quote == std::string::npos) return "?";
    return identity.substr(value, quote - value);
  }
  return "?";
}

// Each manifest resource of the file is read as the loader finds it: type
// RT_MANIFEST, resource 1 (a program's) or 2 (a DLL's).
bool PrintManifest(const char* path) {
  HMODULE module = LoadLibraryExA(path, nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (module == nullptr) {
    std::printf("%s unreadable\n", BaseName(path));
    return false;
  }
  bool found = false;
  for (WORD id = 1; id <= 2; ++id) {
    HRSRC resource = FindResourceA(module, MAKEINTRESOURCEA(id), RT_MANIFEST);
    if (resource == nullptr) continue;
    HGLOBAL loaded = LoadResource(module, resource);
    const void* text = loaded != nullptr ? LockResource(loaded) : nullptr;
    if (text == nullptr) continue;
    std::printf(
        "%s %s\n", BaseName(path),
        IdentityVersion(static_cast<const char*>(text), SizeofResource(module, resource)).c_str());
    found = true;
  }
  if (!found) std::printf("%s none\n", BaseName(path));
  FreeLibrary(module);
  return true;
}

bool AddTrustedRoot(const char* path) {
  std::vector<BYTE> der;
  FILE* file = std::fopen(path, "rb");
  if (file == nullptr) {
    std::printf("cannot open %s\n", path);
    return false;
  }
  BYTE chunk[4096];
  size_t got = 0;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
    der.insert(der.end(), chunk, chunk + got);
  }
  bool read_failed = std::ferror(file) != 0;
  if (std::fclose(file) != 0 || read_failed || der.empty()) {
    std::printf("cannot read %s\n", path);
    return false;
  }
  HCERTSTORE store =
      CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_LOCAL_MACHINE, L"Root");
  if (store == nullptr) {
    std::printf("cannot open the machine's Root store: %lu\n", GetLastError());
    return false;
  }
  BOOL added = CertAddEncodedCertificateToStore(store, X509_ASN_ENCODING, der.data(),
                                                static_cast<DWORD>(der.size()),
                                                CERT_STORE_ADD_REPLACE_EXISTING, nullptr);
  DWORD error = GetLastError();
  CertCloseStore(store, 0);
  if (!added) {
    std::printf("cannot add %s to the Root store: 0x%08lx\n", path, error);
    return false;
  }
  std::printf("root added: %s\n", BaseName(path));
  return true;
}

bool PrintTrust(const char* path) {
  int wide_length = MultiByteToWideChar(CP_ACP, 0, path, -1, nullptr, 0);
  if (wide_length <= 0) return false;
  std::vector<WCHAR> wide(static_cast<size_t>(wide_length));
  MultiByteToWideChar(CP_ACP, 0, path, -1, wide.data(), wide_length);

  WINTRUST_FILE_INFO file_info = {};
  file_info.cbStruct = sizeof file_info;
  file_info.pcwszFilePath = wide.data();
  WINTRUST_DATA data = {};
  data.cbStruct = sizeof data;
  data.dwUIChoice = WTD_UI_NONE;
  data.fdwRevocationChecks = WTD_REVOKE_NONE;
  data.dwUnionChoice = WTD_CHOICE_FILE;
  data.pFile = &file_info;
  data.dwStateAction = WTD_STATEACTION_VERIFY;
  GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
  LONG result = WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
  data.dwStateAction = WTD_STATEACTION_CLOSE;
  WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
  std::printf("%s 0x%08lx\n", BaseName(path), static_cast<unsigned long>(result));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::printf("usage: release_probe version|manifest|trust FILE... | root CERT.der\n");
    return 1;
  }
  bool ok = true;
  for (int i = 2; i < argc; ++i) {
    if (std::strcmp(argv[1], "version") == 0) {
      ok = PrintVersion(argv[i]) && ok;
    } else if (std::strcmp(argv[1], "manifest") == 0) {
      ok = PrintManifest(argv[i]) && ok;
    } else if (std::strcmp(argv[1], "trust") == 0) {
      ok = PrintTrust(argv[i]) && ok;
    } else if (std::strcmp(argv[1], "root") == 0) {
      ok = AddTrustedRoot(argv[i]) && ok;
    } else {
      std::printf("unknown command %s\n", argv[1]);
      return 1;
    }
  }
  return ok ? 0 : 1;
}
