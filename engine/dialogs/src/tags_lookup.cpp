/*
 * Runs one disc lookup on a thread of its own: it opens a session, sets the disc, queries, lists
 * the matches, then waits for entries to read until one succeeds or Stop is called. Progress
 * leaves through the report callback, which runs on the worker's thread. The owner's calls and the
 * worker share the session pointer, the stop flag, the read request and the handle, all under
 * mutex_.
 */
#include "dialogs/tags_lookup.h"

#include "dialogs/engine_link.h"

namespace dialogs {
namespace {

// A match the session cannot give although it counted it.
constexpr int32_t kInternalKind = 5;

LookupRow RowOf(const VxLookupMatch& match) {
  return {FromVx(match.category), FromVx(match.artist), FromVx(match.title), FromVx(match.discId)};
}

}  // namespace

LookupWorker::LookupWorker(const VxDialogsTable& table, int32_t deviceIndex, Report report)
    : table_(table), deviceIndex_(deviceIndex), report_(std::move(report)) {
  // Started in the body, when the members that Body uses have been constructed.
  thread_ = std::thread([this] { Body(); });
}

LookupWorker::~LookupWorker() { Stop(); }

void LookupWorker::Read(int32_t index) {
  {
    std::lock_guard lock(mutex_);
    // One read at a time: a request is dropped while another waits or runs.
    if (reading_ || readRequest_) return;
    readRequest_ = index;
  }
  wake_.notify_all();
}

void LookupWorker::Stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    // Under the lock, so that the session is not closed meanwhile.
    if (session_) table_.LookupCancel(session_);
  }
  wake_.notify_all();
  // Joined without the lock, which the worker still needs to finish. A second Stop, as from the
  // destructor, finds nothing to join.
  if (thread_.joinable()) thread_.join();
}

std::optional<int32_t> LookupWorker::Handle() const {
  std::lock_guard lock(mutex_);
  return handle_;
}

void LookupWorker::Say(const LookupReport& report) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
  }
  report_(report);
}

void LookupWorker::Fail(LookupStep step, const VxLookupError& error) {
  Say(LookupReport::Failure(step, error.kind, FromVx(error.text)));
}

void LookupWorker::Body() {
  VxLookupSession* session = nullptr;
  VxLookupError error{};
  if (table_.LookupOpen(&session, &error) != VX_OK || !session) {
    Fail(LookupStep::Session, error);
    return;
  }
  {
    std::lock_guard lock(mutex_);
    session_ = session;
    // A Stop that came while the session was being opened could not cancel it.
    if (stopping_) table_.LookupCancel(session);
  }
  Lookup(session);
  {
    std::lock_guard lock(mutex_);
    // Cleared before the close, so that Stop cannot cancel a closed session.
    session_ = nullptr;
  }
  table_.LookupClose(session);
}

void LookupWorker::Lookup(VxLookupSession* session) {
  VxLookupError error{};
  Say(LookupReport::Start(LookupStep::Disc));
  if (table_.LookupSetDisc(session, deviceIndex_, &error) != VX_OK) {
    return Fail(LookupStep::Disc, error);
  }
  Say(LookupReport::Start(LookupStep::Query));
  int32_t count = 0;
  if (table_.LookupQuery(session, &count, &error) != VX_OK) {
    return Fail(LookupStep::Query, error);
  }
  std::vector<LookupRow> rows;
  for (int32_t i = 0; i < count; ++i) {
    VxLookupMatch match{};
    if (table_.LookupMatch(session, i, &match) != VX_OK) {
      return Say(LookupReport::Failure(LookupStep::Query, kInternalKind, {}));
    }
    rows.push_back(RowOf(match));
  }
  Say(LookupReport::List(std::move(rows)));
  int32_t index = 0;
  while (NextRead(index)) {
    int32_t handle = 0;
    error = {};
    const bool read = table_.LookupRead(session, index, &handle, &error) == VX_OK;
    {
      std::lock_guard lock(mutex_);
      reading_ = false;
      // Kept before the answer is reported, as Say drops the report once Stop has begun; Handle
      // still gives it.
      if (read) handle_ = handle;
    }
    if (read) return Say(LookupReport::Answer(handle));
    Fail(LookupStep::Read, error);
  }
}

bool LookupWorker::NextRead(int32_t& index) {
  std::unique_lock lock(mutex_);
  wake_.wait(lock, [this] { return stopping_ || readRequest_.has_value(); });
  if (stopping_) return false;
  index = *readRequest_;
  readRequest_.reset();
  // Set under the same lock that clears the request, so Read finds no gap for a second one.
  reading_ = true;
  return true;
}

}  // namespace dialogs
