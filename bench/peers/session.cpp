// What a person's session already runs before any installer starts: the
// desktop's process (Wine starts it with the session's first window) and the
// COM service (started with the session's first out-of-process COM call).
// bench/peers starts this program before the clock, so that no contestant
// pays for them. It makes one hidden window, registers a class object with
// the COM service, prints "ready" and then waits until its prefix is ended.
#include <objbase.h>  // after windows.h, whose types it uses
#include <windows.h>

namespace {

// Any class identifier of our own: only its registration matters.
const CLSID kSessionClass = {
    0x5e551011, 0x0b3c, 0x4c5e, {0x9a, 0x61, 0x2d, 0x11, 0x7e, 0x90, 0x5a, 0x01}};

class NoFactory : public IClassFactory {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (iid == IID_IUnknown || iid == IID_IClassFactory) {
      *object = this;
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown*, REFIID, void** object) override {
    *object = nullptr;
    return CLASS_E_CLASSNOTAVAILABLE;
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }
};

void Say(const char* text) {
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text, lstrlenA(text), &written, nullptr);
}

}  // namespace

int main() {
  // The first window of the session starts the desktop's process.
  HWND window = CreateWindowExA(0, "STATIC", "session", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
  if (window == nullptr) {
    Say("no window\n");
    return 1;
  }
  // A local server's class is registered with the COM service, which starts it.
  if (FAILED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))) {
    Say("no COM\n");
    return 1;
  }
  static NoFactory factory;
  DWORD cookie = 0;
  if (FAILED(CoRegisterClassObject(kSessionClass, &factory, CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE,
                                   &cookie))) {
    Say("no COM service\n");
    return 1;
  }
  Say("ready\n");
  Sleep(INFINITE);
  return 0;
}
