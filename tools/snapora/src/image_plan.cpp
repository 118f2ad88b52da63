/*
 * Turns a disc's state and a wanted path into a plan, and measures the plan against the target
 * volume. FactsOf comes first; PlanImage then picks format, path and sector size from the facts,
 * and ImageBytes needs both. Nothing here asks the user or writes a file: the caller acts on
 * plan.step.
 */
#include "image_plan.h"

#include <QFileInfo>
#include <QStorageInfo>
#include <cmath>

#include "framework/sdk/sdk_types.h"
#include "recorder/drive_scan.h"
#include "recorder/image_files.h"
#include "recorder/medium_rules.h"

namespace snapora {
namespace {

using framework::sdk::kImageFormatCueBin;
using framework::sdk::kImageFormatIso;

QString LowerSuffix(const QString& path) {
  const QString name = QFileInfo(path).fileName();
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  // "Disc.v2.ISO" gives ".iso"; a name whose only dot comes first, such as ".iso", has no suffix.
  return dot <= 0 ? QString() : name.mid(dot).toLower();
}

const QString kIso = QStringLiteral(".iso");
const QString kBin = QStringLiteral(".bin");

}  // namespace

DiscFacts FactsOf(const recorder::DiscState& disc, int possibleFormats, bool fullCapacity) {
  using framework::sdk::TMediumStatus;
  DiscFacts facts;
  facts.cd =
      !disc.noDisc && recorder::ClassOf(disc.medium.MediumTypeCode) == recorder::MediumClass::CD;
  facts.audio = facts.cd &&
                disc.medium.ExtendedMediumType == framework::sdk::TExtendedMediumType::emtCD_Audio;
  facts.oneMode1Track = !facts.audio && (possibleFormats & kImageFormatIso) != 0;
  const auto& medium = disc.medium;
  // A used size of 0 on a disc that is not empty means no volume was found; reading by that size
  // would copy nothing.
  const bool noVolume = recorder::IsWrittenInPlace(medium.MediumTypeCode) &&
                        medium.MediumUsedSize == 0 &&
                        medium.MediumStatus != TMediumStatus::mtEmptyDisk;
  facts.readBytes = fullCapacity || noVolume ? medium.MediumSize : medium.MediumUsedSize;
  return facts;
}

bool ImagePlan::Bin() const { return format == kImageFormatCueBin; }

QString ImagePlan::CueSheetPath() const {
  return Bin() ? recorder::CueSheetBeside(path) : QString();
}

QString WithExtension(const QString& path, const QString& extension) {
  const QFileInfo info(path);
  const QString name = info.fileName();
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  const QString stem = dot <= 0 ? name : name.left(dot);
  // Only the file name is cut, so a dot in a folder name stays: "a.b/disc" becomes "a.b/disc.bin".
  return path.left(path.size() - name.size()) + stem + extension;
}

ImagePlan PlanImage(const QString& path, const DiscFacts& facts) {
  ImagePlan plan;
  const QString suffix = LowerSuffix(path);
  plan.raw = facts.cd && !facts.oneMode1Track;
  if (plan.raw) {
    plan.path = WithExtension(path, kBin);
    plan.format = kImageFormatCueBin;
    plan.cdText = true;
    // Other extensions are replaced without a question.
    if (suffix == kIso) plan.step = PlanStep::AskBinOnly;
    return plan;
  }
  plan.path = path;
  if (suffix == kBin) {
    plan.format = kImageFormatCueBin;
    // Only a CD has whole sectors to give; a DVD's or a Blu-ray disc's would be user data in
    // a file that claims CD sectors.
    if (!facts.cd) plan.step = PlanStep::RefuseBin;
    plan.raw = facts.cd;
  } else {
    plan.format = kImageFormatIso;
  }
  return plan;
}

int64_t ImageBytes(const DiscFacts& facts, const ImagePlan& plan) {
  // A partly filled sector counts whole: 2049 bytes are 2 sectors, 4704 bytes in a raw image and
  // 4096 in an ISO image.
  const auto sectors =
      static_cast<int64_t>(std::ceil(std::max(0.0, facts.readBytes) / kUserSectorBytes));
  return sectors * plan.SectorBytes();
}

QString TargetFolder(const QString& path) {
  QString at = QFileInfo(path).absolutePath();
  while (!QFileInfo(at).isDir()) {
    const QString up = QFileInfo(at).absolutePath();
    // A root is its own parent, so without this test a missing volume would loop forever.
    if (up == at) break;
    at = up;
  }
  return at;
}

int64_t FreeBytesFor(const QString& path) {
  const QStorageInfo volume(TargetFolder(path));
  if (!volume.isValid() || !volume.isReady()) return -1;
  return volume.bytesAvailable();
}

QStringList ExistingTargets(const ImagePlan& plan) {
  QStringList existing;
  for (const QString& file : {plan.path, plan.CueSheetPath()}) {
    if (!file.isEmpty() && QFileInfo::exists(file)) existing << file;
  }
  return existing;
}

}  // namespace snapora
