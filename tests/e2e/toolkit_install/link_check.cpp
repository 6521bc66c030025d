// Reads a shell link back through the shell and prints what it starts:
//   link_check LINK.lnk  ->  "target=...", "arguments=...", "folder=..."
// Exit status 1 when the link cannot be loaded.
#include <windows.h>
// after windows.h, which they build on
#include <objbase.h>
#include <shlobj.h>

#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: link_check LINK.lnk\n");
    return 2;
  }
  wchar_t path[MAX_PATH];
  if (MultiByteToWideChar(CP_ACP, 0, argv[1], -1, path, MAX_PATH) == 0) return 2;
  CoInitialize(nullptr);
  int status = 1;
  IShellLinkA* link = nullptr;
  IPersistFile* file = nullptr;
  if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                 reinterpret_cast<void**>(&link))) &&
      SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))) &&
      SUCCEEDED(file->Load(path, STGM_READ))) {
    char target[MAX_PATH] = "";
    char arguments[1024] = "";
    char folder[MAX_PATH] = "";
    link->GetPath(target, sizeof(target), nullptr, SLGP_RAWPATH);
    link->GetArguments(arguments, sizeof(arguments));
    link->GetWorkingDirectory(folder, sizeof(folder));
    std::printf("target=%s\narguments=%s\nfolder=%s\n", target, arguments, folder);
    status = 0;
  }
  if (file != nullptr) file->Release();
  if (link != nullptr) link->Release();
  CoUninitialize();
  return status;
}
