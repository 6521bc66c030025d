// wemdisp.dll: stand-in for the display driver (the graphics engine's half of
// the driver pair) that the sample INF installs. A real package ships its
// display driver here. This one exports the entry the graphics engine calls
// and refuses to enable, so the system falls back to its default driver.
typedef int BOOL;
typedef unsigned long ULONG;

extern "C" BOOL __stdcall DrvEnableDriver(ULONG engineVersion, ULONG size, void* driverData) {
  (void)engineVersion;
  (void)size;
  (void)driverData;
  return 0;
}
