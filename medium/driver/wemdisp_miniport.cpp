// wemdisp.sys: stand-in for the display miniport driver that the sample INF
// installs. A real package ships its adapter's miniport here. This one only
// has the shape of a kernel-mode driver (native subsystem, DriverEntry, no
// imports) and declines to start, so installing the sample on a real system
// leaves the adapter on its previous driver.
typedef long NTSTATUS;

constexpr NTSTATUS kStatusNotSupported = static_cast<NTSTATUS>(0xC00000BBL);

extern "C" NTSTATUS __stdcall DriverEntry(void* driverObject, void* registryPath) {
  (void)driverObject;
  (void)registryPath;
  return kStatusNotSupported;
}
