#include "tests/fuzz/core_code_page.h"

#include "mssetup/core/code_page.h"
#include "tests/fuzz/fuzz_support.h"

namespace fuzz {

void UseCodePage(unsigned codePage) {
  mssetup::SetLeadByteTest(codePage == 932 ? IsLeadByte932 : nullptr);
}

}  // namespace fuzz
