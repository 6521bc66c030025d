// The transcript of a run: a plain text file, one line per toolkit action,
// each line ending in CR LF and flushed as it is written, so that a run that
// is killed still leaves every action up to that point.
#pragma once

#include <string_view>

namespace mssetup {

// Creates (or empties) the file. Fails when it cannot be created.
bool OpenTranscript(const char* path);
void CloseTranscript();
bool TranscriptIsOpen();
// A byte of a line as the transcript writes it: a line break inside a line
// becomes a space (the uninstaller's transcript keeps the same rule).
constexpr char TranscriptByte(char c) { return c == '\r' || c == '\n' ? ' ' : c; }
// The lines' texts are kept byte for byte: tools and people match on them.
// Writes one line; line breaks inside it become spaces, so one action is
// always one line. Nothing happens when no transcript is open.
void WriteTranscript(std::string_view line);

}  // namespace mssetup
