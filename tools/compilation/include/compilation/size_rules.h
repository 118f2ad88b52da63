#pragma once
// The rules behind the compilation's labels: the disc sizes to choose from, what each file
// system adds per entry, how full the chosen disc is, the summary of a selection, sizes in
// words, and the disc label made from its template. Plain functions; the words come from the
// window's texts.
#include <QDateTime>
#include <QString>
#include <cstdint>

#include "compilation/compilation_tree.h"

namespace compilation {

struct DiscSize {
  const char* text;  // followed directly by the unit word
  bool gigabytes;    // the unit: the GB word, else the MB word
  int64_t capacity;  // bytes
};
inline constexpr DiscSize kDiscSizes[] = {
    {"CD 700", false, 737'277'952},
    {"DVD 4.7", true, 4'706'074'624},
    {"DVD DL 8.5", true, 8'547'991'552},
    {"Blu-ray 25", true, 25'025'314'816},
    {"Blu-ray DL 50", true, 50'050'629'632},
    {"Blu-ray XL 100", true, 100'103'356'416},
    {"Blu-ray XL 128", true, 128'001'769'472},
};

// The file systems of the file system list, in its order, with the bytes each adds per folder
// and per file when the size on disc is estimated.
struct FileSystemChoice {
  const char* text;
  int64_t overhead;
};
inline constexpr FileSystemChoice kFileSystems[] = {
    {"UDF", 3'247}, {"ISO", 1'073}, {"ISO+UDF", 4'330}};

struct Words {
  QString bytes = QStringLiteral("bytes"), kb = QStringLiteral("KB"), mb = QStringLiteral("MB"),
          gb = QStringLiteral("GB");
  QString files = QStringLiteral("Files:"), folders = QStringLiteral("Folders:");
  QString selected = QStringLiteral("Selected:");
  QString free = QStringLiteral("Free space:"), required = QStringLiteral("MB required");
  QString sizeOnDisc = QStringLiteral("Size on disc:");
};

struct Fill {
  int64_t sizeOnDisc = 0;
  int64_t free = 0;  // negative: missing
  int percent = 0;   // 0..100
  bool fits = true;
  QString totalText;  // "Size on disc: 12 MB (Files: 3, Folders: 1)  "
  QString freeText;   // "Free space: 691 MB" or "Free space: 5 MB required"
};
// How much of the disc `discIndex` the compilation fills with file system `fsIndex`.
Fill ComputeFill(const Totals& totals, int discIndex, int fsIndex, const Words& words);
// The same where each folder and file counts `entryBytes` on the disc.
Fill ComputeFillOfEntries(const Totals& totals, int discIndex, int64_t entryBytes,
                          const Words& words);

// "Selected: 1.5 MB (Files: 2, Folders: 1)"; just the word when nothing counts.
QString SelectionSummary(int64_t bytes, int64_t files, int64_t folders, const Words& words);
// "3.52 MB": the largest fitting unit, with up to two decimals from MB on.
QString SizeInUnits(int64_t bytes, const Words& words);
// "3.52 MB (3,690,987 bytes)": the largest fitting unit, then the bytes.
QString SizeInWords(int64_t bytes, const Words& words);

// The label from its template: "%yyyy%", "%yy%", "%mm%", "%dd%", "%time%" (hhmm) and
// then "%disc%" (`disc`, nothing unless given), case ignored.
QString ExpandDiscLabel(const QString& labelTemplate, const QDateTime& now,
                        const QString& disc = {});

}  // namespace compilation
