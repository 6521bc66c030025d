// How much the toolkit's setupNT.ini reader costs over merely reading the
// file: a generated file of many symbols and file sections is read by
//   ReadAndCountLines  the bytes from disk and a count of their lines (baseline)
//   ParseInf           the reader on the bytes in memory
//   OpenInf            FOpenInf's whole work: read, parse, set symbols and sections
// and each is printed as a ratio to the baseline measured in the same run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "mssetup/core/inf_file.h"
#include "mssetup/core/session.h"
#include "mssetup/core/text_lines.h"

namespace {

constexpr int kSymbols = 20000;
constexpr int kSections = 40;
constexpr int kFilesPerSection = 2500;

std::string g_path;

std::string GenerateInf() {
  std::string text = "; generated for the benchmark\r\n[Symbols]\r\n";
  char line[256];
  for (int i = 0; i < kSymbols; ++i) {
    (void)std::snprintf(
        line, sizeof line,
        i % 2 ? "APP_SYMBOL_%d = \"C:\\Program Files\\Display Utility\\%d\"   ; note\r\n"
              : "APP_SYMBOL_%d = plain value %d\r\n",
        i, i);
    text += line;
  }
  for (int s = 0; s < kSections; ++s) {
    (void)std::snprintf(line, sizeof line, "\r\n[section%d]\r\n", s);
    text += line;
    for (int f = 0; f < kFilesPerSection; ++f) {
      (void)std::snprintf(line, sizeof line,
                          f % 3 ? "file%d_%d.dll\r\n" : "\"source %d_%d.txt\", dest%d.txt\r\n", s,
                          f, f);
      text += line;
    }
  }
  return text;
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

int main(int argc, char** argv) {
  char dir[] = "/tmp/inf-read-XXXXXX";
  if (mkdtemp(dir) == nullptr) return 1;
  g_path = std::string(dir) + "/setupNT.ini";
  std::string text = GenerateInf();
  std::FILE* file = std::fopen(g_path.c_str(), "wb");
  if (file == nullptr || std::fwrite(text.data(), 1, text.size(), file) != text.size()) return 1;
  (void)std::fclose(file);
  std::printf("setupNT.ini of %zu bytes, %d symbols, %d sections of %d files\n", text.size(),
              kSymbols, kSections, kFilesPerSection);

  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  (void)std::remove(g_path.c_str());
  (void)std::remove(dir);
  return 0;
}
