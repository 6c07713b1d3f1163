// Initialisation files with Windows semantics, over SimpleIni: sections and keys match without
// regard to case, surrounding double quotes are stripped from values, and a write keeps every
// other section, key and comment of the file. Files are read as Windows-1250 or UTF-8 (the
// rule for files users write) and written back in the encoding they had; a new file is UTF-8 with
// CR LF line breaks, and new lines in an existing file use the line break it already has.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform::profile {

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
