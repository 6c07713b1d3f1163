// SPDX-License-Identifier: GPL-3.0-or-later
// The class registry and creation by ProgID, against the small test server library.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "platform/automation/Registry.h"

namespace au = platform::automation;
namespace fs = std::filesystem;

namespace {

// This must equal the identifier that the test server compares against, or its factory refuses to
// create the counter.
const au::Guid kCounterClsid{0x1D2C3B4A, 0x0001, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 0x01}};
// A well-formed identifier that the test server refuses. Elsewhere it marks an entry, so that a
// lookup shows which of two entries it found.
const au::Guid kOtherClsid{0x1D2C3B4A, 0x0002, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 0x02}};

// Sets environment variables for one test and puts the old values back afterwards.
class Environment {
 public:
  void set(const char* name, const std::optional<std::string>& value) {
    // Only the first change to a name saves the old value. SetUp sets XDG_DATA_DIRS and a test may
    // set it again; the value restored is the one from before SetUp, not the fixture's own.
    if (!saved_.count(name)) {
      const char* old = std::getenv(name);
      // An unset variable is kept apart from an empty one, so that restoring removes it instead of
      // leaving it defined as empty.
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value)
      ::setenv(name, value->c_str(), 1);
    else
      ::unsetenv(name);
  }
  // As a member of the fixture this is destroyed after TearDown, so the variables keep their test
  // values until the folders are gone.
  ~Environment() {
    for (auto& [name, value] : saved_) {
      if (value)
        ::setenv(name.c_str(), value->c_str(), 1);
      else
        ::unsetenv(name.c_str());
    }
  }

 private:
  std::map<std::string, std::optional<std::string>> saved_;
};

// A user folder and a system folder of its own for every test.
class Registry : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep tests that run at the same time out of each other's
    // folders.
    root_ = fs::temp_directory_path() /
            ("automation-registry-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run that was cut short may have left a folder under the same name, since process ids are
    // reused.
    fs::remove_all(root_);
    user_ = root_ / "user";
    system_ = root_ / "system";
    fs::create_directories(user_);
    fs::create_directories(system_);
    // From here on the user folder is searched first and the system folder after it. The share
    // folder beside the test program is still searched between the two.
    env_.set("XDG_DATA_HOME", user_.string());
    env_.set("XDG_DATA_DIRS", system_.string());
  }
  void TearDown() override { fs::remove_all(root_); }

  static void writeFile(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text;
  }
  // The name is used as given, so callers pass it in lower case, the form in which the registry
  // stores entries.
  fs::path entryFile(const fs::path& folder, const std::string& name) const {
    return folder / "automation" / "classes" / name;
  }
  void registerUser(const std::string& progId, const au::Guid& clsid, const fs::path& library) {
    // A failed ASSERT here returns from this helper only; the calling test goes on.
    ASSERT_TRUE(au::registerClass({progId, clsid, library}, false).ok());
  }

  fs::path root_, user_, system_;
  Environment env_;
};

TEST_F(Registry, FoldersComeInTheDocumentedOrder) {
  // Of the four parts between the colons only the two absolute ones count; the relative one and
  // the empty one are dropped.
  env_.set("XDG_DATA_DIRS", "/opt/a/share:relative/ignored::/opt/b/share");
  // The program's own share folder is the sibling of the folder that holds the executable: for
  // /x/bin/test it is /x/share. It comes after the user folder and before the system ones.
  fs::path own =
      (fs::read_symlink("/proc/self/exe").parent_path() / ".." / "share").lexically_normal();
  std::vector<fs::path> expected{user_, own, "/opt/a/share", "/opt/b/share"};
  EXPECT_EQ(au::registryFolders(), expected);

  // With both variables unset the defaults apply: .local/share under HOME for the user, then
  // /usr/local/share and /usr/share.
  env_.set("XDG_DATA_HOME", std::nullopt);
  env_.set("XDG_DATA_DIRS", std::nullopt);
  env_.set("HOME", "/home/someone");
  expected = {"/home/someone/.local/share", own, "/usr/local/share", "/usr/share"};
  EXPECT_EQ(au::registryFolders(), expected);

  // A relative value is treated as if the variable were not set.
  env_.set("XDG_DATA_HOME", "not/absolute");
  EXPECT_EQ(au::registryFolders().front(), fs::path("/home/someone/.local/share"));
}

TEST_F(Registry, RegisterWritesALowerCaseEntryFoundInAnyCase) {
  fs::path written;
  ASSERT_TRUE(
      au::registerClass({"Test.Counter", kCounterClsid, TEST_SERVER_LIBRARY}, false, &written)
          .ok());
  // Only the file name is lowered. The spelling given at registration is kept inside the entry,
  // which is why progId comes back as Test.Counter for each lookup.
  EXPECT_EQ(written, entryFile(user_, "test.counter"));
  for (const char* name : {"Test.Counter", "test.counter", "TEST.COUNTER", "tEsT.cOuNtEr"}) {
    std::optional<au::ClassEntry> e = au::findClass(name);
    ASSERT_TRUE(e) << name;
    EXPECT_EQ(e->progId, "Test.Counter");
    EXPECT_EQ(e->clsid, kCounterClsid);
    EXPECT_EQ(e->library, fs::path(TEST_SERVER_LIBRARY));
  }
  // The whole name has to match; a prefix of a registered name finds nothing.
  EXPECT_FALSE(au::findClass("test.count"));

  // Registering again replaces the entry.
  registerUser("TEST.counter", kOtherClsid, "/elsewhere/lib.so");
  // The other spelling leads to the same lower-case file, so the second registration overwrites
  // the first and one entry is left to remove.
  EXPECT_EQ(au::findClass("test.counter")->clsid, kOtherClsid);

  ASSERT_TRUE(au::unregisterClass("Test.COUNTER", false).ok());
  EXPECT_FALSE(fs::exists(written));
  EXPECT_FALSE(au::findClass("test.counter"));
  au::Status again = au::unregisterClass("test.counter", false);
  EXPECT_FALSE(again.ok());
  EXPECT_NE(again.message.find("not registered"), std::string::npos) << again.message;
}

TEST_F(Registry, SystemWideGoesToTheFirstSystemFolder) {
  // The second folder is listed but never created. The entry has to go to the first one only.
  env_.set("XDG_DATA_DIRS", system_.string() + ":" + (root_ / "second").string());
  ASSERT_TRUE(au::registerClass({"test.counter", kCounterClsid, TEST_SERVER_LIBRARY}, true).ok());
  EXPECT_TRUE(fs::exists(entryFile(system_, "test.counter")));
  EXPECT_FALSE(fs::exists(entryFile(user_, "test.counter")));
  EXPECT_TRUE(au::findClass("test.counter"));
  // Removal looks only in the scope it is asked for. The entry is visible to findClass, yet a
  // user-level removal fails and leaves the system entry for the next call.
  EXPECT_FALSE(au::unregisterClass("test.counter", false).ok());
  EXPECT_TRUE(au::unregisterClass("test.counter", true).ok());
  EXPECT_FALSE(au::findClass("test.counter"));
}

TEST_F(Registry, UserEntryWinsAndMalformedEntriesArePassedOver) {
  // The two entries carry different identifiers, so the identifier that comes back tells which
  // file was used.
  writeFile(entryFile(system_, "test.counter"),
            "ProgID=test.counter\nCLSID=" + kOtherClsid.toString() + "\nLibrary=/sys/lib.so\n");
  // Entries may be edited by hand: comment lines, blank lines, keys in any case and spaces around
  // the equals sign are all accepted.
  writeFile(entryFile(user_, "test.counter"),
            "# user\n\nprogid = Test.Counter\nclsid = " + kCounterClsid.toString() +
                "\nLIBRARY = lib/server.so\n");
  std::optional<au::ClassEntry> e = au::findClass("test.counter");
  ASSERT_TRUE(e);
  EXPECT_EQ(e->clsid, kCounterClsid);
  // A relative library is relative to the folder of the entry.
  EXPECT_EQ(e->library, entryFile(user_, "lib/server.so"));

  // The user entry is broken in four ways: an identifier that cannot be parsed, no library, no
  // identifier, and a ProgID that contradicts the file name. Each time the search goes on to the
  // system entry instead of failing.
  for (const std::string& bad : std::vector<std::string>{
           "CLSID=nonsense\nLibrary=/x.so\n", "CLSID=" + kCounterClsid.toString() + "\n",
           "Library=/x.so\n",
           "ProgID=other.name\nCLSID=" + kCounterClsid.toString() + "\nLibrary=/x.so\n"}) {
    writeFile(entryFile(user_, "test.counter"), bad);
    e = au::findClass("test.counter");
    ASSERT_TRUE(e) << bad;
    EXPECT_EQ(e->clsid, kOtherClsid) << bad;
  }
}

TEST_F(Registry, ProgIdsThatAreNotPlainNamesAreRejected) {
  writeFile(root_ / "outside", "CLSID=" + kCounterClsid.toString() + "\nLibrary=/x.so\n");
  for (const char* name : {"", "../../outside", "a/b", ".hidden", "with space", "tab\t"}) {
    EXPECT_FALSE(au::findClass(name)) << name;
    // Registration reports a bad name as an invalid call, whereas CreateObject reports it with the
    // same code as its other failures.
    EXPECT_EQ(au::registerClass({name, kCounterClsid, "/x.so"}, false).code, au::kErrorInvalidCall)
        << name;
    au::Ref<au::Dispatch> obj;
    EXPECT_EQ(au::CreateObject(name, obj).code, au::kErrorCannotCreateObject) << name;
  }
}

int liveCounters() {
  // RTLD_NOLOAD gives a handle only if the library is already in the process, so asking for the
  // count never loads the server. The result -1 means not loaded, or loaded without the counting
  // function, and so differs from a count of 0. The dlclose below gives back the reference that
  // even this call takes.
  void* h = ::dlopen(TEST_SERVER_LIBRARY, RTLD_NOW | RTLD_NOLOAD);
  if (!h) return -1;
  auto fn = reinterpret_cast<int (*)()>(::dlsym(h, "TestServerLiveObjects"));
  int n = fn ? fn() : -1;
  ::dlclose(h);
  return n;
}

TEST_F(Registry, CreateObjectLoadsTheServerAndCallsByName) {
  registerUser("Test.Counter", kCounterClsid, TEST_SERVER_LIBRARY);
  au::Ref<au::Dispatch> counter;
  au::Status s = au::CreateObject("TEST.COUNTER", counter);
  ASSERT_TRUE(s.ok()) << s.message;
  ASSERT_TRUE(counter);
  EXPECT_EQ(liveCounters(), 1);

  au::Variant result;
  const au::Variant two[] = {std::int32_t{2}};
  ASSERT_TRUE(au::callByName(*counter, u"add", two, &result).ok());
  const au::Variant three[] = {std::u16string(u"3")};
  // The total lives in the object, so 2 and then the text "3", which the server converts, give 5.
  // The member name is matched in any case.
  ASSERT_TRUE(au::callByName(*counter, u"ADD", three, &result).ok());
  EXPECT_EQ(result, au::Variant(std::int32_t{5}));
  ASSERT_TRUE(au::callByName(*counter, u"Name", {}, &result).ok());
  EXPECT_EQ(result, au::Variant(std::u16string(u"counter")));
  // Without a result pointer the call still has to succeed.
  EXPECT_TRUE(au::callByName(*counter, u"Name", {}).ok());  // result ignored

  EXPECT_EQ(au::callByName(*counter, u"Subtract", two, &result).code, au::kErrorNoSuchMember);
  const au::Variant word[] = {std::u16string(u"three")};
  // The server's own conversion error reaches the caller unchanged instead of being turned into a
  // general call failure.
  EXPECT_EQ(au::callByName(*counter, u"Add", word, &result).code, au::kErrorTypeMismatch);

  // References: a copy keeps the object alive, the last release destroys it.
  au::Ref<au::Dispatch> copy = counter;
  counter.reset();
  EXPECT_EQ(liveCounters(), 1);
  copy.reset();
  // A count of 0, not -1, also shows that the library stays loaded after its last object is gone.
  EXPECT_EQ(liveCounters(), 0);
}

struct FailureCase {
  const char* what;
  std::string entry;     // body of the entry file for "test.failing"; empty = no entry
  std::string expected;  // part of the message
};

TEST_F(Registry, CreateObjectNamesWhatWentWrong) {
  fs::path notElf = root_ / "not-a-library.so";
  writeFile(notElf, "this is not a shared library\n");
  const std::string counter = "CLSID=" + kCounterClsid.toString() + "\n";
  // The rows follow the stages of creation: finding the entry, checking that the library exists,
  // loading it, looking up the factory, and asking the factory for the class. Each entry is good
  // enough to pass the stages before the one it tests. None of them has a ProgID line, so that
  // line is optional.
  const FailureCase cases[] = {
      {"unknown ProgID", "", "no class is registered under that ProgID"},
      {"missing library", counter + "Library=" + (root_ / "missing.so").string() + "\n",
       "does not exist"},
      {"unloadable library", counter + "Library=" + notElf.string() + "\n",
       "cannot load its library"},
      {"no factory", counter + "Library=" NO_FACTORY_LIBRARY "\n",
       "does not export AutomationGetClassObject"},
      {"factory refuses", "CLSID=" + kOtherClsid.toString() + "\nLibrary=" TEST_SERVER_LIBRARY "\n",
       "refused the class " + kOtherClsid.toString()},
  };
  for (const FailureCase& c : cases) {
    // The previous row's file is removed so that a row with an empty entry really has none.
    fs::remove(entryFile(user_, "test.failing"));
    if (!c.entry.empty()) writeFile(entryFile(user_, "test.failing"), c.entry);
    au::Ref<au::Dispatch> obj;
    au::Status s = au::CreateObject("Test.Failing", obj);
    EXPECT_EQ(s.code, au::kErrorCannotCreateObject) << c.what;
    // The message quotes the ProgID as the caller spelled it, not in the lower-case form of the
    // entry file.
    EXPECT_NE(s.message.find("\"Test.Failing\""), std::string::npos) << s.message;
    EXPECT_NE(s.message.find(c.expected), std::string::npos) << c.what << ": " << s.message;
    EXPECT_FALSE(obj) << c.what;
  }
  // The loader's own reason is passed on.
  writeFile(entryFile(user_, "test.failing"), counter + "Library=" + notElf.string() + "\n");
  au::Ref<au::Dispatch> obj;
  au::Status s = au::CreateObject("test.failing", obj);
  EXPECT_NE(s.message.find(notElf.string() + ": "), std::string::npos) << s.message;
  // At least two characters must follow the path, colon and space. The reason itself is not
  // compared, since its wording belongs to the system's loader.
  EXPECT_GT(s.message.size(), s.message.find(notElf.string() + ": ") + notElf.string().size() + 3);
}

}  // namespace
