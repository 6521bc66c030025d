#include "mssetup/core/answer_file.h"

#include "mssetup/core/symbol_table.h"

namespace mssetup {
namespace {

bool IsKeyChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '.';
}

// "Dialog 6200" gives 6200; -1 for any other section name.
int DialogOfSection(const std::string& name) {
  std::string key = NameKey(name);
  if (key.compare(0, 6, "DIALOG") != 0) return -1;
  size_t at = 6;
  if (at >= key.size() || (key[at] != ' ' && key[at] != '\t')) return -1;
  while (at < key.size() && (key[at] == ' ' || key[at] == '\t')) ++at;
  if (at == key.size() || key.size() - at > 9) return -1;
  int number = 0;
  for (; at < key.size(); ++at) {
    if (key[at] < '0' || key[at] > '9') return -1;
    number = number * 10 + (key[at] - '0');
  }
  return number;
}

// "KEY =": the key as written, the cursor after the "=".
bool ReadKey(std::string_view line, LineCursor* cursor, std::string* written,
             std::string* problem) {
  SkipBlanks(cursor);
  size_t start = cursor->at;
  while (cursor->at < line.size() && IsKeyChar(line[cursor->at])) ++cursor->at;
  *written = std::string(line.substr(start, cursor->at - start));
  SkipBlanks(cursor);
  if (written->empty() || cursor->at >= line.size() || line[cursor->at] != '=') {
    *problem = "KEY = value expected";
    return false;
  }
  ++cursor->at;
  return true;
}

bool ParseAnswerLine(std::string_view line, std::string* key, AnswerAction* action,
                     std::string* problem) {
  LineCursor cursor{line, 0};
  std::string written;
  if (!ReadKey(line, &cursor, &written, problem)) return false;
  *key = NameKey(written);
  action->values.clear();
  if (*key == "EVENT" || key->compare(0, 7, "SYMBOL.") == 0) {
    action->isList = false;
    action->name = written.substr(*key == "EVENT" ? 0 : 7);
    std::string value;
    if (!ReadValue(&cursor, "", &value, problem)) return false;
    if (*key == "EVENT" && value.empty()) {
      *problem = "empty event";
      return false;
    }
    action->values.push_back(value);
  } else if (key->compare(0, 5, "LIST.") == 0) {
    action->isList = true;
    action->name = written.substr(5);
    for (;;) {
      size_t before = cursor.at;
      std::string value;
      if (!ReadValue(&cursor, ",", &value, problem)) return false;
      if (value.empty() && line.substr(before, cursor.at - before).find('"') == std::string::npos) {
        *problem = "empty list item (write \"\" for an empty text)";
        return false;
      }
      action->values.push_back(value);
      if (cursor.at >= line.size() || line[cursor.at] != ',') break;
      ++cursor.at;
    }
  } else {
    *problem = "unknown key " + written;
    return false;
  }
  if (*key != "EVENT" && action->name.empty()) {
    *problem = "symbol or list name expected after the dot";
    return false;
  }
  return true;
}

// One line of [Setup]: Driver.Inf, Driver.Model or Restart, each once.
bool ParseSetupLine(std::string_view line, SetupAnswers* setup, std::string* problem) {
  LineCursor cursor{line, 0};
  std::string written;
  if (!ReadKey(line, &cursor, &written, problem)) return false;
  const std::string key = NameKey(written);
  std::string value;
  if (!ReadValue(&cursor, "", &value, problem)) return false;
  if (key == "DRIVER.INF" || key == "DRIVER.MODEL") {
    std::string* target = key == "DRIVER.INF" ? &setup->driverInf : &setup->driverModel;
    if (!target->empty()) {
      *problem = written + " given twice";
      return false;
    }
    if (value.empty()) {
      *problem = "empty " + written;
      return false;
    }
    // The INF is a file of the medium's folder, never a path elsewhere.
    if (key == "DRIVER.INF" && value.find_first_of("\\/:") != std::string::npos) {
      *problem = "Driver.Inf names a file of the medium, without a folder";
      return false;
    }
    *target = value;
    return true;
  }
  if (key == "RESTART") {
    if (setup->restart != RestartAnswer::kAbsent) {
      *problem = written + " given twice";
      return false;
    }
    std::string answer = NameKey(value);
    if (answer != "YES" && answer != "NO") {
      *problem = "Restart is yes or no";
      return false;
    }
    setup->restart = answer == "YES" ? RestartAnswer::kYes : RestartAnswer::kNo;
    return true;
  }
  *problem = "unknown key " + written + " in [Setup]";
  return false;
}

}  // namespace

bool ParseAnswerFile(std::string_view bytes, AnswerQueues* queues, ParseError* error,
                     SetupAnswers* setup) {
  queues->clear();
  SetupAnswers setupAnswers;
  std::vector<SectionedLine> lines;
  if (!ReadSectionedLines(bytes, &lines, error)) return false;

  int dialog = -1;
  bool inSetup = false;
  bool seenSetup = false;
  Answer pending;
  unsigned pendingLine = 0;  // first line of actions not yet closed by an Event
  std::string problem;
  for (const SectionedLine& line : lines) {
    unsigned number = line.number;
    if (line.isHeader) {
      if (pendingLine != 0) break;
      inSetup = NameKey(line.name) == "SETUP";
      if (inSetup) {
        if (seenSetup) {
          *error = {number, "section [Setup] given twice"};
          return false;
        }
        seenSetup = true;
        dialog = -1;
        continue;
      }
      dialog = DialogOfSection(line.name);
      if (dialog < 0) {
        *error = {number, "section [" + line.name + "] is not [Dialog NUMBER] or [Setup]"};
        return false;
      }
      (*queues)[dialog];
      continue;
    }
    if (inSetup) {
      if (!ParseSetupLine(line.text, &setupAnswers, &problem)) {
        *error = {number, problem};
        return false;
      }
      continue;
    }
    if (dialog < 0) {
      *error = {number, "line outside any section"};
      return false;
    }
    std::string key;
    AnswerAction action;
    if (!ParseAnswerLine(line.text, &key, &action, &problem)) {
      *error = {number, problem};
      return false;
    }
    if (key == "EVENT") {
      pending.event = action.values[0];
      pending.line = number;
      (*queues)[dialog].push_back(std::move(pending));
      pending = Answer();
      pendingLine = 0;
    } else {
      if (pendingLine == 0) pendingLine = number;
      pending.actions.push_back(std::move(action));
    }
  }
  if (pendingLine != 0) {
    *error = {pendingLine, "answer without an Event line"};
    return false;
  }
  if (setupAnswers.driverInf.empty() != setupAnswers.driverModel.empty()) {
    *error = {0, "[Setup] names a driver by Driver.Inf and Driver.Model together"};
    return false;
  }
  if (setup != nullptr) *setup = setupAnswers;
  return true;
}

bool ApplyAnswer(const Answer& answer) {
  for (const AnswerAction& action : answer.actions) {
    if (!action.isList) {
      if (!SetSymbolValue(action.name.c_str(), action.values[0].c_str())) return false;
      continue;
    }
    for (size_t i = 0; i < action.values.size(); ++i) {
      unsigned index = static_cast<unsigned>(i + 1);
      const char* list = action.name.c_str();
      bool ok = index <= GetListLength(list)
                    ? ReplaceListItem(list, index, action.values[i].c_str())
                    : AddListItem(list, action.values[i].c_str());
      if (!ok) return false;
    }
  }
  return true;
}

}  // namespace mssetup
