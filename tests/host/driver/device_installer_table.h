// The device installer's contract as the driver path uses it: a table of
// short call sequences, each call written as one normalised record (the
// result, the last error of a failure, the out fields the program reads, the
// sizes reported). The same source runs on the host against the double and
// under Wine against the system's device installer; the records of the two
// are compared row by row (device_installer_table_test.cpp,
// tests/e2e/device_installer/).
#pragma once

#include <string>
#include <vector>

// One record: "row call: field=value ...".
using TableRecords = std::vector<std::string>;

// Runs every row in order. folder is a folder of its own for the table's INF
// files, with a trailing backslash.
TableRecords RunDeviceInstallerTable(const std::string& folder);

// A record on which Wine departs from the documented behaviour: the records
// whose text holds `record` are not compared with Wine's, and `reason` quotes
// the documentation. Where `completed`, the end-to-end suite's completion of
// Wine's device installer supplies the call, and the double's records there
// are the completed run's (tests/e2e/device_installer/completed.txt).
struct KnownWineDifference {
  const char* record;
  const char* reason;
  bool completed;
};
const std::vector<KnownWineDifference>& KnownWineDifferences();
// The difference a record falls under, or null.
const KnownWineDifference* KnownWineDifferenceOf(const std::string& record);

// Supplied by each side: the file with this text (the host puts it in the
// profile double, Windows writes it), and a value of a key under
// HKEY_LOCAL_MACHINE as "type:data" (data as text for REG_SZ, decimal for
// REG_DWORD), or "absent".
void TableWriteFile(const std::string& path, const std::string& text);
std::string TableReadValue(const std::string& keyPath, const std::string& name);
// Runs call; false when it raised an exception instead of returning (Wine's
// entries without an implementation do that). The host runs it plainly.
bool TableCallGuarded(void (*call)(void*), void* context);
