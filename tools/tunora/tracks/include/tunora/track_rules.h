#pragma once
// The track list's rules beyond its model: what the selection shows and enables, the list as
// clipboard text, what a set of dropped or pasted names means, and the texts that a playlist or
// cue sheet gives the tracks it added.
#include <QString>
#include <QStringList>
#include <vector>

#include "playlist/cue_sheet.h"
#include "playlist/playlist_files.h"
#include "tunora/track_list.h"

namespace tunora {

// The words of the selection summary (language texts).
struct SelectionWords {
  QString selected = QStringLiteral("Selected:");
  QString track = QStringLiteral("track");
  QString tracks = QStringLiteral("tracks");
};
// "Selected: 2 tracks, 07:41 " for the selected rows (their play time, pauses left out); empty
// with none.
QString SelectionSummary(const TrackList& list, const std::vector<int>& selected,
                         const SelectionWords& words = {});

// Which track commands the selection allows: Remove, Play, Properties and CD-Text of a track with
// any row; Up unless the first row is among them, Down unless the last is.
struct TrackCommands {
  bool anySelected = false;
  bool up = false;
  bool down = false;
};
TrackCommands CommandsFor(int count, const std::vector<int>& selected);

// The list as clipboard text, a line a track: "01. Arranger-Composer" where both are given,
// else "01. " and the file name.
QString TrackListText(const TrackList& list);

// What dropped or pasted names are: one playlist, a cue sheet, or tracks.
struct DropPlan {
  enum class Kind { kTracks, kPlaylist, kCueSheet };
  Kind kind = Kind::kTracks;
  QString list;        // the playlist or cue sheet (kPlaylist, kCueSheet)
  QStringList tracks;  // the names to add as tracks (kTracks)
};
// Dropped from a file manager: a single playlist is loaded; a first name that is a cue sheet is
// loaded alone; otherwise every name goes to the adding window, which passes over what is no
// audio file. Pasted: a first name that is a playlist is loaded alone.
DropPlan PlanDropped(const QStringList& names);
DropPlan PlanPasted(const QStringList& names);

// The texts a playlist or cue sheet gives the tracks it named, in its order; an empty text
// gives none.
struct ListedTexts {
  QString path;  // as handed to the adding window
  QString title;
  QString performer;
};
std::vector<ListedTexts> TextsOf(const std::vector<playlist::Entry>& entries);
// A cue sheet's files, each with the last TITLE and PERFORMER of its block.
std::vector<ListedTexts> TextsOf(const playlist::CueSheet& sheet);
// Gives the rows from `firstAdded` on, which the adding window made from `listed` in its order
// (passing over the files it could not add), the listed title and performer where the list has
// them; the texts from the file's tags stay where it has none. Rows before `firstAdded` keep
// theirs.
void ApplyListedTexts(TrackList& list, int firstAdded, const std::vector<ListedTexts>& listed);

}  // namespace tunora
