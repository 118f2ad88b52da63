#pragma once
// The media tool's mode: a DVD-Video disc, a BDMV/AVCHD disc or an MP3 disc, fixed for the whole
// run by the command line. It decides the caption, the disc sizes offered, how the engine's
// project is set up, how much each entry is reckoned to take, which files the add window offers,
// how long names may be and under which key the label template is kept. Plain rules, tested
// without a window.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "compilation/compilation_frame.h"
#include "compilation/compilation_tree.h"
#include "compilation/size_rules.h"
#include "framework/sdk/sdk_types.h"
#include "recorder/speed_list.h"

namespace framework::sdk {
class TYarrowkinSDK;
}

namespace vidora {

enum class Mode { Dvd, Avchd, Mp3 };

// "DVD", "AVCHD" or "MP3" in any letter case; an empty word is "DVD". Any other word is not a
// mode: nothing.
std::optional<Mode> ParseMode(const QString& word);
// The mode's word in upper case.
QString ModeWord(Mode mode);

// The window caption; `localName` is the translated name of the DVD-Video or MP3 disc (the
// BDMV/AVCHD caption is not translated).
QString Caption(Mode mode, const QString& localName);

// The disc sizes the mode offers, in the order of its list: positions in compilation::kDiscSizes.
const std::vector<int>& DiscSizes(Mode mode);
// The texts of the disc-size list: each size's literal followed directly by its unit word.
QStringList DiscSizeItems(Mode mode, const QString& mb, const QString& gb);
// The position in compilation::kDiscSizes of item `item` of the mode's list (clamped).
int DiscSizeOf(Mode mode, int item);

// The disc size that the inserted medium selects: the item of the mode's list, or `current`
// when the medium is of a kind the mode offers no size for (or of no known kind). A Blu-ray disc
// selects the largest size its capacity reaches.
int DiscItemForMedium(Mode mode, framework::sdk::TMediumTypeCode code, double bytes, int current);

// Bytes reckoned for each folder and each file on the disc.
int64_t EntryBytes(Mode mode);
// The size display of the compilation on disc item `item`.
compilation::Fill ComputeFill(Mode mode, const compilation::Totals& totals, int item,
                              const compilation::Words& words);

// The longest name the disc gets.
int MaxNameLength(Mode mode);
// The settings key of the label template.
QString LabelKey(Mode mode);
// What the add window filters by.
compilation::Kind CompilationKind(Mode mode);

// The speeds offered while no disc is in the drive, by mode and disc-size item.
recorder::SpeedList FixedSpeeds(Mode mode, int item);
// The disc a compilation on item `item` needs, as the insert prompt names it.
QString RequiredDiscName(Mode mode, int item);

// The disc set-up of a new compilation in the modes AVCHD and MP3: project type and file-system
// options. DVD mode leaves it to the DVD-Video mode dialog (ApplyDvdChoice).
void ApplyDiscSetup(Mode mode, framework::sdk::TYarrowkinSDK& sdk);

// How a DVD-Video disc is made.
enum class DvdChoice { Convert, VideoTsFolder, AsIs };
void ApplyDvdChoice(DvdChoice choice, framework::sdk::TYarrowkinSDK& sdk);

// The file extensions handed to the conversion, with their dots, in upper case.
bool IsVideoName(const QString& name);
// The sources of the video files below `folder`, depth first in compilation order.
QStringList VideoSources(const compilation::Entry& folder);

// The disc label from its template: as the frame's, with "%disc%" (any case) the number of the
// copy counting from 1; `copy` counts from 0.
QString ExpandLabel(const QString& labelTemplate, int copy, const QDateTime& now);

}  // namespace vidora
