// Stand-in for the window services' CharUpperA until their double is shared:
// ASCII letters and, in code page 1252, 0xE0 to 0xFE but 0xF7.
#include "platform/platform.h"
#include "tests/host/fakes/call_log.h"

LPSTR WINAPI CharUpperA(LPSTR text) {
  RecordCall("CharUpperA", {ArgText(text)});
  for (char* at = text; *at != '\0'; ++at) {
    unsigned char c = static_cast<unsigned char>(*at);
    if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7))
      *at = static_cast<char>(c - 0x20);
  }
  return text;
}
