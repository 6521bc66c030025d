// The answer file: answers per dialog in showing order, what applying one
// leaves in the symbols and lists, and broken files.
#include "mssetup/core/answer_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "mssetup/core/symbol_table.h"
#include "tests/host/mssetup/core_fixture.h"

namespace {

using namespace mssetup;
using namespace std::string_literals;

class AnswerFile : public CoreTest {};

std::vector<std::string> Events(const AnswerQueues& queues, int dialog) {
  std::vector<std::string> events;
  auto found = queues.find(dialog);
  if (found == queues.end()) return events;
  std::transform(found->second.begin(), found->second.end(), std::back_inserter(events),
                 [](const Answer& answer) { return answer.event; });
  return events;
}

TEST_F(AnswerFile, AnswersQueuePerDialogInFileOrder) {
  const std::string text =
      "\xEF\xBB\xBF; unattended run\r\n"
      "[Dialog 6200]\r\n"
      "Symbol.EditTextOut = \"C:\\Program Files\\Display Utility\"\r\n"
      "List.CheckItemsState = ON, OFF          ; replaces items 1..n\r\n"
      "Event = CONTINUE\r\n"
      "[dialog 200]\r\n"
      "event = CANCEL\r\n"
      "[Dialog 6200]\r\n"
      "symbol.edittextout = \"D:\\x\"\r\n"
      "Event = \"EXIT\"\r\n"
      "[Dialog   200]\r\n"
      "EVENT = EXIT";
  AnswerQueues queues;
  ParseError error;
  ASSERT_TRUE(ParseAnswerFile(text, &queues, &error)) << error.line << ": " << error.message;
  EXPECT_EQ(Events(queues, 6200), (std::vector<std::string>{"CONTINUE", "EXIT"}));
  EXPECT_EQ(Events(queues, 200), (std::vector<std::string>{"CANCEL", "EXIT"}));
  const Answer& first = queues[6200].front();
  EXPECT_EQ(first.line, 5u);
  ASSERT_EQ(first.actions.size(), 2u);
  EXPECT_FALSE(first.actions[0].isList);
  EXPECT_EQ(first.actions[0].name, "EditTextOut");
  EXPECT_EQ(first.actions[0].values,
            (std::vector<std::string>{"C:\\Program Files\\Display Utility"}));
  EXPECT_TRUE(first.actions[1].isList);
  EXPECT_EQ(first.actions[1].name, "CheckItemsState");
  EXPECT_EQ(first.actions[1].values, (std::vector<std::string>{"ON", "OFF"}));
}

TEST_F(AnswerFile, QuotedListItemsMayHoldCommasOrBeEmpty) {
  AnswerQueues queues;
  ParseError error;
  ASSERT_TRUE(
      ParseAnswerFile("[Dialog 1]\nList.L = \"a, b\", \"\" ,c\nEvent = X\n", &queues, &error))
      << error.message;
  EXPECT_EQ(queues[1].front().actions[0].values, (std::vector<std::string>{"a, b", "", "c"}));
}

TEST_F(AnswerFile, ApplyingReplacesItemsAndAppendsMissingOnes) {
  ASSERT_TRUE(AddListItem("CheckItemsState", "ON"));
  ASSERT_TRUE(AddListItem("CheckItemsState", "ON"));
  ASSERT_TRUE(AddListItem("CheckItemsState", "third"));
  ASSERT_TRUE(AddListItem("Short", "1"));
  Answer answer;
  answer.actions = {{false, "EditTextOut", {"C:\\Dest"}},
                    {true, "CheckItemsState", {"OFF", "ON"}},
                    {true, "Short", {"a", "b", "c"}}};
  ASSERT_TRUE(ApplyAnswer(answer));
  EXPECT_EQ(SymbolValue("EDITTEXTOUT"), "C:\\Dest");
  char item[8];
  std::vector<std::string> check;
  for (unsigned i = 1; i <= GetListLength("CheckItemsState"); ++i) {
    GetListItem("CheckItemsState", i, item, sizeof item);
    check.push_back(item);
  }
  EXPECT_EQ(check, (std::vector<std::string>{"OFF", "ON", "third"}));
  EXPECT_EQ(GetListLength("Short"), 3);
  GetListItem("Short", 3, item, sizeof item);
  EXPECT_STREQ(item, "c");
}

TEST_F(AnswerFile, SetupSectionNamesTheDriverAndTheRestart) {
  struct Case {
    const char* text;
    const char* inf;
    const char* model;
    RestartAnswer restart;
  };
  const Case cases[] = {
      {"[Dialog 100]\nEvent = CONTINUE\n", "", "", RestartAnswer::kAbsent},
      {"[setup]\nDriver.Inf = wemdisp.inf\nDRIVER.MODEL = \"WEM Display, 2\"\nRestart = No\n",
       "wemdisp.inf", "WEM Display, 2", RestartAnswer::kNo},
      {"[Dialog 100]\nEvent = CONTINUE\n[Setup]\nRestart = YES\n[Dialog 200]\nEvent = EXIT\n", "",
       "", RestartAnswer::kYes},
  };
  for (const Case& c : cases) {
    AnswerQueues queues;
    ParseError error;
    SetupAnswers setup;
    ASSERT_TRUE(ParseAnswerFile(c.text, &queues, &error, &setup)) << c.text << error.message;
    EXPECT_EQ(setup.driverInf, c.inf) << c.text;
    EXPECT_EQ(setup.driverModel, c.model) << c.text;
    EXPECT_EQ(setup.restart, c.restart) << c.text;
  }
  // [Setup] takes nothing from the dialogs' queues and the queues go on after it.
  AnswerQueues queues;
  ParseError error;
  ASSERT_TRUE(ParseAnswerFile(cases[2].text, &queues, &error));
  EXPECT_EQ(Events(queues, 100), std::vector<std::string>{"CONTINUE"});
  EXPECT_EQ(Events(queues, 200), std::vector<std::string>{"EXIT"});
}

TEST_F(AnswerFile, BrokenFilesAreRefusedWithTheirLine) {
  const std::vector<BrokenCase> cases = {
      {"line before a section", "Event = X\n", 1, "outside any section"},
      {"other section", "[Dialogs]\n", 1, "is not [Dialog NUMBER]"},
      {"number missing", "[Dialog]\n", 1, "is not [Dialog NUMBER]"},
      {"not a number", "[Dialog 62a0]\n", 1, "is not [Dialog NUMBER]"},
      {"no blank before the number", "[Dialog6200]\n", 1, "is not [Dialog NUMBER]"},
      {"unknown key", "[Dialog 1]\nSymbl.X = 1\nEvent = X\n", 2, "unknown key Symbl.X"},
      {"no =", "[Dialog 1]\nEvent CONTINUE\n", 2, "KEY = value expected"},
      {"empty event", "[Dialog 1]\nEvent =\n", 2, "empty event"},
      {"no symbol name", "[Dialog 1]\nSymbol. = x\nEvent = X\n", 2, "name expected"},
      {"empty list item", "[Dialog 1]\nList.L = ON,,OFF\nEvent = X\n", 2, "empty list item"},
      {"unclosed quote", "[Dialog 1]\nSymbol.A = \"x\nEvent = X\n", 2, "missing closing quote"},
      {"answer not closed at file end", "[Dialog 1]\nEvent = X\nSymbol.A = 1\n", 3,
       "without an Event"},
      {"answer not closed at next section", "[Dialog 1]\nSymbol.A = 1\n[Dialog 2]\nEvent = X\n", 2,
       "without an Event"},
      {"NUL byte", "[Dialog 1]\nEvent = X\0\n"s, 2, "NUL"},
      {"unknown [Setup] key", "[Setup]\nDriver = x\n", 2, "unknown key Driver in [Setup]"},
      {"restart neither yes nor no", "[Setup]\nRestart = later\n", 2, "yes or no"},
      {"restart twice", "[Setup]\nRestart = no\nRestart = no\n", 3, "given twice"},
      {"empty model", "[Setup]\nDriver.Model =\nDriver.Inf = a.inf\n", 2, "empty Driver.Model"},
      {"INF with a folder", "[Setup]\nDriver.Inf = C:\\x\\a.inf\n", 2, "without a folder"},
      {"INF without model", "[Setup]\nDriver.Inf = a.inf\n", 0, "together"},
      {"model without INF", "[Setup]\nDriver.Model = A\n", 0, "together"},
      {"[Setup] twice", "[Setup]\nRestart = no\n[Setup]\n", 3, "[Setup] given twice"},
  };
  ExpectAllRefused(cases, [](const std::string& text, ParseError* error) {
    AnswerQueues queues;
    return ParseAnswerFile(text, &queues, error);
  });
}

}  // namespace
