#pragma once
// How a dialog hears the engine's events without taking them from its caller. The bridge
// borrows the caller's registered callback of each event a dialog wants, registers its own, and
// hands every event first to the caller's callback (same arguments, the caller's user data, on
// the engine's thread) and then to each subscribed dialog, queued to the dialog's thread in the
// order the engine raised them. When the last dialog that wants an event has gone, the caller's
// callback is registered back, unless the caller has registered another one meanwhile or the
// engine is no longer the one it was borrowed from.
//
// The bridge lives for the whole process, so an event in flight never reaches a freed window:
// once a subscription has ended, no event reaches its receiver.
#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

#include "vxdialogs_table.h"

// The engine's events a dialog can hear, in one list for the bridge and for what stands in for
// the engine in tests.
#define QUILLMERE_DIALOG_EVENTS(X) \
  X(InfoText)                      \
  X(Process)                       \
  X(BurnDone)                      \
  X(EraseDone)                     \
  X(Finalize)                      \
  X(JobDone)                       \
  X(StartVerify)                   \
  X(VerifyFile)                    \
  X(VerifyError)                   \
  X(VerifyDone)

namespace dialogs {

// What a dialog wants to hear; each is called on the receiver's thread. Unset ones are not
// borrowed.
struct EngineEvents {
  std::function<void(const QString& text, int32_t level)> infoText;
  std::function<void(float percent, float deviceBuffer, float cache, double bytesWritten,
                     double imageSize)>
      process;
  // A null text (QString::isNull) is success.
  std::function<void(const QString& errorText)> burnDone;
  std::function<void(const QString& errorText)> eraseDone;
  std::function<void()> finalize;
  std::function<void()> jobDone;
  std::function<void()> startVerify;
  std::function<void(const QString& fileName)> verifyFile;
  std::function<void(const QString& fileName, const QString& errorText)> verifyError;
  std::function<void(int32_t errorCount)> verifyDone;
};

// A dialog's subscription, made and ended on the receiver's thread; it must end before the
// receiver is destroyed.
class EventSubscription {
 public:
  EventSubscription(const VxDialogsTable& table, QObject* receiver, EngineEvents events);
  ~EventSubscription();
  EventSubscription(const EventSubscription&) = delete;
  EventSubscription& operator=(const EventSubscription&) = delete;

  struct Subscriber;

 private:
  std::shared_ptr<Subscriber> subscriber_;
};

}  // namespace dialogs
