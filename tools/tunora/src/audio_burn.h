#pragma once
// The audio CD tool on the burn road: what it hands the engine for each copy (the album's
// CD-Text and catalogue number, then each track with its texts, ISRC and pause), what its log
// tells of the job, the discs it takes (an empty CD-R or CD-RW; a used CD-RW after an erase),
// its words in the insert prompt, and the end of each run, which empties the temporary folder
// of this process.
//
// A track the engine refuses, or an ISRC or catalogue number that does not fit, refuses the
// whole burn before anything is written: a disc that lacks a track, or its codes, is no disc
// the user asked for.
#include <QObject>
#include <QString>
#include <functional>
#include <vector>

#include "recorder/burner_window.h"
#include "tunora/track_list.h"

namespace framework {
class TextTable;
}

namespace framework::sdk {
class TYarrowkinSDK;
}

namespace tunora {

// The words of the burn; the road's own are the recorder's.
struct AudioBurnWords {
  QString insertEmpty = QStringLiteral("Please insert an empty disc to continue.");
  QString notEmpty = QStringLiteral("The disc is not empty.");
  QString empty = QStringLiteral("empty");
  QString unableTrack = QStringLiteral("Unable to add track");
  QString track = QStringLiteral("track");
  QString tracks = QStringLiteral("tracks");
  QString badIsrc = QStringLiteral("Invalid ISRC");
  QString badMcn = QStringLiteral("Invalid catalogue number");

  void AddTo(framework::TextTable& texts);
};

// What the burn reads of the compilation at each copy.
struct AudioCompilation {
  std::function<const std::vector<Track>&()> tracks;
  std::function<Album()> album;
  std::function<bool()> cdText;   // CD-Text is written (the setting "CDText")
  std::function<bool()> unicode;  // as UTF-16 (the setting "Unicode")
  // Optional: stops a track's preview before a burn or an erase.
  std::function<void()> stopPreview;
};

// The hand-over of one copy to the engine's audio project, which the caller has emptied.
// `log` takes each red line (a track refused, with its number and name). Nothing is handed
// over when a code does not fit; a track the engine refuses leaves the result failed.
recorder::HandOverResult HandOverTracks(framework::sdk::TYarrowkinSDK& sdk,
                                        const std::vector<Track>& tracks, const Album& album,
                                        bool cdText, bool unicode, const AudioBurnWords& words,
                                        const std::function<void(const QString&)>& log);

// "12 tracks (48:10)": the tracks of the list with their play time and pauses.
QString ContentsLine(const std::vector<Track>& tracks, const AudioBurnWords& words);

// Whether CD-Text reaches the disc: asked for, and the disc written at once (track at once
// writes none).
bool WritesCdText(bool cdText, framework::sdk::TWriteMethod method);

// Removes the files in `folder` (the folders in it stay).
void EmptyFolder(const QString& folder);

// The burn of the audio CD tool in its window: made once the window is, it gives the window
// its hooks and words, and empties the process's temporary folder at the end of each run.
class AudioBurn : public QObject {
  Q_OBJECT

 public:
  AudioBurn(recorder::BurnerWindow& window, QString tempFolder, AudioCompilation compilation);

  const AudioBurnWords& Words() const { return words_; }
  recorder::BurnHooks MakeHooks();

 private:
  recorder::HandOverResult HandOver();

  recorder::BurnerWindow& window_;
  QString tempFolder_;
  AudioCompilation compilation_;
  AudioBurnWords words_;
};

}  // namespace tunora
