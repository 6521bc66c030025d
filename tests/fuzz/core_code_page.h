// The toolkit core's code page for a fuzz target: 1252 steps byte by byte,
// 932 by its double-byte characters.
#pragma once

#include "mssetup/core/code_page.h"
#include "tests/fuzz/fuzz_support.h"

namespace fuzz {

inline void UseCodePage(unsigned codePage) {
  mssetup::SetLeadByteTest(codePage == 932 ? IsLeadByte932 : nullptr);
}

}  // namespace fuzz
