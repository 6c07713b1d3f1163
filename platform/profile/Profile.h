// SPDX-License-Identifier: GPL-3.0-or-later
// Initialisation files with Windows semantics, over SimpleIni: sections and keys match without
// regard to case, surrounding double quotes are stripped from values, and a write keeps every
// other section, key and comment of the file. Files are read as Windows-1250 or UTF-8 (the
// rule for files users write) and written back in the encoding they had; a new file is UTF-8 with
// CR LF line breaks, and new lines in an existing file use the line break it already has.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform::profile {

// Initialisation files are a few lines; a file longer than this is not one and is read as
// missing (a FIFO, a device or a folder in its place too: files are read through
// platform/files/InputFile.h, never blocking).
constexpr std::size_t kMaxFileBytes = 1024 * 1024;

// One file read once and looked up many times, by the same rules as the functions below
// (which read the file again at every call). An unreadable or missing file is an empty one.
class Document {
 public:
  Document();
  // Reads the file; problem() says why nothing was read ("" for a file read or simply missing).
  static Document read(const std::filesystem::path& file);
  static Document fromBytes(std::string_view bytes);
  ~Document();
  Document(Document&&) noexcept;
  Document& operator=(Document&&) noexcept;

  bool present() const { return present_; }  // a regular file was read
  const std::string& problem() const { return problem_; }
  std::optional<std::u16string> readString(std::u16string_view section,
                                           std::u16string_view key) const;
  std::optional<std::int32_t> readInt(std::u16string_view section, std::u16string_view key) const;
  std::u16string readSection(std::u16string_view section) const;

 private:
  struct Parsed;
  std::unique_ptr<Parsed> parsed_;
  bool present_ = false;
  std::string problem_;
};

// Removes the key from its section (WritePrivateProfileString with no value). Returns false
// when the file cannot be written; a missing file or key is no error.
bool removeKey(const std::filesystem::path& file, std::u16string_view section,
               std::u16string_view key);

// GetPrivateProfileString: nullopt when the file, the section or the key is missing. At most
// 1,023 characters of the value are returned.
std::optional<std::u16string> readString(const std::filesystem::path& file,
                                         std::u16string_view section, std::u16string_view key);

// GetPrivateProfileInt: the value's leading decimal digits (an optional "-" first); a value
// that does not start with a digit reads as 0; nullopt when the key is missing.
std::optional<std::int32_t> readInt(const std::filesystem::path& file, std::u16string_view section,
                                    std::u16string_view key);

// GetPrivateProfileSection: the "key=value" lines of the section, each ended by '\n'; empty
// when the file or the section is missing or the section has no keys.
std::u16string readSection(const std::filesystem::path& file, std::u16string_view section);

// WritePrivateProfileString: creates the file and the section when missing. Returns false
// when the file cannot be written.
bool writeString(const std::filesystem::path& file, std::u16string_view section,
                 std::u16string_view key, std::u16string_view value);

}  // namespace platform::profile
