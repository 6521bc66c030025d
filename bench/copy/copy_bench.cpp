// GrcCopyFilesInCopyList against a plain CopyFileA loop over the same files,
// in one process, rounds alternating (A B B A ...) so that drift of the
// machine falls on both alike.
//
//   copy_bench INF SRCDIR WORKDIR ROUNDS SECTION...
//
// For each section: fills the copy list with it (destination WORKDIR\engine\),
// takes the same pairs with the destination WORKDIR\plain\ for the loop, runs
// one uncounted warm-up of each and then ROUNDS counted rounds of each, every
// round into empty folders. Prints each round's seconds, the medians, and the
// median and range of the rounds' ratios engine / loop (each round a pair).
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "mssetup/win32/toolkit_internal.h"
#include "tests/e2e/toolkit_install/test_frame.h"
#include "toolkit/toolkit_api.h"

namespace {

struct Pair {
  std::string source;
  std::string destination;
};

double Now() {
  static LARGE_INTEGER frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return f;
  }();
  LARGE_INTEGER counter;
  QueryPerformanceCounter(&counter);
  return static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

std::vector<Pair> CopyListPairs() {
  std::vector<Pair> pairs;
  for (UINT i = 0; i < MsSetupCopyListCount(); ++i) {
    char source[MAX_PATH];
    char destination[MAX_PATH];
    if (MsSetupGetCopyListEntry(i, source, MAX_PATH, destination, MAX_PATH)) {
      pairs.push_back({source, destination});
    }
  }
  return pairs;
}

std::string FolderOf(const std::string& path) { return path.substr(0, path.rfind('\\') + 1); }

// Empties the destinations between rounds (not timed).
void RemoveAll(const std::vector<Pair>& pairs) {
  for (const Pair& pair : pairs) DeleteFileA(pair.destination.c_str());
}

bool EngineRound(const std::vector<Pair>& pairs, double* seconds) {
  RemoveAll(pairs);
  const double start = Now();
  const int result = GrcCopyFilesInCopyList(GetModuleHandleA(nullptr));
  *seconds = Now() - start;
  return result == 0;
}

// What a program would write without the engine: make the folder, copy each.
bool PlainRound(const std::vector<Pair>& pairs, double* seconds) {
  RemoveAll(pairs);
  const double start = Now();
  std::string madeFolder;
  bool copied = true;
  for (const Pair& pair : pairs) {
    const std::string folder = FolderOf(pair.destination);
    if (folder != madeFolder) {
      CreateDirectoryA(folder.c_str(), nullptr);
      madeFolder = folder;
    }
    copied = CopyFileA(pair.source.c_str(), pair.destination.c_str(), FALSE) && copied;
  }
  *seconds = Now() - start;
  return copied;
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

bool RunSection(const char* section, const char* sourceDir, const std::string& work, int rounds) {
  const std::string engineDir = work + "engine\\";
  const std::string plainDir = work + "plain\\";
  ResetCopyList();
  if (!FAddSectionFilesToCopyList(section, sourceDir, plainDir.c_str())) return false;
  const std::vector<Pair> plain = CopyListPairs();
  ResetCopyList();
  if (!FAddSectionFilesToCopyList(section, sourceDir, engineDir.c_str())) return false;
  const std::vector<Pair> engine = CopyListPairs();

  std::vector<double> engineTimes;
  std::vector<double> plainTimes;
  std::vector<double> ratios;  // engine / loop, round by round
  double seconds = 0;
  bool ok = EngineRound(engine, &seconds) && PlainRound(plain, &seconds);  // warm-up
  for (int round = 0; ok && round < rounds; ++round) {
    const bool engineFirst = round % 2 == 0;
    double engineSeconds = 0;
    double plainSeconds = 0;
    if (engineFirst) {
      ok = EngineRound(engine, &engineSeconds) && PlainRound(plain, &plainSeconds);
    } else {
      ok = PlainRound(plain, &plainSeconds) && EngineRound(engine, &engineSeconds);
    }
    engineTimes.push_back(engineSeconds);
    plainTimes.push_back(plainSeconds);
    ratios.push_back(engineSeconds / plainSeconds);
    (void)std::printf("%s round %d: engine %.4f s, CopyFileA %.4f s\n", section, round + 1,
                      engineSeconds, plainSeconds);
  }
  if (!ok) return false;
  const auto [lowest, highest] = std::minmax_element(ratios.begin(), ratios.end());
  (void)std::printf(
      "%s: %zu files, median engine %.4f s, CopyFileA %.4f s; ratio of the pairs: median %.3f, "
      "range %.3f .. %.3f\n",
      section, engine.size(), Median(engineTimes), Median(plainTimes), Median(ratios), *lowest,
      *highest);
  (void)std::fflush(stdout);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 6) {
    (void)std::fprintf(stderr, "usage: copy_bench INF SRCDIR WORKDIR ROUNDS SECTION...\n");
    return 2;
  }
  const std::string work = argv[3];
  const int rounds = std::max(1, static_cast<int>(std::strtol(argv[4], nullptr, 10)));
  if (!MsSetupStart("", argv[2]) || !FOpenInf(argv[1], TRUE, FALSE)) {
    (void)std::fprintf(stderr, "cannot start the toolkit on %s\n", argv[1]);
    return 2;
  }
  // The gauge sits on a frame, as in setup.
  HWND frame = MakeTestFrame(GetModuleHandleA(nullptr));
  FInitializeInstall(GetModuleHandleA(nullptr), frame);
  int status = 0;
  for (int i = 5; i < argc; ++i) {
    if (!RunSection(argv[i], argv[2], work, rounds)) {
      (void)std::fprintf(stderr, "section %s failed\n", argv[i]);
      status = 1;
    }
  }
  TerminateInstall();
  DestroyWindow(frame);
  MsSetupStop();
  return status;
}
