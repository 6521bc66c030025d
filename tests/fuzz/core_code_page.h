// The toolkit's code page for a fuzz target: 1252 steps byte by byte, 932 by
// its double-byte characters.
#pragma once

namespace fuzz {

void UseCodePage(unsigned codePage);

}  // namespace fuzz
