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
// The lines' texts are kept byte for byte: tools and people match on them.
// Writes one line; line breaks inside it become spaces, so one action is
// always one line. Nothing happens when no transcript is open.
void WriteTranscript(std::string_view line);

}  // namespace mssetup
