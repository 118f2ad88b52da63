/*
 * Feeds an audio compilation to the engine through the burner window's hooks. The AudioBurn
 * constructor registers the words and installs the hooks; from then on the window drives, and the
 * handOver hook copies the compilation and runs HandOverTracks on a worker under the wait form.
 * That function checks the codes, sets the album's texts, then adds the tracks in list order and
 * describes each one as soon as it is in the project. Refused tracks are gathered as lines and
 * logged after the worker is done, while the result goes back to the window. The end of a run
 * empties the temporary folder.
 */
#include "audio_burn.h"

#include <QDir>
#include <QFile>

#include "framework/language.h"
#include "framework/sdk/yarrowkin_sdk.h"
#include "framework/tool_log.h"
#include "recorder/drive_scan.h"
#include "recorder/medium_rules.h"
#include "recorder/speed_list.h"
#include "tunora/cd_text_rules.h"

namespace tunora {
namespace {

using framework::sdk::TMediumTypeCode;
using framework::sdk::TSavePath;

// The album's entry in the engine's audio project.
const QString kAlbum = QStringLiteral("\\");

// "Unable to add track #3 "c.wav" (why)".
QString TrackLine(const AudioBurnWords& words, int number, const Track& track, const QString& why) {
  return words.unableTrack + QStringLiteral(" #") + QString::number(number) +
         QStringLiteral(" \"") + track.name + QStringLiteral("\" (") + why + QLatin1Char(')');
}

QString Quoted(const QString& what, const QString& code) {
  return what + QStringLiteral(" \"") + code + QLatin1Char('"');
}

// Callers build this straight after the failing call and before any other engine call, so that
// number and text belong to that failure.
QString EngineError(framework::sdk::TYarrowkinSDK& sdk) {
  return QString::number(sdk.LastError()) + QLatin1Char(' ') + sdk.LastErrorText();
}

}  // namespace

// Each field's present value goes in as the default text, and the setter writes to the field
// itself by reference. The struct must therefore stay where it is for as long as the table may
// call the setters.
void AudioBurnWords::AddTo(framework::TextTable& texts) {
  const auto word = [&texts](const char* section, const char* key, QString& field) {
    texts.Add(QString::fromLatin1(section), QString::fromLatin1(key), field,
              [&field](const QString& value) { field = value; });
  };
  word("v5.2", "InsertEmpty", insertEmpty);
  word("Messages", "NotEmpty", notEmpty);
  word("Messages", "Empty", empty);
  word("v3.1", "UnableTrack", unableTrack);
  word("v3.1.2", "Track", track);
  word("v8.0", "Tracks2", tracks);
  word("Audio", "BadIsrc", badIsrc);
  word("Audio", "BadMcn", badMcn);
}

// Failures come in two kinds: a `reason` ends the hand-over, while `errors` counts refused tracks
// and lets the loop go on, so that one attempt names them all.
recorder::HandOverResult HandOverTracks(framework::sdk::TYarrowkinSDK& sdk,
                                        const std::vector<Track>& tracks, const Album& album,
                                        bool cdText, bool unicode, const AudioBurnWords& words,
                                        const std::function<void(const QString&)>& log) {
  recorder::HandOverResult result;
  // The codes are written only with the CD-Text; what the engine would refuse there is told
  // before anything is added.
  std::vector<QString> isrcs;
  // Runs parallel to `tracks`: without CD-Text it holds empty strings, so index i stays valid in
  // both cases. The normalized form is what gets checked and handed over; the log quotes the ISRC
  // as it was entered.
  for (const Track& track : tracks) isrcs.push_back(cdText ? NormalIsrc(track.isrc) : QString());
  if (cdText) {
    for (size_t i = 0; i < tracks.size(); ++i) {
      if (IsrcFits(isrcs[i])) continue;
      log(framework::ToolLog::Stamp(
          TrackLine(words, int(i) + 1, tracks[i], Quoted(words.badIsrc, tracks[i].isrc))));
      ++result.errors;
    }
    // Checked after the ISRC loop, so that bad track codes and a bad catalogue number are told in
    // the same attempt. The return below comes before the first engine call, which leaves the
    // project and the session untouched.
    if (!McnFits(album.ean)) result.reason = Quoted(words.badMcn, album.ean);
    if (result.Failed()) return result;
  }
  // Session 0 lists the project itself: the number of tracks in its root names the last one
  // added.
  sdk.SetDiskSession(0);
  sdk.SetWriteCDTextInUnicode(unicode);
  // The last argument is the pause, which the album entry has none of, hence 0.
  if (cdText &&
      !sdk.SetAudioFileProperty(kAlbum, album.title, album.performer, album.songwriter,
                                album.composer, album.arranger, album.message, album.ean, 0)) {
    result.reason = EngineError(sdk);
    // Session 0 was chosen only for the hand-over; this way out and the one at the end both put -1
    // back, and the `break` in the loop also reaches the latter.
    sdk.SetDiskSession(-1);
    return result;
  }
  for (size_t i = 0; i < tracks.size(); ++i) {
    const Track& t = tracks[i];
    const int number = int(i) + 1;
    // A refused file gets no texts, since the newest entry in the root would then be the track
    // before it.
    if (!sdk.AddFile(t.burnPath, kAlbum, QString(), false, TSavePath::spDontSavePath)) {
      log(framework::ToolLog::Stamp(TrackLine(
          words, number, t, QStringLiteral("Error ") + QString::number(sdk.LastError()))));
      ++result.errors;
      continue;
    }
    // The root is read again after each added file so that the count below includes it. Without
    // that count the track cannot be named, so a failure here ends the loop.
    if (!sdk.LoadDirectory(kAlbum)) {
      result.reason = EngineError(sdk);
      break;
    }
    // The name comes from the count and not from `number`: when track 2 of 3 is refused, the third
    // is entry "02" in the project, though the log still calls it #3.
    const QString name = QStringLiteral("%1").arg(sdk.DirectoryCount(), 2, 10, QLatin1Char('0'));
    // The pause is set with or without CD-Text; only the texts and the ISRC are left empty without
    // it.
    const bool set =
        cdText ? sdk.SetAudioFileProperty(name, t.title, t.performer, t.songwriter, t.composer,
                                          t.arranger, t.message, isrcs[i], t.pause)
               : sdk.SetAudioFileProperty(name, {}, {}, {}, {}, {}, {}, {}, t.pause);
    if (!set) {
      log(framework::ToolLog::Stamp(TrackLine(words, number, t, EngineError(sdk))));
      ++result.errors;
    }
  }
  sdk.SetDiskSession(-1);
  return result;
}

// The singular is used for exactly one track, so an empty list takes the plural. The disc item
// given to ComputeTotals is just the default one, as only the play time is used here.
QString ContentsLine(const std::vector<Track>& tracks, const AudioBurnWords& words) {
  const int count = int(tracks.size());
  return QString::number(count) + QLatin1Char(' ') + (count == 1 ? words.track : words.tracks) +
         QStringLiteral(" (") + FormatTime(ComputeTotals(tracks, kDefaultDiscItem).totalSeconds) +
         QLatin1Char(')');
}

bool WritesCdText(bool cdText, framework::sdk::TWriteMethod method) {
  return cdText && method != framework::sdk::TWriteMethod::wmTAO;
}

void EmptyFolder(const QString& folder) {
  // An empty path means the current directory to QDir, so without this return the files there
  // would be deleted.
  if (folder.isEmpty()) return;
  QDir dir(folder);
  for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
    QFile::remove(dir.filePath(name));
  }
}

AudioBurn::AudioBurn(recorder::BurnerWindow& window, QString tempFolder,
                     AudioCompilation compilation)
    : QObject(&window),
      window_(window),
      tempFolder_(std::move(tempFolder)),
      compilation_(std::move(compilation)) {
  words_.AddTo(window.Texts());
  // The road's prompts ask for an empty disc: the tool writes no further session.
  recorder::BurnWords& road = window.BurnTexts();
  // The same key is registered a second time because the road keeps its own copies of the prompt:
  // one text serves both the first disc and the further ones.
  window.Texts().Add(QStringLiteral("v5.2"), QStringLiteral("InsertEmpty"), words_.insertEmpty,
                     [&road](const QString& text) { road.insertDisc = road.insertAnother = text; });
  window.Texts().Add(QStringLiteral("Messages"), QStringLiteral("NotEmpty"), words_.notEmpty,
                     [&road](const QString& text) { road.notWritable = text; });
  // The copy's first line after its header tells that the compilation is being prepared.
  window.Texts().Add(QStringLiteral("Messages"), QStringLiteral("Prepare"), road.prepare,
                     [&road](const QString& text) { road.applySettings = text; });
  window.SetHooks(MakeHooks());
  connect(&window, &recorder::BurnerWindow::RunEnded, this, [this] { EmptyFolder(tempFolder_); });
}

// The hooks hold `this` and read the compilation when they are called, so a changed list or
// setting counts from the next call. This object must live as long as the window may call them.
recorder::BurnHooks AudioBurn::MakeHooks() {
  recorder::BurnHooks hooks;
  hooks.compilationEmpty = [this] { return compilation_.tracks().empty(); };
  hooks.requiredDisc = [this] { return words_.empty + QStringLiteral(" CD-R/RW"); };
  hooks.handOver = [this](int) { return HandOver(); };
  // An audio CD holds no files to read back.
  hooks.verifiesFiles = [] { return false; };
  hooks.noDiscSpeeds = [] { return recorder::SpeedList::Fixed(recorder::MediumClass::CD); };
  // Only the type of the medium decides here; whether the disc is empty is not looked at.
  hooks.takesMedium = [](const framework::sdk::TMediumInfo& medium) {
    const TMediumTypeCode code = medium.MediumTypeCode;
    return code == TMediumTypeCode::mtcCD_ROM || code == TMediumTypeCode::mtcCD_R ||
           code == TMediumTypeCode::mtcCD_RW;
  };
  // The write method is read from the engine's options at the moment of the call, so the note is
  // left out for track-at-once even when CD-Text is switched on.
  hooks.discNote = [this] {
    return WritesCdText(compilation_.cdText(), window_.Sdk().Options().WriteMethod)
               ? QStringLiteral("CD-Text")
               : QString();
  };
  hooks.contentsLine = [this] { return ContentsLine(compilation_.tracks(), words_); };
  hooks.stopPlaying = [this] {
    // The callback is optional, and calling an empty std::function throws.
    if (compilation_.stopPreview) compilation_.stopPreview();
  };
  return hooks;
}

recorder::HandOverResult AudioBurn::HandOver() {
  auto& sdk = window_.Sdk();
  if (sdk.ProjectType() != framework::sdk::TProjectType::ptAudio) {
    sdk.SetProjectType(framework::sdk::TProjectType::ptAudio);
  }
  // The engine decodes every file it is given to measure it: on a worker, under the wait form,
  // so that the window keeps painting through a long list. Nothing else calls the component
  // meanwhile, and the form keeps the list as it is; the refusals are logged once it is done.
  recorder::HandOverResult result;
  QStringList refused;
  // Copied on the calling thread before the worker starts, so that the worker does not reach into
  // the live compilation through its callbacks.
  const std::vector<Track> tracks = compilation_.tracks();
  const Album album = compilation_.album();
  const bool cdText = compilation_.cdText();
  const bool unicode = compilation_.unicode();
  recorder::RunWithWaitForm(&window_, window_.BurnTexts().prepare + QStringLiteral("..."), [&] {
    // The lambda refers to locals of this method, so it has to be finished before the method goes
    // on. It only collects the lines, as the log belongs to the window and Qt widgets may be used
    // only from the GUI thread.
    result = HandOverTracks(sdk, tracks, album, cdText, unicode, words_,
                            [&refused](const QString& line) { refused << line; });
  });
  for (const QString& line : refused) window_.LogError(line);
  return result;
}

}  // namespace tunora
