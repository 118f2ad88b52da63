#include "slot_controller.h"

#include <QFileInfo>
#include <QMetaObject>
#include <cmath>

#include "multirecorder/burner.h"

namespace parallo {

using multirecorder::BurnStart;
using multirecorder::ComponentStatus;
using multirecorder::RecorderBurner;

namespace {

constexpr int kProgressMs = 100;

// 2048-byte blocks in whole MiB, in floating point so that no block count overflows.
QString Mib(uint32_t blocks) {
  return QString::number(std::llround(double(blocks) * 2048.0 / 1048576.0));
}

}  // namespace

QString ProgressText(const SlotWords& words, uint32_t blocksWritten, uint32_t imageBlocks) {
  return words.writing + QLatin1Char(' ') + Mib(blocksWritten) + QLatin1Char(' ') + words.of +
         QLatin1Char(' ') + Mib(imageBlocks) + QLatin1Char(' ') + words.mb;
}

std::optional<QString> DroppedImage(const QStringList& files) {
  if (files.isEmpty()) return std::nullopt;
  const QFileInfo first(files.first());
  if (first.isDir() || first.suffix().toLower() != QLatin1String("iso")) return std::nullopt;
  return first.absoluteFilePath();
}

SlotController::SlotController(QObject* parent) : QObject(parent) {
  for (int n = 0; n < kSlots; ++n) {
    Slot& slot = slots_[n];
    slot.burner = std::make_unique<RecorderBurner>();
    slot.burner->SetCacheSize(multirecorder::kDefaultCacheMiB);
    // The events come on a job's thread: only the job they end is carried over.
    slot.burner->OnWriteDone = [this, n](bool failed) { PostEnd(n, slots_[n].job, failed); };
    slot.burner->OnEraseDone = [this, n](bool failed) { PostEnd(n, slots_[n].job, failed); };
  }
  progress_.setInterval(kProgressMs);
  connect(&progress_, &QTimer::timeout, this, &SlotController::UpdateProgress);
}

SlotController::~SlotController() {
  Cancel();
  WaitForWorkers();
  // Each burner waits for its job's end before it lets go of its drive; the ends it posts
  // meanwhile are dropped with this object.
  for (Slot& slot : slots_) slot.burner.reset();
}

int SlotController::Scan(bool externalAspi, const std::string& aspiLibrary) {
  bool aspi = externalAspi;
  RecorderBurner& first = *slots_[0].burner;
  first.InitializeASPI(aspi, aspiLibrary);
  int found = first.DeviceCount();
  if (found == 0) {
    aspi = !aspi;
    first.InitializeASPI(aspi, aspiLibrary);
    found = first.DeviceCount();
  }
  count_ = std::min(found, kSlots);
  for (int n = 0; n < count_; ++n) {
    Slot& slot = slots_[n];
    if (n > 0) slot.burner->InitializeASPI(aspi, aspiLibrary);
    slot.name = QString::fromLocal8Bit(slot.burner->GetDeviceName(uint8_t(n)));
    // A drive that does not identify keeps its row; its jobs then fail in the burner.
    slot.burner->SelectDevice(uint8_t(n));
    slot.status.clear();
    slot.failed = false;
  }
  return count_;
}

bool SlotController::AnyBusy() const {
  for (int n = 0; n < kSlots; ++n) {
    if (Busy(n)) return true;
  }
  return false;
}

bool SlotController::Start(Action action, const std::vector<int>& chosen, const QString& image) {
  std::vector<int> starting;
  for (int n : chosen) {
    if (n >= 0 && n < count_ && !Busy(n)) starting.push_back(n);
  }
  if (starting.empty()) return false;
  action_ = action;
  const std::string path = image.toLocal8Bit().toStdString();
  for (int n : starting) {
    Slot& slot = slots_[n];
    RecorderBurner& burner = *slot.burner;
    slot.action = action;
    if (action == Action::Eject) {
      RunOnWorker(n, [&burner] { burner.EjectMedium(true); });
      continue;
    }
    // Open before its worker starts, so that nothing sees a started slot as idle.
    slot.open = true;
    slot.failed = false;
    slot.cancelled = false;
    const uint64_t job = ++slot.job;
    if (action == Action::Erase) {
      SetStatus(n, words_.erasing);
      RunOnWorker(n, [this, n, job, &burner] {
        if (!burner.Blankora(true)) PostEnd(n, job, true);
      });
    } else {
      SetStatus(n, words_.writing);
      std::atomic<bool>& cancelled = slot.cancelled;
      RunOnWorker(n, [this, n, job, &burner, &cancelled, path] {
        if (cancelled) {
          PostEnd(n, job, true);
          return;
        }
        // A refused start sends nothing to the drive and is followed by no event. The burner
        // asks the flag again once it has cleared its own stop request.
        const BurnStart start =
            burner.BurnISOImage(path, [&cancelled] { return cancelled.load(); });
        if (start == BurnStart::Refused) {
          PostEnd(n, job, true);
        } else if (start == BurnStart::Started && cancelled) {
          burner.AbortOperation();
        }
      });
    }
  }
  if (action == Action::Burn) progress_.start();
  return true;
}

void SlotController::Cancel() {
  for (Slot& slot : slots_) {
    if (!slot.open || slot.action != Action::Burn) continue;
    // The flag first: a burn that has not yet cleared its stop request finds it there, one
    // that has keeps the request that follows.
    slot.cancelled = true;
    slot.burner->AbortOperation();
  }
}

void SlotController::UpdateProgress() {
  for (int n = 0; n < count_; ++n) {
    Slot& slot = slots_[n];
    if (!slot.open || slot.action != Action::Burn) continue;
    const RecorderBurner& burner = *slot.burner;
    switch (burner.ComponentStatus()) {
      case ComponentStatus::Writing:
        SetStatus(n, ProgressText(words_, burner.BlocksWritten(), burner.ImageSize()));
        break;
      case ComponentStatus::Closing:
        SetStatus(n, words_.closingTrack + QStringLiteral("..."));
        break;
      default:
        break;
    }
  }
}

void SlotController::WaitForWorkers() {
  for (Slot& slot : slots_) {
    if (slot.worker.joinable()) slot.worker.join();
  }
}

void SlotController::RunOnWorker(int n, std::function<void()> work) {
  Slot& slot = slots_[n];
  // The last run has returned (a slot is busy until it has): this join does not wait.
  if (slot.worker.joinable()) slot.worker.join();
  slot.working = true;
  slot.worker = std::thread([this, n, work = std::move(work)] {
    work();
    QMetaObject::invokeMethod(
        this, [this, n] { WorkerDone(n); }, Qt::QueuedConnection);
  });
}

void SlotController::WorkerDone(int n) {
  Slot& slot = slots_[n];
  slot.worker.join();
  slot.working = false;
  if (slot.ejectPending) {
    slot.ejectPending = false;
    RecorderBurner& burner = *slot.burner;
    RunOnWorker(n, [&burner] { burner.EjectMedium(true); });
    return;
  }
  if (!AnyBusy()) {
    progress_.stop();
    emit Idle();
  }
}

void SlotController::PostEnd(int n, uint64_t job, bool failed) {
  QMetaObject::invokeMethod(
      this, [this, n, job, failed] { End(n, job, failed); }, Qt::QueuedConnection);
}

void SlotController::End(int n, uint64_t job, bool failed) {
  Slot& slot = slots_[n];
  if (!slot.open || job != slot.job) return;
  slot.open = false;
  slot.failed = failed;
  const bool burn = slot.action == Action::Burn;
  if (burn) {
    SetStatus(n, failed ? words_.burnFailed : words_.burnSuccess);
  } else {
    SetStatus(n, failed ? words_.eraseFailed : words_.eraseSuccess);
  }
  // The eject follows on the slot's worker once the burn's worker has returned.
  if (burn && ejectAfterBurn_) {
    if (slot.working) {
      slot.ejectPending = true;
    } else {
      RecorderBurner& burner = *slot.burner;
      RunOnWorker(n, [&burner] { burner.EjectMedium(true); });
    }
  }
  emit SlotEnded(n, failed);
  if (!AnyBusy()) {
    progress_.stop();
    emit Idle();
  }
}

void SlotController::SetStatus(int n, const QString& status) {
  if (slots_[n].status == status) return;
  slots_[n].status = status;
  emit SlotChanged(n);
}

}  // namespace parallo
