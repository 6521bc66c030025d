// Keyboard mnemonics for labels that come from the program's lists (the
// custom installation dialog's check boxes), which carry none of their own.
#pragma once

#include <cstddef>

namespace mscui {

// Writes text into label as a control label: every '&' of the text is
// doubled so that it shows as itself, and a '&' goes before the first ASCII
// letter or digit whose key is not in taken (upper-case letters and digits),
// so Alt with that key reaches the control. Bytes that follow a byte above
// 0x7F are never chosen: in a double-byte code page they may be the second
// half of a character. Returns the chosen key (upper case), or 0 when no key
// was free and the label carries no mnemonic. When the label does not fit in
// size bytes, it is left empty and the result is 0.
char LabelWithMnemonic(const char* text, const char* taken, char* label, size_t size);

}  // namespace mscui
