// SPDX-License-Identifier: GPL-3.0-or-later
// Initialisation files with Windows semantics.
//
// Reading goes through SimpleIni, with a comparator of our own: SimpleIni's SI_NoCase folds
// ASCII letters only, so "[HLAS]" and "[hlas]" would match but "[ŘEČ]" and "[řeč]" would
// not. Ours folds every letter by Unicode simple case mapping, as the rest of the system does.
//
// Writing does not go through SimpleIni's Save: that drops comments after the last key of the
// file, lines it cannot parse (a line without "="), and adds a blank line before every
// section. A write here edits the file's text the way the platform function does: it replaces
// the value of the key's line, or inserts a line into the section, or appends the section at
// the end, and leaves every other byte of the file as it was. The editor recognises section
// and key lines by exactly the rules SimpleIni parses them with, so a read after a write
// always finds the value written.
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include "platform/profile/Profile.h"

#include <SimpleIni.h>
#include <glib.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <iterator>
#include <limits>
#include <system_error>
#include <vector>

#include "platform/files/InputFile.h"
#include "platform/text/Text.h"

namespace platform::profile {

namespace {

namespace text = platform::text;

// Orders UTF-8 names by their case-folded code points; equal under the order means equal
// without regard to case.
struct FoldedLess {
  bool operator()(const char* left, const char* right) const {
    while (*left && *right) {
      const gunichar l = g_unichar_tolower(g_utf8_get_char(left));
      const gunichar r = g_unichar_tolower(g_utf8_get_char(right));
      if (l != r) return l < r;
      left = g_utf8_next_char(left);
      right = g_utf8_next_char(right);
    }
    return *right != 0;
  }
};

using Ini = CSimpleIniTempl<char, FoldedLess, SI_ConvertA<char>>;

constexpr std::size_t kMaxValueLength = 1023;
constexpr std::string_view kBom = "\xEF\xBB\xBF";

// The file's bytes; nullopt (and why, in English) for anything but a readable regular file of
// at most kMaxFileBytes.
std::optional<std::string> readBytes(const std::filesystem::path& file,
                                     std::string* problem = nullptr) {
  auto read = files::readInputFile(file.string(), kMaxFileBytes);
  if (!read.ok()) {
    if (problem && read.problem != files::InputProblem::Missing)
      *problem = files::describeInEnglish(file.string(), read, kMaxFileBytes);
    return std::nullopt;
  }
  return std::move(read.bytes);
}

// SimpleIni mistakes a line that opens a section without closing it ("[Info") for the start
// of a section with a garbled name, and loses the keys after it. Such a line is no section
// header; it is turned into a comment before parsing so that the keys after it stay in the
// section before it, as the editor below sees them.
void neutraliseOpenSections(std::u16string& content) {
  std::size_t start = 0;
  while (start < content.size()) {
    std::size_t end = content.find_first_of(u"\r\n", start);
    if (end == std::u16string::npos) end = content.size();
    std::size_t i = start;
    while (i < end && (content[i] == u' ' || content[i] == u'\t')) ++i;
    if (i < end && content[i] == u'[' &&
        std::u16string_view(content).substr(i, end - i).find(u']') == std::u16string_view::npos) {
      content[i] = u';';
    }
    start = end + 1;
  }
}

// Loads the file's bytes into SimpleIni as UTF-8. Multiple keys are allowed so that, of a key
// given twice, the first one can be taken, as the platform function does.
bool parseInto(std::string_view bytes, Ini& ini) {
  std::u16string content = text::decodeUserFile(bytes);
  // SimpleIni stops at a NUL character, which would hide every line after it from the reader
  // while writes still go there: a NUL is dropped, so that what is written reads back.
  std::erase(content, u'\0');
  // SimpleIni drops one byte-order mark at the start of what it is given: every further mark
  // there (the first was the file's own) is dropped here, so that the line after them is seen
  // as SimpleIni will see it ("\uFEFF[" is an open section "[").
  while (content.starts_with(u'\uFEFF')) content.erase(0, 1);
  neutraliseOpenSections(content);
  const std::string utf8 = text::toUtf8(content);
  ini.SetUnicode(true);
  ini.SetMultiKey(true);
  ini.SetMultiLine(false);
  return ini.LoadData(utf8) >= 0;
}

std::string stripQuotes(std::string value) {
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
    value = value.substr(1, value.size() - 2);
  }
  return value;
}

std::optional<std::string> rawValue(const Ini& ini, std::u16string_view section,
                                    std::u16string_view key) {
  Ini::TNamesDepend values;
  const std::string s = text::toUtf8(section);
  const std::string k = text::toUtf8(key);
  if (!ini.GetAllValues(s.c_str(), k.c_str(), values) || values.empty()) return std::nullopt;
  values.sort(Ini::Entry::LoadOrder());
  return std::string(values.front().pItem);
}

std::u16string fold(std::u16string_view s) {
  return text::toLower(s);
}

// The blanks SimpleIni trims around names and values.
bool isIniSpace(char16_t c) {
  return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n';
}

std::u16string_view trimIni(std::u16string_view s) {
  while (!s.empty() && isIniSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && isIniSpace(s.back())) s.remove_suffix(1);
  return s;
}

// One line of the file as the editor sees it: [start, end) is its text, breakEnd is the end
// of its line break (end itself for a last line without one).
struct Line {
  std::size_t start;
  std::size_t end;
  std::size_t breakEnd;
};

std::vector<Line> lines(std::u16string_view content) {
  std::vector<Line> out;
  std::size_t start = 0;
  while (start < content.size()) {
    std::size_t end = start;
    while (end < content.size() && content[end] != u'\r' && content[end] != u'\n') ++end;
    std::size_t breakEnd = end;
    if (breakEnd < content.size()) {
      breakEnd += (content[breakEnd] == u'\r' && breakEnd + 1 < content.size() &&
                   content[breakEnd + 1] == u'\n')
                      ? 2
                      : 1;
    }
    out.push_back({start, end, breakEnd});
    start = breakEnd;
  }
  return out;
}

enum class Kind { Other, Section, Key };

struct Parsed {
  Kind kind = Kind::Other;
  std::u16string_view name;  // section or key name, trimmed
};

// Classifies one line by SimpleIni's rules: leading blanks skipped; ";" or "#" starts a
// comment; "[" starts a section whose name ends at "]" (no "]" on the line: not a section);
// otherwise a line with "=" and a non-empty text before it is a key.
Parsed parse(std::u16string_view line) {
  std::size_t i = 0;
  while (i < line.size() && isIniSpace(line[i])) ++i;
  if (i == line.size() || line[i] == u';' || line[i] == u'#') return {};
  if (line[i] == u'[') {
    const auto close = line.find(u']', i + 1);
    if (close == std::u16string_view::npos) return {};
    return {Kind::Section, trimIni(line.substr(i + 1, close - i - 1))};
  }
  const auto eq = line.find(u'=', i);
  if (eq == std::u16string_view::npos || eq == i) return {};
  return {Kind::Key, trimIni(line.substr(i, eq - i))};
}

enum class Encoding { Utf8, Utf8Bom, Cp1250 };

std::string encode(std::u16string_view content, Encoding encoding) {
  if (encoding == Encoding::Cp1250) {
    // Stay Windows-1250 only while that loses nothing and cannot be mistaken for UTF-8 when
    // the file is read again; otherwise the file becomes UTF-8.
    bool fits = std::all_of(content.begin(), content.end(),
                            [](char16_t c) { return text::cp1250Code(c).has_value(); });
    if (fits) {
      std::string bytes = text::toCp1250(content);
      if (!text::looksLikeUtf8(bytes)) return bytes;
    }
  }
  std::string bytes = text::toUtf8(content);
  if (encoding == Encoding::Utf8Bom) bytes.insert(0, kBom);
  return bytes;
}

// Replaces the file by a new one written beside it, so that a failed write never leaves a
// half-written file behind. Keeps the permissions of the file it replaces.
bool replaceFile(const std::filesystem::path& file, const std::string& bytes) {
  std::error_code ec;
  std::filesystem::path target = file;
  if (std::filesystem::is_symlink(file, ec)) {
    target = std::filesystem::canonical(file, ec);
    if (ec) return false;
  }
  std::filesystem::path temp = target;
  static std::atomic<unsigned> serial{0};
  temp += ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(serial++);
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    if (!out) {
      out.close();
      std::filesystem::remove(temp, ec);
      return false;
    }
  }
  const auto status = std::filesystem::status(target, ec);
  if (!ec && std::filesystem::exists(status)) {
    std::filesystem::permissions(temp, status.permissions(), ec);
  }
  std::filesystem::rename(temp, target, ec);
  if (ec) {
    std::filesystem::remove(temp, ec);
    return false;
  }
  return true;
}

// Whether the file may be written: the caller's access, and for a caller that may write
// anything (root) at least one write permission bit, which is what makes a file read-only
// for everyone else.
bool mayWrite(const std::filesystem::path& file) {
  if (::access(file.c_str(), W_OK) != 0) return false;
  std::error_code ec;
  const auto bits = std::filesystem::status(file, ec).permissions();
  if (ec) return false;
  using std::filesystem::perms;
  return (bits & (perms::owner_write | perms::group_write | perms::others_write)) != perms::none;
}

bool validName(std::u16string_view name, std::u16string_view forbidden) {
  if (name.empty()) return false;
  return std::none_of(name.begin(), name.end(), [&](char16_t c) {
    return c == u'\r' || c == u'\n' || forbidden.find(c) != std::u16string_view::npos;
  });
}

}  // namespace

struct Document::Parsed {
  Ini ini;
};

Document::Document() = default;
Document::~Document() = default;
Document::Document(Document&&) noexcept = default;
Document& Document::operator=(Document&&) noexcept = default;

Document Document::fromBytes(std::string_view bytes) {
  Document d;
  d.parsed_ = std::make_unique<Parsed>();
  d.present_ = parseInto(bytes, d.parsed_->ini);
  if (!d.present_) d.parsed_.reset();
  return d;
}

Document Document::read(const std::filesystem::path& file) {
  std::string problem;
  const auto bytes = readBytes(file, &problem);
  if (!bytes) {
    Document d;
    d.problem_ = std::move(problem);
    return d;
  }
  return fromBytes(*bytes);
}

std::optional<std::u16string> Document::readString(std::u16string_view section,
                                                   std::u16string_view key) const {
  if (!parsed_) return std::nullopt;
  const auto raw = rawValue(parsed_->ini, section, key);
  if (!raw) return std::nullopt;
  std::u16string value = text::fromUtf8(stripQuotes(*raw));
  if (value.size() > kMaxValueLength) {
    std::size_t cut = kMaxValueLength;
    // Never split a surrogate pair.
    if (value[cut - 1] >= 0xD800 && value[cut - 1] <= 0xDBFF) --cut;
    value.resize(cut);
  }
  return value;
}

std::optional<std::int32_t> Document::readInt(std::u16string_view section,
                                              std::u16string_view key) const {
  if (!parsed_) return std::nullopt;
  const auto raw = rawValue(parsed_->ini, section, key);
  if (!raw) return std::nullopt;
  const std::string value = stripQuotes(*raw);
  std::size_t i = 0;
  const bool negative = i < value.size() && value[i] == '-';
  if (negative) ++i;
  // Digits beyond the 32-bit range saturate instead of wrapping.
  std::int64_t n = 0;
  for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i) {
    n = std::min<std::int64_t>(n * 10 + (value[i] - '0'),
                               std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1);
  }
  if (negative) n = -n;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(
      n, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

std::u16string Document::readSection(std::u16string_view section) const {
  if (!parsed_) return {};
  const Ini& ini = parsed_->ini;
  const std::string s = text::toUtf8(section);
  Ini::TNamesDepend keys;
  if (!ini.GetAllKeys(s.c_str(), keys)) return {};
  // Every entry in file order, a key given twice included, values as they stand in the file.
  struct Item {
    int order;
    std::string text;
  };
  std::vector<Item> items;
  for (const auto& k : keys) {
    Ini::TNamesDepend values;
    ini.GetAllValues(s.c_str(), k.pItem, values);
    for (const auto& v : values) {
      items.push_back({v.nOrder, std::string(k.pItem) + "=" + v.pItem + "\n"});
    }
  }
  std::sort(items.begin(), items.end(),
            [](const Item& a, const Item& b) { return a.order < b.order; });
  std::string out;
  for (const auto& item : items) out += item.text;
  return text::fromUtf8(out);
}

std::optional<std::u16string> readString(const std::filesystem::path& file,
                                         std::u16string_view section, std::u16string_view key) {
  return Document::read(file).readString(section, key);
}

std::optional<std::int32_t> readInt(const std::filesystem::path& file, std::u16string_view section,
                                    std::u16string_view key) {
  return Document::read(file).readInt(section, key);
}

std::u16string readSection(const std::filesystem::path& file, std::u16string_view section) {
  return Document::read(file).readSection(section);
}

namespace {

// Sets the key's value, or with no value removes the key's first line in the section.
bool editKey(const std::filesystem::path& file, std::u16string_view section,
             std::u16string_view key, std::optional<std::u16string_view> value) {
  section = trimIni(section);
  key = trimIni(key);
  // Names that would not read back as the same section or key are refused.
  if (!validName(section, u"]") || !validName(key, u"=")) return false;
  if (key.front() == u'[' || key.front() == u';' || key.front() == u'#') return false;

  // A value is one line: a line break in it would end the entry.
  std::u16string line(key);
  line += u'=';
  if (value)
    for (const char16_t c : trimIni(*value)) line += (c == u'\r' || c == u'\n') ? u' ' : c;

  std::error_code ec;
  const bool present = std::filesystem::exists(file, ec);
  if (!value && !present) return true;  // nothing to remove
  // A file its owner may not write is left as it is, as the platform function leaves a
  // read-only file: replacing it beside itself would succeed wherever its folder is writable.
  if (present && !mayWrite(file)) return false;
  std::string bytes;
  if (present) {
    auto read = readBytes(file);
    if (!read) return false;
    bytes = std::move(*read);
  }

  Encoding encoding = Encoding::Utf8;
  std::u16string content;
  if (bytes.starts_with(kBom)) {
    encoding = Encoding::Utf8Bom;
    content = text::fromUtf8(std::string_view(bytes).substr(kBom.size()));
  } else if (text::looksLikeUtf8(bytes)) {
    content = text::fromUtf8(bytes);
  } else {
    content = text::fromCp1250(bytes);
    // An ASCII file holds no sign of its encoding; it is written as a new file would be.
    const bool ascii = std::all_of(bytes.begin(), bytes.end(),
                                   [](char b) { return static_cast<unsigned char>(b) < 0x80; });
    if (!ascii) encoding = Encoding::Cp1250;
  }
  // The file is edited as the reader sees it: without NUL characters.
  std::erase(content, u'\0');

  // New lines use the line break the file already uses; a new file (or one without a line
  // break) uses CR LF, as initialisation files always have, so that the file reads the same
  // in any editor on either system.
  std::u16string eol = u"\r\n";
  if (const auto pos = content.find_first_of(u"\r\n"); pos != std::u16string::npos) {
    eol = content[pos] == u'\n'                                     ? u"\n"
          : (pos + 1 < content.size() && content[pos + 1] == u'\n') ? u"\r\n"
                                                                    : u"\r";
  }

  const std::u16string wantSection = fold(section);
  const std::u16string wantKey = fold(key);
  const auto all = lines(content);
  bool inSection = false;
  std::optional<std::size_t> keyLine;      // the first line of the key in the section
  std::optional<std::size_t> insertAfter;  // last header or key line of the first block
  bool firstBlockDone = false;
  for (std::size_t n = 0; n < all.size() && !keyLine; ++n) {
    const auto& l = all[n];
    const Parsed p = parse(std::u16string_view(content).substr(l.start, l.end - l.start));
    if (p.kind == Kind::Section) {
      if (inSection) firstBlockDone = true;
      inSection = fold(p.name) == wantSection;
      if (inSection && !firstBlockDone) insertAfter = n;
    } else if (p.kind == Kind::Key && inSection) {
      if (fold(p.name) == wantKey) {
        keyLine = n;
      } else if (!firstBlockDone) {
        insertAfter = n;
      }
    }
  }

  if (!value) {
    // Every line of the key in every block of the section goes, so that no later copy of it
    // comes to light as the key's value.
    std::vector<std::size_t> found;
    bool in = false;
    for (std::size_t n = 0; n < all.size(); ++n) {
      const auto& l = all[n];
      const Parsed p = parse(std::u16string_view(content).substr(l.start, l.end - l.start));
      if (p.kind == Kind::Section) in = fold(p.name) == wantSection;
      if (p.kind == Kind::Key && in && fold(p.name) == wantKey) found.push_back(n);
    }
    if (found.empty()) return true;
    for (auto n = found.rbegin(); n != found.rend(); ++n)
      content.erase(all[*n].start, all[*n].breakEnd - all[*n].start);
  } else if (keyLine) {
    // Keep the key as the file spells it; replace what follows the "=".
    const auto& l = all[*keyLine];
    const auto eq = content.find(u'=', l.start);
    const std::u16string_view lineText(content.data() + l.start, l.end - l.start);
    std::u16string replaced(trimIni(lineText.substr(0, eq - l.start)));
    replaced += line.substr(key.size());
    content.replace(l.start, l.end - l.start, replaced);
  } else if (insertAfter) {
    const auto& l = all[*insertAfter];
    if (l.breakEnd == l.end) {
      content.insert(l.end, eol + line);  // the section's last line ends the file
    } else {
      content.insert(l.breakEnd, line + eol);
    }
  } else {
    if (!content.empty() && content.back() != u'\n' && content.back() != u'\r') content += eol;
    content += u'[';
    content += section;
    content += u']';
    content += eol;
    content += line;
    content += eol;
  }
  return replaceFile(file, encode(content, encoding));
}

}  // namespace

bool writeString(const std::filesystem::path& file, std::u16string_view section,
                 std::u16string_view key, std::u16string_view value) {
  return editKey(file, section, key, value);
}

bool removeKey(const std::filesystem::path& file, std::u16string_view section,
               std::u16string_view key) {
  return editKey(file, section, key, std::nullopt);
}

}  // namespace platform::profile
