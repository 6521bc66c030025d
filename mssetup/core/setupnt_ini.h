// setupNT.ini: a [Symbols] section of NAME = value lines and file sections of
// one file a line, "source[, destination]". The format and the reasons for
// its strictness are in docs/setupnt-ini.md.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "mssetup/core/text_lines.h"

namespace mssetup {

struct FileEntry {
  std::string source;
  std::string destination;  // the source name when the line gives none
};

// A list that grows by fixed blocks: unlike a vector that doubles, it never
// holds much more than its items, nor two copies of them while it grows.
template <typename T>
class BlockList {
 public:
  size_t size() const { return size_; }
  const T& operator[](size_t index) const { return blocks_[index / kBlock][index % kBlock]; }
  T& operator[](size_t index) { return blocks_[index / kBlock][index % kBlock]; }
  T& back() { return (*this)[size_ - 1]; }
  void push_back(const T& item) {
    if (size_ % kBlock == 0) {
      blocks_.emplace_back();
      blocks_.back().reserve(kBlock);
    }
    blocks_.back().push_back(item);
    ++size_;
  }
  // The count items at once, in the same blocks as push_back would fill.
  void Append(const T* items, size_t count) {
    while (count != 0) {
      if (size_ % kBlock == 0) {
        blocks_.emplace_back();
        blocks_.back().reserve(kBlock);
      }
      const size_t room = std::min(count, kBlock - size_ % kBlock);
      blocks_.back().insert(blocks_.back().end(), items, items + room);
      items += room;
      count -= room;
      size_ += room;
    }
  }

 private:
  static constexpr size_t kBlock = 16384;
  std::vector<std::vector<T>> blocks_;
  size_t size_ = 0;
};

// Items found by a name compared without regard to case (EqualNoCase, and
// the same fold in the hash): open addressing
// over item numbers, a few bytes per item. name(item) gives an item's name.
// A slot holds the item number in its low kItemBits and the top bits of the
// name's hash above them, so that a search reads and compares only the names
// whose hash bits match. Every item is a line of at least three bytes of a
// file of at most 64 MiB, so its number fits.
class NameIndex {
 public:
  static constexpr uint32_t kNone = 0xFFFFFFFFu;
  static constexpr unsigned kItemBits = 25;
  // Room for count items.
  void Reset(size_t count);
  // Adds item unless one of the same name is there; returns that one, or kNone.
  template <typename Name>
  uint32_t Insert(uint32_t item, std::string_view itemName, Name name);
  template <typename Name>
  uint32_t Find(std::string_view wanted, Name name) const;
  // Names that are EqualNoCase hash alike.
  static uint32_t HashOf(std::string_view name);

 private:
  std::vector<uint32_t> slots_;
};

// A checked setupNT.ini, held as the file's bytes and where its lines start
// in them: a few bytes per line instead of a string for every name and
// value, so a file of many short lines costs a small multiple of its own
// size. Names and values are read from their lines when asked for.
class InfContent {
 public:
  // Symbols in file order, names as written.
  size_t SymbolCount() const { return symbolLines_.size(); }
  std::string_view SymbolName(size_t index) const;
  std::string_view SymbolValue(size_t index) const;
  // A symbol by name, without regard to case.
  bool FindSymbol(std::string_view name, std::string_view* value) const;
  bool FindSymbolIndex(std::string_view name, size_t* index) const;
  // The 1-based line of a symbol.
  unsigned SymbolLine(size_t index) const;
  // Every symbol as copies, in file order.
  std::vector<std::pair<std::string, std::string>> Symbols() const;

  // Whether other holds the very same text.
  bool SameText(const InfContent& other) const { return bytes_ == other.bytes_; }

  size_t SectionCount() const { return sections_.size(); }
  // The files of a file section (name without regard to case), in line
  // order; false when there is no such section.
  bool SectionFiles(std::string_view name, std::vector<FileEntry>* files) const;

 private:
  friend bool ParseInfBytes(std::string bytes, InfContent* content, ParseError* error);

  struct Section {
    uint32_t header;     // offset of its name in its header line
    uint32_t firstFile;  // its lines in fileLines_: [firstFile, endFile)
    uint32_t endFile;
  };

  std::string_view LineAt(uint32_t offset) const;
  std::string_view SectionName(const Section& section) const;

  std::string bytes_;
  BlockList<uint32_t> symbolLines_;  // offsets, in file order
  NameIndex symbolIndex_;            // of symbolLines_
  BlockList<uint32_t> fileLines_;    // offsets, in file order
  BlockList<Section> sections_;      // file sections, in file order
  NameIndex sectionIndex_;           // of sections_
};

// Checks bytes in full and, when they keep every rule, holds a copy of them
// in content; otherwise *error tells the first broken line and content is
// left empty.
bool ParseInf(std::string_view bytes, InfContent* content, ParseError* error);
// The same, keeping the very buffer given (no second copy of a large file).
bool ParseInfBytes(std::string bytes, InfContent* content, ParseError* error);

}  // namespace mssetup
