#include "tests/host/fakes/call_log.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace {

std::vector<RecordedCall>& Log() {
  static std::vector<RecordedCall> log;
  return log;
}

std::vector<std::function<void()>>& ResetHooks() {
  static std::vector<std::function<void()>> hooks;
  return hooks;
}

bool Selected(const std::string& name, std::initializer_list<const char*> only) {
  if (only.size() == 0) return true;
  return std::any_of(only.begin(), only.end(), [&](const char* n) { return name == n; });
}

}  // namespace

void RecordCall(const char* name, std::initializer_list<std::string> args) {
  Log().push_back(RecordedCall{name, std::vector<std::string>(args)});
}

const std::vector<RecordedCall>& CallLog() { return Log(); }

std::vector<std::string> CallNames(std::initializer_list<const char*> only) {
  std::vector<std::string> names;
  for (const RecordedCall& call : Log())
    if (Selected(call.name, only)) names.push_back(call.name);
  return names;
}

std::vector<RecordedCall> CallsOf(const char* name) {
  std::vector<RecordedCall> calls;
  std::copy_if(Log().begin(), Log().end(), std::back_inserter(calls),
               [&](const RecordedCall& call) { return call.name == name; });
  return calls;
}

std::string CallText(const RecordedCall& call) {
  std::string text = call.name + "(";
  for (size_t i = 0; i < call.args.size(); ++i) text += (i ? "," : "") + call.args[i];
  return text + ")";
}

std::vector<std::string> CallTexts(std::initializer_list<const char*> only) {
  std::vector<std::string> texts;
  for (const RecordedCall& call : Log()) {
    if (Selected(call.name, only)) texts.push_back(CallText(call));
  }
  return texts;
}

std::string ArgText(const char* text) { return text ? std::string(text) : std::string("<null>"); }
std::string ArgText(long long value) { return std::to_string(value); }

std::string ArgHex(uint64_t value) {
  char buffer[32];
  (void)std::snprintf(buffer, sizeof buffer, "0x%llX", static_cast<unsigned long long>(value));
  return buffer;
}

std::string ArgPtr(const void* pointer) { return pointer ? "ptr" : "<null>"; }

FakeResetHook::FakeResetHook(std::function<void()> reset) {
  ResetHooks().push_back(std::move(reset));
}

void ResetAllFakes() {
  for (const auto& hook : ResetHooks()) hook();
  Log().clear();
}
