// wemogl.dll: stand-in for the OpenGL installable client driver that the
// sample INF registers. A real package ships its OpenGL driver here. This one
// answers the version check of the OpenGL runtime with "not supported", so
// OpenGL programs keep using the system's own renderer.
typedef int BOOL;
typedef unsigned long ULONG;

extern "C" BOOL __stdcall DrvValidateVersion(ULONG version) {
  (void)version;
  return 0;
}
