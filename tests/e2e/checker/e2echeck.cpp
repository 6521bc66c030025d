// e2echeck.exe: reads back what setup left behind, through the system's own
// interfaces, for the end-to-end scenarios.
//   e2echeck links FOLDER   one line per shell link (*.lnk) in FOLDER:
//                           name|target|arguments|working folder
//   e2echeck hold FILE SECONDS  opens FILE sharing nothing, as a running
//                           program holds its file, writes "held FILE" and
//                           keeps it open for SECONDS (or until it is ended)
// Texts are written as bytes of the ANSI code page, one line each ending in LF.
// Exit status 0 when everything was read (hold: once the file was let go),
// 1 otherwise, 2 for a command line not understood.
#include <windows.h>
// The shell's headers need windows.h first.
#include <objidl.h>
#include <shlobj.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

void WriteOut(const char* text) {
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text, static_cast<DWORD>(std::strlen(text)), &written,
            nullptr);
}

// Reads one link; FALSE when it cannot be loaded.
BOOL DescribeLink(IShellLinkA* link, const char* path, char* line, std::size_t size,
                  const char* name) {
  IPersistFile* file = nullptr;
  if (FAILED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) return FALSE;
  WCHAR widePath[MAX_PATH];
  BOOL loaded = MultiByteToWideChar(CP_ACP, 0, path, -1, widePath, MAX_PATH) > 0 &&
                SUCCEEDED(file->Load(widePath, STGM_READ));
  file->Release();
  if (!loaded) return FALSE;
  char target[MAX_PATH] = "";
  char arguments[MAX_PATH] = "";
  char folder[MAX_PATH] = "";
  link->GetPath(target, MAX_PATH, nullptr, SLGP_RAWPATH);
  link->GetArguments(arguments, MAX_PATH);
  link->GetWorkingDirectory(folder, MAX_PATH);
  int n = std::snprintf(line, size, "%s|%s|%s|%s\n", name, target, arguments, folder);
  return n >= 0 && static_cast<std::size_t>(n) < size;
}

int ListLinks(const char* folder) {
  char pattern[MAX_PATH];
  int n = std::snprintf(pattern, sizeof(pattern), "%s\\*.lnk", folder);
  if (n < 0 || static_cast<std::size_t>(n) >= sizeof(pattern)) return 1;
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(pattern, &found);
  if (search == INVALID_HANDLE_VALUE) return 1;
  int result = 0;
  do {
    IShellLinkA* link = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                reinterpret_cast<void**>(&link)))) {
      result = 1;
      break;
    }
    char path[MAX_PATH];
    char line[4 * MAX_PATH];
    n = std::snprintf(path, sizeof(path), "%s\\%s", folder, found.cFileName);
    if (n < 0 || static_cast<std::size_t>(n) >= sizeof(path) ||
        !DescribeLink(link, path, line, sizeof(line), found.cFileName)) {
      result = 1;
    } else {
      WriteOut(line);
    }
    link->Release();
  } while (FindNextFileA(search, &found));
  FindClose(search);
  return result;
}

// Sharing nothing: no other process can open, replace, rename over or
// delete the file while it is held.
int HoldFile(const char* path, const char* seconds) {
  char* end = nullptr;
  const unsigned long count = std::strtoul(seconds, &end, 10);
  if (end == seconds || *end != '\0' || count == 0 || count > 3600) return 2;
  HANDLE file = CreateFileA(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                            nullptr);
  if (file == INVALID_HANDLE_VALUE) return 1;
  char line[MAX_PATH + 8];
  const int n = std::snprintf(line, sizeof(line), "held %s\n", path);
  if (n > 0 && static_cast<std::size_t>(n) < sizeof(line)) WriteOut(line);
  Sleep(static_cast<DWORD>(count * 1000));
  CloseHandle(file);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "hold") == 0) return HoldFile(argv[2], argv[3]);
  if (argc != 3 || std::strcmp(argv[1], "links") != 0) {
    WriteOut("usage: e2echeck links FOLDER | e2echeck hold FILE SECONDS\n");
    return 2;
  }
  if (FAILED(CoInitialize(nullptr))) return 1;
  int result = ListLinks(argv[2]);
  CoUninitialize();
  return result;
}
