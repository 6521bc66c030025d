// The answer file of an unattended run (docs/answer-file.md): per dialog
// number, one answer for each showing in order. An answer is the symbols and
// list items the dialog would have left, then its event text.
#pragma once

#include <deque>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "mssetup/core/text_lines.h"

namespace mssetup {

struct AnswerAction {
  bool isList = false;  // List.NAME (values replace items 1..n) or Symbol.NAME
  std::string name;
  std::vector<std::string> values;  // one value for a symbol
};

struct Answer {
  std::vector<AnswerAction> actions;  // in file order
  std::string event;
  unsigned line = 0;  // of the Event line
};

using AnswerQueues = std::map<int, std::deque<Answer>>;

// The [Setup] section: what the program asks beyond its dialogs. The driver
// to install is named by its INF file on the medium and its model (the
// driver's description or one of its hardware IDs); Restart says whether to
// restart when the installation needs it.
enum class RestartAnswer { kAbsent, kNo, kYes };
struct SetupAnswers {
  std::string driverInf;
  std::string driverModel;
  RestartAnswer restart = RestartAnswer::kAbsent;
};

// A [Dialog N] section may appear more than once; its answers then queue up
// in file order behind the earlier ones. [Setup] may appear once.
bool ParseAnswerFile(std::string_view bytes, AnswerQueues* queues, ParseError* error,
                     SetupAnswers* setup = nullptr);

// Sets the answer's symbols and list items. A list answer replaces items
// 1..n and appends those the list does not have yet, so the list then holds
// at least n items with the answered values first.
bool ApplyAnswer(const Answer& answer);

}  // namespace mssetup
