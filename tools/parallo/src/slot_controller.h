#pragma once
// The recorder slots of the multi-recorder tool, without a window: one burner and one worker
// per recorder, the status text each row shows, and the rules of a run. A slot is busy from
// the start of its burn, erase or eject to its one end and until its worker (the eject after a
// burn included) has returned, so that the controller's thread never waits for a worker that
// still runs; the end of every job comes back to the thread that owns the controller, and so does
// everything that follows it (the eject after a burn, the next start), never the burner's own
// threads.
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace multirecorder {
class RecorderBurner;
}

namespace parallo {

// The recorders a run can use: the first eight found.
inline constexpr int kSlots = 8;

enum class Action { Eject = 0, Erase = 1, Burn = 2 };

// The texts of a slot's status, translated by the window.
struct SlotWords {
  QString writing = QStringLiteral("Writing to disc...");
  QString closingTrack = QStringLiteral("Closing track");
  QString of = QStringLiteral("of");
  QString mb = QStringLiteral("MB");
  QString erasing = QStringLiteral("Erasing disc, please wait...");
  QString eraseFailed = QStringLiteral("Erase process failed");
  QString eraseSuccess = QStringLiteral("Disc erased successfully");
  QString burnFailed = QStringLiteral("Burn process failed");
  QString burnSuccess = QStringLiteral("Burn process completed successfully");
};

// "Writing to disc... W of T MB": the blocks written and the image's blocks in whole MiB,
// without a percentage.
QString ProgressText(const SlotWords& words, uint32_t blocksWritten, uint32_t imageBlocks);

// The image that a drop of `files` (local paths) gives: the first one, when it names an ISO
// file (the extension in any case); else none.
std::optional<QString> DroppedImage(const QStringList& files);

class SlotController : public QObject {
  Q_OBJECT

 public:
  explicit SlotController(QObject* parent = nullptr);
  // Stops what still runs, waits for every job's end and for every eject, then lets go of the
  // drives.
  ~SlotController() override;
  SlotController(const SlotController&) = delete;
  SlotController& operator=(const SlotController&) = delete;

  // Lists the recorders into the slots: through the ASPI module when `externalAspi`, else
  // through the pass-through, and the other way when the first finds none. Each slot's burner
  // lists the drives itself, the same way, and selects its own. Before any job; it blocks.
  // `aspiLibrary` names the ASPI module; empty for its own name.
  int Scan(bool externalAspi, const std::string& aspiLibrary = {});

  int Count() const { return count_; }
  const QString& Name(int slot) const { return slots_[slot].name; }
  const QString& Status(int slot) const { return slots_[slot].status; }
  // The slot's last burn or erase failed: its row is red.
  bool Failed(int slot) const { return slots_[slot].failed; }
  // From a start to the slot's one end and until its worker, an eject included, has returned.
  bool Busy(int slot) const { return slots_[slot].open || slots_[slot].working; }
  bool AnyBusy() const;
  Action CurrentAction() const { return action_; }
  multirecorder::RecorderBurner& Burner(int slot) { return *slots_[slot].burner; }

  void SetWords(SlotWords words) { words_ = std::move(words); }
  // Read at each burn's end: the disc is ejected after a failed burn too, never after an erase.
  void SetEjectAfterBurn(bool on) { ejectAfterBurn_ = on; }

  // Starts `action` on each listed slot that exists and is not busy, a burn of `image`. False,
  // and nothing started, when there is no such slot.
  bool Start(Action action, const std::vector<int>& slots, const QString& image = {});
  // Asks every busy burn to stop; each ends through its own end, a failure.
  void Cancel();
  // Rewrites the status of every busy burn from its burner's counters (every 100 ms while
  // burns run).
  void UpdateProgress();
  // Joins the slots' workers. While no slot is busy they have all returned, and this does not
  // wait; the destructor calls it with jobs in hand.
  void WaitForWorkers();

 signals:
  void SlotChanged(int slot);
  // Once per started burn or erase.
  void SlotEnded(int slot, bool failed);
  // The last busy slot has ended.
  void Idle();

 private:
  struct Slot {
    std::unique_ptr<multirecorder::RecorderBurner> burner;
    std::thread worker;
    QString name, status;
    Action action = Action::Eject;
    // The burn or erase in hand has not ended yet.
    bool open = false;
    // The worker runs; only the controller's thread reads or writes this.
    bool working = false;
    // The eject after a burn that ended while its worker still ran.
    bool ejectPending = false;
    bool failed = false;
    // The job in hand: an end that names another job is not this one's.
    std::atomic<uint64_t> job{0};
    // Cancel was asked for the burn in hand: set before the burner is asked to stop, and read
    // by the worker before the burn, by the burner once it has cleared its own stop request,
    // and by the worker again once the burn is going.
    std::atomic<bool> cancelled{false};
  };

  // Runs `work` on the slot's worker, whose last run has returned; the slot is busy until
  // WorkerDone.
  void RunOnWorker(int slot, std::function<void()> work);
  void WorkerDone(int slot);
  // Carries the end of `job` on `slot` to the controller's thread.
  void PostEnd(int slot, uint64_t job, bool failed);
  void End(int slot, uint64_t job, bool failed);
  void SetStatus(int slot, const QString& status);

  std::array<Slot, kSlots> slots_;
  int count_ = 0;
  Action action_ = Action::Eject;
  SlotWords words_;
  bool ejectAfterBurn_ = true;
  QTimer progress_;
};

}  // namespace parallo
