/*
 * Carries events and progress values from the threads that do the work to the functions a caller
 * has registered, and writes them to the log. Post queues events in order, while the Set methods
 * keep just the latest values and mark them in pending_; both work under lock_. Run sleeps until a
 * wake-up or the progress interval, and Pass then takes what is waiting and hands it to the
 * Deliver overloads with lock_ released. The On methods and CompareFilesForArrangement skip the
 * queue and call the registered function on the calling thread. Events still queued at Stop are
 * dropped.
 */
#include "core/callbacks.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace {

// The smallest change of the scanner's 0 to 1 value that is stored for the same file.
constexpr double kVideoScannerStep = 0.01;
// The highest type LogDebugMessage still logs: 50 passes, 51 is dropped.
constexpr uint8_t kLastDebugType = 50;

// Where an empty error text means success, the caller gets a null pointer.
const vx_char* TextOrNull(const KWideString& text) {
  return text.IsEmpty() ? nullptr : text.GetWide();
}

// A little-endian field of the video format record.
template <typename T>
T FormatField(const CallBacks::VideoFormat& format, size_t offset) {
  // Copied byte by byte because the fields are packed: offsets such as 1, 5 and 13 are not aligned
  // for a uint32_t or a double, so reading through a cast pointer would be undefined. The bytes
  // are taken in host order.
  T value;
  std::memcpy(&value, format.data() + offset, sizeof value);
  return value;
}

// The fields of the video format record that the log shows.
enum VideoFormatOffset : size_t {
  // Byte offsets without padding: one flag byte, three 4-byte numbers at 1, 5 and 9, then an
  // 8-byte double at 13 that ends before offset 21.
  kUseable = 0,
  kWidth = 1,
  kHeight = 5,
  kBitRate = 9,
  kFramesPerSecond = 13,
};

}  // namespace

CallBacks::CallBacks(ILogger& logger) : logger_(logger) {}

// Run and the Deliver overloads use this class's members, so the thread has to be joined before
// they are destroyed.
CallBacks::~CallBacks() { Stop(); }

// Starts with the default attributes, that is at normal priority.
bool CallBacks::Start() { return KThread::Start(); }

// The thread is joined before the queue is cleared, so a pass under way finishes its deliveries
// first. Called from inside a callback, the join does nothing, and the events that pass has
// already taken still go out.
void CallBacks::Stop() {
  KThread::Stop();
  std::lock_guard guard(lock_);
  queue_.clear();
  // Left at true, this would keep every Post after a new Start from waking the thread, and its
  // events would wait for the progress interval.
  wakeRequested_ = false;
  pending_ = 0;
}

// Deliveries work on their own copy of a registration, so one that has already fetched its copy
// may still call the old function after this returns.
void CallBacks::ResetCallbacks() {
  {
    std::lock_guard guard(registrationsLock_);
    registrations_ = Registrations{};
  }
  texts_.Reset();
}

// ---- The callback thread ----------------------------------------------------------------

void CallBacks::Run() {
  // nextProgress moves only when progress is due. A wake-up for an event leaves it alone, so a
  // steady stream of events cannot put progress off.
  auto& clock = platform::GetClock();
  platform::TimePoint nextProgress = clock.Now() + kPassInterval;
  while (!IsStopRequested()) {
    // Queued events wake the thread at once; progress waits for the interval.
    WaitForWake(nextProgress);
    // RequestStop also ends the wait; without this second test one more pass would run after the
    // stop request.
    if (IsStopRequested()) break;
    const platform::TimePoint now = clock.Now();
    const bool progressDue = now >= nextProgress;
    // Counted from now, not from the missed deadline: after a callback that blocked for several
    // intervals, one progress pass follows instead of a burst to catch up.
    if (progressDue) nextProgress = now + kPassInterval;
    Pass(progressDue);
  }
}

// Moves the work out under lock_ and delivers it after the lock is released, so a callback may
// itself post events or set progress without deadlock, and a slow callback does not hold up the
// working threads.
void CallBacks::Pass(bool withProgress) {
  uint32_t pending = 0;
  ProcessValues process;
  AudioDecoderValues audioDecoder;
  VideoScannerValues videoScanner;
  std::deque<Event> events;
  {
    std::lock_guard guard(lock_);
    events.swap(queue_);
    // Cleared under the same lock that empties the queue: an event posted from here on finds the
    // flag false and asks for a wake-up of its own.
    wakeRequested_ = false;
    // The end of a burn, an erase or a job pulls progress along before the interval is over. With
    // SetProgress(1.0, ...) followed by PostBurnDone, the caller sees 100 percent first and the
    // end second.
    withProgress = withProgress || std::any_of(events.begin(), events.end(), [](const Event& e) {
                     return std::holds_alternative<BurnDone>(e) ||
                            std::holds_alternative<EraseDone>(e) ||
                            std::holds_alternative<JobDone>(e);
                   });
    // Without progress in this pass the marks stay set, and the values wait for a later pass.
    // Values set several times in between are overwritten, so only the last ones go out.
    if (withProgress) pending = std::exchange(pending_, 0);
    if (pending & kProcess) process = process_;
    if (pending & kAudioDecoder) audioDecoder = audioDecoder_;
    if (pending & kVideoScanner) videoScanner = videoScanner_;
  }
  // Progress that goes out goes first: values stored before an event was posted reach the
  // caller before it.
  if (pending & kProcess) Deliver(process);
  if (pending & kAudioDecoder) Deliver(audioDecoder);
  if (pending & kVideoScanner) Deliver(videoScanner);
  for (const Event& event : events) {
    std::visit([this](const auto& e) { Deliver(e); }, event);
  }
}

// Queues one event and wakes the thread at most once per pass. For example, BurnFile, InfoText,
// InfoText: the first waits, the second wakes the thread, the third finds wakeRequested_ set, and
// all three go out in that order if the pass has not begun.
void CallBacks::Post(Event event) {
  // A job raises one of these for every file or sector: they wait for the next pass, or go
  // with an event that wakes the thread, in their order all the same. Waking the thread for
  // each would cost the job's threads more than the work they report.
  const bool routine = std::holds_alternative<BurnFile>(event) ||
                       std::holds_alternative<VerifyFile>(event) ||
                       std::holds_alternative<VerifySector>(event);
  bool wake = false;
  {
    std::lock_guard guard(lock_);
    queue_.push_back(std::move(event));
    wake = !routine && !wakeRequested_;
    if (wake) wakeRequested_ = true;
  }
  // Events that join the queue after a wake-up go out with the pass it brings: the thread
  // takes the queue only after its wake-up, so none is left behind.
  if (wake) Wake();
}

// ---- Queued events ----------------------------------------------------------------------

void CallBacks::PostInfoText(const KWideString& text, int32_t level) {
  Post(InfoText{text, level});
}
void CallBacks::PostBurnDone(const KWideString& errorText) { Post(BurnDone{errorText}); }
void CallBacks::PostEraseDone(const KWideString& errorText) { Post(EraseDone{errorText}); }
void CallBacks::PostBurnFile(const KWideString& fileName) { Post(BurnFile{fileName}); }
void CallBacks::PostFinalize() { Post(Finalize{}); }
void CallBacks::PostJobDone() { Post(JobDone{}); }
void CallBacks::PostStartVerify() { Post(StartVerify{}); }
void CallBacks::PostVerifyFile(const KWideString& fileName) { Post(VerifyFile{fileName}); }
void CallBacks::PostVerifyError(const KWideString& fileName, const KWideString& errorText) {
  Post(VerifyError{fileName, errorText});
}
void CallBacks::PostVerifyDone(int32_t errorCount) { Post(VerifyDone{errorCount}); }
void CallBacks::PostVerifySector(double sector, double allSectors, bool good) {
  // The flag travels as a byte, 1 for good and 0 for bad, and reaches the callback in that form.
  Post(VerifySector{sector, allSectors, static_cast<uint8_t>(good ? 1 : 0)});
}
void CallBacks::PostVideoScanDone(const KWideString& fileName, int32_t errorCode,
                                  const VideoFormat& format) {
  Post(VideoScanDone{fileName, errorCode, format});
}

// As in the other overloads, the registration is looked up at delivery, not when the event was
// posted, and the log line is written even when no function is registered.
void CallBacks::Deliver(const InfoText& event) {
  const auto callback = Get<&Registrations::infoText>();
  if (callback.function) callback.function(event.text.GetWide(), event.level, callback.userData);
  logger_.Line(event.text);
}

void CallBacks::Deliver(const BurnDone& event) {
  const auto callback = Get<&Registrations::burnDone>();
  // A null text tells the caller that the burn succeeded; a text is the error.
  if (callback.function) callback.function(TextOrNull(event.errorText), callback.userData);
  if (event.errorText.IsEmpty()) {
    logger_.Line(u"Burn done");
  } else {
    logger_.Line(u"Burn done with errors: " + event.errorText);
  }
}

void CallBacks::Deliver(const EraseDone& event) {
  const auto callback = Get<&Registrations::eraseDone>();
  if (callback.function) callback.function(TextOrNull(event.errorText), callback.userData);
  KLogBlock block(logger_, u"EraseDone");
  if (!event.errorText.IsEmpty()) logger_.Line(u"Deletion error : " + event.errorText);
}

void CallBacks::Deliver(const BurnFile& event) {
  const auto callback = Get<&Registrations::burnFile>();
  if (callback.function) callback.function(event.fileName.GetWide(), callback.userData);
  logger_.Line(1, u"Burning ", event.fileName);
}

void CallBacks::Deliver(const Finalize&) {
  const auto callback = Get<&Registrations::finalize>();
  if (callback.function) callback.function(callback.userData);
  logger_.Line(u"Finalize");
}

void CallBacks::Deliver(const JobDone&) {
  const auto callback = Get<&Registrations::jobDone>();
  if (callback.function) callback.function(callback.userData);
  logger_.Line(u"Burning job is done");
}

void CallBacks::Deliver(const StartVerify&) {
  const auto callback = Get<&Registrations::startVerify>();
  if (callback.function) callback.function(callback.userData);
  logger_.Line(u"Verification Started");
}

void CallBacks::Deliver(const VerifyFile& event) {
  const auto callback = Get<&Registrations::verifyFile>();
  if (callback.function) callback.function(event.fileName.GetWide(), callback.userData);
  logger_.Line(u"VerifyFile : " + event.fileName);
}

void CallBacks::Deliver(const VerifyError& event) {
  const auto callback = Get<&Registrations::verifyError>();
  if (callback.function) {
    callback.function(event.fileName.GetWide(), event.errorText.GetWide(), callback.userData);
  }
  KLogBlock block(logger_, u"VerifyFileError : " + event.fileName);
  logger_.NameValue(u"Error", event.errorText);
}

void CallBacks::Deliver(const VerifyDone& event) {
  const auto callback = Get<&Registrations::verifyDone>();
  if (callback.function) callback.function(event.errorCount, callback.userData);
  KLogBlock block(logger_, u"VerifyDone");
  logger_.NameValue(u"Errors", event.errorCount);
}

// Goes to the callback only; no log line is written for a sector.
void CallBacks::Deliver(const VerifySector& event) {
  const auto callback = Get<&Registrations::verifySector>();
  if (callback.function) {
    callback.function(event.sector, event.allSectors, event.good, callback.userData);
  }
}

void CallBacks::Deliver(const VideoScanDone& event) {
  // The text is looked up at delivery, on the callback thread. Unlike the burn and erase events,
  // success hands over the text for VX_OK and not a null pointer, so callers tell the outcome by
  // the code.
  const KWideString errorText = texts_.GetText(event.errorCode);
  const auto callback = Get<&Registrations::videoScanDone>();
  if (callback.function) {
    // The caller gets a copy: the event's record is not theirs to change.
    const VideoFormat format = event.format;
    callback.function(event.fileName.GetWide(), errorText.GetWide(), event.errorCode, format.data(),
                      callback.userData);
  }
  KLogBlock block(logger_, u"VideoScanDone");
  logger_.NameValue(u"Filename", event.fileName);
  if (event.errorCode != VX_OK) logger_.NameValue(u"Error", errorText);
  // The other fields are logged only when the record's first byte is not zero. The log reads
  // event.format, so whatever the callback did to its copy does not show here.
  if (event.format[kUseable] != 0) {
    logger_.NameValue(u"Video width",
                      static_cast<int32_t>(FormatField<uint32_t>(event.format, kWidth)));
    logger_.NameValue(u"Video height",
                      static_cast<int32_t>(FormatField<uint32_t>(event.format, kHeight)));
    logger_.NameValue(u"Bitrate",
                      static_cast<int32_t>(FormatField<uint32_t>(event.format, kBitRate)));
    logger_.NameValue(u"Frame rate", FormatField<double>(event.format, kFramesPerSecond));
  }
}

// ---- Progress ---------------------------------------------------------------------------

void CallBacks::SetProgress(float percent, float deviceBuffer, float cache, double bytesWritten,
                            double imageSize) {
  // Without a registered function nothing is stored, so one registered later gets only values set
  // after that. The lookup comes before lock_ is taken, which keeps the two from nesting.
  if (!Get<&Registrations::process>().function) return;
  // The first three values are fractions, held to 0 to 1 and multiplied by 100 at delivery: 0.42
  // arrives as 42, and 1.2 as 100.
  const ProcessValues values{std::clamp(percent, 0.0f, 1.0f), std::clamp(deviceBuffer, 0.0f, 1.0f),
                             std::clamp(cache, 0.0f, 1.0f), bytesWritten, imageSize};
  std::lock_guard guard(lock_);
  // Unchanged values set no mark, so a stalled job does not repeat the same progress at each
  // interval.
  if (values == process_) return;
  process_ = values;
  pending_ |= kProcess;
}

void CallBacks::SetAudioDecoderProgress(float fraction, const KWideString& fileName,
                                        int32_t fileType) {
  const bool registered = Get<&Registrations::audioDecoder>().function != nullptr;
  AudioDecoderValues stored;
  {
    std::lock_guard guard(lock_);
    if (registered) {
      const float percent = std::clamp(fraction, 0.0f, 100.0f);
      // A new file name or type counts as a change even when the percentage is the same.
      if (percent != audioDecoder_.percent || fileName != audioDecoder_.fileName ||
          fileType != audioDecoder_.fileType) {
        audioDecoder_ = {percent, fileName, fileType};
        pending_ |= kAudioDecoder;
      }
    }
    // Copied under lock_ so that the logging below runs without it, while other threads may
    // already store newer values.
    stored = audioDecoder_;
  }
  KLogBlock block(logger_, u"AudioDecoder");
  logger_.NameValue(u"Decoding progress", static_cast<double>(stored.percent));
  logger_.NameValue(u"File name", stored.fileName);
  logger_.NameValue(u"File type", stored.fileType);
}

void CallBacks::SetVideoScannerProgress(float fraction, const KWideString& fileName) {
  if (!Get<&Registrations::videoScanner>().function) return;
  const float value = std::clamp(fraction, 0.0f, 1.0f);
  {
    std::lock_guard guard(lock_);
    // Compared with the last stored value, not with the last call, so small steps add up: with
    // 0.50 stored, 0.504 and 0.508 are passed over and 0.512 is taken. A different file name is
    // taken at once.
    if (std::fabs(value - videoScanner_.percent) < kVideoScannerStep &&
        fileName == videoScanner_.fileName) {
      return;
    }
    videoScanner_ = {value, fileName};
    pending_ |= kVideoScanner;
  }
  KLogBlock block(logger_, u"Video scanner");
  logger_.NameValue(u"Scanning progress", static_cast<double>(value));
  logger_.NameValue(u"Filename", fileName);
}

void CallBacks::Deliver(const ProcessValues& values) {
  const auto callback = Get<&Registrations::process>();
  // The function may have been unregistered since the values were stored; then they are neither
  // delivered nor logged.
  if (!callback.function) return;
  {
    // The inner scope ends the log block before the callback runs, so nothing the callback logs
    // falls inside it.
    KLogBlock block(logger_, 0, u"Process");
    logger_.NameValue(0, u"Progress", static_cast<double>(values.percent));
    logger_.NameValue(0, u"Buffer usage", static_cast<double>(values.deviceBuffer));
    logger_.NameValue(0, u"Cache usage", static_cast<double>(values.cache));
    logger_.NameValue(0, u"Bytes written", values.bytesWritten);
    logger_.NameValue(0, u"Bytes still to be written", values.imageSize);
  }
  callback.function(values.percent * 100, values.deviceBuffer * 100, values.cache * 100,
                    values.bytesWritten, values.imageSize, callback.userData);
}

void CallBacks::Deliver(const AudioDecoderValues& values) {
  const auto callback = Get<&Registrations::audioDecoder>();
  if (callback.function) {
    callback.function(values.percent * 100, values.fileName.GetWide(), 0, callback.userData);
  }
}

void CallBacks::Deliver(const VideoScannerValues& values) {
  const auto callback = Get<&Registrations::videoScanner>();
  if (callback.function) {
    callback.function(values.percent * 100, values.fileName.GetWide(), callback.userData);
  }
}

// ---- Called at once ---------------------------------------------------------------------

void CallBacks::OnAudioDecodeDone(const KWideString& fileName, bool success) {
  const int32_t code = success ? VX_OK : VX_GENERAL_ERROR;
  const KWideString errorText = texts_.GetText(code);
  const auto callback = Get<&Registrations::audioDecodeDone>();
  if (callback.function) {
    callback.function(fileName.GetWide(), errorText.GetWide(), code, callback.userData);
  }
  KLogBlock block(logger_, u"AudioDecodeDone");
  logger_.NameValue(u"Filename", fileName);
  if (!success) logger_.NameValue(u"Error string", errorText);
}

void CallBacks::OnAddFile(const KWideString& fullPath, const KWideString& jolietName,
                          const KWideString& isoName, const KWideString& udfName, int64_t time,
                          int64_t size) {
  const auto callback = Get<&Registrations::addFile>();
  if (callback.function) {
    // Time and size are passed as doubles, which hold whole numbers exactly up to 2^53.
    callback.function(fullPath.GetWide(), jolietName.GetWide(), isoName.GetWide(),
                      udfName.GetWide(), static_cast<double>(time), static_cast<double>(size),
                      callback.userData);
  }
  logger_.Line(1, u"AddFile : ", fullPath);
}

void CallBacks::OnCreateDir(const KWideString& fullName, const KWideString& jolietName,
                            const KWideString& isoName, const KWideString& udfName) {
  const auto callback = Get<&Registrations::createDir>();
  if (callback.function) {
    callback.function(fullName.GetWide(), jolietName.GetWide(), isoName.GetWide(),
                      udfName.GetWide(), callback.userData);
  }
  KLogBlock block(logger_, u"Create directory");
  logger_.Line(u"Full name : " + fullName);
  logger_.Line(u"UDF name : " + udfName);
}

void CallBacks::OnRemoveFile(const KWideString& fullPath, const KWideString& destinationPath,
                             const KWideString& file) {
  const auto callback = Get<&Registrations::removeFile>();
  if (callback.function) {
    callback.function(fullPath.GetWide(), destinationPath.GetWide(), file.GetWide(),
                      callback.userData);
  }
  logger_.Line(u"Remove file : " + fullPath);
}

// Any nonzero answer of the registered function counts as true; without a function the answer is
// false for every pair.
bool CallBacks::CompareFilesForArrangement(const TFileEntryData& first,
                                           const TFileEntryData& second) {
  const auto callback = Get<&Registrations::compareFilesForArrangement>();
  return callback.function && callback.function(&first, &second, callback.userData) != 0;
}

void LogDebugMessage(const KWideString& text, uint8_t type, CallBacks& callbacks) {
  if (type > kLastDebugType) return;
  ILogger& logger = callbacks.GetLogger();
  // The message is logged twice: here with its type, and below as the bare text.
  logger.Line(0, u"DebugMsg:\r\nMsg=" + text + core::Format(u"\r\nType=%d", type));
  logger.Line(text);
}
