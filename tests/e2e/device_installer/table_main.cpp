// Runs the device installer's table against the system's own device
// installer and writes one record a line: device_installer_table.exe FOLDER
// FOLDER is an empty folder for the table's INF, with a trailing backslash.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/platform.h"
#include "tests/host/driver/device_installer_table.h"

void TableWriteFile(const std::string& path, const std::string& text) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return;
  std::fwrite(text.data(), 1, text.size(), file);
  std::fclose(file);
}

std::string TableReadValue(const std::string& keyPath, const std::string& name) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
    return "absent";
  char data[256] = {};
  DWORD type = 0;
  DWORD size = sizeof data - 1;
  LONG read =
      RegQueryValueExA(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
  RegCloseKey(key);
  if (read != ERROR_SUCCESS) return "absent";
  if (type == REG_DWORD) {
    DWORD number = 0;
    std::memcpy(&number, data, sizeof number);
    return "dword:" + std::to_string(number);
  }
  if (type == REG_SZ) return std::string("sz:") + data;
  return "type" + std::to_string(type);
}

namespace {

// Where a guarded call resumes when it raised; the handler jumps there
// without unwinding, and the guard puts the thread's handler chain back.
void* resume[5];

LONG CALLBACK ResumeAfterRaise(PEXCEPTION_POINTERS) { __builtin_longjmp(resume, 1); }

// The 32-bit thread's chain of exception frames (fs:0), which the jump
// would leave pointing into the abandoned frames.
#ifdef _WIN64
void* HandlerChain() { return nullptr; }
void SetHandlerChain(void*) {}
#else
void* HandlerChain() {
  void* chain = nullptr;
  asm volatile("movl %%fs:0, %0" : "=r"(chain));
  return chain;
}
void SetHandlerChain(void* chain) { asm volatile("movl %0, %%fs:0" : : "r"(chain) : "memory"); }
#endif

}  // namespace

bool TableCallGuarded(void (*call)(void*), void* context) {
  void* chain = HandlerChain();
  PVOID handler = AddVectoredExceptionHandler(1, ResumeAfterRaise);
  bool returned = true;
  if (__builtin_setjmp(resume) == 0)
    call(context);
  else
    returned = false;
  SetHandlerChain(chain);
  RemoveVectoredExceptionHandler(handler);
  return returned;
}

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: device_installer_table FOLDER\n", stderr);
    return 2;
  }
  for (const std::string& record : RunDeviceInstallerTable(argv[1]))
    std::printf("%s\n", record.c_str());
  return 0;
}
