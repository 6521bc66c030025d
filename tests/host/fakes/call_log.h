// One log of every call the doubles answer, in the order they were made, so a
// test can assert on the sequence across the toolkit, the registry, the device
// installer and the window services alike.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

struct RecordedCall {
  std::string name;
  std::vector<std::string> args;
};

// Adds one call; arguments are already rendered as text (see ArgText).
void RecordCall(const char* name, std::initializer_list<std::string> args = {});
const std::vector<RecordedCall>& CallLog();

// Names of the logged calls in order, optionally only those in `names`.
std::vector<std::string> CallNames(std::initializer_list<const char*> only = {});
// The logged calls of one name, in order.
std::vector<RecordedCall> CallsOf(const char* name);
// Call "name(arg1,arg2)" renderings, for compact sequence assertions.
std::string CallText(const RecordedCall& call);
std::vector<std::string> CallTexts(std::initializer_list<const char*> only = {});

// Argument renderings: a null text is "<null>".
std::string ArgText(const char* text);
std::string ArgText(long long value);
std::string ArgHex(uint64_t value);
std::string ArgPtr(const void* pointer);  // "<null>" or "ptr"

// Every double registers a reset of its state; ResetAllFakes runs them all and
// clears the log. Test fixtures call it in SetUp.
struct FakeResetHook {
  explicit FakeResetHook(std::function<void()> reset);
};
void ResetAllFakes();
