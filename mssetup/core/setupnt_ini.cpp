#include "mssetup/core/setupnt_ini.h"

#include <algorithm>

#include "mssetup/core/code_page.h"
#include "mssetup/core/session.h"
#include "mssetup/core/valid_dir.h"

namespace mssetup {
namespace {

constexpr std::string_view kSymbolsSection = "SYMBOLS";

bool IsNameChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}
bool IsNameStart(char c) { return IsNameChar(c) && !(c >= '0' && c <= '9'); }

// Past the symbol-name bytes (ASCII letters, digits, _) from text[at].
size_t PastNameChars(std::string_view text, size_t at) {
  while (at < text.size() && IsNameChar(text[at])) ++at;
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

uint32_t Offset(std::string_view all, std::string_view part) {
  return static_cast<uint32_t>(part.data() - all.data());
}

}  // namespace

void NameIndex::Reset(size_t count) {
  // At most two thirds full, so that a search ends soon.
  slots_.assign(count + count / 2 + 1, kNone);
}

uint32_t NameIndex::HashOf(std::string_view name) {
  // A character at a time through the case fold that the names are compared
  // by, so that equal names hash alike.
  uint64_t hash = name.size();
  unsigned folded = 0;
  for (size_t at = 0; at < name.size();) {
    at += FoldedCharacter(name.data(), name.size(), at, &folded);
    hash = (hash ^ folded) * 0x9E3779B97F4A7C15u;
    hash ^= hash >> 29;
  }
  // A multiply carries a byte's bits only upwards: one more multiply and
  // shift brings the last characters down to the bits that choose the slot.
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
  while (reader.Next(&line, &broken)) {
    if (line.isHeader) {
      closeFiles();
      inSymbols = EqualNoCase(line.name, kSymbolsSection);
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
      if (const char* own = RunStateName(name)) {
        broken = {line.number, std::string(own) + " is set by the toolkit, not by the file"};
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
