// The toolkit core's code page for a fuzz target: 1252 steps byte by byte,
// 932 by its double-byte characters. Kept apart from mssetup/core/code_page.h,
// whose LeadByteTest is not the install rules' one, so that a target may
// use both the core and the install rules.
#pragma once

namespace fuzz {

void UseCodePage(unsigned codePage);

}  // namespace fuzz
