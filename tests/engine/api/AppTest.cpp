// SPDX-License-Identifier: GPL-3.0-or-later
// The public speech object: voice parameters, calls by name, the engine's life.
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/api/TypeLibrary.h"
#include "engine/frontend/LanguageLayer.h"
#include "engine/queue/LipsVoice.h"
#include "tests/engine/api/AppFixture.h"

namespace mluvix::test {
namespace {

using au::Status;
using au::Variant;

enum class Setter { Pitch, Tempo, Volume };

// One setter call and its outcome. For a refused argument, read is the value set before the case,
// which proves that the failed call stored nothing.
struct SetCase {
  Setter setter;
  std::int32_t argument;
  std::int32_t code;  // expected status code of the setter
  std::int32_t read;  // what the getter returns afterwards
};

// The setters treat a value out of range differently: tempo is clamped to -10 .. 10 and reports
// success, while pitch and volume report an overflow and keep the old value. The pitch limits
// follow from storing four times the value in 16 bits: 8191 * 4 = 32764 fits, 8192 * 4 = 32768
// does not, and -8192 * 4 = -32768 just does.
TEST_F(AppTest, SettersClampOrOverflowAndKeepTheOldValue) {
  // The lowest value is written as a subtraction because 2147483648 does not fit a 32-bit int
  // before the minus sign is applied.
  constexpr std::int32_t kMax = 2147483647, kMin = -2147483647 - 1;
  // Each case starts from the values 7 (pitch), 3 (tempo) and 12 (volume).
  const SetCase cases[] = {
      {Setter::Pitch, 8191, 0, 8191},
      {Setter::Pitch, -8192, 0, -8192},
      {Setter::Pitch, 0, 0, 0},
      {Setter::Pitch, 8192, au::kErrorOverflow, 7},
      {Setter::Pitch, -8193, au::kErrorOverflow, 7},
      {Setter::Pitch, kMax, au::kErrorOverflow, 7},
      {Setter::Pitch, kMin, au::kErrorOverflow, 7},
      {Setter::Tempo, 25, 0, 10},
      {Setter::Tempo, -11, 0, -10},
      {Setter::Tempo, 10, 0, 10},
      {Setter::Tempo, -10, 0, -10},
      {Setter::Tempo, 0, 0, 0},
      {Setter::Tempo, kMax, 0, 10},
      {Setter::Tempo, kMin, 0, -10},
      {Setter::Volume, 32767, 0, 32767},
      {Setter::Volume, -32768, 0, -32768},
      {Setter::Volume, 0, 0, 0},
      {Setter::Volume, 40000, au::kErrorOverflow, 12},
      {Setter::Volume, -32769, au::kErrorOverflow, 12},
      {Setter::Volume, kMin, au::kErrorOverflow, 12},
  };
  au::Ref<App> app = makeApp();
  for (const SetCase& c : cases) {
    // All three values are set again for every case, so no case depends on the one before. They
    // also differ from the values of a fresh engine (0, 0 and 10), so a refused call that fell
    // back to those would show.
    ASSERT_TRUE(app->SetPitch(7).ok());
    ASSERT_TRUE(app->SetTempo(3).ok());
    ASSERT_TRUE(app->SetVolume(12).ok());
    Status s = c.setter == Setter::Pitch   ? app->SetPitch(c.argument)
               : c.setter == Setter::Tempo ? app->SetTempo(c.argument)
                                           : app->SetVolume(c.argument);
    // No case expects -1, so a getter that reports success without writing its result is caught.
    std::int32_t read = -1;
    Status got = c.setter == Setter::Pitch   ? app->GetPitch(read)
                 : c.setter == Setter::Tempo ? app->GetTempo(read)
                                             : app->GetVolume(read);
    ASSERT_TRUE(got.ok());
    EXPECT_EQ(s.code, c.code) << int(c.setter) << " " << c.argument;
    EXPECT_EQ(read, c.read) << int(c.setter) << " " << c.argument;
    if (c.code == au::kErrorOverflow) {
      EXPECT_EQ(s.message, "Overflow");
    }
  }
  // The engine-wide values: Pitch holds four times the value set.
  ASSERT_TRUE(app->SetPitch(-8192).ok());
  ASSERT_TRUE(app->SetTempo(-4).ok());
  ASSERT_TRUE(app->SetVolume(20).ok());
  // Reads the engine's own fields, to show that pitch is scaled on the way in while tempo and
  // volume are stored as given.
  EXPECT_EQ(engine().queue.Pitch, -32768);
  EXPECT_EQ(engine().queue.Tempo, -4);
  EXPECT_EQ(engine().queue.Volume, 20);
}

// GetPitch() divides the stored value by 4 and rounds. 6 / 4 = 1.5 gives 2, and 10 / 4 = 2.5 also
// gives 2, because a half goes to the even neighbour. 32767 / 4 = 8191.75 gives 8192, a value that
// SetPitch() itself would refuse.
TEST_F(AppTest, FreshEngineValuesAndPitchRounding) {
  au::Ref<App> app = makeApp();
  std::int32_t v = -1;
  ASSERT_TRUE(app->GetVolume(v).ok());
  EXPECT_EQ(v, 10);
  ASSERT_TRUE(app->GetTempo(v).ok());
  EXPECT_EQ(v, 0);
  ASSERT_TRUE(app->GetPitch(v).ok());
  EXPECT_EQ(v, 0);
  // Stored values that are not multiples of 4 round to the nearest, halves to even.
  const std::pair<std::int16_t, std::int32_t> cases[] = {
      {2, 0}, {6, 2},   {10, 2}, {-2, 0},       {-6, -2},
      {3, 1}, {-3, -1}, {5, 1},  {32767, 8192}, {-32768, -8192}};
  for (auto [stored, expected] : cases) {
    // Written straight to the engine, since SetPitch() stores multiples of 4 only and could not
    // produce these cases.
    engine().queue.Pitch = stored;
    ASSERT_TRUE(app->GetPitch(v).ok());
    EXPECT_EQ(v, expected) << stored;
  }
}

// Names match without regard to case but only as a whole. The ids are part of what clients see, so
// they are spelled out here instead of being taken from the library's own tables.
TEST_F(AppTest, NamesAreFoundInAnyCaseWithTheirDispIds) {
  au::Ref<App> app = makeApp();
  const std::pair<std::u16string, au::DispId> names[] = {
      {u"SayIt", 0x60030000},     {u"sayit", 0x60030000},      {u"WAITANDSAYIT", 0x60030002},
      {u"Reset", 0x60030003},     {u"isSpeaking", 0x60030004}, {u"GetPitch", 0x60030005},
      {u"setpitch", 0x60030006},  {u"GetTempo", 0x60030007},   {u"SETTEMPO", 0x60030008},
      {u"GetVolume", 0x60030009}, {u"SetVolume", 0x6003000A},
  };
  for (const auto& [name, id] : names) {
    au::DispId got = 0;
    ASSERT_TRUE(app->GetIDsOfNames(name, got).ok());
    EXPECT_EQ(got, id);
  }
  // Covers an empty name, the start of a real name, a trailing space, an added character and an
  // unknown word; none may fall back to a near match.
  for (std::u16string bad : {u"", u"Say", u"SayIt ", u"GetPitch2", u"Speak"}) {
    au::DispId got = 0;
    EXPECT_EQ(app->GetIDsOfNames(bad, got).code, au::kErrorNoSuchMember);
  }
}

// One call by name. The result is compared only when the code is 0, and a setter that succeeds
// must leave an empty one.
struct InvokeCase {
  const char16_t* name;
  std::vector<Variant> args;
  std::int32_t code;
  Variant result;
};

// The cases run in order on one App, and each getter reads what the setter before it stored, so
// they must not be reordered. The text " 12 " is read as 12, 99 is clamped to 10, true becomes -1,
// and "2.5" becomes 2 because halves go to the even number. The failed SetPitch calls come before
// the getter, which must then see 12.
TEST_F(AppTest, InvokeChecksArgumentsAndConverts) {
  au::Ref<App> app = makeApp();
  const Variant none;
  const InvokeCase cases[] = {
      {u"SetPitch", {}, au::kErrorWrongArgumentCount, none},
      {u"SetPitch", {std::int32_t{1}, std::int32_t{2}}, au::kErrorWrongArgumentCount, none},
      {u"GetPitch", {std::int32_t{1}}, au::kErrorWrongArgumentCount, none},
      {u"SayIt", {}, au::kErrorWrongArgumentCount, none},
      {u"Reset", {std::u16string(u"x")}, au::kErrorWrongArgumentCount, none},
      {u"SetPitch", {std::u16string(u"abc")}, au::kErrorTypeMismatch, none},
      {u"SetPitch", {std::u16string(u"8192")}, au::kErrorOverflow, none},
      {u"SetPitch", {std::u16string(u" 12 ")}, 0, none},
      {u"GetPitch", {}, 0, std::int32_t{12}},
      {u"SetTempo", {std::int16_t{99}}, 0, none},
      {u"GetTempo", {}, 0, std::int32_t{10}},
      {u"SetVolume", {au::VariantBool::of(true)}, 0, none},
      {u"GetVolume", {}, 0, std::int32_t{-1}},
      {u"SetVolume", {std::u16string(u"2.5")}, 0, none},
      {u"GetVolume", {}, 0, std::int32_t{2}},
      {u"IsSpeaking", {}, 0, au::VariantBool::of(false)},
  };
  for (const InvokeCase& c : cases) {
    // Starts with old content, so a setter that leaves the result untouched fails the comparison
    // with the empty value.
    Variant result = std::u16string(u"stale");
    Status s = au::callByName(*app, c.name, c.args, &result);
    EXPECT_EQ(s.code, c.code) << platform::automation::describe(std::u16string(c.name));
    if (c.code == 0) {
      EXPECT_EQ(result, c.result) << platform::automation::describe(std::u16string(c.name));
    }
  }
  Variant result;
  // This id lies between SayIt and WaitAndSayIt and belongs to no method, so calling by number
  // must fail just as an unknown name does.
  EXPECT_EQ(app->Invoke(0x60030001, {}, result).code, au::kErrorNoSuchMember);
  // A number passed as the text to speak becomes its decimal text.
  const Variant twelve[] = {std::int32_t{12}};
  ASSERT_TRUE(au::callByName(*app, u"SayIt", twelve).ok());
  // The number went through the same conversion as a text argument, and its digits are now the
  // first word cut from the queue.
  EXPECT_EQ(engine().queue.QueueWord, u"12");
}

// Checks the COM rules for one object with two interfaces: which pointer each id gives, what a
// failed query leaves behind, and that the references taken through either interface keep the same
// object alive.
TEST_F(AppTest, InterfacesAndReferences) {
  au::Ref<App> app = makeApp();
  void* p = nullptr;
  for (const au::Guid& iid : {kIID__App, au::Dispatch::kIID, au::kIID_IUnknown}) {
    ASSERT_TRUE(app->QueryInterface(iid, &p).ok());
    // All three ids must give the same pointer, because COM clients compare IUnknown pointers to
    // tell whether two interfaces belong to one object.
    EXPECT_EQ(p, static_cast<IApp*>(app.get()));
    // A successful query adds a reference. Without this release the object would outlive the last
    // reset below and the engine would still be running.
    app->Release();
  }
  ASSERT_TRUE(app->QueryInterface(kIID_IEngineTools, &p).ok());
  auto tools = au::Ref<IEngineTools>::adopt(static_cast<IEngineTools*>(p));
  EXPECT_EQ(p, static_cast<IEngineTools*>(app.get()));
  // Any non-null value will do here: the failed query must set the pointer to null and not leave
  // the old one for the caller to use.
  p = &p;
  // A class id is not an interface id, so the query must fail even though it names this very
  // class.
  EXPECT_EQ(app->QueryInterface(kCLSID_App, &p).code, au::kErrorNoSuchMember);
  EXPECT_EQ(p, nullptr);

  // The engine lives while any reference to the object does.
  app.reset();
  // Only the App reference is gone; the one held by tools still keeps the object, and with it the
  // engine, alive. The call through tools below shows that it still works.
  EXPECT_TRUE(host_->running());
  std::u16string out;
  EXPECT_TRUE(tools->ExpandNumbers(u"a", out).ok());
  tools.reset();
  EXPECT_FALSE(host_->running());
}

TEST_F(AppTest, TwoAppsShareOneEngineAndReleasingEitherShutsItDown) {
  const std::string savedConfig =
      std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
  for (int released : {0, 1}) {
    SCOPED_TRACE(released);
    TearDown();
    SetUp();
    setenv("XDG_CONFIG_HOME", (folder_ / "config").c_str(), 1);  // a user of its own
    au::Ref<App> apps[2] = {makeApp(), makeApp()};
    ASSERT_TRUE(apps[0]->SetTempo(5).ok());
    std::int32_t tempo = 0;
    ASSERT_TRUE(apps[1]->GetTempo(tempo).ok());
    EXPECT_EQ(tempo, 5);
    ASSERT_TRUE(host_->running());

    apps[released].reset();
    EXPECT_FALSE(host_->running());
    EXPECT_EQ(engine().GlobalVoice, nullptr);
    // Saved: only what differs from the system's settings, here nothing.
    EXPECT_FALSE(std::filesystem::exists(folder_ / "config" / "mluvix" / "vetra.ini"));
    au::Ref<App>& other = apps[1 - released];
    Status s = other->GetTempo(tempo);
    EXPECT_EQ(s.code, au::kErrorObjectRequired);
    EXPECT_EQ(s.message, "the speech engine has been shut down");
    au::VariantBool speaking;
    EXPECT_EQ(other->IsSpeaking(speaking).code, au::kErrorObjectRequired);
    EXPECT_EQ(other->SayIt(u"ahoj").code, au::kErrorObjectRequired);
    EXPECT_EQ(au::callByName(*other, u"SetPitch", std::vector<Variant>{std::int32_t{1}}).code,
              au::kErrorObjectRequired);

    // The start-up does not run again: a new App exists but cannot speak either.
    au::Ref<App> late = makeApp();
    ASSERT_TRUE(late);
    EXPECT_FALSE(host_->running());
    EXPECT_EQ(late->Reset().code, au::kErrorObjectRequired);
    EXPECT_EQ(late->RunPass().code, au::kErrorObjectRequired);
  }
  setenv("XDG_CONFIG_HOME", savedConfig.c_str(), 1);
}

// Follows the queue's fields through the calls. SayIt() replaces the text and cuts the first word
// at once, WaitAndSayIt() only adds text, and Reset() empties the queue and sets StopFlag, which
// the next WaitAndSayIt() clears again.
TEST_F(AppTest, SpeechCallsForwardToTheVoiceObject) {
  au::Ref<App> app = makeApp();
  QueueState& q = engine().queue;
  // Right after SayIt the first word is cut, and the audio has not started.
  ASSERT_TRUE(app->SayIt(u"dobrý den").ok());
  EXPECT_EQ(q.QueueWord, u"dobrý");
  // Starts as true, so the false expected below must have been written by the call.
  au::VariantBool speaking = au::VariantBool::of(true);
  ASSERT_TRUE(app->IsSpeaking(speaking).ok());
  EXPECT_FALSE(speaking.isTrue());

  // An empty SayIt stops like Reset but leaves the queue open for WaitAndSayIt.
  ASSERT_TRUE(app->SayIt(u"").ok());
  EXPECT_FALSE(q.StopFlag);
  ASSERT_TRUE(app->WaitAndSayIt(u"ahoj").ok());
  EXPECT_EQ(q.QueueText, u"ahoj");
  EXPECT_FALSE(q.StopFlag);

  // Reset drops what was queued; a following WaitAndSayIt has only its own text.
  ASSERT_TRUE(app->SayIt(u"jedna dva tři").ok());
  ASSERT_TRUE(app->Reset().ok());
  EXPECT_TRUE(q.StopFlag);
  ASSERT_TRUE(app->WaitAndSayIt(u"čtyři").ok());
  EXPECT_EQ(q.QueueText, u"čtyři");
  // Reading stands at the start of the new text and no word has been cut from it, so nothing of
  // "jedna dva tři" is left.
  EXPECT_EQ(q.ReadPos, 1);
  EXPECT_TRUE(q.QueueWord.empty());
  EXPECT_FALSE(q.StopFlag);
}

TEST_F(AppTest, ErrorsInsideTheEngineBecomeStatuses) {
  au::Ref<App> app = makeApp();
  engine().GlobalVoice.reset();  // a voice object gone missing must not crash the client
  au::VariantBool speaking;
  // The four calls run in the order written while the list is built, before the loop checks the
  // first status. Each must return an error with a message and let no exception through to the
  // client.
  for (Status s :
       {app->SayIt(u"a"), app->WaitAndSayIt(u"a"), app->Reset(), app->IsSpeaking(speaking)}) {
    EXPECT_EQ(s.code, au::kErrorObjectRequired);
    EXPECT_FALSE(s.message.empty());
  }
  std::int32_t tempo = -1;
  EXPECT_TRUE(app->GetTempo(tempo).ok());  // the values themselves need no voice object
}

// Each call leaves a line with its arguments and outcome, whether it succeeded or not and whether
// it was made directly or by name. The statuses are ignored here because the lines carry them.
TEST_F(AppTest, EveryCallIsTraced) {
  au::Ref<App> app = makeApp();
  std::filesystem::path file = folder_ / "trace.txt";
  // Opened after the App is made, so the file covers the calls below and not the start-up.
  engine().trace.open(file.string());
  ASSERT_TRUE(engine().trace.enabled());
  app->SetPitch(8192);
  app->SetTempo(-3);
  au::VariantBool speaking;
  app->IsSpeaking(speaking);
  app->SayIt(u"řekni \"to\"");
  au::callByName(*app, u"SetVolume", std::vector<Variant>{std::u16string(u"x")});
  // Closing writes out what is still buffered; reading the file before that could miss the last
  // lines.
  engine().trace.close();
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  // Each line is searched for anywhere in the file, so other lines may stand between them and
  // their order is not checked. Quotes inside a text argument appear with a backslash, and a false
  // result appears as 0.
  for (const char* line :
       {"\tcall\tSetPitch(8192) -> error 6: Overflow\n", "\tcall\tSetTempo(-3) -> ok\n",
        "\tcall\tIsSpeaking() -> 0\n", "\tcall\tSayIt(\"řekni \\\"to\\\"\") -> ok\n",
        "\tcall\tSetVolume(\"x\") -> error 13: Type mismatch\n"}) {
    EXPECT_NE(text.str().find(line), std::string::npos) << line << "in:\n" << text.str();
  }
}

TEST_F(AppTest, TypeInfoDescribesTheLibrary) {
  au::Ref<App> app = makeApp();
  std::uint32_t count = 0;
  ASSERT_TRUE(app->GetTypeInfoCount(count).ok());
  EXPECT_EQ(count, 1u);
  std::string d;
  ASSERT_TRUE(app->GetTypeInfo(d).ok());
  // rfind() with position 0 matches at the very start only, so this checks the first line without
  // searching the rest.
  EXPECT_EQ(d.rfind("library ozvik 1.0\n", 0), 0u) << d;
  // The method list is one long string, so its order, ids, parameter names and types must match
  // together. The number after 0x60030000 is skipped on purpose: it is the id that Invoke()
  // refuses.
  for (const char* line : {
           "  helpstring \"Mluvix\"\n",
           "  lcid 0x0409\n",
           "  libid {5F8F6632-8618-11D8-A0A9-0010DCE08DE7}\n",
           "coclass App\n  clsid {5F8F664E-8618-11D8-A0A9-0010DCE08DE7}\n  progid ozvik.app\n",
           "interface _App\n  iid {5F8F664D-8618-11D8-A0A9-0010DCE08DE7}\n",
           "  attributes dual hidden nonextensible oleautomation\n  base IDispatch\n"
           "  method 0x60030000 SayIt(in string mess)\n"
           "  method 0x60030002 WaitAndSayIt(in string mess)\n"
           "  method 0x60030003 Reset()\n"
           "  method 0x60030004 IsSpeaking() -> Boolean\n"
           "  method 0x60030005 GetPitch() -> int32\n"
           "  method 0x60030006 SetPitch(in int32 Pitch)\n"
           "  method 0x60030007 GetTempo() -> int32\n"
           "  method 0x60030008 SetTempo(in int32 Tempo)\n"
           "  method 0x60030009 GetVolume() -> int32\n"
           "  method 0x6003000A SetVolume(in int32 Volume)\n",
       }) {
    EXPECT_NE(d.find(line), std::string::npos) << line;
  }
}

// Reaches the engine's parts through the second interface of the App, and checks that the side
// calls leave the speech state alone.
TEST_F(AppTest, EngineToolsForwardToTheSubsystems) {
  au::Ref<App> app = makeApp();
  void* p = nullptr;
  ASSERT_TRUE(app->QueryInterface(kIID_IEngineTools, &p).ok());
  auto tools = au::Ref<IEngineTools>::adopt(static_cast<IEngineTools*>(p));

  std::u16string out;
  // Eleven nines are read in groups of three from the right: 99, then 999 three times. No words
  // for thousand or million are put between the groups, and a space stands at each end.
  ASSERT_TRUE(tools->ExpandNumbers(u"99999999999", out).ok());
  EXPECT_EQ(out,
            u" devadesátdevět devětset devadesátdevět devětset devadesátdevět devětset "
            u"devadesátdevět ");
  // A full path and a bare name take the same error when nothing is found, and so does a missing
  // dictionary.
  EXPECT_EQ(tools->SelectVoice((folder_ / "nothing").string()).code, au::kErrorFileNotFound);
  EXPECT_EQ(tools->SelectVoice("Nothing").code, au::kErrorFileNotFound);
  EXPECT_EQ(tools->LoadDictionary((folder_ / "none.def").string()).code, au::kErrorFileNotFound);

  // WordUnits uses the tempo it is given and leaves the engine's as it was.
  ASSERT_TRUE(app->SetTempo(4).ok());
  // The tempo given is -5 while the engine holds 4, so a call that forgot to put the old value
  // back would be seen in the next check.
  EXPECT_TRUE(tools->WordUnits(u"ahoj", 0, -5, out).ok());
  EXPECT_EQ(engine().queue.Tempo, 4);

  std::vector<std::string> stages;
  std::u16string wordAfterCut;
  // The observer keeps references to the two locals above, so it must be removed before they go
  // out of scope. The word is copied during the "cut" stage, as the report is only at hand inside
  // the call.
  tools->SetStageObserver([&](const StageReport& r) {
    stages.emplace_back(r.stage);
    if (r.stage == "cut") wordAfterCut = r.queueWord;
  });
  ASSERT_TRUE(app->SayIt(u"ahoj světe").ok());
  // The stages are compared as soon as SayIt() returns, so all three must have run inside that
  // call, in this order.
  EXPECT_EQ(stages, (std::vector<std::string>{"submit", "synthesise", "cut"}));
  EXPECT_EQ(wordAfterCut, u"ahoj");
  tools->SetStageObserver(nullptr);

  ASSERT_TRUE(app->Reset().ok());
  // After a reset nothing is left to speak, and a further pass over the empty queue must still
  // succeed.
  EXPECT_TRUE(tools->IsIdle());
  EXPECT_TRUE(tools->RunPass().ok());
}

// The pronunciation layer of a language goes before the dictionary and away again; a language
// without a layer, or a layer file that is missing, leaves the dictionary as it was.
TEST_F(AppTest, SetLanguagePutsTheLayerBeforeTheDictionary) {
  au::Ref<App> app = makeApp();
  void* p = nullptr;
  ASSERT_TRUE(app->QueryInterface(kIID_IEngineTools, &p).ok());
  auto tools = au::Ref<IEngineTools>::adopt(static_cast<IEngineTools*>(p));
  const auto units = [&](std::u16string_view word) {
    std::u16string out;
    EXPECT_TRUE(tools->WordUnits(std::u16string(word), 0, 0, out).ok());
    return out;
  };
  const std::u16string czech = units(u"dedina");
  EXPECT_EQ(tools->SetLanguage("sk").code, au::kErrorFileNotFound);  // no layer file yet
  EXPECT_EQ(units(u"dedina"), czech);

  const std::filesystem::path layer = LanguageLayerFile(folder_, "sk");
  std::filesystem::create_directories(layer.parent_path());
  std::ofstream(layer) << "*de* dě\n";
  ASSERT_TRUE(tools->SetLanguage("sk").ok());
  const std::u16string slovak = units(u"dedina");
  EXPECT_NE(slovak, czech);
  EXPECT_EQ(slovak, units(u"dědina"));
  EXPECT_EQ(tools->SetLanguage("de").code, au::kErrorFileNotFound);  // Slovak stays
  EXPECT_EQ(units(u"dedina"), slovak);
  ASSERT_TRUE(tools->SetLanguage("cs").ok());
  EXPECT_EQ(units(u"dedina"), czech);
  ASSERT_TRUE(tools->SetLanguage("sk").ok());
  EXPECT_EQ(units(u"dedina"), slovak);
  std::filesystem::remove_all(layer.parent_path());
}

}  // namespace
}  // namespace mluvix::test
