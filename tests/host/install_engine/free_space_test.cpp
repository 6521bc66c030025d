// The copy engine's free-space check: what each destination drive must have
// free for the files it receives, which drives are too small for it, and the
// reason the copy then fails with.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "mssetup/install/install_rules.h"
#include "tests/host/table_test.h"

namespace mssetup {
namespace {

// Lead bytes of code page 932.
bool Japanese(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// Two shares whose names are one double-byte character each, 0x95 0x61 and
// 0x95 0x41: they differ in a trail byte that only looks like a letter.
const std::string kShareOfSmallA =
    "\\\\srv\\\x95"
    "a\\";
const std::string kShareOfCapitalA =
    "\\\\srv\\\x95"
    "A\\";

constexpr uint64_t kGB = uint64_t{1} << 30;
constexpr uint64_t k4GB = uint64_t{1} << 32;

struct FreeSpaceCase {
  const char* name;
  std::vector<CopySpace> files;
  std::map<std::string, std::optional<uint64_t>> freeBytes;  // by root; nullopt: unknown
  std::vector<std::pair<std::string, uint64_t>> required;    // root, bytes, in order
  const char* reason;  // of the first drive too small, or "" when none is
};
void PrintTo(const FreeSpaceCase& c, std::ostream* os) { *os << c.name; }

class FreeSpaceTest : public testing::Test, public testing::WithParamInterface<FreeSpaceCase> {};

TEST_P(FreeSpaceTest, EachDriveNeedsWhatItGainsPlusItsLargestFile) {
  const FreeSpaceCase& c = GetParam();
  std::vector<std::pair<std::string, uint64_t>> required;
  std::string reason;
  for (const DriveSpace& drive : RequiredSpace(c.files, Japanese)) {
    required.emplace_back(drive.root, drive.requiredBytes);
    const std::optional<uint64_t> available = c.freeBytes.at(drive.root);
    if (reason.empty() && IsShortOfSpace(drive.requiredBytes, available))
      reason = NoSpaceReason(drive.root, drive.requiredBytes, *available);
  }
  EXPECT_EQ(required, c.required);
  EXPECT_EQ(reason, c.reason);
}

INSTANTIATE_TEST_SUITE_P(
    Drives, FreeSpaceTest,
    testing::Values(
        // The temporary copy of the largest file sits beside the old one.
        FreeSpaceCase{
            "OneFile", {{"C:\\Util\\util.exe", 1000, 0}}, {{"C:\\", 5000}}, {{"C:\\", 2000}}, ""},
        FreeSpaceCase{"SeveralFilesOnOneDriveExactlyEnough",
                      {{"C:\\Util\\a.dll", 100, 0},
                       {"C:\\Util\\b.exe", 300, 0},
                       {"C:\\WINDOWS\\c.ini", 200, 0}},
                      {{"C:\\", 900}},
                      {{"C:\\", 900}},
                      ""},
        FreeSpaceCase{"SeveralFilesOnOneDriveOneByteShort",
                      {{"C:\\Util\\a.dll", 100, 0},
                       {"C:\\Util\\b.exe", 300, 0},
                       {"C:\\WINDOWS\\c.ini", 200, 0}},
                      {{"C:\\", 899}},
                      {{"C:\\", 900}},
                      "There is too little free space on C:\\ for the files: 900 bytes are "
                      "needed, 899 bytes are free."},
        FreeSpaceCase{"SeveralDrives",
                      {{"C:\\Util\\a.dll", 100, 0},
                       {"D:\\Fonts\\b.ttf", 50, 0},
                       {"\\\\srv\\share\\util\\c.hlp", 70, 0},
                       {"C:\\WINDOWS\\d.ini", 30, 0}},
                      {{"C:\\", 230}, {"D:\\", 99}, {"\\\\srv\\share\\", std::nullopt}},
                      {{"C:\\", 230}, {"D:\\", 100}, {"\\\\srv\\share\\", 140}},
                      "There is too little free space on D:\\ for the files: 100 bytes are "
                      "needed, 99 bytes are free."},
        // One drive, however its letter is written; the first file names it.
        FreeSpaceCase{"OneDriveInTwoCases",
                      {{"c:\\util\\a.dll", 100, 0}, {"C:\\WINDOWS\\b.ini", 300, 0}},
                      {{"c:\\", 699}},
                      {{"c:\\", 700}},
                      "There is too little free space on c:\\ for the files: 700 bytes are "
                      "needed, 699 bytes are free."},
        FreeSpaceCase{"OneShareInTwoCases",
                      {{"\\\\SRV\\Share\\a.dll", 100, 0}, {"\\\\srv\\share\\b.ini", 300, 0}},
                      {{"\\\\SRV\\Share\\", 700}},
                      {{"\\\\SRV\\Share\\", 700}},
                      ""},
        // A double-byte character's second byte is no letter to fold.
        FreeSpaceCase{"ShareNamesWithDoubleByteCharacters",
                      {{kShareOfSmallA + "a.dll", 100, 0}, {kShareOfCapitalA + "b.ini", 300, 0}},
                      {{kShareOfSmallA, 200}, {kShareOfCapitalA, 600}},
                      {{kShareOfCapitalA, 600}, {kShareOfSmallA, 200}},
                      ""},
        // Replaced files give their room back.
        FreeSpaceCase{"ReplacedFilesCountAgainst",
                      {{"C:\\Util\\a.dll", 100, 80}, {"C:\\Util\\b.exe", 50, 10}},
                      {{"C:\\", 159}},
                      {{"C:\\", 160}},
                      "There is too little free space on C:\\ for the files: 160 bytes are "
                      "needed, 159 bytes are free."},
        // A copy that shrinks the drive still needs room for its largest file.
        FreeSpaceCase{"ReplacingLargerFiles",
                      {{"C:\\Util\\a.dll", 100, 500}, {"C:\\Util\\b.exe", 60, 0}},
                      {{"C:\\", 100}},
                      {{"C:\\", 100}},
                      ""},
        FreeSpaceCase{"NearFourGigabytes",
                      {{"C:\\Util\\big.dat", k4GB - 1, 0}, {"C:\\Util\\one.dat", 1, 0}},
                      {{"C:\\", 2 * k4GB - 2}},
                      {{"C:\\", 2 * k4GB - 1}},
                      "There is too little free space on C:\\ for the files: 8.0 GB are "
                      "needed, 8.0 GB are free."},
        FreeSpaceCase{"BeyondThirtyTwoBits",
                      {{"E:\\Data\\huge.dat", 5 * kGB, kGB}, {"E:\\Data\\more.dat", 3 * kGB, 0}},
                      {{"E:\\", 12 * kGB}},
                      {{"E:\\", 12 * kGB}},
                      ""},
        FreeSpaceCase{"BeyondThirtyTwoBitsShort",
                      {{"E:\\Data\\huge.dat", 5 * kGB, kGB}, {"E:\\Data\\more.dat", 3 * kGB, 0}},
                      {{"E:\\", 4 * kGB}},
                      {{"E:\\", 12 * kGB}},
                      "There is too little free space on E:\\ for the files: 12.0 GB are "
                      "needed, 4.0 GB are free."},
        // A drive that cannot tell its free space is not held up.
        FreeSpaceCase{"UnknownFreeSpace",
                      {{"C:\\Util\\a.dll", 100, 0}},
                      {{"C:\\", std::nullopt}},
                      {{"C:\\", 200}},
                      ""},
        FreeSpaceCase{"EmptyFilesNeedNothing",
                      {{"C:\\Util\\empty.txt", 0, 0}},
                      {{"C:\\", 0}},
                      {{"C:\\", 0}},
                      ""},
        FreeSpaceCase{"NoFiles", {}, {}, {}, ""}),
    CaseName());

}  // namespace
}  // namespace mssetup
