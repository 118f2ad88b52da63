// The dispatcher driven by hand, one delivery pass at a time, without its thread.
#include "core/callbacks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "log_lines.h"
#include "platform/text.h"

namespace {

using Slots = CallBacks::Registrations;

std::string U8(const vx_char* text) {
  return text ? platform::text::Utf16ToUtf8(text) : std::string("(null)");
}

std::string Number(double value) {
  std::string text = std::to_string(value);
  text.erase(text.find_last_not_of('0') + 1);
  if (text.back() == '.') text.pop_back();
  return text;
}

// Every callback the tests register writes one line here.
struct Recorder {
  std::vector<std::string> calls;
  void Add(std::string call) { calls.push_back(std::move(call)); }
  static Recorder& Of(void* userData) { return *static_cast<Recorder*>(userData); }
};

class Dispatcher : public ::testing::Test {
 protected:
  // Registers every queued and progress kind with the recorder.
  void RegisterAll() {
    callbacks.Set<&Slots::infoText>(
        +[](const vx_char* text, int32_t level, void* user) {
          Recorder::Of(user).Add("InfoText " + U8(text) + " " + std::to_string(level));
        },
        &recorder);
    callbacks.Set<&Slots::process>(
        +[](float percent, float buffer, float cache, double written, double size, void* user) {
          Recorder::Of(user).Add("Process " + Number(percent) + " " + Number(buffer) + " " +
                                 Number(cache) + " " + Number(written) + " " + Number(size));
        },
        &recorder);
    callbacks.Set<&Slots::audioDecoder>(
        +[](float percent, const vx_char* file, int32_t reserved, void* user) {
          Recorder::Of(user).Add("AudioDecoder " + Number(percent) + " " + U8(file) + " " +
                                 std::to_string(reserved));
        },
        &recorder);
    callbacks.Set<&Slots::videoScanner>(
        +[](float percent, const vx_char* file, void* user) {
          Recorder::Of(user).Add("VideoScanner " + Number(percent) + " " + U8(file));
        },
        &recorder);
    callbacks.Set<&Slots::burnDone>(
        +[](const vx_char* error, void* user) { Recorder::Of(user).Add("BurnDone " + U8(error)); },
        &recorder);
    callbacks.Set<&Slots::eraseDone>(
        +[](const vx_char* error, void* user) { Recorder::Of(user).Add("EraseDone " + U8(error)); },
        &recorder);
    callbacks.Set<&Slots::burnFile>(
        +[](const vx_char* file, void* user) { Recorder::Of(user).Add("BurnFile " + U8(file)); },
        &recorder);
    callbacks.Set<&Slots::finalize>(
        +[](void* user) { Recorder::Of(user).Add("Finalize"); }, &recorder);
    callbacks.Set<&Slots::jobDone>(
        +[](void* user) { Recorder::Of(user).Add("JobDone"); }, &recorder);
    callbacks.Set<&Slots::startVerify>(
        +[](void* user) { Recorder::Of(user).Add("StartVerify"); }, &recorder);
    callbacks.Set<&Slots::verifyFile>(
        +[](const vx_char* file, void* user) { Recorder::Of(user).Add("VerifyFile " + U8(file)); },
        &recorder);
    callbacks.Set<&Slots::verifyError>(
        +[](const vx_char* file, const vx_char* error, void* user) {
          Recorder::Of(user).Add("VerifyError " + U8(file) + " " + U8(error));
        },
        &recorder);
    callbacks.Set<&Slots::verifyDone>(
        +[](int32_t errors, void* user) {
          Recorder::Of(user).Add("VerifyDone " + std::to_string(errors));
        },
        &recorder);
    callbacks.Set<&Slots::verifySector>(
        +[](double sector, double all, uint8_t good, void* user) {
          Recorder::Of(user).Add("VerifySector " + Number(sector) + " " + Number(all) + " " +
                                 std::to_string(good));
        },
        &recorder);
    callbacks.Set<&Slots::videoScanDone>(
        +[](const vx_char* file, const vx_char* error, int32_t code, const void* format,
            void* user) {
          uint32_t width;
          std::memcpy(&width, static_cast<const uint8_t*>(format) + 1, sizeof width);
          Recorder::Of(user).Add("VideoScanDone " + U8(file) + " " + U8(error) + " " +
                                 std::to_string(code) + " " + std::to_string(width));
        },
        &recorder);
  }

  std::vector<std::string> Deliver() {
    callbacks.DeliverPass();
    return std::exchange(recorder.calls, {});
  }

  KLogger log;
  CallBacks callbacks{log};
  Recorder recorder;
};

using Calls = std::vector<std::string>;

CallBacks::VideoFormat MakeFormat(bool useable, uint32_t width, uint32_t height, uint32_t bitRate,
                                  double fps) {
  CallBacks::VideoFormat format{};
  format[0] = useable ? 1 : 0;
  std::memcpy(format.data() + 1, &width, 4);
  std::memcpy(format.data() + 5, &height, 4);
  std::memcpy(format.data() + 9, &bitRate, 4);
  std::memcpy(format.data() + 13, &fps, 8);
  return format;
}

TEST_F(Dispatcher, ProgressIsCoalescedToTheLastValuesOfAPass) {
  RegisterAll();
  callbacks.SetProgress(0.1f, 0.2f, 0.3f, 100, 1000);
  callbacks.SetProgress(0.25f, 0.5f, 0.75f, 200, 1000);
  callbacks.SetProgress(1.7f, -0.2f, 0.5f, 300, 1000);
  EXPECT_EQ(Deliver(), (Calls{"Process 100 0 50 300 1000"}));
  callbacks.SetProgress(1.0f, 0.0f, 0.5f, 300, 1000);  // the values already delivered
  EXPECT_EQ(Deliver(), Calls{});

  callbacks.SetAudioDecoderProgress(0.25f, u"a.wav", 0);
  callbacks.SetAudioDecoderProgress(0.5f, u"a.wav", 0);
  callbacks.SetVideoScannerProgress(0.5f, u"v.mpg");
  EXPECT_EQ(Deliver(), (Calls{"AudioDecoder 50 a.wav 0", "VideoScanner 50 v.mpg"}));
  EXPECT_EQ(Deliver(), Calls{});
}

TEST_F(Dispatcher, ProgressWithoutAFunctionIsNotStored) {
  callbacks.SetProgress(0.5f, 0.5f, 0.5f, 1, 2);
  callbacks.SetVideoScannerProgress(0.5f, u"v.mpg");
  RegisterAll();
  EXPECT_EQ(Deliver(), Calls{});
  callbacks.SetProgress(0.5f, 0.5f, 0.5f, 1, 2);
  EXPECT_EQ(Deliver(), (Calls{"Process 50 50 50 1 2"}));
}

TEST_F(Dispatcher, SmallVideoScannerStepsOfTheSameFileAreNotReported) {
  RegisterAll();
  callbacks.SetVideoScannerProgress(0.5f, u"v.mpg");
  Deliver();
  callbacks.SetVideoScannerProgress(0.505f, u"v.mpg");
  EXPECT_EQ(Deliver(), Calls{});
  callbacks.SetVideoScannerProgress(0.5f, u"w.mpg");
  EXPECT_EQ(Deliver(), (Calls{"VideoScanner 50 w.mpg"}));
  callbacks.SetVideoScannerProgress(0.52f, u"w.mpg");
  EXPECT_EQ(Deliver(), (Calls{"VideoScanner 52 w.mpg"}));
}

TEST_F(Dispatcher, EventsArriveInOrderAfterTheProgressStoredBeforeThem) {
  RegisterAll();
  callbacks.PostStartVerify();
  callbacks.SetProgress(0.5f, 0, 0, 1, 2);
  callbacks.PostVerifyFile(u"a.txt");
  callbacks.PostVerifySector(5, 10, true);
  callbacks.PostVerifyError(u"b.txt", u"differs");
  callbacks.PostVerifyDone(1);
  callbacks.PostBurnFile(u"c.txt");
  callbacks.PostFinalize();
  callbacks.PostInfoText(u"note", 2);
  callbacks.PostEraseDone(u"");
  callbacks.PostBurnDone(u"");
  callbacks.PostBurnDone(u"failed");
  callbacks.PostJobDone();
  EXPECT_EQ(Deliver(), (Calls{"Process 50 0 0 1 2", "StartVerify", "VerifyFile a.txt",
                              "VerifySector 5 10 1", "VerifyError b.txt differs", "VerifyDone 1",
                              "BurnFile c.txt", "Finalize", "InfoText note 2", "EraseDone (null)",
                              "BurnDone (null)", "BurnDone failed", "JobDone"}));
  EXPECT_EQ(Deliver(), Calls{});
}

TEST_F(Dispatcher, EveryEventIsLoggedWhetherOrNotItsCallbackIsRegistered) {
  struct Case {
    std::function<void(CallBacks&)> post;
    LogLines lines;
  };
  const Case cases[] = {
      {[](CallBacks& c) { c.PostBurnDone(u""); }, {"T Burn done"}},
      {[](CallBacks& c) { c.PostBurnDone(u"bad"); }, {"T Burn done with errors: bad"}},
      {[](CallBacks& c) { c.PostEraseDone(u""); }, {"T EraseDone"}},
      {[](CallBacks& c) { c.PostEraseDone(u"bad"); }, {"T EraseDone", "\tDeletion error : bad"}},
      {[](CallBacks& c) { c.PostBurnFile(u"a.iso"); }, {"T Burning a.iso"}},
      {[](CallBacks& c) { c.PostFinalize(); }, {"T Finalize"}},
      {[](CallBacks& c) { c.PostJobDone(); }, {"T Burning job is done"}},
      {[](CallBacks& c) { c.PostStartVerify(); }, {"T Verification Started"}},
      {[](CallBacks& c) { c.PostVerifyFile(u"a"); }, {"T VerifyFile : a"}},
      {[](CallBacks& c) { c.PostVerifyError(u"a", u"e"); },
       {"T VerifyFileError : a", "\tError : e"}},
      {[](CallBacks& c) { c.PostVerifyDone(3); }, {"T VerifyDone", "\tErrors : 3"}},
      {[](CallBacks& c) { c.PostVerifySector(1, 2, false); }, {}},
      {[](CallBacks& c) { c.PostInfoText(u"100%d %ls", 0); }, {"T 100%d %ls"}},
  };
  for (bool registered : {false, true}) {
    if (registered) RegisterAll();
    for (const Case& c : cases) {
      log.Clear();
      c.post(callbacks);
      const auto calls = Deliver();
      EXPECT_EQ(calls.size(), registered ? 1u : 0u);
      EXPECT_EQ(Lines(log), c.lines) << (c.lines.empty() ? "" : c.lines[0]);
    }
  }
}

TEST_F(Dispatcher, VideoScanDoneCarriesTheTextOfItsCodeAndTheFormat) {
  RegisterAll();
  callbacks.PostVideoScanDone(u"v.mpg", VX_OK, MakeFormat(true, 720, 576, 8000, 25));
  EXPECT_EQ(Deliver(), (Calls{"VideoScanDone v.mpg No error occured 0 720"}));
  EXPECT_EQ(Lines(log),
            (LogLines{"T VideoScanDone", "\tFilename : v.mpg", "\tVideo width : 720",
                      "\tVideo height : 576", "\tBitrate : 8000", "\tFrame rate : 25.000000"}));
  log.Clear();
  callbacks.PostVideoScanDone(u"v.mpg", VX_GENERAL_ERROR, MakeFormat(false, 1, 2, 3, 4));
  EXPECT_EQ(Deliver(), (Calls{"VideoScanDone v.mpg A general error occured. 4 1"}));
  EXPECT_EQ(Lines(log), (LogLines{"T VideoScanDone", "\tFilename : v.mpg",
                                  "\tError : A general error occured."}));
}

TEST_F(Dispatcher, ProgressIsLoggedAsTheLevelsSay) {
  RegisterAll();
  callbacks.SetAudioDecoderProgress(0.5f, u"a.wav", 0);
  callbacks.SetVideoScannerProgress(0.25f, u"v.mpg");
  callbacks.SetProgress(0.5f, 0.25f, 1, 10, 20);
  Deliver();  // Process logs at level 0: not seen at the default level
  EXPECT_EQ(Lines(log), (LogLines{"T AudioDecoder", "\tDecoding progress : 0.500000",
                                  "\tFile name : a.wav", "\tFile type : 0", "T Video scanner",
                                  "\tScanning progress : 0.250000", "\tFilename : v.mpg"}));
  log.Clear();
  log.SetLevel(0);
  callbacks.SetProgress(0.75f, 0.25f, 1, 15, 20);
  Deliver();
  EXPECT_EQ(Lines(log), (LogLines{"T Process", "\tProgress : 0.750000", "\tBuffer usage : 0.250000",
                                  "\tCache usage : 1.000000", "\tBytes written : 15.000000",
                                  "\tBytes still to be written : 20.000000"}));
}

TEST_F(Dispatcher, ImmediateCallbacksRunAtOnceAndLog) {
  callbacks.Set<&Slots::addFile>(
      +[](const vx_char* path, const vx_char* joliet, const vx_char* iso, const vx_char* udf,
          double time, double size, void* user) {
        Recorder::Of(user).Add("AddFile " + U8(path) + " " + U8(joliet) + " " + U8(iso) + " " +
                               U8(udf) + " " + Number(time) + " " + Number(size));
      },
      &recorder);
  callbacks.Set<&Slots::createDir>(
      +[](const vx_char* name, const vx_char* joliet, const vx_char* iso, const vx_char* udf,
          void* user) {
        Recorder::Of(user).Add("CreateDir " + U8(name) + " " + U8(joliet) + " " + U8(iso) + " " +
                               U8(udf));
      },
      &recorder);
  callbacks.Set<&Slots::removeFile>(
      +[](const vx_char* path, const vx_char* destination, const vx_char* file, void* user) {
        Recorder::Of(user).Add("RemoveFile " + U8(path) + " " + U8(destination) + " " + U8(file));
      },
      &recorder);
  callbacks.Set<&Slots::audioDecodeDone>(
      +[](const vx_char* file, const vx_char* error, int32_t code, void* user) {
        Recorder::Of(user).Add("AudioDecodeDone " + U8(file) + " " + U8(error) + " " +
                               std::to_string(code));
      },
      &recorder);

  callbacks.OnAddFile(u"\\d\\a.txt", u"a.txt", u"A.TXT", u"a.txt", 1'700'000'000, 5'000'000'000);
  callbacks.OnCreateDir(u"\\d", u"d", u"D", u"d-udf");
  callbacks.OnRemoveFile(u"\\d\\a.txt", u"\\d", u"a.txt");
  callbacks.OnAudioDecodeDone(u"a.mp3", true);
  callbacks.OnAudioDecodeDone(u"b.mp3", false);
  EXPECT_EQ(recorder.calls, (Calls{"AddFile \\d\\a.txt a.txt A.TXT a.txt 1700000000 5000000000",
                                   "CreateDir \\d d D d-udf", "RemoveFile \\d\\a.txt \\d a.txt",
                                   "AudioDecodeDone a.mp3 No error occured 0",
                                   "AudioDecodeDone b.mp3 A general error occured. 4"}));
  EXPECT_EQ(Lines(log),
            (LogLines{"T AddFile : \\d\\a.txt", "T Create directory", "\tFull name : \\d",
                      "\tUDF name : d-udf", "T Remove file : \\d\\a.txt", "T AudioDecodeDone",
                      "\tFilename : a.mp3", "T AudioDecodeDone", "\tFilename : b.mp3",
                      "\tError string : A general error occured."}));
  recorder.calls.clear();
  EXPECT_EQ(Deliver(), Calls{});  // nothing was queued
}

TEST_F(Dispatcher, CompareFilesForArrangementAnswersFalseWithoutAFunction) {
  TFileEntryData first{}, second{};
  first.UserParam = 1;
  second.UserParam = 2;
  EXPECT_FALSE(callbacks.CompareFilesForArrangement(first, second));
  callbacks.Set<&Slots::compareFilesForArrangement>(
      +[](const TFileEntryData* a, const TFileEntryData* b, void* user) -> uint8_t {
        Recorder::Of(user).Add("Compare");
        return a->UserParam < b->UserParam ? 7 : 0;
      },
      &recorder);
  EXPECT_TRUE(callbacks.CompareFilesForArrangement(first, second));
  EXPECT_FALSE(callbacks.CompareFilesForArrangement(second, first));
  EXPECT_EQ(recorder.calls.size(), 2u);
}

TEST_F(Dispatcher, ResetRemovesEveryRegistrationAndTheLanguage) {
  RegisterAll();
  int user = 0;
  callbacks.Set<&Slots::rawData>(
      +[](int32_t, uint8_t*, int32_t, int32_t*, void*) -> VxResult { return VX_OK; }, &user);
  EXPECT_EQ(callbacks.Get<&Slots::rawData>().userData, &user);
  callbacks.Texts().SetGetTextEventCallback(
      +[](int32_t, vx_char*, int32_t*, void*) -> VxResult { return VX_GENERAL_ERROR; }, nullptr);
  int32_t length = 0;
  EXPECT_EQ(callbacks.Texts().GetText(VX_OK, nullptr, &length), VX_GENERAL_ERROR);

  callbacks.ResetCallbacks();
  EXPECT_EQ(callbacks.Get<&Slots::rawData>().function, nullptr);
  EXPECT_EQ(callbacks.Get<&Slots::rawData>().userData, nullptr);
  EXPECT_EQ(callbacks.Texts().GetText(VX_OK), u"No error occured");
  KWideString name, path;
  callbacks.Texts().GetLanguage(name, path);
  EXPECT_TRUE(name.IsEmpty() && path.IsEmpty());
  callbacks.PostJobDone();
  callbacks.SetProgress(0.5f, 0, 0, 0, 0);
  EXPECT_EQ(Deliver(), Calls{});
}

TEST_F(Dispatcher, DebugMessagesAreLoggedLiterally) {
  LogDebugMessage(u"dropped", 51, callbacks);
  LogDebugMessage(u"100%d", 1, callbacks);
  log.SetLevel(0);
  LogDebugMessage(u"50%s", 50, callbacks);
  EXPECT_EQ(Lines(log), (LogLines{"T 100%d", "T DebugMsg:", "Msg=50%s", "Type=50", "T 50%s"}));
}

}  // namespace
