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

// A section may appear more than once; its answers then queue up in file
// order behind the earlier ones.
bool ParseAnswerFile(std::string_view bytes, AnswerQueues* queues, ParseError* error);

// Sets the answer's symbols and list items. A list answer replaces items
// 1..n and appends those the list does not have yet, so the list then holds
// at least n items with the answered values first.
bool ApplyAnswer(const Answer& answer);

}  // namespace mssetup
