// The toolkit's exports run their bodies through NoThrow: a heap that runs
// out inside the core must come back as the export's failure, never as an
// exception into a C caller. The core's calls do allocate (name keys,
// values, lines), so an allocation made to fail here shows both halves: the
// bare call throws, the guarded one fails cleanly and the state stays usable.
#include "mssetup/core/boundary.h"

#include <gtest/gtest.h>

#include <new>
#include <string>

#include "mssetup/core/symbol_table.h"
#include "tests/host/mssetup/allocation_limit.h"
#include "tests/host/mssetup/core_fixture.h"

namespace {

// Arms the failure for one call and disarms it however the call ends.
template <typename Call>
auto WithoutMemory(Call call) {
  struct Disarm {
    ~Disarm() { FailAllAllocations(false); }
  } disarm;
  FailAllAllocations(true);
  return call();
}

}  // namespace

namespace {

using namespace mssetup;

class Boundary : public CoreTest {};

TEST_F(Boundary, CoreCallsThrowWhenTheHeapIsExhausted) {
  // Why the guard is needed: a long name does not fit a short string's
  // inline buffer, so even a read allocates its key.
  const char* name = "A_SYMBOL_NAME_LONGER_THAN_ANY_INLINE_STRING";
  char buffer[8];
  EXPECT_THROW(WithoutMemory([&] { return GetSymbolValue(name, buffer, sizeof buffer); }),
               std::bad_alloc);
  EXPECT_THROW(WithoutMemory([&] { return SetSymbolValue(name, "value"); }), std::bad_alloc);
}

TEST_F(Boundary, GuardedCallsFailAndLeaveTheStateUsable) {
  const char* name = "A_SYMBOL_NAME_LONGER_THAN_ANY_INLINE_STRING";
  ASSERT_TRUE(SetSymbolValue(name, "before"));

  EXPECT_EQ(WithoutMemory(
                [&] { return NoThrow(0, [&] { return SetSymbolValue(name, "after") ? 1 : 0; }); }),
            0);
  EXPECT_FALSE(WithoutMemory([&] {
    return NoThrow(false, [&] { return AddListItem("A_LIST_NAME_LONGER_THAN_INLINE", "x"); });
  }));

  // A read that fails reports "does not fit" over an empty text, so the
  // caller's overflow test catches it rather than taking a stale buffer.
  char buffer[16] = "stale";
  const unsigned length = WithoutMemory([&] {
    return NoThrowElse([&] { return GetSymbolValue(name, buffer, sizeof buffer); },
                       [&] { return FailedRead(buffer, sizeof buffer); });
  });
  EXPECT_GE(length, sizeof buffer);
  EXPECT_STREQ(buffer, "");

  // A void body just ends.
  bool reached = false;
  WithoutMemory([&] {
    NoThrow([&] {
      SetSymbolValue(name, "lost");
      reached = true;
    });
    return 0;
  });
  EXPECT_FALSE(reached);

  // Nothing was half changed, and with memory back everything works.
  EXPECT_EQ(SymbolValue(name), "before");
  EXPECT_EQ(GetListLength("A_LIST_NAME_LONGER_THAN_INLINE"), 0);
  EXPECT_EQ(NoThrowElse([&] { return GetSymbolValue(name, buffer, sizeof buffer); },
                        [&] { return FailedRead(buffer, sizeof buffer); }),
            6u);
  EXPECT_STREQ(buffer, "before");
  // A read into no buffer at all stays harmless.
  EXPECT_GE(FailedRead(nullptr, 0), 0xFFFFFFFFu);
}

}  // namespace
