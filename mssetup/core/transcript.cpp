#include "mssetup/core/transcript.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace mssetup {
namespace {

std::FILE* g_transcript = nullptr;

}  // namespace

bool OpenTranscript(const char* path) {
  CloseTranscript();
  if (path == nullptr || path[0] == '\0') return false;
  g_transcript = std::fopen(path, "wb");
  return g_transcript != nullptr;
}

void CloseTranscript() {
  if (g_transcript != nullptr) (void)std::fclose(g_transcript);  // each line was flushed
  g_transcript = nullptr;
}

bool TranscriptIsOpen() { return g_transcript != nullptr; }

void WriteTranscript(std::string_view line) {
  if (g_transcript == nullptr) return;
  std::string text(line);
  std::transform(text.begin(), text.end(), text.begin(), TranscriptByte);
  text += "\r\n";
  // A transcript that cannot be written does not stop setup.
  (void)std::fwrite(text.data(), 1, text.size(), g_transcript);
  (void)std::fflush(g_transcript);
}

}  // namespace mssetup
