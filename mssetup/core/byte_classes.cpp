#include "mssetup/core/byte_classes.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace mssetup {

uint64_t ClassBits(const char* block, uint16_t kind) {
  uint64_t bits = 0;
  for (unsigned i = 0; i < 64; ++i)
    bits |= static_cast<uint64_t>((ClassOf(block[i]) & kind) != 0) << i;
  return bits;
}

#if defined(__SSE2__)

namespace {

// The name stops of the 16 bytes at text, a bit each.
inline unsigned NameStops16(const char* text) {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text));
  // Below 0x20, DEL and 0x80 up: one more than each is below 0x21 as a
  // signed byte.
  __m128i stops = _mm_cmplt_epi8(_mm_add_epi8(bytes, _mm_set1_epi8(1)), _mm_set1_epi8(0x21));
  // With 0x20 set, each printable stop shares its compare with a control
  // byte, which stops anyway: * , / | as themselves (\ as |), " and # as #
  // once 0x01 is set too, and : to ? as a range.
  const __m128i folded = _mm_or_si128(bytes, _mm_set1_epi8(0x20));
  auto is = [&folded](char c) { return _mm_cmpeq_epi8(folded, _mm_set1_epi8(c)); };
  stops = _mm_or_si128(stops, _mm_or_si128(is('*'), is(',')));
  stops = _mm_or_si128(stops, _mm_or_si128(is('/'), is('|')));
  stops = _mm_or_si128(
      stops, _mm_cmpeq_epi8(_mm_or_si128(folded, _mm_set1_epi8(0x01)), _mm_set1_epi8('#')));
  const __m128i fromColon = _mm_sub_epi8(folded, _mm_set1_epi8(':'));  // : ; < = > ?
  stops = _mm_or_si128(stops, _mm_cmpeq_epi8(_mm_min_epu8(fromColon, _mm_set1_epi8(5)), fromColon));
  return static_cast<unsigned>(_mm_movemask_epi8(stops));
}

// The value stops of the 16 bytes at text, a bit each.
inline unsigned ValueStops16(const char* text) {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text));
  auto is = [&bytes](char c) { return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(c)); };
  const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(bytes, _mm_set1_epi8(0x1F)), bytes);
  const __m128i stops =
      _mm_or_si128(_mm_or_si128(control, is('"')), _mm_or_si128(is(';'), is('#')));
  return static_cast<unsigned>(_mm_movemask_epi8(stops));
}

template <unsigned (*Stops16)(const char*)>
uint64_t Bits64(const char* block) {
  return static_cast<uint64_t>(Stops16(block)) | static_cast<uint64_t>(Stops16(block + 16)) << 16 |
         static_cast<uint64_t>(Stops16(block + 32)) << 32 |
         static_cast<uint64_t>(Stops16(block + 48)) << 48;
}

}  // namespace

uint64_t NameStopBits(const char* block) { return Bits64<NameStops16>(block); }
uint64_t ValueStopBits(const char* block) { return Bits64<ValueStops16>(block); }

#else

uint64_t NameStopBits(const char* block) { return ClassBits(block, kNameStopByte); }
uint64_t ValueStopBits(const char* block) { return ClassBits(block, kValueStopByte); }

#endif

}  // namespace mssetup
