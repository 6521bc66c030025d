#include "mssetup/core/inf_file.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "mssetup/core/byte_classes.h"
#include "mssetup/core/code_page.h"
#include "mssetup/core/valid_dir.h"
#include "toolkit/toolkit_api.h"

namespace mssetup {
namespace {

constexpr std::string_view kSymbolsSection = "SYMBOLS";

bool IsNameChar(char c) { return (ClassOf(c) & kSymbolNameByte) != 0; }
bool IsNameStart(char c) { return IsNameChar(c) && !(c >= '0' && c <= '9'); }
bool IsBlank(char c) { return (ClassOf(c) & kBlankByte) != 0; }

// Past the symbol-name bytes (ASCII letters, digits, _) from text[at]; with
// SSE2 16 at a time while all of them are.
size_t PastNameChars(std::string_view text, size_t at) {
  const char* bytes = text.data();
#if defined(__SSE2__)
  while (at + 16 <= text.size()) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
    auto within = [](__m128i from, int count) {  // from <= count, unsigned
      return _mm_cmpeq_epi8(_mm_min_epu8(from, _mm_set1_epi8(static_cast<char>(count))), from);
    };
    // With 0x20 set, the letters and only they are a to z.
    const __m128i letter =
        within(_mm_sub_epi8(_mm_or_si128(chunk, _mm_set1_epi8(0x20)), _mm_set1_epi8('a')), 25);
    const __m128i digit = within(_mm_sub_epi8(chunk, _mm_set1_epi8('0')), 9);
    const __m128i name =
        _mm_or_si128(_mm_or_si128(letter, digit), _mm_cmpeq_epi8(chunk, _mm_set1_epi8('_')));
    const unsigned stops = ~static_cast<unsigned>(_mm_movemask_epi8(name)) & 0xFFFFu;
    if (stops != 0) return at + static_cast<size_t>(__builtin_ctz(stops));
    at += 16;
  }
#endif
  while (at < text.size() && IsNameChar(bytes[at])) ++at;
  return at;
}

// NAME = value
bool ParseSymbolLine(std::string_view line, std::string_view* name, std::string_view* value,
                     std::string* problem) {
  LineCursor cursor{line, 0};
  SkipBlanks(&cursor);
  size_t start = cursor.at;
  if (cursor.at >= line.size() || !IsNameStart(line[cursor.at])) {
    *problem = "symbol name expected";
    return false;
  }
  while (cursor.at < line.size() && IsNameChar(line[cursor.at])) ++cursor.at;
  *name = line.substr(start, cursor.at - start);
  SkipBlanks(&cursor);
  if (cursor.at >= line.size() || line[cursor.at] != '=') {
    *problem = "= expected after the symbol name";
    return false;
  }
  ++cursor.at;
  return ReadValueView(&cursor, "", value, problem);
}

bool ParseFileName(LineCursor* cursor, std::string_view* name, std::string* problem) {
  SkipBlanks(cursor);
  const std::string_view text = cursor->text;
  const size_t from = cursor->at;
  bool valid = false;
  if (from < text.size() && text[from] == '"') {
    if (!ReadValueView(cursor, ",", name, problem)) return false;
    valid = IsValidFileName(*name);
  } else {
    // A bare name: read to its end and judged in the same pass.
    const NameScan scan = ScanName(text, from, true);
    if (scan.end < text.size() && text[scan.end] == '"') {
      *problem = "quote inside an unquoted value";
      return false;
    }
    size_t end = scan.end;
    while (end > from && IsBlank(text[end - 1])) --end;
    *name = text.substr(from, end - from);
    cursor->at = scan.end;
    if (scan.equals) {
      *problem = "= in a file line (a symbol outside [Symbols]?); quote such a name";
      return false;
    }
    valid = IsValidScannedName(text, from, end, scan);
  }
  if (!valid) {
    *problem = name->empty() ? "file name expected" : "not a valid file name";
    return false;
  }
  return true;
}

// source[, destination]
bool ParseFileLine(std::string_view line, std::string_view* source, std::string_view* destination,
                   std::string* problem) {
  LineCursor cursor{line, 0};
  if (!ParseFileName(&cursor, source, problem)) return false;
  *destination = *source;
  if (cursor.at < line.size() && line[cursor.at] == ',') {
    ++cursor.at;
    if (!ParseFileName(&cursor, destination, problem)) return false;
    if (cursor.at < line.size() && line[cursor.at] == ',') {
      *problem = "more than two names in a file line";
      return false;
    }
  }
  return true;
}

// Most lines of a large file are plain, and are recognised here in one pass
// over their bytes, with narrower rules than the full reader's: a line these
// do not take goes to the full reader, which gives it its verdict and its
// message. What they take, the full reader takes too.
//
// The pass steps from one stop to the next: in a file section the name
// stops (kNameStopByte), between which lie only bytes of a bare file name;
// in [Symbols] the value stops (kValueStopByte), between which lie only
// bytes of a bare value. At a stop the byte itself tells whether it ends
// the name, the value or the line, or is one the run may pass over (a , ; #
// = in a quoted name, a tab in a value). The stops are found through their
// bits, a block of 64 bytes classified at a time as the pass reaches it, so
// a plain line costs a few word operations for each stop on it.

#define INF_INLINE inline __attribute__((always_inline))

constexpr size_t kBlock = 64;

// The bits of the block of bytes at base: from a copy when it is the last,
// short one, whose bytes past the end read as NUL, which stops, so that no
// search runs past the end.
template <uint64_t (*Bits)(const char*)>
__attribute__((noinline)) uint64_t BlockBits(std::string_view bytes, size_t base) {
  const size_t left = bytes.size() - base;
  if (left >= kBlock) return Bits(bytes.data() + base);
  char tail[kBlock] = {};
  std::memcpy(tail, bytes.data() + base, left);
  return Bits(tail);
}

// The stops of bytes, found from one block to the next as calls go forward.
// The walk of a section's plain lines is inlined into one loop, so that
// where the block is and its bits stay in registers.
template <uint64_t (*Bits)(const char*)>
class StopFinder {
 public:
  StopFinder(std::string_view bytes, size_t from)
      : bytes_(bytes), base_(from - from % kBlock), bits_(BlockBits<Bits>(bytes, base_)) {}

  std::string_view bytes() const { return bytes_; }

  // The first stop at or after at (at <= the size); the end counts as one.
  INF_INLINE size_t From(size_t at) {
    for (;;) {
      const size_t into = at - base_;  // a jump back wraps round and reloads too
      if (into >= kBlock) {
        base_ = at - at % kBlock;
        bits_ = BlockBits<Bits>(bytes_, base_);
        continue;
      }
      const uint64_t ahead = bits_ >> into;
      if (ahead != 0) return at + static_cast<size_t>(__builtin_ctzll(ahead));
      at = base_ + kBlock;
    }
  }

  // From at, past the stops that passes(c) lets by and the bytes between
  // them: where the first other stop is, or the size.
  template <typename Passes>
  INF_INLINE size_t Past(size_t at, Passes passes) {
    for (;; ++at) {
      at = From(at);
      if (at == bytes_.size() || !passes(bytes_[at])) return at;
    }
  }

 private:
  std::string_view bytes_;
  size_t base_;
  uint64_t bits_;  // of the block at base_
};

using NameStops = StopFinder<NameStopBits>;
using ValueStops = StopFinder<ValueStopBits>;

// The length of the line break at text[at] (LF or CR LF), 0 for none.
INF_INLINE size_t LineBreakAt(std::string_view text, size_t at) {
  // CR LF first, as two bytes in one compare: the usual break of the file.
  if (at + 2 <= text.size() && std::memcmp(text.data() + at, "\r\n", 2) == 0) return 2;
  return at < text.size() && text[at] == '\n' ? 1 : 0;
}

// Past the spaces and tabs from at.
INF_INLINE size_t PastBlanks(std::string_view text, size_t at) {
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
  return at;
}

// The length with its line break of a plain line from text[start] that ends
// at text[at]; 0 when no line break is there or the line is too long.
INF_INLINE size_t PlainLineEnd(std::string_view text, size_t start, size_t at) {
  const size_t lineBreak = LineBreakAt(text, at);
  return lineBreak != 0 && at - start <= kMaxLineLength ? at - start + lineBreak : 0;
}

// Whether the name of the bytes from first to end ends neither in a space
// nor in a dot and is no device name. Device names start with A, C, L, N or
// P: with 0x20 set, the letters A to P and only they are a to p, and the
// five are the bits of 0xA805.
INF_INLINE bool IsPlainNameValid(const char* first, const char* end) {
  if (first == end || end[-1] == ' ' || end[-1] == '.') return false;
  const unsigned letter = (static_cast<unsigned char>(*first) | 0x20u) - 'a';
  return letter >= 16 || ((0xA805u >> letter) & 1u) == 0 ||
         !IsDeviceName(std::string_view(first, static_cast<size_t>(end - first)));
}

// A plain file name at text[at]; where it ends (after its closing quote), or
// 0 when it is not one. Bare, it runs to the first stop; quoted, a , ; # or
// = is a byte of the name too.
INF_INLINE size_t PlainFileName(NameStops* stops, size_t at) {
  const std::string_view text = stops->bytes();
  const char* bytes = text.data();
  if (at < text.size() && bytes[at] == '"') {
    const size_t close = stops->Past(at + 1, [](char c) {
      return (ClassOf(c) & (kCommaByte | kCommentByte | kEqualsByte)) != 0;
    });
    if (close == text.size() || bytes[close] != '"') return 0;
    return IsPlainNameValid(bytes + at + 1, bytes + close) ? close + 1 : 0;
  }
  if (at >= text.size() || bytes[at] == ' ') return 0;
  const size_t end = stops->From(at);
  size_t last = end;
  while (last > at && bytes[last - 1] == ' ') --last;
  return IsPlainNameValid(bytes + at, bytes + last) ? end : 0;
}

// The length with its line break of a plain file line at text[start],
// "name" or "name, name", 0 when it is not one. A line that starts with [
// is a header.
INF_INLINE size_t PlainFileLine(NameStops* stops, size_t start) {
  const std::string_view text = stops->bytes();
  if (start == text.size() || text[start] == '[') return 0;
  size_t at = PlainFileName(stops, start);
  if (at == 0) return 0;
  if (const size_t length = PlainLineEnd(text, start, at)) return length;
  // The usual spelling of two names, "a, b", in one compare.
  if (at + 2 <= text.size() && std::memcmp(text.data() + at, ", ", 2) == 0) {
    at = PlainFileName(stops, at + 2);
    if (at == 0) return 0;
    if (const size_t length = PlainLineEnd(text, start, at)) return length;
    return PlainLineEnd(text, start, PastBlanks(text, at));
  }
  at = PastBlanks(text, at);
  if (at < text.size() && text[at] == ',') {
    at = PlainFileName(stops, PastBlanks(text, at + 1));
    if (at == 0) return 0;
    at = PastBlanks(text, at);
  }
  return PlainLineEnd(text, start, at);
}

// The length with its line break of a plain symbol line at text[start],
// NAME = value with an optional comment, 0 when it is not one. A value
// holds any byte of a line (tab, 0x20 and above) but the quote and, bare,
// ; and #; so does a comment, and a quote too.
INF_INLINE size_t PlainSymbolLine(ValueStops* stops, size_t start) {
  const std::string_view text = stops->bytes();
  if (start == text.size() || !IsNameStart(text[start])) return 0;
  size_t at = PastNameChars(text, start + 1);
  if (at - start == sizeof kSourceDirSymbol - 1 &&
      EqualNoCase(text.substr(start, at - start), kSourceDirSymbol))
    return 0;
  // The usual spelling, NAME = value, in one compare.
  if (at + 3 <= text.size() && std::memcmp(text.data() + at, " = ", 3) == 0) {
    at += 3;
  } else {
    at = PastBlanks(text, at);
    if (at == text.size() || text[at] != '=') return 0;
    ++at;
  }
  at = PastBlanks(text, at);
  if (at < text.size() && text[at] == '"') {
    at = stops->Past(at + 1, [](char c) { return c == '\t' || c == ';' || c == '#'; });
    if (at == text.size() || text[at] != '"') return 0;
    at = PastBlanks(text, at + 1);
  } else {
    at = stops->Past(at, [](char c) { return c == '\t'; });
  }
  if (at < text.size() && (text[at] == ';' || text[at] == '#')) {
    at = stops->Past(at + 1, [](char c) {
      return c == '\t' || (ClassOf(c) & (kQuoteByte | kCommentByte)) != 0;
    });
  }
  return PlainLineEnd(text, start, at);
}

// Takes the plain lines of the section from where reader is, noting where
// each starts; the offsets are gathered a few hundred at a time, so that
// each costs a store. A function of its own, so that the walk has the
// registers to itself.
template <typename Stops, typename Plain>
__attribute__((noinline)) void TakePlainLines(LineReader* reader, std::string_view bytes,
                                              Plain plain, BlockList<uint32_t>* lines) {
  const size_t from = reader->Position();
  Stops stops(bytes, from);
  uint32_t taken[256];
  size_t held = 0;
  const size_t before = lines->size();
  size_t at = from;
  while (const size_t length = plain(&stops, at)) {
    taken[held++] = static_cast<uint32_t>(at);
    if (held == sizeof taken / sizeof taken[0]) {
      lines->Append(taken, held);
      held = 0;
    }
    at += length;
  }
  lines->Append(taken, held);
  reader->Take(at - from, static_cast<unsigned>(lines->size() - before));
}

#undef INF_INLINE

uint32_t Offset(std::string_view all, std::string_view part) {
  return static_cast<uint32_t>(part.data() - all.data());
}

}  // namespace

void NameIndex::Reset(size_t count) {
  // At most two thirds full, so that a search ends soon.
  slots_.assign(count + count / 2 + 1, kNone);
}

namespace {

// The eight bytes of word with bit 0x20 of each cleared: a letter in either
// case hashes alike. Other bytes that differ only in that bit hash alike
// too, which costs a comparison now and then, never a wrong answer: the
// names are compared in full.
uint64_t FoldCaseWord(uint64_t word) { return word & ~(0x0101010101010101u * 0x20); }

uint64_t MixWord(uint64_t hash, uint64_t word) {
  hash = (hash ^ word) * 0x9E3779B97F4A7C15u;
  return hash ^ (hash >> 29);
}

}  // namespace

uint32_t NameIndex::HashOf(std::string_view name) {
  // Eight case-folded bytes at a time: names that differ only in the case
  // of ASCII letters hash alike.
  uint64_t hash = name.size();
  const char* at = name.data();
  size_t left = name.size();
  auto load = [](const char* from, size_t size) {
    uint64_t word = 0;
    std::memcpy(&word, from, size);
    return word;
  };
  for (; left >= 8; at += 8, left -= 8) hash = MixWord(hash, FoldCaseWord(load(at, 8)));
  // The last bytes in one word, read as two overlapping halves (or, of fewer
  // than four bytes, as the first, middle and last); the size mixed in first
  // tells apart what the overlap would not.
  uint64_t tail = 0;
  if (name.size() >= 8 && left != 0) {
    tail = load(name.data() + name.size() - 8, 8);
  } else if (left >= 4) {
    tail = load(at, 4) | load(at + left - 4, 4) << 32;
  } else if (left != 0) {
    tail = load(at, 1) | load(at + left / 2, 1) << 8 | load(at + left - 1, 1) << 16;
  }
  if (left != 0) hash = MixWord(hash, FoldCaseWord(tail));
  // A multiply carries a byte's bits only upwards, and the last bytes of a
  // name are the top of its last word: one more multiply and shift brings
  // them down to the bits that choose the slot.
  hash = (hash ^ (hash >> 32)) * 0xFF51AFD7ED558CCDu;
  return static_cast<uint32_t>(hash >> 32);
}

namespace {

constexpr uint32_t kItemMask = (1u << NameIndex::kItemBits) - 1;
// The shortest symbol line, "A=" and its line break, is three bytes; every
// item number is below the mask, so no slot reads as kNone.
static_assert(kMaxTextFileSize / 3 + 1 < kItemMask, "item numbers fit below the hash bits");

uint32_t TagOf(uint32_t hash) { return hash & ~kItemMask; }

// The first slot to look in for hash, from the bits below the tag: scaled
// by a multiply rather than a division, which costs tens of cycles.
size_t FirstSlot(uint32_t hash, size_t slots) {
  return static_cast<size_t>((static_cast<uint64_t>(hash & kItemMask) * slots) >>
                             NameIndex::kItemBits);
}

size_t NextSlot(size_t slot, size_t slots) { return slot + 1 == slots ? 0 : slot + 1; }

}  // namespace

template <typename Name>
uint32_t NameIndex::Insert(uint32_t item, std::string_view itemName, Name name) {
  const uint32_t hash = HashOf(itemName);
  for (size_t slot = FirstSlot(hash, slots_.size());; slot = NextSlot(slot, slots_.size())) {
    const uint32_t held = slots_[slot];
    if (held == kNone) {
      slots_[slot] = TagOf(hash) | item;
      return kNone;
    }
    if ((held & ~kItemMask) == TagOf(hash) && EqualNoCase(name(held & kItemMask), itemName))
      return held & kItemMask;
  }
}

template <typename Name>
uint32_t NameIndex::Find(std::string_view wanted, Name name) const {
  if (slots_.empty()) return kNone;
  const uint32_t hash = HashOf(wanted);
  for (size_t slot = FirstSlot(hash, slots_.size()); slots_[slot] != kNone;
       slot = NextSlot(slot, slots_.size())) {
    const uint32_t held = slots_[slot];
    if ((held & ~kItemMask) == TagOf(hash) && EqualNoCase(name(held & kItemMask), wanted))
      return held & kItemMask;
  }
  return kNone;
}

int CompareNames(std::string_view a, std::string_view b) {
  size_t common = std::min(a.size(), b.size());
  for (size_t i = 0; i < common; ++i) {
    unsigned char x = static_cast<unsigned char>(UpperAscii(a[i]));
    unsigned char y = static_cast<unsigned char>(UpperAscii(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

std::string_view InfContent::LineAt(uint32_t offset) const {
  std::string_view rest = std::string_view(bytes_).substr(offset);
  std::string_view line = rest.substr(0, rest.find('\n'));
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

std::string_view InfContent::SymbolName(size_t index) const {
  // A checked line: blanks, then the name, which no line break can be part
  // of.
  size_t at = symbolLines_[index];
  while (bytes_[at] == ' ' || bytes_[at] == '\t') ++at;
  return std::string_view(bytes_).substr(at, PastNameChars(bytes_, at) - at);
}

std::string_view InfContent::SymbolValue(size_t index) const {
  std::string_view name;
  std::string_view value;
  std::string problem;
  ParseSymbolLine(LineAt(symbolLines_[index]), &name, &value, &problem);
  return value;
}

bool InfContent::FindSymbolIndex(std::string_view name, size_t* index) const {
  uint32_t found = symbolIndex_.Find(name, [&](uint32_t at) { return SymbolName(at); });
  if (found == NameIndex::kNone) return false;
  *index = found;
  return true;
}

bool InfContent::FindSymbol(std::string_view name, std::string_view* value) const {
  size_t index = 0;
  if (!FindSymbolIndex(name, &index)) return false;
  *value = SymbolValue(index);
  return true;
}

unsigned InfContent::SymbolLine(size_t index) const {
  return LineNumberAt(bytes_, symbolLines_[index]);
}

std::vector<std::pair<std::string, std::string>> InfContent::Symbols() const {
  std::vector<std::pair<std::string, std::string>> symbols;
  for (size_t i = 0; i < SymbolCount(); ++i)
    symbols.emplace_back(std::string(SymbolName(i)), std::string(SymbolValue(i)));
  return symbols;
}

std::string_view InfContent::SectionName(const Section& section) const {
  // A checked header: the name runs to the first ], less its blanks.
  std::string_view rest = std::string_view(bytes_).substr(section.header);
  std::string_view name = rest.substr(0, rest.find(']'));
  while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.remove_suffix(1);
  return name;
}

bool InfContent::SectionFiles(std::string_view name, std::vector<FileEntry>* files) const {
  uint32_t found =
      sectionIndex_.Find(name, [&](uint32_t at) { return SectionName(sections_[at]); });
  if (found == NameIndex::kNone) return false;
  const Section& section = sections_[found];
  files->clear();
  for (uint32_t i = section.firstFile; i < section.endFile; ++i) {
    std::string_view source;
    std::string_view destination;
    std::string problem;
    ParseFileLine(LineAt(fileLines_[i]), &source, &destination, &problem);
    files->push_back(FileEntry{std::string(source), std::string(destination)});
  }
  return true;
}

bool ParseInf(std::string_view bytes, InfContent* content, ParseError* error) {
  return ParseInfBytes(std::string(bytes), content, error);
}

bool ParseInfBytes(std::string bytes, InfContent* content, ParseError* error) {
  *content = InfContent();
  *error = ParseError();
  if (bytes.size() > kMaxTextFileSize) {
    *error = {0, "file too large"};
    return false;
  }
  InfContent parsed;
  parsed.bytes_ = std::move(bytes);
  const std::string_view all = parsed.bytes_;

  // One pass in file order up to the first broken line, keeping where each
  // line starts; repeated names are found afterwards through the name
  // indexes, so no name is copied.
  LineReader reader(all);
  SectionedLineView line;
  ParseError broken;
  bool inSymbols = false;
  bool inFiles = false;
  bool haveSymbols = false;
  std::string problem;
  auto closeFiles = [&] {
    if (inFiles) parsed.sections_.back().endFile = static_cast<uint32_t>(parsed.fileLines_.size());
  };
  for (;;) {
    // The plain lines of the section, then the next line of any kind.
    if (inFiles) {
      TakePlainLines<NameStops>(
          &reader, all, [](NameStops* stops, size_t at) { return PlainFileLine(stops, at); },
          &parsed.fileLines_);
    } else if (inSymbols) {
      TakePlainLines<ValueStops>(
          &reader, all, [](ValueStops* stops, size_t at) { return PlainSymbolLine(stops, at); },
          &parsed.symbolLines_);
    }
    if (!reader.Next(&line, &broken)) break;
    if (line.isHeader) {
      closeFiles();
      inSymbols = CompareNames(line.name, kSymbolsSection) == 0;
      inFiles = !inSymbols;
      if (inSymbols && haveSymbols) {
        broken = {line.number, "section [" + std::string(line.name) + "] appears twice"};
        break;
      }
      haveSymbols = haveSymbols || inSymbols;
      if (inFiles) {
        uint32_t first = static_cast<uint32_t>(parsed.fileLines_.size());
        parsed.sections_.push_back({Offset(all, line.name), first, first});
      }
      continue;
    }
    if (inSymbols) {
      std::string_view name;
      std::string_view value;
      if (!ParseSymbolLine(line.text, &name, &value, &problem)) {
        broken = {line.number, problem};
        break;
      }
      if (CompareNames(name, kSourceDirSymbol) == 0) {
        broken = {line.number, "STF_SRCDIR is set by the toolkit, not by the file"};
        break;
      }
      parsed.symbolLines_.push_back(static_cast<uint32_t>(line.offset));
    } else if (inFiles) {
      std::string_view source;
      std::string_view destination;
      if (!ParseFileLine(line.text, &source, &destination, &problem)) {
        broken = {line.number, problem};
        break;
      }
      parsed.fileLines_.push_back(static_cast<uint32_t>(line.offset));
    } else {
      broken = {line.number, "line outside any section"};
      break;
    }
  }
  closeFiles();

  // The earliest repeated symbol or section before the broken line, if any:
  // added in file order, the first name found already there is that line.
  ParseError repeat;
  uint32_t repeatAt = 0;
  auto symbolName = [&](uint32_t i) { return parsed.SymbolName(i); };
  parsed.symbolIndex_.Reset(parsed.symbolLines_.size());
  for (uint32_t i = 0; i < parsed.symbolLines_.size(); ++i) {
    if (parsed.symbolIndex_.Insert(i, symbolName(i), symbolName) != NameIndex::kNone) {
      repeatAt = parsed.symbolLines_[i];
      repeat.message = "symbol " + std::string(symbolName(i)) + " defined twice";
      break;
    }
  }
  auto sectionName = [&](uint32_t i) { return parsed.SectionName(parsed.sections_[i]); };
  parsed.sectionIndex_.Reset(parsed.sections_.size());
  for (uint32_t i = 0; i < parsed.sections_.size(); ++i) {
    if (parsed.sectionIndex_.Insert(i, sectionName(i), sectionName) != NameIndex::kNone) {
      if (repeat.message.empty() || parsed.sections_[i].header < repeatAt) {
        repeatAt = parsed.sections_[i].header;
        repeat.message = "section [" + std::string(sectionName(i)) + "] appears twice";
      }
      break;
    }
  }
  if (!repeat.message.empty()) repeat.line = LineNumberAt(all, repeatAt);

  if (!repeat.message.empty() && (broken.message.empty() || repeat.line < broken.line)) {
    *error = repeat;
    return false;
  }
  if (!broken.message.empty()) {
    *error = broken;
    return false;
  }
  if (!haveSymbols) {
    *error = {0, "no [Symbols] section"};
    return false;
  }
  *content = std::move(parsed);
  return true;
}

}  // namespace mssetup
