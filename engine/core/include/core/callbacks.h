#pragma once
// CallBacks: how the engine reports to its caller. The caller registers one function and one
// user-data pointer per kind of event. Events that arise on job threads are queued and
// delivered in order by one callback thread; the three progress kinds are coalesced, so that
// the caller sees at most one call of each kind per delivery pass. A few callbacks are called
// at once on the thread that raises them, because the engine needs the answer or because the
// event happens inside the caller's own export call.
//
// No lock of the engine or of the dispatcher is held while a callback runs: a pass takes the
// queued events and a snapshot of the progress under a short lock, releases it, and only then
// calls out. A callback may therefore call any export (DeInitialize aside), post events, and
// take as long as it likes without stalling the thread that raised the event.
#include <array>
#include <cstdint>
#include <deque>
#include <mutex>
#include <variant>

#include "core/file_tree.h"
#include "core/language_manager.h"
#include "core/logger.h"
#include "core/threads.h"
#include "core/wide_string.h"
#include "vxdata.h"

// The registered function of one callback kind and the user data that goes with it.
template <typename Function>
struct KCallback {
  Function function = nullptr;
  void* userData = nullptr;
};

class CallBacks final : private KThread, public FileSys::ITreeEvents {
 public:
  // Every registration. A pair is always stored and read whole, so a delivery never joins
  // one registration's function to another's user data.
  struct Registrations {
    KCallback<VxInfoTextEventCallback> infoText;
    KCallback<VxEraseDoneEventCallback> eraseDone;
    KCallback<VxFinalizeEventCallback> finalize;
    KCallback<VxBurnDoneEventCallback> burnDone;
    KCallback<VxAddFileEventCallback> addFile;
    KCallback<VxCreateDirEventCallback> createDir;
    KCallback<VxRemoveFileEventCallback> removeFile;
    KCallback<VxProcessEventCallback> process;
    KCallback<VxAudioDecoderEventCallback> audioDecoder;
    KCallback<VxAudioDecodeDoneEventCallback> audioDecodeDone;
    KCallback<VxVideoScannerEventCallback> videoScanner;
    KCallback<VxVideoScanDoneEventCallback> videoScanDone;
    KCallback<VxStartVerifyEventCallback> startVerify;
    KCallback<VxVerifySectorEventCallback> verifySector;
    KCallback<VxVerifyFileEventCallback> verifyFile;
    KCallback<VxVerifyErrorEventCallback> verifyError;
    KCallback<VxVerifyDoneEventCallback> verifyDone;
    KCallback<VxJobDoneEventCallback> jobDone;
    KCallback<VxBurnFileEventCallback> burnFile;
    KCallback<VxRAWDataEventCallback> rawData;
    KCallback<VxCompareFilesForArrangementEventCallback> compareFilesForArrangement;
  };

  // The video analyser's format record, passed through unread but for its first fields.
  using VideoFormat = std::array<uint8_t, VX_VIDEO_FORMAT_SIZE>;

  // How often the callback thread delivers progress.
  static constexpr platform::Duration kPassInterval = std::chrono::milliseconds(50);

  explicit CallBacks(ILogger& logger);
  ~CallBacks() override;

  ILogger& GetLogger() { return logger_; }
  LanguageManager& Texts() { return texts_; }

  // Starts the callback thread; false when it could not be made.
  bool Start();
  // Stops and joins the callback thread. Events still queued are dropped undelivered.
  void Stop();
  // The caller runs on the callback thread.
  bool IsDeliveryThread() const { return IsCurrent(); }

  // ---- Registration (any thread; never waits for a delivery).
  template <auto Slot, typename Function>
  void Set(Function function, void* userData) {
    std::lock_guard guard(registrationsLock_);
    registrations_.*Slot = {function, userData};
  }
  template <auto Slot>
  auto Get() const {
    std::lock_guard guard(registrationsLock_);
    return registrations_.*Slot;
  }
  // Removes every registration, the GetText callback among them, and switches the language
  // file off.
  void ResetCallbacks();

  // ---- Queued events, delivered in order by the callback thread. An empty error text means
  // success and reaches the caller as a null pointer. BurnFile, VerifyFile and VerifySector
  // wait for the next pass (at most kPassInterval) or for a later event; the others wake the
  // thread at once.
  void PostInfoText(const KWideString& text, int32_t level);
  void PostBurnDone(const KWideString& errorText);
  void PostEraseDone(const KWideString& errorText);
  void PostBurnFile(const KWideString& fileName);
  void PostFinalize();
  void PostJobDone();
  void PostStartVerify();
  void PostVerifyFile(const KWideString& fileName);
  void PostVerifyError(const KWideString& fileName, const KWideString& errorText);
  void PostVerifyDone(int32_t errorCount);
  void PostVerifySector(double sector, double allSectors, bool good);
  void PostVideoScanDone(const KWideString& fileName, int32_t errorCode, const VideoFormat& format);

  // ---- Progress, coalesced: a pass delivers the last values stored since the pass before.
  // Nothing is stored while the kind has no registered function.
  // Fractions 0 to 1 (clamped); delivered as percentages.
  void SetProgress(float percent, float deviceBuffer, float cache, double bytesWritten,
                   double imageSize);
  // A fraction 0 to 1; delivered times 100. Logged whether or not a function is registered.
  void SetAudioDecoderProgress(float fraction, const KWideString& fileName, int32_t fileType);
  // A fraction 0 to 1; a change below 0.01 for the same file is not reported.
  void SetVideoScannerProgress(float fraction, const KWideString& fileName);

  // ---- Called at once, on the calling thread.
  void OnAudioDecodeDone(const KWideString& fileName, bool success);
  // The compilation's changes (FileSys::ITreeEvents); `time` in seconds since 1970 UTC,
  // `size` in bytes.
  void OnAddFile(const KWideString& fullPath, const KWideString& jolietName,
                 const KWideString& isoName, const KWideString& udfName, int64_t time,
                 int64_t size) override;
  void OnCreateDir(const KWideString& fullName, const KWideString& jolietName,
                   const KWideString& isoName, const KWideString& udfName) override;
  void OnRemoveFile(const KWideString& fullPath, const KWideString& destinationPath,
                    const KWideString& file) override;
  // Whether `first` goes before `second`; false when no function is registered.
  bool CompareFilesForArrangement(const TFileEntryData& first, const TFileEntryData& second);

  // One delivery pass: the pending progress, then the queued events in the order they were
  // posted. A dispatcher that was not started may be driven by hand this way.
  void DeliverPass() { Pass(true); }

 private:
  // The callback thread runs a pass as soon as an event that wakes it is queued, so that a
  // job's end is not held back, but hands over progress at most once every kPassInterval: the
  // pending progress waits for its time unless the pass carries a job's end, which must come after
  // the last values stored before it.
  void Pass(bool withProgress);
  struct InfoText {
    KWideString text;
    int32_t level;
  };
  struct BurnDone {
    KWideString errorText;
  };
  struct EraseDone {
    KWideString errorText;
  };
  struct BurnFile {
    KWideString fileName;
  };
  struct Finalize {};
  struct JobDone {};
  struct StartVerify {};
  struct VerifyFile {
    KWideString fileName;
  };
  struct VerifyError {
    KWideString fileName;
    KWideString errorText;
  };
  struct VerifyDone {
    int32_t errorCount;
  };
  struct VerifySector {
    double sector;
    double allSectors;
    uint8_t good;
  };
  struct VideoScanDone {
    KWideString fileName;
    int32_t errorCode;
    VideoFormat format;
  };
  using Event =
      std::variant<InfoText, BurnDone, EraseDone, BurnFile, Finalize, JobDone, StartVerify,
                   VerifyFile, VerifyError, VerifyDone, VerifySector, VideoScanDone>;

  struct ProcessValues {
    float percent = 0, deviceBuffer = 0, cache = 0;
    double bytesWritten = 0, imageSize = 0;
    bool operator==(const ProcessValues&) const = default;
  };
  struct AudioDecoderValues {
    float percent = 0;
    KWideString fileName;
    int32_t fileType = 0;
  };
  struct VideoScannerValues {
    float percent = 0;
    KWideString fileName;
  };
  enum Pending : uint32_t { kProcess = 1, kAudioDecoder = 2, kVideoScanner = 4 };

  void Run() override;
  void Post(Event event);

  void Deliver(const ProcessValues& values);
  void Deliver(const AudioDecoderValues& values);
  void Deliver(const VideoScannerValues& values);
  void Deliver(const InfoText& event);
  void Deliver(const BurnDone& event);
  void Deliver(const EraseDone& event);
  void Deliver(const BurnFile& event);
  void Deliver(const Finalize& event);
  void Deliver(const JobDone& event);
  void Deliver(const StartVerify& event);
  void Deliver(const VerifyFile& event);
  void Deliver(const VerifyError& event);
  void Deliver(const VerifyDone& event);
  void Deliver(const VerifySector& event);
  void Deliver(const VideoScanDone& event);

  ILogger& logger_;
  LanguageManager texts_;

  // Guards only the pairs; never held while calling out.
  mutable std::mutex registrationsLock_;
  Registrations registrations_;

  // The dispatcher's lock: the queue and the progress values. Held only to store or take
  // them, never while a callback or the log runs.
  std::mutex lock_;
  std::deque<Event> queue_;
  // A wake-up was asked for since the thread last took the queue.
  bool wakeRequested_ = false;
  uint32_t pending_ = 0;
  ProcessValues process_;
  AudioDecoderValues audioDecoder_;
  VideoScannerValues videoScanner_;
};

// A debug message of engine code: types above 50 are dropped; others are logged at level 0 with
// their type, and their text once more as an ordinary line. The text is never a format.
void LogDebugMessage(const KWideString& text, uint8_t type, CallBacks& callbacks);
