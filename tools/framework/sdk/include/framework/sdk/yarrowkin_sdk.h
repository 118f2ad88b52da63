#pragma once
// TYarrowkinSDK: the component through which a tool drives the engine library. It loads the
// library at run time (beside the program, then through the system's search, never from the
// current folder), binds the exports it calls and initialises the engine. It has no widgets:
// the console burner uses it as the windowed tools do.
//
// Every method that calls the engine checks first that the component is active; otherwise
// LastError becomes 4096 and EYarrowkinSDK is thrown. After an engine call the result is in
// LastError (0 success) and, for a failure, the failing device's name in LastErrorDevice;
// Boolean methods answer true exactly when the code is 0.
//
// Events come from the engine's callback thread and are delivered as queued signals on the
// thread that owns the component; only the arrangement question is asked on the thread that
// called the engine, since the engine waits for its answer.
#include <QObject>
#include <QString>
#include <QStringList>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "framework/sdk/sdk_types.h"

namespace framework::sdk {

struct BoundEngine;

// Misuse of the component: a call while inactive, an index out of bounds, a second active one.
class EYarrowkinSDK : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The component's own result codes; every other code is the engine's.
enum : int {
  kSdkNotInitialized = 4096,
  kSdkLibraryNotFound = 4097,
  kSdkFunctionsMissing = 4098,
};

enum class TInitASPIType { atInternal, atWinASPI, atFrogASPI };

class TYarrowkinSDK : public QObject {
  Q_OBJECT

 public:
  // The engine library's file name as the component loads it by default.
  static constexpr const char* kDefaultLibrary = "libvxdata_x64.so";
  static constexpr int kMaxDevices = 26;
  // The engine's name of the image file read as a disc.
  static constexpr char16_t kImageReaderName[] = u">";

  explicit TYarrowkinSDK(QObject* parent = nullptr);
  ~TYarrowkinSDK() override;

  // Lifetime and results.
  bool Active() const { return engine_ != nullptr; }
  // True loads, binds and initialises the engine; a failure leaves the component inactive
  // with LastError 4097, 4098 or the engine's code and throws nothing, except for a second
  // component of the process ("Only one instance of internal module can be active at a
  // time"). False de-initialises and unloads the engine, and forgets the project type, the
  // read device and the device list, which belonged to that engine. A job still running is
  // aborted first and its end waited for: the engine cannot be taken down under a job.
  void SetActive(bool active);
  int LastError() const { return lastError_; }
  QString LastErrorText() const;
  QString LastErrorDevice() const { return lastErrorDevice_; }

  // Settings taken when the component becomes active.
  void SetDLLName(const QString& fileName) { dllName_ = fileName; }
  QString DLLName() const { return dllName_; }
  void SetInitASPIType(TInitASPIType type) { aspiType_ = type; }
  // Offers the engine's image recorder "#" as device 1, for the tools that write image files.
  void SetImageDevice(bool on) { imageDevice_ = on; }
  // The folder for the engine's temporary and log files; handed over at once while active.
  void SetTempPath(const QString& path);
  QString TempPath() const { return tempPath_; }

  // Devices. Slots are 1-based.
  void SetBurningDevicesOnly(bool on) { burningDevicesOnly_ = on; }
  bool GetDevices();
  int DeviceCount() const { return static_cast<int>(devices_.size()); }
  QString GetDevicesEntry(int index) const;
  void SetBurnDevice(int index);
  int BurnDevice();
  void SetReadDevice(int index);
  int ReadDevice() const { return readDevice_; }
  // Makes the image file `imagePath` the read device, read as a disc: sessions, medium and
  // track queries with selector -2, imports and verifies then read the image. A drive chosen
  // later through SetReadDevice takes its place again. LastError set. An import or verify read
  // from the image, as any other, needs the engine's one burn device: on a machine without a
  // drive that is the image recorder (SetImageDevice).
  bool SetReadImage(const QString& imagePath);
  // From a SetReadImage that succeeded until another read device is chosen.
  bool ReadsImage() const { return readsImage_; }
  // The read speed of the read device in KB/s; -1 asks for the drive's maximum.
  void SetReadSpeed(int speed);
  // The read device's read speed and its highest one, in KB/s (the maximum itself while the
  // maximum is asked for); -1 when the drive cannot tell.
  int ReadSpeed();
  int MaxReadSpeed();
  bool EjectDevice(int index);
  // Closes the tray, for a disc put on it.
  bool CloseDevice(int index);
  bool UnlockDevice(int index);

  // Re-reads what a drive tells of itself (index 1..DeviceCount; 0 all of them, stopping at
  // the first failure). The drive becomes the engine's read device while it is asked, and
  // stays it when the component has no read device of its own.
  bool GetDeviceInfo(int index);
  const TDeviceInfo& DeviceInfo(int index) const;

  // The write speed of the burn device in KB/s (the maximum itself while the maximum is asked
  // for); -1 when the drive cannot tell. Setting -1
  // asks for the drive's maximum; the drive takes the nearest speed it has.
  int BurnSpeed();
  void SetBurnSpeed(int speed);
  // A speed as the medium in the burn device counts it: the whole factor and "x" ("48x");
  // empty when the engine cannot convert it.
  QString SpeedToText(int speed);

  // Medium. selector: -1 the burn device, -2 the read device, n >= 0 the n-th burn device.
  bool GetMediumInformation(int selector);
  const TMediumInfo& MediumInformation() const { return mediumInformation_; }
  // Session 1..; on failure the record is cleared, so that no earlier disc's values are read
  // as this one's.
  bool GetSessionInformation(int selector, int session);
  const TSessionInfo& SessionInformation() const { return sessionInformation_; }
  // Track 1..; on failure the record is cleared as well.
  bool GetTrackInformation(int selector, int track);
  const TTrackInfo& TrackInformation() const { return trackInformation_; }
  // The disc's CD-Text: entry 0 the disc, entry i the i-th track from the disc's first
  // track. False, with no entries, when the disc has none or it cannot be read.
  bool GetCDTextTags(int selector);
  int CDTextTagsCount() const { return static_cast<int>(cdText_.size()); }
  const TCDTextTags& CDTextTags(int index) const;

  // Reading a disc's file tree on the burn device. OpenDiskSession answers the session's
  // handle (session -1: the last one with data), 0 when the disc holds no tree or on failure;
  // each handle is closed once. These calls may run on a worker while the main thread makes
  // no call of the component.
  uint64_t OpenDiskSession(int session, TSessionFileSystems fileSystems = {});
  void CloseDiskSession(uint64_t session);
  // The entries of a folder ("" the root, else "\A\B"); false when it cannot be read.
  bool ReadDirectory(uint64_t session, const QString& path, std::vector<TFileEntry>& entries);
  // The volume's label as its ISO 9660 (else UDF) descriptor gives it; empty when it has none.
  QString VolumeLabel(uint64_t session);
  // Up to `size` bytes of a file from `offset`: the bytes read, 0 at the end, -1 when they
  // could not be read.
  int ReadFileContents(uint64_t session, const QString& name, int64_t offset, char* buffer,
                       int size);

  // The project and its options. Each setter stores its record and, while active, hands it to
  // the engine at once (read the engine's record, overwrite what the component owns, write).
  void SetProjectType(TProjectType type);
  TProjectType ProjectType() const { return projectType_; }
  int SessionToContinue() const { return sessionToContinue_; }
  void SetOptions(const TBurningOptions& options);
  const TBurningOptions& Options() const { return options_; }
  void SetISOInfo(const TISOInfo& info);
  const TISOInfo& ISOInfo() const { return isoInfo_; }
  void SetBootInfo(const TBootInfo& info);
  const TBootInfo& BootInfo() const { return bootInfo_; }
  void SetUDFOptions(const TUDFOptions& options);
  const TUDFOptions& UDFOptions() const { return udfOptions_; }

  bool ClearAll();
  bool AddFile(const QString& sourceFilePath, const QString& destinationPath,
               const QString& fileName, bool videoFile, TSavePath savePath);
  bool AddDir(const QString& sourceDirPath, const QString& destinationPath,
              const QString& fileSpecification, TFileAttributes attributes, bool recursive,
              TSavePath savePath);
  bool CreateDir(const QString& dir, const QString& destinationPath);
  // True when the folder holds only a DVD-Video file set (VIDEO_TS.* and VTS_nn_n.*, no
  // sub-folder); needs no project.
  bool IsValidVideoTSFolder(const QString& path);
  bool SetFileAttr(const QString& filePath, TFileAttributes attributes);
  bool SetFileTimes(const QString& filePath, const QDateTime& creation,
                    const QDateTime& modification, const QDateTime& access);
  bool SetImageFilePath(const QString& path);
  // The file that the sectors of a raw project come from (ptRaw).
  bool SetRawDataFile(const QString& path);
  // Appends one record to the raw project's layout and hands the whole layout to the engine,
  // which refuses one that cannot be written. The layout belongs to the project: a new project
  // type starts an empty one.
  bool AddRawTrack(int number, int index, TRawwriteTrackFormat format,
                   TRawwriteDataTypeFlags dataTypeMask, TRawwriteDataTypeFlags ignoreDataMask,
                   int startAddress, int length, int64_t offset);
  int RawTrackCount() const { return static_cast<int>(rawTracks_.size()); }
  // The records that write an image file as it is stored, from the engine's reading of the
  // image; false with the code, and in `reason` why when the engine says, for one that cannot
  // be read or described.
  bool GetImageRawLayout(const QString& imagePath, std::vector<TRawTrack>& records,
                         QString& reason);
  // Lays the project out for the burn device; synchronous.
  bool Prepare();

  // Jobs: each returns once the engine's job has started; its end comes as OnBurnDone and
  // then OnJobDone. A start that fails leaves the code in LastError and sends no event.
  bool Burn();
  // Burns an image file of 2048-byte sectors to the burn device with the current project's
  // burning options.
  bool BurnISO(const QString& imagePath);
  // Copies the disc in the read device onto the disc in the burn device, reading it with the
  // read error correction of ReadErrorCorrectionParams. verifySectorBuffer: sectors compared
  // at a time, 1 to 27.
  bool CopyDisk(TWriteMethod writeMethod, TReadMode readMode, bool verifyAfterBurn,
                bool ejectAfterBurn, int verifySectorBuffer, bool fullCapacity);
  // The image formats (kImageFormat* bits) the disc in the drive of `index` (1..DeviceCount)
  // can be read into; 0 when none, with the engine's code in LastError.
  int GetPossibleImageFormats(int index);
  bool Abort();
  // Reads audio track `trackNumber` of the read device and encodes it into `savePath`. Rates
  // are kbit/s; quality is the encoder's own (FLAC: its compression level).
  bool GrabAudioTrack(int trackNumber, int bitRate, int minBitRate, int maxBitRate, int quality,
                      const QString& savePath, TBitrateType bitrateType, TEncoderType encoderType,
                      TTagExtraction tagExtraction);
  // Saves track `trackNumber` of a device (selector -1 the burn device, -2 the read device, n
  // the n-th burn device) into `fileName`.
  bool SaveTrackToFile(int selector, int trackNumber, const QString& fileName, TFileFormat format);
  // Erases the rewritable disc in the burn device, quickly or whole; OnEraseDone, OnBurnDone
  // and OnJobDone follow.
  bool Erase(bool fast, bool ejectAfterErase);
  // Reads the disc in the read device into `imageFile` (kImageFormatIso or kImageFormatCueBin),
  // with the read error correction of ReadErrorCorrectionParams; `sectorCount` sectors are
  // compared at a time when the image is verified (1 to 27). A path longer than the record's
  // 259 units is refused (VX_BAD_PARAMETER), never cut. `secondFile` names the list of the
  // sectors that did not read; empty: none.
  bool CreateImage(const QString& imageFile, const QString& secondFile, int imageFormat,
                   TImageTasks tasks, int sectorCount, bool fullCapacity);
  // The image formats (kImageFormat* bits) the disc in the read device can be read into;
  // 0 when the engine cannot tell, with its code in LastError.
  int GetPossibleImageFormats();
  // Not handed to the engine by itself: the disc copy and the image job send it.
  void SetReadErrorCorrectionParams(const TReadErrorCorrectionParams& params) {
    readErrorCorrection_ = params;
  }
  const TReadErrorCorrectionParams& ReadErrorCorrectionParams() const {
    return readErrorCorrection_;
  }

  // Asked while the engine orders the files of a data project, on the thread that called it:
  // true when the first file goes before the second. Unset, the engine keeps its own order.
  using CompareFiles = std::function<bool(const TFileEntry& first, const TFileEntry& second)>;
  void SetOnCompareFilesForArrangement(CompareFiles compare);

  // Arrangement by the caller's own value: what an entry carries to the question above.
  bool SetFileUserParam(const QString& filePath, int64_t userParam);

  // Audio projects. The CD-Text, the code and the pause (seconds) of one track, named by its
  // path in the project ("01", "02", ...), or of the album for "\" (mcnIsrc is then the
  // catalogue number, else the track's ISRC). `indexes`: indexes 2, 3, ... in sectors from the
  // track's start. The engine stores nothing that it refuses.
  bool SetAudioFileProperty(const QString& sourceFilePath, const QString& title,
                            const QString& performer, const QString& songWriter,
                            const QString& composer, const QString& arranger,
                            const QString& message, const QString& mcnIsrc, int pause,
                            const std::vector<int>& indexes = {});
  // CD-Text as UTF-16 (true) or one byte a character; LastError set.
  void SetWriteCDTextInUnicode(bool unicode);

  // Audio files, decoded by the engine as CD audio.
  // A decoder add-on of the audio tool's set by its file name; the decoders are built in, so
  // this only tells whether the name is one of them.
  bool LoadBassPlugin(const QString& fileName);
  // The play time in whole seconds (cut); 0 on failure, with the engine's code in LastError.
  int GetPlayTime(const QString& fileName);
  // Stops a file that is playing, then plays `fileName` over and over until AudioFileStop.
  // AudioPlaying becomes the result.
  bool PlayAudioFile(const QString& fileName);
  // False when nothing is playing; else stops the playback.
  bool AudioFileStop();
  // From a PlayAudioFile that succeeded until AudioFileStop (or the component's end).
  bool AudioPlaying() const { return audioPlaying_; }

  // One session's file tree for listing. Closes the session open for listing, then opens the
  // given one: 0 the current project's own tree (no disc is read), 1 and up that session of the
  // read device, -1 only closes. LastError set.
  void SetDiskSession(int session);
  // Lists the folder `directoryName` ("\" the root, else "\A\B") of that session into the
  // directory contents, which are emptied first. Without an open session LastError is 3 and
  // the answer false.
  bool LoadDirectory(const QString& directoryName);
  // The same into the caller's list (empty on failure), leaving the directory contents alone.
  bool LoadDirectory(const QString& directoryName, std::vector<TFileEntry>& contents);
  int DirectoryCount() const { return static_cast<int>(directoryContents_.size()); }
  // Entry `index` (1..DirectoryCount) of the directory contents; EYarrowkinSDK for another.
  const TFileEntry& GetDirectoryContents(int index) const;
  // The volume label of the session open for listing; empty without one.
  QString ListedVolumeLabel() { return VolumeLabel(listedSession_); }

  // Jobs on the session open for listing, read through the device that session was opened
  // on, whichever device is the read device meanwhile. Without an open session LastError is 3
  // and the answer false; otherwise the answer is the start's, as for every job.
  // ImportFile copies the entry `sourcePath` ("\A\B"; a folder with all below it) into the
  // folder `destFolderPath` under the entry's own name: OnBurnFile for each
  // file, an OnInfoText naming each entry that could not be read, then OnBurnDone and
  // OnJobDone. VerifyFile reads the entry back: OnVerifyFile for each file,
  // OnVerifyError for each that does not read, OnVerifyDone, OnBurnDone and OnJobDone.
  bool ImportFile(const QString& sourcePath, const QString& destFolderPath);
  bool VerifyFile(const QString& sourcePath);

 signals:
  void OnProcess(float percent, float deviceBuffer, float cache, double bytesWritten,
                 double imageSize);
  void OnFinalize();
  void OnBurnDone(const QString& error);
  void OnEraseDone(const QString& error);
  void OnJobDone();
  // The engine's information lines (level 0 its own texts), among them "Unrecovered read
  // error: <path>" for each entry an import could not read whole.
  void OnInfoText(const QString& text, int level);
  // A file is being written (an import names the entry's path in the session).
  void OnBurnFile(const QString& fileName);
  // A verification of what a job wrote begins.
  void OnStartVerify();
  // FileName: the entry's path in the session, beginning with "\".
  void OnVerifyFile(const QString& fileName);
  void OnVerifyError(const QString& fileName, const QString& error);
  void OnVerifyDone(int errorCount);

 private:
  void RequireActive() const;
  bool Store(int code);
  bool Applies(int code);
  QString DeviceSlot(int index, const char* what) const;
  bool WithReadDevice(int index, const std::function<int()>& call);
  void PushOptions();
  void PushISOInfo();
  void PushBootInfo();
  void PushUDFOptions();
  void PushAllOptions();
  void RegisterCallbacks();
  void ReadDeviceList(bool rescan);
  int RefreshDeviceInfo(int index);
  bool StartJob(const std::function<int()>& start);
  QString BurnDeviceName();
  QString ReadDeviceName();
  void RestoreReadDevice();
  bool SessionJob(const std::function<int(const char16_t* device)>& named,
                  const std::function<int()>& indexed);

  std::unique_ptr<BoundEngine> engine_;
  QString dllName_ = QString::fromLatin1(kDefaultLibrary);
  TInitASPIType aspiType_ = TInitASPIType::atInternal;
  bool imageDevice_ = false;
  QString tempPath_;
  bool burningDevicesOnly_ = false;
  QStringList devices_;
  int readDevice_ = 0;
  TMediumInfo mediumInformation_;
  TSessionInfo sessionInformation_;
  TTrackInfo trackInformation_;
  std::vector<TCDTextTags> cdText_;
  std::vector<TDeviceInfo> deviceInfo_ = std::vector<TDeviceInfo>(kMaxDevices);
  TProjectType projectType_ = TProjectType::ptNone;
  int sessionToContinue_ = -1;
  TBurningOptions options_;
  TISOInfo isoInfo_;
  TBootInfo bootInfo_;
  TUDFOptions udfOptions_;
  TReadErrorCorrectionParams readErrorCorrection_;
  CompareFiles compare_;
  std::vector<TRawTrack> rawTracks_;
  bool audioPlaying_ = false;
  // The session open for listing (SetDiskSession) and the entries last listed from it.
  uint64_t listedSession_ = 0;
  // The device the listed session was opened on, as the engine names it (">" the image).
  QString listedDevice_;
  bool readsImage_ = false;
  std::vector<TFileEntry> directoryContents_;
  // Whether the engine runs a job that this component started, until the engine's JobDone;
  // set on the engine's callback thread.
  std::mutex jobMutex_;
  std::condition_variable jobEnded_;
  bool jobRunning_ = false;
  mutable int lastError_ = 0;
  QString lastErrorDevice_;
};

}  // namespace framework::sdk
