/*
 * Checks that the engine stores callback registrations separately, answers them back and forgets
 * them on request. A table of type-erased Set/Get pairs lets the same loops run over callbacks of
 * different signatures, with a distinct user-data address for each entry. A second table holds
 * setters that can be judged by their result code alone. The engine is global state, so a test
 * that needs it initialises it first, and the fixture de-initialises it afterwards.
 */
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <type_traits>

#include "vxdata.h"

namespace {

// A function of any callback type, distinct for each type.
template <typename F>
struct Dummy;
// Takes the function pointer type apart to build a function of exactly that signature. The primary
// template has no body, so any other type fails to compile.
template <typename R, typename... A>
struct Dummy<R (*)(A...)> {
  // Callback types with the same signature are one type and share one Call; user data then tells
  // their registrations apart.
  static R Call(A...) {
    if constexpr (!std::is_void_v<R>) return R{};
  }
};

// One Set/Get pair of exports, type-erased: registers its own user data, checks what Get
// answers.
struct Pair {
  // Used in failure messages, since the loops over the table don't otherwise show which callback
  // failed.
  const char* name;
  std::function<VxResult(bool registerNull, void* userData)> set;
  std::function<bool(void* expectedUserData)> registered;  // Get answers the registration
  std::function<bool()> unregistered;                      // Get answers null
};

// F is deduced from both exports, so a Set paired with the Get of a callback of another signature
// does not compile.
template <typename F>
Pair MakePair(const char* name, VxResult (*set)(F, void*), F (*get)(void**)) {
  return {name, [=](bool null, void* user) { return set(null ? nullptr : &Dummy<F>::Call, user); },
          [=](void* expected) {
            void* user = nullptr;
            // The second call checks that Get also accepts a null pointer for the user data.
            return get(&user) == &Dummy<F>::Call && user == expected &&
                   get(nullptr) == &Dummy<F>::Call;
          },
          [=] {
            // Starts non-null, so that a null afterwards proves that Get wrote it.
            void* user = &user;
            return get(&user) == nullptr && user == nullptr;
          }};
}

// Fixes the level at 0 to give this setter the two-parameter shape that MakePair takes.
VxResult SetInfoText(VxInfoTextEventCallback callback, void* user) {
  return SetInfoTextEventCallback(callback, 0, user);
}

// The order matters: tests use the index to pick the user data, and one relies on entries 0 and 1.
const std::vector<Pair>& Pairs() {
  static const std::vector<Pair> pairs{
      MakePair("InfoText", SetInfoText, GetInfoTextEventCallback),
      MakePair("Process", SetProcessEventCallback, GetProcessEventCallback),
      MakePair("BurnDone", SetBurnDoneEventCallback, GetBurnDoneEventCallback),
      MakePair("EraseDone", SetEraseDoneEventCallback, GetEraseDoneEventCallback),
      MakePair("BurnFile", SetBurnFileEventCallback, GetBurnFileEventCallback),
      MakePair("Finalize", SetFinalizeEventCallback, GetFinalizeEventCallback),
      MakePair("JobDone", SetJobDoneEventCallback, GetJobDoneEventCallback),
      MakePair("StartVerify", SetStartVerifyEventCallback, GetStartVerifyEventCallback),
      MakePair("VerifyFile", SetVerifyFileEventCallback, GetVerifyFileEventCallback),
      MakePair("VerifyError", SetVerifyErrorEventCallback, GetVerifyErrorEventCallback),
      MakePair("VerifyDone", SetVerifyDoneEventCallback, GetVerifyDoneEventCallback),
      MakePair("VerifySector", SetVerifySectorEventCallback, GetVerifySectorEventCallback),
      MakePair("CompareFilesForArrangement", SetCompareFilesForArrangementEventCallback,
               GetCompareFilesForArrangementEventCallback),
      MakePair("RAWData", SetRAWDataEventCallback, GetRAWDataEventCallback),
  };
  return pairs;
}

// The registrations that have no Get export.
const std::vector<std::pair<const char*, std::function<VxResult()>>>& SetOnly() {
  // Null functions are enough here, because no stored value can be read back.
  static const std::vector<std::pair<const char*, std::function<VxResult()>>> setters{
      {"AudioDecoder", [] { return SetAudioDecoderEventCallback(nullptr, nullptr); }},
      {"VideoScanner", [] { return SetVideoScannerEventCallback(nullptr, nullptr); }},
      {"VideoScanDone", [] { return SetVideoScanDoneEventCallback(nullptr, nullptr); }},
      {"AudioDecodeDone", [] { return SetAudioDecodeDoneEventCallback(nullptr, nullptr); }},
      {"AddFile", [] { return SetAddFileEventCallback(nullptr, nullptr); }},
      {"CreateDir", [] { return SetCreateDirEventCallback(nullptr, nullptr); }},
      {"RemoveFile", [] { return SetRemoveFileEventCallback(nullptr, nullptr); }},
      {"GetText", [] { return SetGetTextEventCallback(nullptr, nullptr); }},
  };
  return setters;
}

class CallbackExports : public ::testing::Test {
 protected:
  // Runs after tests without an engine too, so the result is not checked.
  void TearDown() override { DeInitialize(); }
  // Must have at least as many elements as Pairs() has entries, as it is indexed alike.
  std::array<int, 32> users_{};  // one user-data address per pair
};

TEST_F(CallbackExports, WithoutEngineNothingIsStoredOrAnswered) {
  for (size_t i = 0; i < Pairs().size(); ++i) {
    EXPECT_EQ(Pairs()[i].set(false, &users_[i]), VX_NOT_ALLOWED) << Pairs()[i].name;
  }
  for (const auto& [name, set] : SetOnly()) EXPECT_EQ(set(), VX_NOT_ALLOWED) << name;
  EXPECT_EQ(ResetCallbacks(), VX_NOT_ALLOWED);
  // A refused Get must leave the output alone, so the variable has to keep its own address.
  void* user = &user;
  EXPECT_EQ(GetJobDoneEventCallback(&user), nullptr);
  EXPECT_EQ(user, &user);
}

TEST_F(CallbackExports, EachRegistrationKeepsItsOwnFunctionAndUserData) {
  ASSERT_EQ(Initialize(VX_ASPI_INTERNAL, 0), VX_OK);
  for (const Pair& pair : Pairs()) EXPECT_TRUE(pair.unregistered()) << pair.name;
  // Everything is registered before anything is read back; checking each at once would miss a
  // later Set that overwrites an earlier registration.
  for (size_t i = 0; i < Pairs().size(); ++i) {
    EXPECT_EQ(Pairs()[i].set(false, &users_[i]), VX_OK) << Pairs()[i].name;
  }
  for (size_t i = 0; i < Pairs().size(); ++i) {
    EXPECT_TRUE(Pairs()[i].registered(&users_[i])) << Pairs()[i].name;
  }
  for (const auto& [name, set] : SetOnly()) EXPECT_EQ(set(), VX_OK) << name;
  // A null function unregisters, and only its own kind.
  EXPECT_EQ(Pairs()[0].set(true, nullptr), VX_OK);
  // Entry 0 is gone while its neighbour still has its function and user data.
  EXPECT_TRUE(Pairs()[0].unregistered());
  EXPECT_TRUE(Pairs()[1].registered(&users_[1]));
}

TEST_F(CallbackExports, InfoTextLevelsAboveThreeAreRefused) {
  ASSERT_EQ(Initialize(VX_ASPI_INTERNAL, 0), VX_OK);
  const auto callback = &Dummy<VxInfoTextEventCallback>::Call;
  int user = 0;
  ASSERT_EQ(SetInfoTextEventCallback(callback, 3, &user), VX_OK);
  // The function passed is null, which would unregister at a valid level. The old callback
  // surviving below shows that a refused call changes nothing.
  for (const int32_t level : {4, -1, 1000}) {
    EXPECT_EQ(SetInfoTextEventCallback(nullptr, level, nullptr), VX_BAD_PARAMETER) << level;
  }
  void* stored = nullptr;
  EXPECT_EQ(GetInfoTextEventCallback(&stored), callback);
  EXPECT_EQ(stored, &user);
}

TEST_F(CallbackExports, ResetRemovesEveryRegistrationTheTextCallbackAndTheLanguage) {
  ASSERT_EQ(Initialize(VX_ASPI_INTERNAL, 0), VX_OK);
  for (size_t i = 0; i < Pairs().size(); ++i) Pairs()[i].set(false, &users_[i]);
  // The unary plus turns the lambda into a plain function pointer.
  ASSERT_EQ(SetGetTextEventCallback(
                +[](int32_t, vx_char* buffer, int32_t* length, void*) -> VxResult {
                  // "mine" needs 5 units with its terminator, while the length reported is 4
                  // without it.
                  if (*length < 5) {
                    *length = 4;
                    return VX_BUFFER_TOO_SMALL;
                  }
                  std::char_traits<char16_t>::copy(buffer, u"mine", 5);
                  *length = 4;
                  return VX_OK;
                },
                nullptr),
            VX_OK);
  // A language file that does not exist is accepted, and its name is still there for the reset to
  // clear.
  ASSERT_EQ(SetLanguage(u"Any", u"/no/such/file.lng"), VX_OK);
  std::u16string text(64, u'\0');
  int32_t length = 64;
  ASSERT_EQ(GetText(VX_INVALID_PATH, text.data(), &length), VX_OK);
  // Going through c_str() cuts the 64-unit string at its first null, so the padding is not
  // compared.
  EXPECT_EQ(std::u16string(text.c_str()), u"mine");

  EXPECT_EQ(ResetCallbacks(), VX_OK);
  for (const Pair& pair : Pairs()) EXPECT_TRUE(pair.unregistered()) << pair.name;
  // The call before left 4 here, too little for the built-in text, so the capacity is set anew.
  length = 64;
  ASSERT_EQ(GetText(VX_INVALID_PATH, text.data(), &length), VX_OK);
  EXPECT_EQ(std::u16string(text.c_str()), u"An invalid path has been passed in.");
  vx_char name[50], path[260];
  ASSERT_EQ(GetLanguage(name, path), VX_OK);
  EXPECT_EQ(name[0], u'\0');
  EXPECT_EQ(path[0], u'\0');
}

// Looks after a second Initialize, because without an engine Get answers null anyway and would
// prove nothing.
TEST_F(CallbackExports, DeInitializeClearsTheRegistrations) {
  ASSERT_EQ(Initialize(VX_ASPI_INTERNAL, 0), VX_OK);
  for (size_t i = 0; i < Pairs().size(); ++i) Pairs()[i].set(false, &users_[i]);
  ASSERT_EQ(DeInitialize(), VX_OK);
  ASSERT_EQ(Initialize(VX_ASPI_INTERNAL, 0), VX_OK);
  for (const Pair& pair : Pairs()) EXPECT_TRUE(pair.unregistered()) << pair.name;
}

}  // namespace
