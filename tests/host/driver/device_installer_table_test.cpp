// The device installer's table against the double: every record the double
// gives must be the one Wine's device installer gave (device_installer_wine.txt,
// written by tests/e2e/device_installer/run.sh --record), except the records
// of the known Wine differences, where the double keeps the documented
// behaviour. A change to the double that breaks a row fails here.
#include "tests/host/driver/device_installer_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <map>
#include <string>

#include "platform/platform.h"
#include "tests/host/fakes/call_log.h"
#include "tests/host/fakes/fake_profile.h"
#include "tests/host/fakes/fake_registry.h"
#include "tests/host/fakes/fake_setupapi.h"

void TableWriteFile(const std::string& path, const std::string& text) {
  FakeProfileSetFile(path, text);
}

std::string TableReadValue(const std::string& keyPath, const std::string& name) {
  FakeRegistryValue value;
  if (!FakeRegistryReadValue(HKEY_LOCAL_MACHINE, keyPath, name, &value)) return "absent";
  if (value.type == REG_DWORD && value.data.size() == 4) {
    DWORD number = 0;
    std::memcpy(&number, value.data.data(), sizeof number);
    return "dword:" + std::to_string(number);
  }
  if (value.type == REG_SZ) return "sz:" + value.data.substr(0, value.data.find('\0'));
  return "type" + std::to_string(value.type);
}

bool TableCallGuarded(void (*call)(void*), void* context) {
  call(context);
  return true;
}

namespace {

TableRecords ReadRecords(const char* path) {
  std::ifstream file(path);
  TableRecords records;
  for (std::string line; std::getline(file, line);)
    if (!line.empty()) records.push_back(line);
  return records;
}

TableRecords WineRecords() { return ReadRecords(DEVICE_INSTALLER_WINE_RECORDS); }

// "row call", the part of a record before its ":".
std::string KeyOf(const std::string& record) { return record.substr(0, record.find(':')); }

std::map<std::string, std::string> ByKey(const TableRecords& records) {
  std::map<std::string, std::string> keyed;
  for (const std::string& record : records) keyed[KeyOf(record)] = record;
  return keyed;
}

TableRecords DoubleRecords() {
  ResetAllFakes();
  // The system's own display device: present, no service, not started.
  FakeSetupAddDevice("PCI\\VEN_1234&DEV_1111\\3&0&0&0", "", 0);
  return RunDeviceInstallerTable("C:\\table\\");
}

TEST(DeviceInstallerTable, TheDoubleGivesWhatWinesDeviceInstallerGave) {
  TableRecords wine = WineRecords();
  ASSERT_FALSE(wine.empty()) << "no records in " << DEVICE_INSTALLER_WINE_RECORDS;
  std::map<std::string, std::string> fake = ByKey(DoubleRecords());
  std::map<std::string, std::string> system = ByKey(wine);
  for (const auto& [key, record] : system) {
    if (KnownWineDifferenceOf(record) != nullptr) continue;
    auto found = fake.find(key);
    EXPECT_EQ(found == fake.end() ? "(no such call)" : found->second, record);
  }
  // A call Wine never got to is a difference only where Wine stopped short.
  for (const auto& [key, record] : fake) {
    if (system.count(key)) continue;
    EXPECT_NE(KnownWineDifferenceOf(record), nullptr) << "only the double made: " << record;
  }
}

// A known difference names records that exist, and the double does not
// repeat Wine's departure there.
TEST(DeviceInstallerTable, EveryKnownDifferenceIsARecordWhereTheDoubleDiffers) {
  std::map<std::string, std::string> fake = ByKey(DoubleRecords());
  std::map<std::string, std::string> system = ByKey(WineRecords());
  for (const KnownWineDifference& difference : KnownWineDifferences()) {
    bool differs = false;
    for (const auto& [key, record] : system)
      if (KnownWineDifferenceOf(record) == &difference && fake[key] != record) differs = true;
    EXPECT_TRUE(differs) << difference.record;
  }
}

// Where the completion supplies what Wine lacks, the double and the
// completed Wine give the same documented records.
TEST(DeviceInstallerTable, WhereTheCompletionSuppliesACallTheDoubleGivesItsRecords) {
  TableRecords completedRecords = ReadRecords(DEVICE_INSTALLER_COMPLETED_RECORDS);
  ASSERT_FALSE(completedRecords.empty()) << "no records in " << DEVICE_INSTALLER_COMPLETED_RECORDS;
  std::map<std::string, std::string> fake = ByKey(DoubleRecords());
  std::map<std::string, std::string> completed = ByKey(completedRecords);
  int compared = 0;
  for (const std::string& record : WineRecords()) {
    const KnownWineDifference* difference = KnownWineDifferenceOf(record);
    if (difference == nullptr || !difference->completed) continue;
    EXPECT_EQ(fake[KeyOf(record)], completed[KeyOf(record)]) << difference->record;
    ++compared;
  }
  EXPECT_GT(compared, 0);
}

}  // namespace
