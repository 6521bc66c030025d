// Profile files with the Windows rules: names compare without regard to ASCII
// case, a value enclosed in matching quotes loses them, a missing file,
// section or key gives the default (its trailing blanks dropped), and a text
// is cut to the buffer's size less one.
#include "tests/host/fakes/fake_profile.h"

#include <cstring>
#include <map>

#include "tests/host/fakes/call_log.h"
#include "tests/host/fakes/fake_error.h"
#include "tests/host/fakes/fake_kernel.h"
#include "tests/host/fakes/fake_text.h"

namespace {

struct Entry {
  std::string key;
  std::string value;
};

struct Section {
  std::string name;
  std::vector<Entry> entries;
};

struct File {
  std::string path;
  std::vector<Section> sections;
};

std::map<std::string, File> files;
bool failWrites = false;

FakeResetHook reset([] {
  files.clear();
  failWrites = false;
});

bool SameName(const std::string& a, const std::string& b) { return AsciiUpper(a) == AsciiUpper(b); }

std::string Trim(const std::string& text) {
  size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

File Parse(const std::string& path, const std::string& text) {
  File file{path, {}};
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (file.sections.empty() && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
    line = Trim(line);
    if (line.empty() || line[0] == ';') continue;
    if (line[0] == '[') {
      size_t close = line.find(']');
      file.sections.push_back(Section{
          Trim(line.substr(1, close == std::string::npos ? std::string::npos : close - 1)), {}});
      continue;
    }
    if (file.sections.empty()) continue;
    size_t equals = line.find('=');
    if (equals == std::string::npos) {
      file.sections.back().entries.push_back(Entry{line, ""});
    } else {
      file.sections.back().entries.push_back(
          Entry{Trim(line.substr(0, equals)), Trim(line.substr(equals + 1))});
    }
  }
  return file;
}

// A bare file name lives in the Windows directory, the one the kernel's
// double reports.
std::string Resolve(const char* fileName) {
  std::string name = fileName ? fileName : "win.ini";
  if (name.find_first_of("\\/:") == std::string::npos)
    return Kernel().windowsDirectory + "\\" + name;
  return name;
}

File* FindFile(const std::string& path) {
  auto found = files.find(AsciiUpper(path));
  return found == files.end() ? nullptr : &found->second;
}

Section* FindSection(File* file, const std::string& name) {
  if (file == nullptr) return nullptr;
  for (Section& section : file->sections)
    if (SameName(section.name, name)) return &section;
  return nullptr;
}

Entry* FindEntry(Section* section, const std::string& key) {
  if (section == nullptr) return nullptr;
  for (Entry& entry : section->entries)
    if (SameName(entry.key, key)) return &entry;
  return nullptr;
}

std::string Unquoted(const std::string& value) {
  if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') && value.back() == value[0])
    return value.substr(1, value.size() - 2);
  return value;
}

// A list of names, each ended by a NUL, the list by one more; when it does
// not fit, the last name that does is cut and the result is size - 2.
DWORD CopyNameList(const std::vector<std::string>& names, LPSTR buffer, DWORD size) {
  std::string list;
  for (const std::string& name : names) list += name + '\0';
  if (list.size() + 1 <= size) {
    std::memcpy(buffer, list.data(), list.size());
    buffer[list.size()] = '\0';
    return static_cast<DWORD>(list.size());
  }
  if (size < 2) {
    if (size == 1) buffer[0] = '\0';
    return 0;
  }
  std::memcpy(buffer, list.data(), size - 2);
  buffer[size - 2] = '\0';
  buffer[size - 1] = '\0';
  return size - 2;
}

}  // namespace

void FakeProfileSetFile(const std::string& path, const std::string& text) {
  files[AsciiUpper(path)] = Parse(path, text);
}

bool FakeProfileFileExists(const std::string& path) { return FindFile(path) != nullptr; }

std::string FakeProfileFileText(const std::string& path) {
  File* file = FindFile(path);
  if (file == nullptr) return "";
  std::string text;
  for (const Section& section : file->sections) {
    text += "[" + section.name + "]\r\n";
    for (const Entry& entry : section.entries) text += entry.key + "=" + entry.value + "\r\n";
  }
  return text;
}

void FakeProfileFailWrites(bool fail) { failWrites = fail; }

std::vector<std::string> FakeProfileInfFilesIn(const std::string& folder) {
  std::string prefix = AsciiUpper(folder);
  if (prefix.empty() || prefix.back() != '\\') prefix += '\\';
  std::vector<std::string> paths;
  for (const auto& [upper, file] : files) {
    if (upper.compare(0, prefix.size(), prefix) != 0) continue;
    std::string name = upper.substr(prefix.size());
    if (name.find('\\') == std::string::npos && name.size() > 4 &&
        name.compare(name.size() - 4, 4, ".INF") == 0)
      paths.push_back(file.path);
  }
  return paths;
}

bool FakeProfileSection(const std::string& path, const std::string& section,
                        std::vector<std::pair<std::string, std::string>>* entries) {
  Section* found = FindSection(FindFile(path), section);
  if (found == nullptr) return false;
  entries->clear();
  for (const Entry& entry : found->entries) entries->emplace_back(entry.key, entry.value);
  return true;
}

DWORD WINAPI GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer,
                                      DWORD size, LPCSTR fileName) {
  RecordCall("GetPrivateProfileStringA", {ArgText(section), ArgText(key), ArgText(defaultValue),
                                          ArgPtr(buffer), ArgText(size), ArgText(fileName)});
  if (buffer == nullptr || size == 0) return 0;
  File* file = FindFile(Resolve(fileName));
  if (section == nullptr) {
    std::vector<std::string> names;
    if (file)
      for (const Section& each : file->sections) names.push_back(each.name);
    return CopyNameList(names, buffer, size);
  }
  Section* found = FindSection(file, section);
  if (key == nullptr) {
    std::vector<std::string> names;
    if (found)
      for (const Entry& entry : found->entries) names.push_back(entry.key);
    return CopyNameList(names, buffer, size);
  }
  std::string text;
  if (Entry* entry = FindEntry(found, key)) {
    text = Unquoted(entry->value);
  } else {
    text = defaultValue ? defaultValue : "";
    size_t last = text.find_last_not_of(' ');
    text.erase(last == std::string::npos ? 0 : last + 1);
  }
  DWORD length = static_cast<DWORD>(text.size() < size ? text.size() : size - 1);
  std::memcpy(buffer, text.data(), length);
  buffer[length] = '\0';
  return length;
}

UINT WINAPI GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR fileName) {
  RecordCall("GetPrivateProfileIntA",
             {ArgText(section), ArgText(key), ArgText(defaultValue), ArgText(fileName)});
  Entry* entry =
      FindEntry(FindSection(FindFile(Resolve(fileName)), section ? section : ""), key ? key : "");
  std::string text = entry ? Unquoted(entry->value) : "";
  if (text.empty()) return static_cast<UINT>(defaultValue);
  // Decimal digits after an optional sign, up to the first other character,
  // in 32 bits.
  size_t at = 0;
  bool negative = false;
  if (text[at] == '-' || text[at] == '+') negative = text[at++] == '-';
  UINT number = 0;
  for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at)
    number = number * 10u + static_cast<UINT>(text[at] - '0');
  return negative ? 0u - number : number;
}

BOOL WINAPI WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName) {
  RecordCall("WritePrivateProfileStringA",
             {ArgText(section), ArgText(key), ArgText(value), ArgText(fileName)});
  if (failWrites) {
    FakeSetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (section == nullptr) {
    FakeSetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::string path = Resolve(fileName);
  File* file = FindFile(path);
  if (file == nullptr) {
    if (key == nullptr || value == nullptr) return TRUE;
    file = &(files[AsciiUpper(path)] = File{path, {}});
  }
  Section* found = FindSection(file, section);
  if (key == nullptr) {
    for (auto each = file->sections.begin(); each != file->sections.end(); ++each) {
      if (&*each == found) {
        file->sections.erase(each);
        break;
      }
    }
    return TRUE;
  }
  Entry* entry = FindEntry(found, key);
  if (value == nullptr) {
    if (entry) {
      for (auto each = found->entries.begin(); each != found->entries.end(); ++each) {
        if (&*each == entry) {
          found->entries.erase(each);
          break;
        }
      }
    }
    return TRUE;
  }
  if (found == nullptr) {
    file->sections.push_back(Section{section, {}});
    found = &file->sections.back();
  }
  if (entry) {
    entry->value = value;
  } else {
    found->entries.push_back(Entry{key, value});
  }
  return TRUE;
}

// The section's entries replaced by the "key=value" lines of a list of
// NUL-ended strings that ends with an empty one.
BOOL WINAPI WritePrivateProfileSectionA(LPCSTR section, LPCSTR lines, LPCSTR fileName) {
  RecordCall("WritePrivateProfileSectionA", {ArgText(section), ArgText(fileName)});
  if (failWrites) {
    FakeSetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (section == nullptr || lines == nullptr) {
    FakeSetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::string path = Resolve(fileName);
  File* file = FindFile(path);
  if (file == nullptr) file = &(files[AsciiUpper(path)] = File{path, {}});
  Section* found = FindSection(file, section);
  if (found == nullptr) {
    file->sections.push_back(Section{section, {}});
    found = &file->sections.back();
  }
  found->entries.clear();
  for (const char* line = lines; *line != '\0'; line += std::strlen(line) + 1) {
    const char* equals = std::strchr(line, '=');
    if (equals == nullptr) {
      found->entries.push_back(Entry{line, ""});
    } else {
      found->entries.push_back(Entry{std::string(line, equals), equals + 1});
    }
  }
  return TRUE;
}
