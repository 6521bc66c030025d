// Runs the display driver installation against the system's own device
// installer, with a trace sink that writes every trace to a file, and the
// result last: driver_probe.exe TRACEFILE [SOURCEDIR]
//
// A trace line is the text, then a tab and the detail when there is one;
// carriage returns and line feeds inside them are written as \r and \n.
#include <cstdio>

#include "driver/display_driver.h"
#include "driver/trace.h"

namespace {

FILE* traceFile = nullptr;

void WriteEscaped(const char* text) {
  for (; *text != '\0'; ++text) {
    if (*text == '\r')
      std::fputs("\\r", traceFile);
    else if (*text == '\n')
      std::fputs("\\n", traceFile);
    else
      std::fputc(*text, traceFile);
  }
}

}  // namespace

void Trace(LPCSTR text, LPCSTR detail) {
  if (traceFile == nullptr) return;
  WriteEscaped(text ? text : "");
  if (detail) {
    std::fputc('\t', traceFile);
    WriteEscaped(detail);
  }
  std::fputc('\n', traceFile);
  std::fflush(traceFile);
}

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: driver_probe TRACEFILE [SOURCEDIR]\n", stderr);
    return 2;
  }
  traceFile = std::fopen(argv[1], "w");
  if (traceFile == nullptr) return 2;
  DriverOutcome outcome = {};
  int result = InstallDisplayDriver(nullptr, argc > 2 ? argv[2] : "C:\\", nullptr, &outcome);
  std::fprintf(traceFile, "result %d\n", result);
  std::fclose(traceFile);
  return 0;
}
