// The bridge between the engine's events and the dialogs: the caller hears every event first,
// with its own user data, while dialogs listen; once the last dialog has gone the caller's
// registrations are as they were, unless the caller changed them meanwhile. The events are
// raised on a thread of the test, as the engine raises them on its own.
#include "dialogs/event_bridge.h"

#include <gtest/gtest.h>

#include <QObject>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "dialogs/gui_thread.h"
#include "engine/dialogs/fake_table.h"
#include "engine/dialogs/offscreen.h"

namespace {

using dialogs::EngineEvents;
using dialogs::EventSubscription;
using faketable::Pair;

// What was heard, by whom, in order; written by the engine's thread and the GUI thread.
class Heard {
 public:
  void Add(const std::string& line) {
    std::lock_guard lock(mutex_);
    lines_.push_back(line);
  }
  std::vector<std::string> Take() {
    std::lock_guard lock(mutex_);
    return std::exchange(lines_, {});
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> lines_;
};

Heard heard;

// The caller's own callbacks; the user data says whose they are.
void CallerProcess(float percent, float, float, double, double, void* userData) {
  heard.Add(std::string(static_cast<const char*>(userData)) + " process " +
            std::to_string(int(percent)));
}
void CallerJobDone(void* userData) {
  heard.Add(std::string(static_cast<const char*>(userData)) + " job done");
}

char kCaller[] = "caller";
char kLater[] = "later";

Pair PairOf(void* callback, void* userData) { return {callback, userData}; }
template <typename F>
void* Address(F* f) {
  return reinterpret_cast<void*>(f);
}

// Runs `step` on the GUI thread.
template <typename Step>
void OnGui(Step step) {
  EXPECT_EQ(dialogs::RunModal([&](const dialogs::Done& done) {
              step();
              done(0);
            }),
            0);
}

// A dialog's receiver and subscription, made and ended on the GUI thread.
class Listener {
 public:
  Listener(const VxDialogsTable& table, const std::string& name, bool withBurnDone = false) {
    OnGui([&] {
      receiver_ = std::make_unique<QObject>();
      EngineEvents events;
      events.process = [name](float percent, float, float, double, double) {
        heard.Add(name + " process " + std::to_string(int(percent)));
      };
      events.jobDone = [name] { heard.Add(name + " job done"); };
      if (withBurnDone) {
        events.burnDone = [name](const QString& text) {
          heard.Add(name + " burn done " + (text.isNull() ? "(null)" : text.toStdString()));
        };
      }
      subscription_ = std::make_unique<EventSubscription>(table, receiver_.get(), events);
    });
  }
  ~Listener() { End(); }

  void End() {
    if (!receiver_) return;
    OnGui([&] {
      subscription_.reset();
      receiver_.reset();
    });
  }

 private:
  std::unique_ptr<QObject> receiver_;
  std::unique_ptr<EventSubscription> subscription_;
};

// Raises the events on an engine thread of the test, then lets the GUI thread take what was
// queued to it before that: a step posted after the events runs after their delivery.
template <typename Raise>
void RaiseOnEngineThread(Raise raise) {
  std::thread engine(raise);
  engine.join();
  OnGui([] {});
}

void RaiseProcess(float percent) {
  faketable::Raise<VxProcessEventCallback>(faketable::kProcess, percent, 0.f, 0.f, 0.0, 0.0);
}
void RaiseJobDone() { faketable::Raise<VxJobDoneEventCallback>(faketable::kJobDone); }

class EventBridgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    faketable::Reset();
    heard.Take();
    table_.SetProcessEventCallback(&CallerProcess, kCaller);
    table_.SetJobDoneEventCallback(&CallerJobDone, kCaller);
  }
  VxDialogsTable table_ = faketable::Table(1);
};

using Lines = std::vector<std::string>;

TEST_F(EventBridgeTest, TheCallerHearsEachEventFirstAndAloneOnceTheDialogHasGone) {
  {
    Listener dialog(table_, "dialog");
    // The bridge stands in for the caller now, and only for the events the dialog wants.
    EXPECT_NE(faketable::Registered(faketable::kProcess), PairOf(Address(&CallerProcess), kCaller));
    EXPECT_EQ(faketable::Registered(faketable::kBurnDone), Pair{});
    RaiseOnEngineThread([] {
      RaiseProcess(40);
      RaiseJobDone();
    });
    EXPECT_EQ(heard.Take(), (Lines{"caller process 40", "caller job done", "dialog process 40",
                                   "dialog job done"}));
  }
  EXPECT_EQ(faketable::Registered(faketable::kProcess), PairOf(Address(&CallerProcess), kCaller));
  EXPECT_EQ(faketable::Registered(faketable::kJobDone), PairOf(Address(&CallerJobDone), kCaller));
  RaiseOnEngineThread([] { RaiseProcess(90); });
  EXPECT_EQ(heard.Take(), (Lines{"caller process 90"}));
}

// The engine reads a registration before it calls it: an event for which it took the bridge's
// handler just before the dialog ended reaches that handler afterwards, and is the caller's.
TEST_F(EventBridgeTest, AnEventInFlightAtTheEndStillReachesTheCaller) {
  Pair taken;
  {
    Listener dialog(table_, "dialog");
    taken = faketable::Registered(faketable::kJobDone);
  }
  RaiseOnEngineThread(
      [taken] { reinterpret_cast<VxJobDoneEventCallback>(taken.callback)(taken.userData); });
  EXPECT_EQ(heard.Take(), (Lines{"caller job done"}));
}

// A caller with no callback of an event gets none back: nothing is called for it meanwhile
// but the dialog, and afterwards the event is unregistered again.
TEST_F(EventBridgeTest, AnEventTheCallerDidNotRegisterReachesOnlyTheDialog) {
  {
    Listener dialog(table_, "dialog", true);
    RaiseOnEngineThread(
        [] { faketable::Raise<VxBurnDoneEventCallback>(faketable::kBurnDone, nullptr); });
    EXPECT_EQ(heard.Take(), (Lines{"dialog burn done (null)"}));
  }
  EXPECT_EQ(faketable::Registered(faketable::kBurnDone), Pair{});
}

// What the caller registers while a dialog is open is theirs: it is not replaced by the pair
// kept from before.
TEST_F(EventBridgeTest, APairTheCallerRegisteredMeanwhileIsKept) {
  {
    Listener dialog(table_, "dialog");
    table_.SetProcessEventCallback(&CallerProcess, kLater);
  }
  EXPECT_EQ(faketable::Registered(faketable::kProcess), PairOf(Address(&CallerProcess), kLater));
  // The events the caller left to the bridge come back as they were.
  EXPECT_EQ(faketable::Registered(faketable::kJobDone), PairOf(Address(&CallerJobDone), kCaller));
}

// Two dialogs both hear each event, once; the caller gets its pairs back when the last goes,
// whichever order they leave in.
TEST_F(EventBridgeTest, TwoDialogsBothHearAndTheLastToLeaveGivesBack) {
  auto first = std::make_unique<Listener>(table_, "first");
  auto second = std::make_unique<Listener>(table_, "second");
  RaiseOnEngineThread([] { RaiseProcess(10); });
  EXPECT_EQ(heard.Take(), (Lines{"caller process 10", "first process 10", "second process 10"}));
  first.reset();
  EXPECT_NE(faketable::Registered(faketable::kProcess), PairOf(Address(&CallerProcess), kCaller));
  RaiseOnEngineThread([] { RaiseProcess(20); });
  EXPECT_EQ(heard.Take(), (Lines{"caller process 20", "second process 20"}));
  second.reset();
  EXPECT_EQ(faketable::Registered(faketable::kProcess), PairOf(Address(&CallerProcess), kCaller));
}

// An event raised while the dialog ends never reaches it afterwards, whether or not its
// delivery was already queued: the engine raises events on its thread throughout.
TEST_F(EventBridgeTest, NoEventReachesADialogThatHasGone) {
  for (int round = 0; round < 20; ++round) {
    auto dialog = std::make_unique<Listener>(table_, "dialog");
    std::thread engine([] {
      for (int i = 0; i < 50; ++i) RaiseProcess(float(i));
    });
    dialog->End();
    // What came before the end may hold the dialog's lines; nothing after it may.
    heard.Take();
    engine.join();
    OnGui([] {});
    for (const std::string& line : heard.Take()) {
      EXPECT_EQ(line.rfind("caller", 0), 0u) << "heard after its end: " << line;
    }
    dialog.reset();
  }
  EXPECT_EQ(faketable::Registered(faketable::kProcess), PairOf(Address(&CallerProcess), kCaller));
}

// The events of a new engine start without the callbacks of the old one: nothing borrowed from
// the old engine is registered into the new one, and the old engine's dialog hears no more.
TEST_F(EventBridgeTest, NothingIsGivenBackIntoANewEngine) {
  Listener old(table_, "old");
  // The engine is gone, its registrations with it; a new one starts with the caller's new pair.
  faketable::Reset();
  VxDialogsTable next = faketable::Table(2);
  next.SetProcessEventCallback(&CallerProcess, kLater);
  {
    Listener dialog(next, "new");
    RaiseOnEngineThread([] { RaiseProcess(5); });
    EXPECT_EQ(heard.Take(), (Lines{"later process 5", "new process 5"}));
  }
  old.End();
  EXPECT_EQ(faketable::Registered(faketable::kProcess), PairOf(Address(&CallerProcess), kLater));
  EXPECT_EQ(faketable::Registered(faketable::kJobDone), Pair{});
}

}  // namespace
