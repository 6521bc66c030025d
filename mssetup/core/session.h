// The toolkit's run: the command line's options, the setup information file,
// the answers of an unattended run and the transcript. MSCOMSTF.dll's exports
// are thin wrappers over these.
#pragma once

#include <string>
#include <string_view>

#include "toolkit/dialog_library.h"

namespace mssetup {

// Takes the options, sets STF_SRCDIR (the /srcdir folder, which must pass
// IsValidDir, or mediumDir; either with a trailing backslash), opens the
// transcript and loads the answer file. Fails, with the reason in *problem
// and in the transcript when one could be opened (for a bad command line:
// when its /transcript came before the problem), on a bad command line, a
// transcript that cannot be created or an answer file that cannot be read or
// parsed; also when a session is already running.
//
// Without /transcript the transcript goes to defaultTranscript (replaced on
// each run; none when it is null or cannot be created, which does not stop
// setup). The symbols of the run's own state are set here: STF_TRANSCRIPT
// (the transcript's path, or empty), STF_UNATTENDED ("1" in an answered run)
// and the answers of the answer file's [Setup] section (toolkit/
// toolkit_api.h names them).
bool StartSession(const char* commandLine, const char* mediumDir, std::string* problem,
                  const char* defaultTranscript = nullptr);
// The run's own state: every symbol and list the toolkit sets for a run (its
// source folder, transcript, whether it is answered and what the answer
// file says, why it failed, what the copy made, the dialog's event). A setup
// information file may not define one: nothing on the medium decides such
// things. The name as the toolkit writes it, when name is one of them
// without regard to case; else nullptr.
const char* RunStateName(std::string_view name);

// Closes the transcript and drops the answers; symbols and lists stay.
void StopSession();
bool SessionRunning();
bool IsUnattended();
// FGetRunAnswers: whether the run is answered and what the answer file's
// [Setup] section says, from the session alone (a symbol of the same name
// may say otherwise). False, with empty texts, when a pointer is null or a
// text and its NUL do not fit its buffer.
bool GetRunAnswers(bool* answered, char* driverInf, unsigned driverInfSize, char* driverModel,
                   unsigned driverModelSize, int* restart);
// /quiet: an answered run that shows no window at all.
bool IsQuiet();

// The reasons' texts are kept byte for byte: tools and people match on them.
// The reason that stops setup, as one plain sentence, for the failure screen:
// the toolkit's operations leave it in STF_FAILURE_REASON when they fail.
void SetFailureReason(const std::string& sentence);

// The next answer for one showing of dialogId: applies its symbols and list
// items and copies its event text. Fails, taking nothing, when no answer is
// left or the event text and its NUL do not fit size. The failure dialog
// (kFailureDialog), which ends setup, is answered with kEventContinue when
// no answer is left for it, so that an unattended run never waits there.
bool TakeAnswer(int dialogId, char* eventText, unsigned size);

// FOpenInf: reads and parses the file; on success its symbols are set and its
// file sections replace those of an earlier file. A file that breaks the
// format changes nothing. When the file does not exist, mustExist decides.
// Writes "inf opened PATH" or the failure with its line to the transcript.
bool OpenInf(const char* path, bool mustExist);

// The transcript line of a message box, and the button an unattended run
// answers it with: the style's default button.
std::string MessageBoxLine(const char* text, const char* caption, unsigned style);
int UnattendedMessageBoxAnswer(unsigned style);

// A clean process state: no session, no symbols, lists, sections or copy
// list (tests).
void ResetToolkitState();

}  // namespace mssetup
