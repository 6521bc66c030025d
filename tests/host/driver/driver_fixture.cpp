/*
 * Builds the INF texts the driver tests install from and surrounds each test with a reset of the
 * doubles and a check for leftovers. SetUp puts the standard INF at kInfPath, so a test that needs
 * another text writes over that path before it starts the routine. Afterwards the helpers read the
 * call log, which holds what ran since the reset.
 */
#include "tests/host/driver/driver_fixture.h"

#include "tests/host/fakes/call_log.h"
#include "tests/host/fakes/fake_error.h"
#include "tests/host/fakes/fake_profile.h"
#include "tests/host/fakes/fake_registry.h"
#include "tests/host/fakes/fake_setupapi.h"

HWND FrameWindow() { return reinterpret_cast<HWND>(static_cast<uintptr_t>(0x1234)); }

// The install section comes last and stays open, so `sections` may add lines to it before starting
// a header of its own.
std::string DriverInf(const std::string& installSection, const std::string& sections) {
  return "; sample display driver\r\n"
         "[Version]\r\n"
         "Signature = \"$Windows NT$\"\r\n"
         "Class = Display\r\n"
         "ClassGUID = {4D36E968-E325-11CE-BFC1-08002BE10318}\r\n"
         "Provider = %Vendor%\r\n"
         "\r\n"
         "[Manufacturer]\r\n"
         "%Vendor% = Models\r\n"
         "\r\n"
         "[Models]\r\n"
         "%DriverName% = " +
         installSection +
         ", PCI\\VEN_1234&DEV_5678\r\n"
         "\r\n"
         "[Strings]\r\n"
         "Vendor = \"Example Graphics\"\r\n"
         "DriverName = \"Example VGA Adapter\"\r\n"
         "\r\n"
         "[" +
         installSection + "]\r\nCopyFiles = vga.files\r\n" + sections;
}

std::string StandardInf() {
  return DriverInf("vgadrv",
                   "[vgadrv.Services]\r\n"
                   "AddService = vgasvc, 2, vgasvc_Service_Inst\r\n"
                   "[vgadrv.SoftwareSettings]\r\n"
                   "AddReg = vga.software\r\n"
                   "[vgadrv.OpenGLSoftwareSettings]\r\n"
                   "AddReg = vga.opengl\r\n"
                   "[vgadrv.GeneralConfigData]\r\n"
                   "MaximumDeviceMemoryConfiguration = 2\r\n");
}

std::string TraceText(const std::string& text, const std::string& detail) {
  return "Trace(" + text + "," + detail + ")";
}

// The reset has to come first, or it would wipe the INF, key and error texts set here. Device0 is
// left out, so by default a run has to create it.
void DriverTest::SetUp() {
  ResetAllFakes();
  FakeProfileSetFile(kInfPath, StandardInf());
  FakeRegistryAddKey(HKEY_LOCAL_MACHINE, kMemoryKey);
  FakeSetErrorText(ERROR_CANCELLED, "The operation was cancelled.\r\n");
  FakeSetErrorText(ERROR_NO_DRIVER_SELECTED, "No driver is selected.\r\n");
}

void DriverTest::TearDown() {
  EXPECT_EQ(FakeSetupOpenSets(), 0);
  EXPECT_EQ(FakeSetupOpenInfs(), 0);
  EXPECT_EQ(FakeRegistryOpenHandles(), 0);
  EXPECT_EQ(FakeOutstandingErrorTexts(), 0);
}

std::vector<std::string> DriverTest::Traces() { return CallTexts({"Trace"}); }

bool DriverTest::Called(const char* name) { return !CallsOf(name).empty(); }
