#pragma once
// The copy-to-image tool's command line:
//
//   snapora [LETTER [IMAGE [-X]]]
//
// LETTER chooses the drive whose entry begins with it (as the drive list shows it, "D"); with
// IMAGE the copy starts at once; "-X" closes the tool after the job, with exit code 0 when the
// image was made and 1 otherwise.
#include <QString>
#include <QStringList>

namespace snapora {

struct CommandLine {
  QString drive;  // as given: "D" or "D:"
  QString image;
  bool exitAfterJob = false;

  static CommandLine Parse(const QStringList& arguments);
};

// The slot (1-based) of the drive entry that begins with `letter`; 0 when none does. The
// comparison is exact: "d" names no drive.
int DriveSlotOf(const QStringList& entries, const QString& letter);

}  // namespace snapora
