#include "mssetup/core/session.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <iterator>
#include <memory>
#include <new>

#include "mssetup/core/answer_file.h"
#include "mssetup/core/boundary.h"
#include "mssetup/core/code_page.h"
#include "mssetup/core/command_line.h"
#include "mssetup/core/copy_list.h"
#include "mssetup/core/program_names.h"
#include "mssetup/core/setupnt_ini.h"
#include "mssetup/core/symbol_table.h"
#include "mssetup/core/transcript.h"
#include "mssetup/core/valid_dir.h"
#include "toolkit/toolkit_api.h"

namespace mssetup {
namespace {

struct Session {
  bool running = false;
  bool unattended = false;
  bool quiet = false;
  AnswerQueues answers;
  SetupAnswers setup;
};

Session& TheSession() {
  static Session session;
  return session;
}

std::string LineText(const ParseError& error) {
  return error.line == 0 ? error.message
                         : "line " + std::to_string(error.line) + ": " + error.message;
}

bool FailStart(const std::string& reason, std::string* problem) {
  *problem = reason;
  WriteTranscript("toolkit start failed: " + reason);
  CloseTranscript();
  TheSession() = Session();
  return false;
}

const char* RestartText(RestartAnswer restart) {
  switch (restart) {
    case RestartAnswer::kYes:
      return kAnswerYes;
    case RestartAnswer::kNo:
      return kAnswerNo;
    case RestartAnswer::kAbsent:
      break;
  }
  return "";
}

}  // namespace

// The one list of the run's own state (RunStateName).
constexpr const char* kRunState[] = {
    kSourceDirSymbol,         kTranscriptSymbol,    kUnattendedSymbol,    kAnswerDriverInfSymbol,
    kAnswerDriverModelSymbol, kAnswerRestartSymbol, kFailureReasonSymbol, kCopiedFilesList,
    kCopiedBytesSymbol,       kCreatedFoldersList,  kDialogEventSymbol,
};

const char* RunStateName(std::string_view name) {
  const auto found = std::find_if(std::begin(kRunState), std::end(kRunState),
                                  [name](const char* own) { return EqualNoCase(name, own); });
  return found == std::end(kRunState) ? nullptr : *found;
}

bool StartSession(const char* commandLine, const char* mediumDir, std::string* problem,
                  const char* defaultTranscript) {
  if (TheSession().running) {
    *problem = "the toolkit is already started";
    return false;
  }
  ToolkitOptions options;
  if (!ParseToolkitCommandLine(commandLine, &options, problem)) {
    // A /transcript read before the problem still gets to say what it was.
    if (!options.transcript.empty() && OpenTranscript(options.transcript.c_str()))
      return FailStart(*problem, problem);
    return false;
  }
  if (!options.transcript.empty() && !OpenTranscript(options.transcript.c_str()))
    return FailStart("transcript " + options.transcript + " cannot be created", problem);
  // Every run leaves a transcript; one that cannot be made where it usually
  // goes does not keep setup from running.
  std::string transcript = options.transcript;
  if (transcript.empty() && defaultTranscript != nullptr && defaultTranscript[0] != '\0' &&
      OpenTranscript(defaultTranscript))
    transcript = defaultTranscript;

  std::string sourceDir;
  if (!options.sourceDir.empty()) {
    if (!IsValidDir(options.sourceDir.c_str()))
      return FailStart("/srcdir " + options.sourceDir + " is not a valid folder", problem);
    sourceDir = options.sourceDir;
  } else if (mediumDir != nullptr && mediumDir[0] != '\0') {
    sourceDir = mediumDir;
  } else {
    return FailStart("no medium folder", problem);
  }
  if (EndsInLoneLeadByte(sourceDir))
    return FailStart("source folder " + sourceDir + " ends in a cut double-byte character", problem);
  AddFolderBackslash(&sourceDir);
  if (sourceDir.size() >= kMaxPath) return FailStart("source folder too long", problem);

  Session session;
  if (!options.answers.empty()) {
    std::string bytes;
    std::string reason;
    if (!ReadTextFile(options.answers.c_str(), &bytes, &reason))
      return FailStart("answer file " + options.answers + " " + reason, problem);
    ParseError error;
    if (!ParseAnswerFile(bytes, &session.answers, &error, &session.setup))
      return FailStart("answer file " + options.answers + " " + LineText(error), problem);
    session.unattended = true;
    session.quiet = options.quiet;
  }
  session.running = true;
  const SetupAnswers setup = session.setup;
  const bool unattended = session.unattended;
  TheSession() = std::move(session);
  SetSymbolValue(kSourceDirSymbol, sourceDir.c_str());
  SetSymbolValue(kTranscriptSymbol, transcript.c_str());
  SetSymbolValue(kUnattendedSymbol, unattended ? "1" : "");
  SetSymbolValue(kFailureReasonSymbol, "");
  SetSymbolValue(kAnswerDriverInfSymbol, setup.driverInf.c_str());
  SetSymbolValue(kAnswerDriverModelSymbol, setup.driverModel.c_str());
  SetSymbolValue(kAnswerRestartSymbol, RestartText(setup.restart));
  return true;
}

void StopSession() {
  CloseTranscript();
  TheSession() = Session();
}

bool SessionRunning() { return TheSession().running; }

bool IsUnattended() { return TheSession().unattended; }

bool IsQuiet() { return TheSession().quiet; }

bool GetRunAnswers(bool* answered, char* driverInf, unsigned driverInfSize, char* driverModel,
                   unsigned driverModelSize, int* restart) {
  const SetupAnswers& setup = TheSession().setup;
  const bool fits = answered != nullptr && restart != nullptr && driverInf != nullptr &&
                    driverModel != nullptr && setup.driverInf.size() < driverInfSize &&
                    setup.driverModel.size() < driverModelSize;
  CopyOut(fits ? std::string_view(setup.driverInf) : std::string_view(), driverInf, driverInfSize);
  CopyOut(fits ? std::string_view(setup.driverModel) : std::string_view(), driverModel,
          driverModelSize);
  if (!fits) return false;
  *answered = TheSession().unattended;
  switch (setup.restart) {
    case RestartAnswer::kYes:
      *restart = kRestartYes;
      break;
    case RestartAnswer::kNo:
      *restart = kRestartNo;
      break;
    case RestartAnswer::kAbsent:
      *restart = kRestartNotAnswered;
      break;
  }
  return true;
}

void SetFailureReason(const std::string& sentence) {
  SetSymbolValue(kFailureReasonSymbol, sentence.c_str());
}

bool TakeAnswer(int dialogId, char* eventText, unsigned size) {
  if (!TheSession().unattended) return false;
  std::deque<Answer>& queue = TheSession().answers[dialogId];
  if (queue.empty()) {
    if (dialogId != kFailureDialog || sizeof kEventContinue > size || eventText == nullptr)
      return false;
    CopyOut(kEventContinue, eventText, size);
    return true;
  }
  const Answer& answer = queue.front();
  if (eventText == nullptr || answer.event.size() >= size) return false;
  bool applied = ApplyAnswer(answer);
  CopyOut(answer.event, eventText, size);
  queue.pop_front();
  return applied;
}

namespace {

// Every refusal of a setupNT.ini passes here: the transcript line, and the
// failure screen's reason from the same text (reason starts with ": " or " ").
void RefuseInf(const std::string& shown, const std::string& reason) {
  NoThrow([&] {
    WriteTranscript("inf failed " + shown + reason);
    const size_t detail = reason.find_first_not_of(": ");
    SetFailureReason("The setup information file " + shown + " cannot be used: " +
                     (detail == std::string::npos ? reason : reason.substr(detail)) + ".");
  });
}

}  // namespace

bool OpenInf(const char* path, bool mustExist) {
  std::string shown = path == nullptr ? std::string() : path;
  try {
    auto content = std::make_shared<InfContent>();
    ParseError error;
    {
      std::string bytes;
      std::string reason;
      errno = 0;
      if (!ReadTextFile(path, &bytes, &reason)) {
        if (!mustExist && errno == ENOENT) return true;
        RefuseInf(shown, ": " + reason);
        return false;
      }
      if (!ParseInfBytes(std::move(bytes), content.get(), &error) ||
          !CheckProgramNames(*content, &error)) {
        RefuseInf(shown, " " + LineText(error));
        return false;
      }
    }
    AddFileSymbols(content);
    SetFileSections(std::move(content));
  } catch (const std::bad_alloc&) {
    // Whatever was held for the file is released by now.
    RefuseInf(shown, ": not enough memory to read it");
    return false;
  }
  NoThrow([&] { WriteTranscript("inf opened " + shown); });
  return true;
}

std::string MessageBoxLine(const char* text, const char* caption, unsigned style) {
  return std::string("message box \"") + (text ? text : "") + "\" \"" + (caption ? caption : "") +
         "\" " + std::to_string(style);
}

int UnattendedMessageBoxAnswer(unsigned style) {
  // The buttons of each MB_ type, left to right, as the results they give.
  static const int kButtons[][3] = {
      {1, 0, 0},    // MB_OK: IDOK
      {1, 2, 0},    // MB_OKCANCEL
      {3, 4, 5},    // MB_ABORTRETRYIGNORE
      {6, 7, 2},    // MB_YESNOCANCEL
      {6, 7, 0},    // MB_YESNO
      {4, 2, 0},    // MB_RETRYCANCEL
      {2, 10, 11},  // MB_CANCELTRYCONTINUE
  };
  unsigned type = style & 0xFu;
  unsigned button = (style & 0xF00u) >> 8;
  if (type >= sizeof kButtons / sizeof kButtons[0]) return 1;
  if (button > 2 || kButtons[type][button] == 0) button = 0;
  return kButtons[type][button];
}

void ResetToolkitState() {
  StopSession();
  ClearSymbols();
  ClearCopyList();
  SetFileSections(nullptr);
}

}  // namespace mssetup
