#pragma once
// A dispatcher that is driven by hand and records the InfoText, BurnFile and Finalize events it
// delivers, one line each ("InfoText 0 text", "BurnFile name", "Finalize"), and the log it
// writes.
#include <string>
#include <vector>

#include "core/callbacks.h"
#include "core/logger.h"
#include "platform/text.h"

class RecordedEvents {
 public:
  RecordedEvents() {
    using Slots = CallBacks::Registrations;
    callbacks.Set<&Slots::infoText>(
        +[](const vx_char* text, int32_t level, void* user) {
          Of(user).Add("InfoText " + std::to_string(level) + " " + Text(text));
        },
        this);
    callbacks.Set<&Slots::burnFile>(
        +[](const vx_char* name, void* user) { Of(user).Add("BurnFile " + Text(name)); }, this);
    callbacks.Set<&Slots::finalize>(
        +[](void* user) { Of(user).Add("Finalize"); }, this);
  }

  // Delivers what is queued and answers every event recorded so far.
  const std::vector<std::string>& Events() {
    callbacks.DeliverPass();
    return events_;
  }
  std::string Log() const { return platform::text::Utf16ToUtf8(log.Contents()); }

  KLogger log;
  CallBacks callbacks{log};

 private:
  static RecordedEvents& Of(void* user) { return *static_cast<RecordedEvents*>(user); }
  static std::string Text(const vx_char* text) {
    return text ? platform::text::Utf16ToUtf8(text) : "(null)";
  }
  void Add(std::string line) { events_.push_back(std::move(line)); }

  std::vector<std::string> events_;
};
