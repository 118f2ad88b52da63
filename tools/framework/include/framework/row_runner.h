#pragma once
// Works through a list of rows with one probe each, off the main thread: the probe of row i
// runs on a worker thread, its result is handed to the context object's thread as a queued
// call, and only once that call has run does the probe of row i + 1 begin. A window thus stays
// responsive, sees the rows in order, and may cancel from within its own handler of a row.
//
// Cancel stops after the row in progress: its result is still handed over, no later probe
// starts, and the end reports the cancel. Destroying the runner cancels as well and waits for
// the probe in progress, but hands nothing more over. The context outlives the runner (the
// runner is a member of the window it serves). The probe must neither touch widgets nor throw.
#include <QObject>
#include <functional>
#include <memory>
#include <utility>

namespace framework {

// The type-free core of RowRunner.
class RowWorker {
 public:
  // Runs on the worker for row `row`; answers what is to run on the context's thread.
  using Step = std::function<std::function<void()>(int row)>;
  using Finish = std::function<void(bool cancelled)>;

  explicit RowWorker(QObject* context);
  ~RowWorker();
  RowWorker(const RowWorker&) = delete;
  RowWorker& operator=(const RowWorker&) = delete;

  // Starts rows 0..count-1; false while a run is still going (nothing then changes).
  bool Start(int count, Step step, Finish finish);
  void Cancel();
  // From Start until `finish` has run on the context's thread.
  bool Running() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

template <typename Result>
class RowRunner {
 public:
  using Probe = std::function<Result(int row)>;                 // on the worker
  using Deliver = std::function<void(int row, Result result)>;  // on the context's thread
  using Finish = RowWorker::Finish;                             // on the context's thread

  explicit RowRunner(QObject* context) : worker_(context) {}

  bool Start(int count, Probe probe, Deliver deliver, Finish finish) {
    return worker_.Start(
        count,
        [probe = std::move(probe), deliver = std::move(deliver)](int row) -> std::function<void()> {
          auto result = std::make_shared<Result>(probe(row));
          return [deliver, row, result] { deliver(row, std::move(*result)); };
        },
        std::move(finish));
  }
  void Cancel() { worker_.Cancel(); }
  bool Running() const { return worker_.Running(); }

 private:
  RowWorker worker_;
};

}  // namespace framework
