// The answer file of an unattended run: the input is the file. It is loaded
// as the toolkit loads it (/answers on the command line), then every answer
// of every dialog is taken in order, first into an event buffer one byte too
// small (refused, nothing taken), then into one that fits; the symbols and
// list items it leaves are read back through buffers of every size that
// matters and compared with the file's own words.
#include <map>

#include "mssetup/core/answer_file.h"
#include "mssetup/core/session.h"
#include "mssetup/core/symbol_table.h"
#include "tests/fuzz/fuzz_support.h"
#include "toolkit/toolkit_api.h"

namespace {

std::string g_path;

struct Model {
  std::map<std::string, std::string> symbols;
  std::map<std::string, std::pair<std::string, std::vector<std::string>>> lists;  // name as written
};

// The rule of docs/answer-file.md: a symbol takes its value; a list's items
// 1..n take the answer's values, the list growing as needed.
void Apply(const mssetup::Answer& answer, Model* model) {
  for (const mssetup::AnswerAction& action : answer.actions) {
    const std::string key = mssetup::NameKey(action.name);
    if (!action.isList) {
      model->symbols[key] = action.values[0];
      continue;
    }
    auto& list = model->lists[key];
    list.first = action.name;
    if (list.second.size() < action.values.size()) list.second.resize(action.values.size());
    std::copy(action.values.begin(), action.values.end(), list.second.begin());
  }
}

void CheckState(const Model& model) {
  for (const auto& symbol : model.symbols) {
    fuzz::CheckReadBack(symbol.second, [&](char* buffer, unsigned size) {
      return mssetup::GetSymbolValue(symbol.first.c_str(), buffer, size);
    });
  }
  for (const auto& entry : model.lists) {
    const auto& list = entry.second;
    const char* name = list.first.c_str();
    FUZZ_CHECK(mssetup::GetListLength(name) == list.second.size());
    for (size_t i = 0; i < list.second.size(); ++i) {
      fuzz::CheckReadBack(list.second[i], [&](char* buffer, unsigned size) {
        return mssetup::GetListItem(name, static_cast<unsigned>(i + 1), buffer, size);
      });
    }
    // Past the end and index 0 read as empty.
    fuzz::CheckReadBack("", [&](char* buffer, unsigned size) {
      return mssetup::GetListItem(name, static_cast<unsigned>(list.second.size() + 1), buffer,
                                  size);
    });
    fuzz::CheckReadBack("", [&](char* buffer, unsigned size) {
      return mssetup::GetListItem(name, 0, buffer, size);
    });
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const std::string path = fuzz::TemporaryFile("answers");
  // As a path relative to the working folder: the command line takes a
  // value that starts with "/" for a missing value.
  char cwd[4096];
  FUZZ_CHECK(getcwd(cwd, sizeof cwd) != nullptr);
  for (const char* at = cwd; *at != '\0'; ++at)
    if (*at == '/' && at[1] != '\0') g_path += "../";
  g_path += path.substr(1);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes = fuzz::Bytes(data, size);
  mssetup::ResetToolkitState();

  mssetup::AnswerQueues queues;
  mssetup::ParseError error;
  const bool parsed = mssetup::ParseAnswerFile(bytes, &queues, &error);
  fuzz::WriteFile(g_path, bytes);

  std::string problem;
  const std::string commandLine = "/answers \"" + g_path + "\"";
  const bool started = mssetup::StartSession(commandLine.c_str(), "D:\\SETUP", &problem);
  FUZZ_CHECK(started == parsed);
  if (!started) {
    FUZZ_CHECK(!mssetup::SessionRunning());
    FUZZ_CHECK(!error.message.empty() && error.line <= fuzz::LineCount(bytes));
    FUZZ_CHECK(problem.find(error.message) != std::string::npos);
    return 0;
  }
  FUZZ_CHECK(mssetup::IsUnattended());
  FUZZ_CHECK(mssetup::SymbolValue("STF_SRCDIR") == "D:\\SETUP\\");
  // The program's answers fit its 255-byte fields and agree with the symbols
  // the toolkit set at start.
  bool answered = false;
  char inf[255];
  char driverModel[255];
  int restart = -1;
  FUZZ_CHECK(mssetup::GetRunAnswers(&answered, inf, sizeof inf, driverModel, sizeof driverModel,
                                    &restart));
  FUZZ_CHECK(answered && mssetup::SymbolValue("STF_ANSWER_DRIVER_INF") == inf &&
             mssetup::SymbolValue("STF_ANSWER_DRIVER_MODEL") == driverModel);
  FUZZ_CHECK(mssetup::SymbolValue("STF_ANSWER_RESTART") == (restart == kRestartYes  ? "YES"
                                                            : restart == kRestartNo ? "NO"
                                                                                    : ""));

  Model model;
  for (const auto& [dialog, answers] : queues) {
    for (const mssetup::Answer& answer : answers) {
      FUZZ_CHECK(!answer.event.empty());
      std::vector<char> event(answer.event.size() + 1);
      // No room for the NUL: refused, and the answer stays for the next try.
      FUZZ_CHECK(
          !mssetup::TakeAnswer(dialog, event.data(), static_cast<unsigned>(answer.event.size())));
      FUZZ_CHECK(mssetup::TakeAnswer(dialog, event.data(), static_cast<unsigned>(event.size())));
      FUZZ_CHECK(answer.event == event.data());
      Apply(answer, &model);
      CheckState(model);
    }
    char event[16];
    const bool extra = mssetup::TakeAnswer(dialog, event, sizeof event);
    FUZZ_CHECK(extra == (dialog == kFailureDialog));
    if (extra) FUZZ_CHECK(std::string(event) == kEventContinue);
  }
  mssetup::StopSession();
  FUZZ_CHECK(!mssetup::SessionRunning());
  return 0;
}
