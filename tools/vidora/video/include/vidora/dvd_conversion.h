#pragma once
// Turning the video files of a DVD-Video compilation into a DVD-Video folder before it burns:
// each source becomes dvdN.mpg (N its 1-based place among the sources) through the video
// module, then dvdauthor builds VIDEO_TS from dvd.xml. All of it happens in one folder of this
// process's own temporary folder, so that two tools running side by side never touch each
// other's files. The first source that cannot be converted ends the run: nothing is authored,
// and the result says which file and why.
#include <QString>
#include <QStringList>
#include <functional>

#include "framework/tool_log.h"

class QWidget;

namespace framework {
class ToolContext;
}

namespace vidora {

// The video standard of the DVD-Video mode: 0 PAL 16:9, 1 PAL 4:3, 2 NTSC 16:9, 3 NTSC 4:3;
// any other value is taken as PAL 16:9.
enum VideoStandard : int { kPal16x9 = 0, kPal4x3 = 1, kNtsc16x9 = 2, kNtsc4x3 = 3 };

// A DVD-Video set holds at most this many titles.
inline constexpr int kMaxTitles = 99;

struct DvdRequest {
  QStringList sources;  // full host paths, in compilation order
  int standard = kPal16x9;
  QString folder;  // the conversion folder, DvdFolder(); made when it is missing
  // The component's check of an authored VIDEO_TS folder (TYarrowkinSDK::IsValidVideoTSFolder
  // of the tool's active component). The result is accepted only when VIDEO_TS/VIDEO_TS.IFO
  // exists and this, when given, passes.
  std::function<bool(const QString& videoTs)> folderCheck;
};

struct DvdResult {
  bool ok = false;
  QString videoTs;  // ok: the authored folder, DvdFolder() + "VIDEO_TS"
  QString reason;   // not ok: why, naming the file when one file is the cause
};

using DvdLog = std::function<void(const QString& line, framework::LogKind kind)>;

// This process's conversion folder: its temporary folder + "DVDVIDEO/" (with a trailing "/").
QString DvdFolder(const framework::ToolContext& context);

// Before a conversion, and when the tool closes: every file of the folder and of its VIDEO_TS
// removed, and VIDEO_TS and AUDIO_TS themselves. False when something could not be removed.
bool EmptyDvdFolder(const QString& folder);
// After the authoring: the converted *.mpg files of the folder removed; dvd.xml and VIDEO_TS
// stay.
void RemoveConvertedFiles(const QString& folder);

// Shows the conversion window modally over `parent`, converts and authors, and returns when
// the window has closed. Log lines (information, success, error) reach `log` on the calling
// thread. Cancel (the button, Esc or the close box) stops the work and gives a result that is
// not ok. The folder is emptied first (EmptyDvdFolder), and again when the result is not ok;
// after a success the *.mpg files are left to the caller (RemoveConvertedFiles) once VIDEO_TS
// is handed to the project.
DvdResult RunDvdConversion(const DvdRequest& request, const DvdLog& log, QWidget* parent);

}  // namespace vidora
