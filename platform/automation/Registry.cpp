// SPDX-License-Identifier: GPL-3.0-or-later
// The class registry of plain files and CreateObject.
//
// An entry file holds "Key=Value" lines (keys in any letter case; blank lines and lines that
// start with '#' are ignored):
//   ProgID=ozvik.app
//   CLSID={5F8F664E-8618-11D8-A0A9-0010DCE08DE7}
//   Library=/usr/lib/x86_64-linux-gnu/libmluvix.so
// A relative Library path is taken relative to the folder of the entry file, so that a package
// can ship an entry that stays valid wherever its prefix is unpacked.
#include "platform/automation/Registry.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <system_error>

namespace platform::automation {

namespace fs = std::filesystem;

namespace {

// Finds, writes and removes class entry files and creates objects from the libraries they name. A
// ProgID is checked, put in lower case and used as the file name under automation/classes in each
// registry folder; the first usable entry wins. Registration and removal work on a single folder,
// the user's or the first system one, while lookup goes through all of them. CreateObject runs the
// lookup, loads the library and asks its exported factory for a Dispatch. The folders are worked
// out from the environment on each call, so nothing is cached between calls.
inline constexpr std::int32_t kErrorPathFileAccess = 75;

std::string lowerAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// Blank text gives an empty string. The "\r" in the set lets entry files with Windows line ends
// read the same.
std::string trim(std::string_view s) {
  std::size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string_view::npos) return {};
  std::size_t e = s.find_last_not_of(" \t\r\n");
  return std::string(s.substr(b, e - b + 1));
}

// A ProgID names a file, so it is kept to letters, digits, '.', '_' and '-', does not start
// with '.', and is at most 255 characters: no path can be smuggled in through it.
bool validProgId(std::string_view progId) {
  if (progId.empty() || progId.size() > 255 || progId.front() == '.') return false;
  for (char c : progId) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '.' || c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

// Unset, empty and relative values all come back as nullopt, so callers have a single case for
// "not usable".
std::optional<fs::path> absoluteEnv(const char* name) {
  const char* v = std::getenv(name);
  if (!v || !*v) return std::nullopt;
  fs::path p(v);
  if (!p.is_absolute()) return std::nullopt;  // relative values are ignored
  return p;
}

// An empty path means that neither variable is usable; callers test for it before they build a
// file name from it.
fs::path userDataHome() {
  if (auto p = absoluteEnv("XDG_DATA_HOME")) return *p;
  if (auto home = absoluteEnv("HOME")) return *home / ".local" / "share";
  return {};
}

std::vector<fs::path> systemDataDirs() {
  std::vector<fs::path> out;
  const char* v = std::getenv("XDG_DATA_DIRS");
  std::string dirs = (v && *v) ? v : "/usr/local/share:/usr/share";
  std::size_t start = 0;
  // The loop also runs when start equals the size, which covers the last part of the list. Empty
  // parts and relative ones are not absolute and are dropped: "/a::b:/c" gives /a and /c.
  while (start <= dirs.size()) {
    std::size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    fs::path p(dirs.substr(start, end - start));
    if (p.is_absolute()) out.push_back(p);
    start = end + 1;
  }
  return out;
}

fs::path ownPrefixShare() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec || exe.empty()) return {};
  // A program at /opt/x/bin/tool gives /opt/x/share, so a program finds the entries unpacked
  // beside it without any environment variable.
  return (exe.parent_path() / ".." / "share").lexically_normal();
}

fs::path classesFolder(const fs::path& dataFolder) {
  return dataFolder / "automation" / "classes";
}

// Reads one entry file; nullopt with a reason when it is not a usable entry.
std::optional<ClassEntry> readEntry(const fs::path& file, std::string_view progIdLower,
                                    std::string& reason) {
  std::ifstream in(file);
  if (!in) {
    reason = "cannot be read";
    return std::nullopt;
  }
  ClassEntry entry;
  std::optional<Guid> clsid;
  std::string library;
  std::string line;
  while (std::getline(in, line)) {
    std::string t = trim(line);
    // The line is trimmed first, so an indented '#' starts a comment too.
    if (t.empty() || t.front() == '#') continue;
    // The split is at the first '=', so a library path may itself contain one. Lines without '='
    // and unknown keys are skipped.
    std::size_t eq = t.find('=');
    if (eq == std::string::npos) continue;
    std::string key = lowerAscii(trim(t.substr(0, eq)));
    std::string value = trim(t.substr(eq + 1));
    if (key == "progid") {
      entry.progId = value;
    } else if (key == "clsid") {
      // A malformed CLSID rejects the whole entry at once, even if a valid line follows. For
      // repeated valid keys the last one counts.
      clsid = Guid::parse(value);
      if (!clsid) {
        reason = "has an invalid CLSID \"" + value + "\"";
        return std::nullopt;
      }
    } else if (key == "library") {
      library = value;
    }
  }
  // The ProgID line may be left out, and the file name then stands in for it. If it is there it
  // must match the file name apart from letter case, or a renamed or copied entry would answer for
  // the wrong class.
  if (entry.progId.empty()) entry.progId = std::string(progIdLower);
  if (lowerAscii(entry.progId) != progIdLower) {
    reason = "names another ProgID \"" + entry.progId + "\"";
    return std::nullopt;
  }
  if (!clsid) {
    reason = "has no CLSID line";
    return std::nullopt;
  }
  if (library.empty()) {
    reason = "has no Library line";
    return std::nullopt;
  }
  entry.clsid = *clsid;
  fs::path lib(library);
  // For an entry in /opt/x/share/automation/classes, "../../../lib/a.so" becomes /opt/x/lib/a.so.
  // This is done on the text alone, without asking the file system.
  entry.library = lib.is_absolute() ? lib : (file.parent_path() / lib).lexically_normal();
  return entry;
}

// What a search found. Both members empty means that no folder had a file for the name, or that
// the ProgID was not valid.
struct Lookup {
  std::optional<ClassEntry> entry;
  std::vector<std::string> notes;  // malformed entries that were passed over
};

Lookup lookup(std::string_view progId) {
  Lookup result;
  // This check must come before the ProgID is joined to a folder, since it is what keeps '/' out
  // of the file name.
  if (!validProgId(progId)) return result;
  std::string name = lowerAscii(progId);
  for (const fs::path& folder : registryFolders()) {
    fs::path file = classesFolder(folder) / name;
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) continue;
    std::string reason;
    if (auto e = readEntry(file, name, reason)) {
      result.entry = std::move(e);
      return result;
    }
    // A bad entry does not end the search, so a broken file in the user's folder cannot hide a
    // good one in a system folder. The reason is kept for CreateObject's message.
    result.notes.push_back(file.string() + " " + reason);
  }
  return result;
}

// System-wide means the first absolute folder of XDG_DATA_DIRS, /usr/local/share by default. An
// empty path means there is no folder to write to.
fs::path registrationFolder(bool systemWide) {
  if (!systemWide) return userDataHome();
  std::vector<fs::path> dirs = systemDataDirs();
  return dirs.empty() ? fs::path() : dirs.front();
}

Status cannotCreate(std::string_view progId, const std::string& why) {
  return Status::error(kErrorCannotCreateObject,
                       "cannot create the object \"" + std::string(progId) + "\": " + why);
}

}  // namespace

// The order is the precedence: an entry of the user overrides one shipped beside the program, and
// that one overrides the system's. A folder may appear twice, which only repeats a failed look.
std::vector<fs::path> registryFolders() {
  std::vector<fs::path> out;
  if (fs::path home = userDataHome(); !home.empty()) out.push_back(home);
  if (fs::path own = ownPrefixShare(); !own.empty()) out.push_back(own);
  for (fs::path& p : systemDataDirs()) out.push_back(std::move(p));
  return out;
}

// Gives nullopt for an invalid ProgID as well as for an unregistered one; the notes on entries
// passed over are dropped.
std::optional<ClassEntry> findClass(std::string_view progId) {
  return lookup(progId).entry;
}

// The library need not exist yet, and its path is written as given: a relative one will later be
// resolved from the classes folder, not from the current directory. An existing entry for the same
// ProgID is replaced.
Status registerClass(const ClassEntry& entry, bool systemWide, fs::path* written) {
  if (!validProgId(entry.progId))
    return Status::error(kErrorInvalidCall, "invalid ProgID \"" + entry.progId + "\"");
  if (entry.library.empty())
    return Status::error(kErrorInvalidCall, "no library given for \"" + entry.progId + "\"");
  fs::path folder = registrationFolder(systemWide);
  if (folder.empty())
    return Status::error(kErrorPathFileAccess,
                         systemWide ? "XDG_DATA_DIRS names no absolute folder"
                                    : "neither XDG_DATA_HOME nor HOME names a folder");
  fs::path dir = classesFolder(folder);
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec)
    return Status::error(kErrorPathFileAccess,
                         "cannot create " + dir.string() + ": " + ec.message());
  fs::path file = dir / lowerAscii(entry.progId);
  // Written beside the entry and renamed over it, so that a reader never sees half an entry.
  fs::path temp = dir / ("." + lowerAscii(entry.progId) + "." + std::to_string(::getpid()));
  {
    // The temporary name starts with '.', which validProgId refuses, so no lookup can take the
    // unfinished file for an entry. The process number in it keeps two processes that register the
    // same class apart.
    std::ofstream out(temp, std::ios::trunc);
    out << "ProgID=" << entry.progId << "\n"
        << "CLSID=" << entry.clsid.toString() << "\n"
        << "Library=" << entry.library.string() << "\n";
    // Closing writes out the buffer, so a full disk may show only now; the stream is tested after
    // this, not before.
    out.close();
    if (!out) {
      fs::remove(temp, ec);
      return Status::error(kErrorPathFileAccess, "cannot write " + temp.string());
    }
  }
  // Both names are in one folder, so the rename stays within one file system and replaces the old
  // entry in one step.
  fs::rename(temp, file, ec);
  if (ec) {
    // A separate error code keeps the cleanup from overwriting the rename error that the message
    // reports.
    std::error_code ignored;
    fs::remove(temp, ignored);
    return Status::error(kErrorPathFileAccess,
                         "cannot write " + file.string() + ": " + ec.message());
  }
  if (written) *written = file;
  return Status::success();
}

// Removes the entry from the chosen folder only. If another registry folder holds the same ProgID,
// findClass goes on to find that one.
Status unregisterClass(std::string_view progId, bool systemWide) {
  if (!validProgId(progId))
    return Status::error(kErrorInvalidCall, "invalid ProgID \"" + std::string(progId) + "\"");
  fs::path folder = registrationFolder(systemWide);
  if (folder.empty()) return Status::error(kErrorPathFileAccess, "no registry folder");
  fs::path file = classesFolder(folder) / lowerAscii(progId);
  std::error_code ec;
  // remove returns false both on an error and when there was no file. Only ec tells them apart,
  // and a missing entry is reported as an invalid call.
  if (!fs::remove(file, ec)) {
    if (ec)
      return Status::error(kErrorPathFileAccess,
                           "cannot remove " + file.string() + ": " + ec.message());
    return Status::error(
        kErrorInvalidCall,
        "\"" + std::string(progId) + "\" is not registered in " + classesFolder(folder).string());
  }
  return Status::success();
}

Status CreateObject(std::string_view progId, Ref<Dispatch>& object) {
  // Released before anything can fail, so after an error the caller holds an empty reference and
  // not the previous object.
  object.reset();
  if (!validProgId(progId)) return cannotCreate(progId, "not a valid ProgID");
  Lookup found = lookup(progId);
  if (!found.entry) {
    std::string why = "no class is registered under that ProgID (searched";
    bool first = true;
    for (const fs::path& f : registryFolders()) {
      why += (first ? " " : ", ") + classesFolder(f).string();
      first = false;
    }
    why += ")";
    // Adds the reason for each entry that was found but unusable, so that a broken entry does not
    // look like a missing one. When a usable entry was found, these notes are not reported.
    for (const std::string& note : found.notes) why += "; ignored " + note;
    return cannotCreate(progId, why);
  }
  const ClassEntry& entry = *found.entry;
  std::error_code ec;
  // Checked ahead of dlopen to give a missing file a plain message of its own; dlopen can still
  // fail, for example on an unresolved symbol.
  if (!fs::exists(entry.library, ec))
    return cannotCreate(progId, "its library " + entry.library.string() + " does not exist");
  // The library stays loaded for the rest of the process once its factory has been asked:
  // objects it made, and timers or threads it started, may outlive the object handed out here.
  void* handle = ::dlopen(entry.library.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* err = ::dlerror();
    return cannotCreate(progId, "cannot load its library " + entry.library.string() + ": " +
                                    (err ? err : "unknown error"));
  }
  ::dlerror();
  void* symbol = ::dlsym(handle, kGetClassObjectSymbol);
  if (!symbol) {
    ::dlclose(handle);
    return cannotCreate(progId, "its library " + entry.library.string() + " does not export " +
                                    kGetClassObjectSymbol);
  }
  auto factory = reinterpret_cast<GetClassObjectFn>(symbol);
  void* raw = nullptr;
  // The factory is asked for the Dispatch interface by its IID, and the cast below depends on it:
  // a void pointer carries no type, so raw must hold exactly a Dispatch pointer.
  std::int32_t rc = factory(&entry.clsid, &Dispatch::kIID, &raw);
  if (rc != 0) {
    return cannotCreate(progId, "the class factory of " + entry.library.string() +
                                    " refused the class " + entry.clsid.toString() + " (status " +
                                    std::to_string(rc) + ")");
  }
  if (!raw)
    return cannotCreate(progId,
                        "the class factory of " + entry.library.string() + " returned no object");
  // The factory's one reference passes to object without another AddRef; counting it again would
  // keep the object alive for good.
  object = Ref<Dispatch>::adopt(static_cast<Dispatch*>(raw));
  return Status::success();
}

}  // namespace platform::automation
