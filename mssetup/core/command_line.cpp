#include "mssetup/core/command_line.h"

#include <string_view>
#include <vector>

#include "mssetup/core/code_page.h"
#include "mssetup/core/symbol_table.h"

namespace mssetup {
namespace {

// Splits into words at blanks outside double quotes; quotes are removed.
bool SplitWords(std::string_view text, std::vector<std::string>* words, std::string* problem) {
  size_t at = 0;
  while (true) {
    while (at < text.size() && IsBlank(text[at])) ++at;
    if (at == text.size()) return true;
    std::string word;
    bool quoted = false;
    for (; at < text.size() && (quoted || !IsBlank(text[at])); ++at) {
      if (text[at] == '"') {
        quoted = !quoted;
      } else {
        word.push_back(text[at]);
      }
    }
    if (quoted) {
      *problem = "missing closing quote";
      return false;
    }
    words->push_back(std::move(word));
  }
}

}  // namespace

bool ParseToolkitCommandLine(const char* commandLine, ToolkitOptions* options,
                             std::string* problem) {
  *options = ToolkitOptions();
  std::vector<std::string> words;
  if (commandLine != nullptr && !SplitWords(commandLine, &words, problem)) return false;
  bool seenAnswers = false;
  bool seenTranscript = false;
  bool seenSourceDir = false;
  size_t i = 0;
  while (i < words.size()) {
    std::string option = NameKey(words[i]);
    if (option == "/QUIET") {  // a flag: it takes no value
      if (options->quiet) {
        *problem = words[i] + " given twice";
        return false;
      }
      options->quiet = true;
      i += 1;
      continue;
    }
    std::string* value = nullptr;
    bool* seen = nullptr;
    if (option == "/ANSWERS") {
      value = &options->answers;
      seen = &seenAnswers;
    } else if (option == "/TRANSCRIPT") {
      value = &options->transcript;
      seen = &seenTranscript;
    } else if (option == "/SRCDIR") {
      value = &options->sourceDir;
      seen = &seenSourceDir;
    } else {
      *problem = "unknown option " + words[i];
      return false;
    }
    if (*seen) {
      *problem = words[i] + " given twice";
      return false;
    }
    // A value that looks like an option means the value itself was left out.
    if (i + 1 >= words.size() || words[i + 1].empty() || words[i + 1][0] == '/') {
      *problem = words[i] + " needs a value";
      return false;
    }
    *seen = true;
    *value = words[i + 1];
    i += 2;
  }
  // Quiet without answers would leave a person nothing to answer with.
  if (options->quiet && options->answers.empty()) {
    *problem = "/quiet needs /answers";
    return false;
  }
  return true;
}

}  // namespace mssetup
