#include "dialogs/event_bridge.h"

#include <QMetaObject>
#include <QPointer>
#include <array>
#include <mutex>
#include <utility>
#include <vector>

namespace dialogs {

struct EventSubscription::Subscriber {
  QPointer<QObject> receiver;
  EngineEvents events;
  uint64_t generation = 0;  // the engine subscribed to
  bool alive = true;        // read and cleared on the receiver's thread only
};

namespace {

using Subscriber = EventSubscription::Subscriber;

#define DIALOG_EVENT_KIND(name) k##name,
enum Kind : size_t { QUILLMERE_DIALOG_EVENTS(DIALOG_EVENT_KIND) kKinds };
#undef DIALOG_EVENT_KIND

// A registered callback and its user data, of any event.
struct Pair {
  void* callback = nullptr;
  void* userData = nullptr;
};

class Bridge {
 public:
  static Bridge& Get() {
    static Bridge* bridge = new Bridge;  // never freed: events may arrive up to the process end
    return *bridge;
  }

  void Subscribe(const VxDialogsTable& table, const std::shared_ptr<Subscriber>& subscriber);
  void Unsubscribe(const std::shared_ptr<Subscriber>& subscriber);

  // The caller's pair of `kind`, kept while the bridge holds the event.
  Pair Kept(Kind kind) {
    std::lock_guard lock(state_);
    return kept_[kind];
  }

  // Queues `deliver` to every subscriber that wants `kind`. The delivery is handed over under
  // `state_` as well as through Qt's queue: a thread sanitizer over a Qt built without it sees
  // this lock, and would not see Qt's.
  template <typename Deliver>
  void Post(Kind kind, Deliver deliver) {
    std::lock_guard lock(state_);
    for (const auto& subscriber : subscribers_) {
      if (subscriber->generation != table_.engineGeneration) continue;
      if (!Wants(*subscriber, kind) || !subscriber->receiver) continue;
      QMetaObject::invokeMethod(
          subscriber->receiver.data(),
          [subscriber, deliver] {
            // Reached without reading the delivery first, which the lock hands over.
            { std::lock_guard taken(Get().state_); }
            if (subscriber->alive) deliver(subscriber->events);
          },
          Qt::QueuedConnection);
    }
  }

 private:
  static bool Wants(const Subscriber& s, Kind kind);
  static Pair Registered(const VxDialogsTable& table, Kind kind);
  static void Register(const VxDialogsTable& table, Kind kind, Pair pair);
  static Pair Ours(Kind kind);

  // Serialises borrowing and giving back; never taken on the engine's thread.
  std::mutex borrowing_;
  // The subscribers and the kept pairs, taken briefly by the handlers.
  std::mutex state_;
  std::vector<std::shared_ptr<Subscriber>> subscribers_;
  std::array<Pair, kKinds> kept_{};
  std::array<int, kKinds> wanting_{};
  VxDialogsTable table_{};  // the table of the engine the events are borrowed from
  bool borrowing_any_ = false;
};

// The bridge's handlers: the caller's callback first, then the dialogs.
template <typename Callback, typename... Args>
void CallKept(Kind kind, Args... args) {
  const Pair kept = Bridge::Get().Kept(kind);
  if (kept.callback) reinterpret_cast<Callback>(kept.callback)(args..., kept.userData);
}

void OnInfoText(const vx_char* text, int32_t level, void*) {
  CallKept<VxInfoTextEventCallback>(kInfoText, text, level);
  Bridge::Get().Post(kInfoText, [t = QString::fromUtf16(text), level](const EngineEvents& e) {
    e.infoText(t, level);
  });
}
void OnProcess(float percent, float deviceBuffer, float cache, double written, double size, void*) {
  CallKept<VxProcessEventCallback>(kProcess, percent, deviceBuffer, cache, written, size);
  Bridge::Get().Post(kProcess, [=](const EngineEvents& e) {
    e.process(percent, deviceBuffer, cache, written, size);
  });
}
QString Nullable(const vx_char* text) { return text ? QString::fromUtf16(text) : QString(); }
void OnBurnDone(const vx_char* errorText, void*) {
  CallKept<VxBurnDoneEventCallback>(kBurnDone, errorText);
  Bridge::Get().Post(kBurnDone,
                     [t = Nullable(errorText)](const EngineEvents& e) { e.burnDone(t); });
}
void OnEraseDone(const vx_char* errorText, void*) {
  CallKept<VxEraseDoneEventCallback>(kEraseDone, errorText);
  Bridge::Get().Post(kEraseDone,
                     [t = Nullable(errorText)](const EngineEvents& e) { e.eraseDone(t); });
}
void OnFinalize(void*) {
  CallKept<VxFinalizeEventCallback>(kFinalize);
  Bridge::Get().Post(kFinalize, [](const EngineEvents& e) { e.finalize(); });
}
void OnJobDone(void*) {
  CallKept<VxJobDoneEventCallback>(kJobDone);
  Bridge::Get().Post(kJobDone, [](const EngineEvents& e) { e.jobDone(); });
}
void OnStartVerify(void*) {
  CallKept<VxStartVerifyEventCallback>(kStartVerify);
  Bridge::Get().Post(kStartVerify, [](const EngineEvents& e) { e.startVerify(); });
}
void OnVerifyFile(const vx_char* fileName, void*) {
  CallKept<VxVerifyFileEventCallback>(kVerifyFile, fileName);
  Bridge::Get().Post(kVerifyFile,
                     [f = Nullable(fileName)](const EngineEvents& e) { e.verifyFile(f); });
}
void OnVerifyError(const vx_char* fileName, const vx_char* errorText, void*) {
  CallKept<VxVerifyErrorEventCallback>(kVerifyError, fileName, errorText);
  Bridge::Get().Post(kVerifyError, [f = Nullable(fileName), t = Nullable(errorText)](
                                       const EngineEvents& e) { e.verifyError(f, t); });
}
void OnVerifyDone(int32_t errorCount, void*) {
  CallKept<VxVerifyDoneEventCallback>(kVerifyDone, errorCount);
  Bridge::Get().Post(kVerifyDone,
                     [errorCount](const EngineEvents& e) { e.verifyDone(errorCount); });
}

bool Bridge::Wants(const Subscriber& s, Kind kind) {
  const EngineEvents& e = s.events;
  switch (kind) {
    case kInfoText:
      return bool(e.infoText);
    case kProcess:
      return bool(e.process);
    case kBurnDone:
      return bool(e.burnDone);
    case kEraseDone:
      return bool(e.eraseDone);
    case kFinalize:
      return bool(e.finalize);
    case kJobDone:
      return bool(e.jobDone);
    case kStartVerify:
      return bool(e.startVerify);
    case kVerifyFile:
      return bool(e.verifyFile);
    case kVerifyError:
      return bool(e.verifyError);
    case kVerifyDone:
      return bool(e.verifyDone);
    case kKinds:
      break;
  }
  return false;
}

Pair Bridge::Ours(Kind kind) {
  switch (kind) {
    case kInfoText:
      return {reinterpret_cast<void*>(&OnInfoText)};
    case kProcess:
      return {reinterpret_cast<void*>(&OnProcess)};
    case kBurnDone:
      return {reinterpret_cast<void*>(&OnBurnDone)};
    case kEraseDone:
      return {reinterpret_cast<void*>(&OnEraseDone)};
    case kFinalize:
      return {reinterpret_cast<void*>(&OnFinalize)};
    case kJobDone:
      return {reinterpret_cast<void*>(&OnJobDone)};
    case kStartVerify:
      return {reinterpret_cast<void*>(&OnStartVerify)};
    case kVerifyFile:
      return {reinterpret_cast<void*>(&OnVerifyFile)};
    case kVerifyError:
      return {reinterpret_cast<void*>(&OnVerifyError)};
    case kVerifyDone:
      return {reinterpret_cast<void*>(&OnVerifyDone)};
    case kKinds:
      break;
  }
  return {};
}

#define REGISTERED_CASE(kind, Name, Type)                                                    \
  case kind: {                                                                               \
    Pair pair;                                                                               \
    pair.callback = reinterpret_cast<void*>(table.Get##Name##EventCallback(&pair.userData)); \
    return pair;                                                                             \
  }

Pair Bridge::Registered(const VxDialogsTable& table, Kind kind) {
  switch (kind) {
    REGISTERED_CASE(kInfoText, InfoText, VxInfoTextEventCallback)
    REGISTERED_CASE(kProcess, Process, VxProcessEventCallback)
    REGISTERED_CASE(kBurnDone, BurnDone, VxBurnDoneEventCallback)
    REGISTERED_CASE(kEraseDone, EraseDone, VxEraseDoneEventCallback)
    REGISTERED_CASE(kFinalize, Finalize, VxFinalizeEventCallback)
    REGISTERED_CASE(kJobDone, JobDone, VxJobDoneEventCallback)
    REGISTERED_CASE(kStartVerify, StartVerify, VxStartVerifyEventCallback)
    REGISTERED_CASE(kVerifyFile, VerifyFile, VxVerifyFileEventCallback)
    REGISTERED_CASE(kVerifyError, VerifyError, VxVerifyErrorEventCallback)
    REGISTERED_CASE(kVerifyDone, VerifyDone, VxVerifyDoneEventCallback)
    case kKinds:
      break;
  }
  return {};
}
#undef REGISTERED_CASE

void Bridge::Register(const VxDialogsTable& table, Kind kind, Pair pair) {
  void* const data = pair.userData;
  switch (kind) {
    case kInfoText:
      table.SetInfoTextEventCallback(reinterpret_cast<VxInfoTextEventCallback>(pair.callback),
                                     VX_LEVEL_INFO, data);
      return;
    case kProcess:
      table.SetProcessEventCallback(reinterpret_cast<VxProcessEventCallback>(pair.callback), data);
      return;
    case kBurnDone:
      table.SetBurnDoneEventCallback(reinterpret_cast<VxBurnDoneEventCallback>(pair.callback),
                                     data);
      return;
    case kEraseDone:
      table.SetEraseDoneEventCallback(reinterpret_cast<VxEraseDoneEventCallback>(pair.callback),
                                      data);
      return;
    case kFinalize:
      table.SetFinalizeEventCallback(reinterpret_cast<VxFinalizeEventCallback>(pair.callback),
                                     data);
      return;
    case kJobDone:
      table.SetJobDoneEventCallback(reinterpret_cast<VxJobDoneEventCallback>(pair.callback), data);
      return;
    case kStartVerify:
      table.SetStartVerifyEventCallback(reinterpret_cast<VxStartVerifyEventCallback>(pair.callback),
                                        data);
      return;
    case kVerifyFile:
      table.SetVerifyFileEventCallback(reinterpret_cast<VxVerifyFileEventCallback>(pair.callback),
                                       data);
      return;
    case kVerifyError:
      table.SetVerifyErrorEventCallback(reinterpret_cast<VxVerifyErrorEventCallback>(pair.callback),
                                        data);
      return;
    case kVerifyDone:
      table.SetVerifyDoneEventCallback(reinterpret_cast<VxVerifyDoneEventCallback>(pair.callback),
                                       data);
      return;
    case kKinds:
      return;
  }
}

void Bridge::Subscribe(const VxDialogsTable& table, const std::shared_ptr<Subscriber>& subscriber) {
  std::lock_guard borrow(borrowing_);
  if (borrowing_any_ && table_.engineGeneration != table.engineGeneration) {
    // The engine the events were borrowed from is gone, and its callbacks with it: nothing is
    // given back into the new one, and the dialogs of the old one hear nothing more.
    std::lock_guard lock(state_);
    kept_ = {};
    wanting_ = {};
  }
  {
    std::lock_guard lock(state_);
    table_ = table;  // written under both locks, read under either
    borrowing_any_ = true;
    subscriber->generation = table.engineGeneration;
    subscribers_.push_back(subscriber);
  }
  for (size_t k = 0; k < kKinds; ++k) {
    const Kind kind = Kind(k);
    if (!Wants(*subscriber, kind)) continue;
    bool first = false;
    {
      std::lock_guard lock(state_);
      first = wanting_[kind]++ == 0;
    }
    if (!first) continue;
    const Pair caller = Registered(table, kind);
    {
      std::lock_guard lock(state_);
      kept_[kind] = caller;
    }
    Register(table, kind, Ours(kind));
  }
}

void Bridge::Unsubscribe(const std::shared_ptr<Subscriber>& subscriber) {
  std::lock_guard borrow(borrowing_);
  subscriber->alive = false;
  {
    std::lock_guard lock(state_);
    std::erase(subscribers_, subscriber);
  }
  if (subscriber->generation != table_.engineGeneration) return;
  for (size_t k = 0; k < kKinds; ++k) {
    const Kind kind = Kind(k);
    if (!Wants(*subscriber, kind)) continue;
    Pair kept;
    {
      std::lock_guard lock(state_);
      if (wanting_[kind] == 0 || --wanting_[kind] > 0) continue;
      kept = kept_[kind];
    }
    // Only a pair of ours is replaced: a callback the caller registered meanwhile stays.
    if (Registered(table_, kind).callback == Ours(kind).callback) Register(table_, kind, kept);
    // The kept pair stays: the engine reads a registration before it calls it, so an event
    // can reach our handler after the give-back, and is the caller's all the same.
  }
}

}  // namespace

EventSubscription::EventSubscription(const VxDialogsTable& table, QObject* receiver,
                                     EngineEvents events)
    : subscriber_(std::make_shared<Subscriber>()) {
  subscriber_->receiver = receiver;
  subscriber_->events = std::move(events);
  Bridge::Get().Subscribe(table, subscriber_);
}

EventSubscription::~EventSubscription() { Bridge::Get().Unsubscribe(subscriber_); }

}  // namespace dialogs
