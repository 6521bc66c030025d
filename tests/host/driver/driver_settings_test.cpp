// The settings half of InstallDisplayDriver and ApplyMemoryConfiguration:
// services, the Device0 key and its description, both settings sections,
// the system pages, and result 1 whatever fails there.
#include <algorithm>
#include <string>
#include <vector>

#include "tests/host/driver/driver_fixture.h"
#include "tests/host/fakes/call_log.h"
#include "tests/host/fakes/fake_profile.h"
#include "tests/host/fakes/fake_registry.h"
#include "tests/host/fakes/fake_setupapi.h"
#include "tests/host/table_test.h"

namespace {

// "vgasvc" is the service named by the AddService line of StandardInf, and the two have to change
// together.
const std::string kDevice0 = "SYSTEM\\CurrentControlSet\\Services\\vgasvc\\Device0";

using DriverSettingsTest = DriverTest;

// In the filtered log the first open misses Device0, the creation follows, and the last open is
// that of the memory manager's key for SystemPages.
TEST_F(DriverSettingsTest, AMissingDevice0KeyIsCreatedWithAnEmptyClassAndNonVolatile) {
  EXPECT_EQ(Run(), 1);
  EXPECT_EQ(CallNames({"RegOpenKeyExA", "RegCreateKeyExA"}),
            (std::vector<std::string>{"RegOpenKeyExA", "RegCreateKeyExA", "RegOpenKeyExA"}));
  EXPECT_EQ(FakeRegistryKeyClass(HKEY_LOCAL_MACHINE, kDevice0), "");
  EXPECT_EQ(FakeRegistryKeyOptions(HKEY_LOCAL_MACHINE, kDevice0),
            static_cast<DWORD>(REG_OPTION_NON_VOLATILE));
}

TEST_F(DriverSettingsTest, AnExistingDevice0KeyIsOpenedNotCreated) {
  FakeRegistryAddKey(HKEY_LOCAL_MACHINE, kDevice0);
  EXPECT_EQ(Run(), 1);
  EXPECT_FALSE(Called("RegCreateKeyExA"));
  FakeRegistryValue value;
  ASSERT_TRUE(FakeRegistryReadValue(HKEY_LOCAL_MACHINE, kDevice0, "Device Description", &value));
  EXPECT_EQ(value.type, static_cast<DWORD>(REG_SZ));
  // The explicit length of 20 keeps the terminating NUL after the 19 characters; without it the
  // string would stop at the NUL and the comparison would fail.
  EXPECT_EQ(value.data, std::string("Example VGA Adapter\0", 20));
}

TEST_F(DriverSettingsTest, WithoutTheDevice0KeyNothingIsWrittenUnderIt) {
  // The right is denied on the parent key, so Device0 is first missing and then cannot be created
  // either.
  FakeRegistryDenyAccess(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Services",
                         KEY_CREATE_SUB_KEY);
  EXPECT_EQ(Run(), 1);
  std::vector<std::string> traces = Traces();
  // Traces are compared whole, so this text has to match the routine's letter for letter.
  EXPECT_NE(std::find(traces.begin(), traces.end(), TraceText("ERRROR: RegCreateKeyEx")),
            traces.end());
  EXPECT_NE(std::find(traces.begin(), traces.end(),
                      TraceText("Example VGA Adapter", "Driver description")),
            traces.end());
  // Both settings sections are applied through this call, so neither is applied when there is no
  // Device0 key.
  EXPECT_FALSE(Called("SetupInstallFromInfSectionA"));
  EXPECT_EQ(CallTexts({"RegSetValueExA"}).size(), 1u);  // SystemPages alone
  EXPECT_FALSE(FakeRegistryKeyExists(HKEY_LOCAL_MACHINE, kDevice0));
}

// The description as the device installer reports it: written with its NUL
// and as long as reported; one too long for the buffer is not written.
struct DescriptionCase {
  const char* name;
  std::string description;
  bool written;
};
// Lets gtest print a failing case by its name instead of dumping the bytes of the struct.
void PrintTo(const DescriptionCase& c, std::ostream* os) { *os << c.name; }

class DescriptionTest : public DriverTest, public testing::WithParamInterface<DescriptionCase> {};

TEST_P(DescriptionTest, WritesTheDescriptionReadWhole) {
  const std::string& description = GetParam().description;
  std::string inf = StandardInf();
  // 19 is the length of "Example VGA Adapter", which occurs once in the INF, in its [Strings]
  // section. The same new text is passed to the driver choice below, so the INF and the chosen
  // driver agree.
  inf.replace(inf.find("Example VGA Adapter"), 19, description);
  FakeProfileSetFile(kInfPath, inf);
  FakeSetupChooseDriver(description);
  EXPECT_EQ(Run(), 1);
  FakeRegistryValue value;
  EXPECT_EQ(FakeRegistryReadValue(HKEY_LOCAL_MACHINE, kDevice0, "Device Description", &value),
            GetParam().written);
  if (GetParam().written) {
    EXPECT_EQ(value.data, description + '\0');
    // Argument 5 is the byte count of RegSetValueExA, and call 0 is the description because
    // SystemPages is written later. "VGA" gives 3 + 1 = 4.
    EXPECT_EQ(CallsOf("RegSetValueExA")[0].args[5], std::to_string(description.size() + 1));
  }
}

// The two long cases sit on either side of the limit: 127 characters and the NUL take 128 bytes
// and are written, while 128 characters need 129 and are not.
INSTANTIATE_TEST_SUITE_P(DriverDescription, DescriptionTest,
                         testing::Values(DescriptionCase{"Short", "VGA", true},
                                         DescriptionCase{"FillsTheBuffer", std::string(127, 'd'),
                                                         true},
                                         DescriptionCase{"TooLong", std::string(128, 'd'), false}),
                         CaseName());

TEST_F(DriverSettingsTest, BothSettingsSectionsAreTracedAsSoftwareSettings) {
  // Applying the OpenGL section, the second one, fails.
  FakeSetupFailCall("SetupInstallFromInfSectionA", ERROR_ACCESS_DENIED, 2);
  EXPECT_EQ(Run(), 1);
  std::vector<std::string> traces = Traces();
  std::vector<std::string> settings = {
      TraceText("vgadrv.SoftwareSettings", "SoftwareSettings Section name"),
      TraceText("vgadrv.OpenGLSoftwareSettings", "SoftwareSettings Section name"),
      TraceText("vgadrv.OpenGLSoftwareSettings", "SetupInstallFromInfSection ERROR")};
  // The search wants the three traces side by side, so an error traced for the first section would
  // also fail the test.
  EXPECT_NE(std::search(traces.begin(), traces.end(), settings.begin(), settings.end()),
            traces.end());
}

TEST_F(DriverSettingsTest, AFailedServiceInstallationIsTracedAndTheRestGoesOn) {
  FakeSetupFailCall("SetupInstallServicesFromInfSectionA", 0xE0000101);
  EXPECT_EQ(Run(), 1);
  std::vector<std::string> traces = Traces();
  EXPECT_NE(
      std::find(traces.begin(), traces.end(), TraceText("vgadrv", "Call Install Services ERROR")),
      traces.end());
  // One call for each settings section: the failed services stop neither of them.
  EXPECT_EQ(CallsOf("SetupInstallFromInfSectionA").size(), 2u);
}

TEST_F(DriverSettingsTest, WithoutTheInfItsSectionsAreLeftOutAndTheRestGoesOn) {
  FakeSetupFailCall("SetupOpenInfFileA", ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(Run(), 1);
  std::vector<std::string> traces = Traces();
  std::vector<std::string> opening = {TraceText("Call install services"),
                                      TraceText("Can't open inf file")};
  EXPECT_NE(std::search(traces.begin(), traces.end(), opening.begin(), opening.end()),
            traces.end());
  EXPECT_FALSE(Called("SetupInstallServicesFromInfSectionA"));
  EXPECT_FALSE(Called("SetupInstallFromInfSectionA"));
  // An INF that never opened leaves no handle to close.
  EXPECT_FALSE(Called("SetupCloseInfFile"));
  FakeRegistryValue value;
  // The description is reported by the device installer and not read through the INF handle, so it
  // is still written.
  EXPECT_TRUE(FakeRegistryReadValue(HKEY_LOCAL_MACHINE, kDevice0, "Device Description", &value));
}

// The failures are combined so that no registry key opens at all: Device0 can be neither found nor
// created, and the memory key refuses the right to set values. That is why no value is written and
// no key is closed, yet the result stays 1.
TEST_F(DriverSettingsTest, EveryStepOfTheSettingsFailingStillGivesResult1) {
  FakeSetupFailCall("SetupOpenInfFileA", ERROR_FILE_NOT_FOUND);
  FakeRegistryDenyAccess(HKEY_LOCAL_MACHINE, "SYSTEM\\CurrentControlSet\\Services",
                         KEY_CREATE_SUB_KEY);
  FakeRegistryDenyAccess(HKEY_LOCAL_MACHINE, kMemoryKey, KEY_SET_VALUE);
  FakeSetupFailCall("SetupDiGetDeviceRegistryPropertyA", ERROR_INVALID_DATA);
  FakeSetupFailCall("SetupDiEnumDeviceInfo", ERROR_INVALID_PARAMETER);
  EXPECT_EQ(Run(), 1);
  EXPECT_FALSE(Called("RegSetValueExA"));
  EXPECT_FALSE(Called("RegCloseKey"));
}

// "MaximumDeviceMemoryConfiguration" and the "SystemPages" it gives.
struct MemoryCase {
  const char* name;
  std::string section;  // the GeneralConfigData section, or nothing
  bool written;
  // Compared only when `written` is true; the other cases put 0 here as a filler.
  DWORD systemPages;
};
void PrintTo(const MemoryCase& c, std::ostream* os) { *os << c.name; }

class MemoryConfigurationTest : public DriverTest,
                                public testing::WithParamInterface<MemoryCase> {};

// Calls ApplyMemoryConfiguration directly, without a driver installation, so the registry calls in
// the log are its own and can be compared completely.
TEST_P(MemoryConfigurationTest, SetsSystemPagesOnlyForAValueThatIsNot0) {
  FakeProfileSetFile(kInfPath, DriverInf("vgadrv", GetParam().section));
  ApplyMemoryConfiguration(kInfPath, "vgadrv");
  FakeRegistryValue value;
  bool written = FakeRegistryReadValue(HKEY_LOCAL_MACHINE, kMemoryKey, "SystemPages", &value);
  EXPECT_EQ(written, GetParam().written);
  // The memory manager's key is not even opened for no value.
  EXPECT_EQ(Called("RegOpenKeyExA"), GetParam().written);
  if (!written) return;
  EXPECT_EQ(value.type, static_cast<DWORD>(REG_DWORD));
  // The stored value is compared as its four raw bytes, in the byte order of the machine running
  // the test.
  EXPECT_EQ(value.data, std::string(reinterpret_cast<const char*>(&GetParam().systemPages), 4));
  // 0x2 is KEY_SET_VALUE, the only right asked for. The exact list also shows that the key is
  // opened once and closed again.
  EXPECT_EQ(
      CallTexts({"RegOpenKeyExA", "RegCloseKey"}),
      (std::vector<std::string>{"RegOpenKeyExA(HKLM," + std::string(kMemoryKey) + ",0,0x2,ptr)",
                                "RegCloseKey(HKLM\\" + std::string(kMemoryKey) + ")"}));
}

// Ends right after the equals sign, so each case appends its number and the line end.
const char kConfig[] = "[vgadrv.GeneralConfigData]\r\nMaximumDeviceMemoryConfiguration = ";

// Three gives 3 x 1536 = 4608. Wraps gives 2796203 x 1536 = 4294967808, which is 512 above 2^32,
// so 512 is stored. A value of 0, a missing key and a missing section all end alike, with nothing
// written.
INSTANTIATE_TEST_SUITE_P(
    MemoryConfiguration, MemoryConfigurationTest,
    testing::Values(MemoryCase{"One", std::string(kConfig) + "1\r\n", true, 1536},
                    MemoryCase{"Three", std::string(kConfig) + "3\r\n", true, 4608},
                    // n x 1536 in 32 bits, without an overflow check.
                    MemoryCase{"Wraps", std::string(kConfig) + "2796203\r\n", true, 512},
                    MemoryCase{"Zero", std::string(kConfig) + "0\r\n", false, 0},
                    MemoryCase{"NoKey", "[vgadrv.GeneralConfigData]\r\nOther = 4\r\n", false, 0},
                    MemoryCase{"NoSection", "", false, 0}),
    CaseName());

// The standard INF asks for a configuration of 2, so a value would be due here; only the refused
// open prevents it. With no handle obtained, there must be no close either.
TEST_F(DriverSettingsTest, AMemoryKeyThatDoesNotOpenGetsNoValue) {
  FakeRegistryDenyAccess(HKEY_LOCAL_MACHINE, kMemoryKey, KEY_SET_VALUE);
  ApplyMemoryConfiguration(kInfPath, "vgadrv");
  EXPECT_FALSE(Called("RegSetValueExA"));
  EXPECT_FALSE(Called("RegCloseKey"));
}

TEST_F(DriverSettingsTest, TheKeyAndTheInfAreClosedKeyFirstAfterTheOtherDisplays) {
  EXPECT_EQ(Run(), 1);
  std::vector<std::string> tail = CallNames();
  // Keeps the last four calls of the unfiltered log, so any call added at the end of the routine,
  // even a trace, changes this list. The enumeration that comes first is the end of the pass over
  // the other displays.
  tail.erase(tail.begin(), tail.end() - 4);
  EXPECT_EQ(tail, (std::vector<std::string>{"SetupDiEnumDeviceInfo", "RegCloseKey",
                                            "SetupCloseInfFile", "SetupDiDestroyDeviceInfoList"}));
}

}  // namespace
