/*
 * Runs a step for each row on a worker thread and hands what it returns to the context's thread.
 * The worker posts each result as a queued call and waits until that has run before it takes the
 * next row, so results do not pile up. Start, Cancel and the destructor steer the worker through a
 * State guarded by its mutex. Unless the runner is going away, the finish comes last, also on the
 * context's thread.
 */
#include "framework/row_runner.h"

#include <QMetaObject>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace framework {

struct RowWorker::State {
  QObject* context = nullptr;  // outlives the runner
  std::mutex mutex;
  std::condition_variable wake;
  bool running = false;   // from Start until its finish has run
  bool cancel = false;    // no further probe starts
  bool stopping = false;  // the runner goes away: nothing more is handed over
  bool handed = false;    // the context's thread has run the last row's step
  std::thread thread;
};

RowWorker::RowWorker(QObject* context) : state_(std::make_shared<State>()) {
  state_->context = context;
}

RowWorker::~RowWorker() {
  {
    std::lock_guard lock(state_->mutex);
    state_->stopping = true;
    state_->cancel = true;
  }
  state_->wake.notify_all();
  // A step under way is not interrupted, so a long one holds up the destructor.
  if (state_->thread.joinable()) state_->thread.join();
}

bool RowWorker::Running() const {
  std::lock_guard lock(state_->mutex);
  return state_->running;
}

void RowWorker::Cancel() {
  {
    std::lock_guard lock(state_->mutex);
    // A step already running goes on and its result is still delivered; the flag is read before
    // the next row.
    state_->cancel = true;
  }
  state_->wake.notify_all();
}

bool RowWorker::Start(int count, Step step, Finish finish) {
  {
    std::lock_guard lock(state_->mutex);
    if (state_->running || state_->stopping || !state_->context) return false;
    state_->running = true;
    state_->cancel = false;
  }
  // The worker of an earlier run has handed over its end and is leaving, or has left.
  if (state_->thread.joinable()) state_->thread.join();
  // The thread and the queued calls share ownership of the state, so a call that runs after the
  // runner is gone still finds it.
  state_->thread =
      std::thread([state = state_, count, step = std::move(step), finish = std::move(finish)] {
        bool cancelled = false;
        for (int row = 0; row < count; ++row) {
          {
            std::lock_guard lock(state->mutex);
            if (state->cancel) {
              cancelled = true;
              break;
            }
            // Cleared before the call is posted, or the worker could take the previous row's
            // delivery for this one.
            state->handed = false;
          }
          std::function<void()> deliver = step(row);
          QMetaObject::invokeMethod(
              state->context,
              [state, deliver = std::move(deliver)] {
                if (deliver) deliver();
                {
                  std::lock_guard lock(state->mutex);
                  state->handed = true;
                }
                state->wake.notify_all();
              },
              Qt::QueuedConnection);
          std::unique_lock lock(state->mutex);
          // The context's thread must run its event loop, or this wait lasts until the runner is
          // destroyed.
          state->wake.wait(lock, [&] { return state->handed || state->stopping; });
          if (state->stopping) return;
        }
        {
          std::lock_guard lock(state->mutex);
          if (state->stopping) return;
          cancelled = cancelled || state->cancel;
        }
        QMetaObject::invokeMethod(
            state->context,
            [state, finish, cancelled] {
              {
                std::lock_guard lock(state->mutex);
                // Cleared before the finish is called, so that the finish itself can start the
                // next run.
                state->running = false;
              }
              if (finish) finish(cancelled);
            },
            Qt::QueuedConnection);
      });
  return true;
}

}  // namespace framework
