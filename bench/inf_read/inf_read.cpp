// How much the toolkit's setupNT.ini reader costs over merely reading the
// file: a generated file of many symbols and file sections, as large as the
// reader takes (64 MiB; INF_READ_BYTES=N for another size), is read by
//   ReadAndCountLines  the bytes from disk and a count of their lines (baseline)
//   ParseInf           the reader on the bytes in memory
//   OpenInf            FOpenInf's whole work: read, parse, set symbols and sections
// and each is printed as a ratio to the baseline measured in the same run.
// The heap that one OpenInf takes at its peak is printed as a multiple of
// the file's size.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "mssetup/core/session.h"
#include "mssetup/core/setupnt_ini.h"
#include "mssetup/core/text_lines.h"

namespace {

constexpr int kSymbols = 20000;
constexpr int kFilesPerSection = 2500;

std::string g_path;

// The heap in use and its peak, counted by the operator new and delete below.
size_t g_heapNow = 0;
size_t g_heapPeak = 0;

// Symbols first, then sections of file lines until the next would pass size.
std::string GenerateInf(size_t size, int* sections) {
  std::string text = "; generated for the benchmark\r\n[Symbols]\r\n";
  text.reserve(size);
  char line[256];
  for (int i = 0; i < kSymbols; ++i) {
    (void)std::snprintf(
        line, sizeof line,
        i % 2 ? "APP_SYMBOL_%d = \"C:\\Program Files\\Display Utility\\%d\"   ; note\r\n"
              : "APP_SYMBOL_%d = plain value %d\r\n",
        i, i);
    text += line;
  }
  std::string section;
  for (*sections = 0;; ++*sections) {
    section.clear();
    (void)std::snprintf(line, sizeof line, "\r\n[section%d]\r\n", *sections);
    section += line;
    for (int f = 0; f < kFilesPerSection; ++f) {
      (void)std::snprintf(line, sizeof line,
                          f % 3 ? "file%d_%d.dll\r\n" : "\"source %d_%d.txt\", dest%d.txt\r\n",
                          *sections, f, f);
      section += line;
    }
    if (text.size() + section.size() > size) break;
    text += section;
  }
  return text;
}

size_t LineCount(const std::string& text) {
  return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

// The heap one OpenInf takes at its peak, less what was in use before it.
size_t OpenInfHeapPeak() {
  mssetup::ResetToolkitState();
  const size_t before = g_heapNow;
  g_heapPeak = before;
  const bool opened = mssetup::OpenInf(g_path.c_str(), true);
  const size_t peak = g_heapPeak - before;
  mssetup::ResetToolkitState();
  return opened ? peak : 0;
}

void ReadAndCountLines(benchmark::State& state) {
  while (state.KeepRunning()) {
    std::string bytes;
    std::string problem;
    if (!mssetup::ReadTextFile(g_path.c_str(), &bytes, &problem)) state.SkipWithError("read");
    size_t lines = 0;
    // memchr finds a byte, not a string: no terminator is counted.
    // NOLINTBEGIN(bugprone-not-null-terminated-result)
    for (const char* at = bytes.data();
         (at = static_cast<const char*>(std::memchr(at, '\n', bytes.data() + bytes.size() - at)));
         ++at)
      ++lines;
    // NOLINTEND(bugprone-not-null-terminated-result)
    benchmark::DoNotOptimize(lines);
  }
}

void ParseInf(benchmark::State& state) {
  std::string bytes;
  std::string problem;
  mssetup::ReadTextFile(g_path.c_str(), &bytes, &problem);
  while (state.KeepRunning()) {
    mssetup::InfContent content;
    mssetup::ParseError error;
    if (!mssetup::ParseInf(bytes, &content, &error)) state.SkipWithError(error.message.c_str());
    benchmark::DoNotOptimize(content);
  }
}

void OpenInf(benchmark::State& state) {
  while (state.KeepRunning()) {
    if (!mssetup::OpenInf(g_path.c_str(), true)) state.SkipWithError("OpenInf");
  }
  mssetup::ResetToolkitState();
}

BENCHMARK(ReadAndCountLines)->Unit(benchmark::kMillisecond);
BENCHMARK(ParseInf)->Unit(benchmark::kMillisecond);
BENCHMARK(OpenInf)->Unit(benchmark::kMillisecond);

// Keeps each benchmark's time per iteration for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    // The median of repetitions when there are any, else the one run.
    for (const Run& run : runs) {
      bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (median || (run.run_type == Run::RT_Iteration && run.iterations > 0))
        times_[run.run_name.function_name] = run.GetAdjustedRealTime();
    }
  }
  void PrintRatios() const {
    auto baseline = times_.find("ReadAndCountLines");
    if (baseline == times_.end() || baseline->second <= 0) return;
    for (const auto& entry : times_) {
      if (entry.first == baseline->first) continue;
      std::printf("%-18s %.2f x ReadAndCountLines\n", entry.first.c_str(),
                  entry.second / baseline->second);
    }
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

// Every allocation of the program, counted by its usable size. These are
// the C library's blocks under the C++ operators, which GCC cannot see.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(size_t size) {
  void* block = std::malloc(size == 0 ? 1 : size);  // NOLINT(cppcoreguidelines-no-malloc)
  if (block == nullptr) throw std::bad_alloc();
  g_heapNow += malloc_usable_size(block);
  if (g_heapNow > g_heapPeak) g_heapPeak = g_heapNow;
  return block;
}

void operator delete(void* block) noexcept {
  if (block == nullptr) return;
  g_heapNow -= malloc_usable_size(block);
  std::free(block);  // NOLINT(cppcoreguidelines-no-malloc)
}

void operator delete(void* block, size_t) noexcept { operator delete(block); }
#pragma GCC diagnostic pop

int main(int argc, char** argv) {
  char dir[] = "/tmp/inf-read-XXXXXX";
  if (mkdtemp(dir) == nullptr) return 1;
  g_path = std::string(dir) + "/setupNT.ini";
  const char* wanted = std::getenv("INF_READ_BYTES");
  const size_t size =
      wanted != nullptr ? std::strtoull(wanted, nullptr, 10) : mssetup::kMaxTextFileSize;
  int sections = 0;
  std::string text = GenerateInf(size, &sections);
  std::FILE* file = std::fopen(g_path.c_str(), "wb");
  if (file == nullptr || std::fwrite(text.data(), 1, text.size(), file) != text.size()) return 1;
  (void)std::fclose(file);
  std::printf("setupNT.ini of %zu bytes, %zu lines: %d symbols, %d sections of %d files\n",
              text.size(), LineCount(text), kSymbols, sections, kFilesPerSection);
  const size_t fileSize = text.size();
  text = std::string();
  const size_t peak = OpenInfHeapPeak();
  if (peak == 0) return 1;
  std::printf("OpenInf heap peak  %zu bytes, %.2f x the file\n", peak,
              static_cast<double>(peak) / static_cast<double>(fileSize));

  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  (void)std::remove(g_path.c_str());
  (void)std::remove(dir);
  return 0;
}
