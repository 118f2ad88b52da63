#pragma once
// What the disc-title dialog shows and answers, from what its lookup reports and what the user
// does: the status line, whether an entry can be taken, and the dialog's result code.
#include <QString>
#include <cstdint>
#include <optional>

#include "dialogs/tags_lookup.h"

namespace dialogs {

// The dialog's result code for the kind of a lookup failure: 0 none, 1 the disc (request
// error), 2 the connection, 3 the server, 4 no match, any other an internal error; a cancelled
// step is the user's abort.
int32_t LookupResultCode(int32_t kind);

// The dialog's texts.
enum TagsText : int32_t {
  kTagsStarting = 715,
  kTagsProviderFailed = 716,  // %s: the error's text
  kTagsReadingDisc = 717,
  kTagsDiscFailed = 718,
  kTagsQuerying = 719,
  kTagsQueryFailed = 720,  // %s
  kTagsMatches = 721,
  kTagsOneMatch = 722,
  kTagsChooseEntry = 723,
  kTagsNoEntry = 724,
  kTagsReadingEntry = 725,
  kTagsReadFailed = 726,  // %s
  kTagsTitle = 785,
  kTagsCategory = 786,
  kTagsArtist = 787,
  kTagsTitleColumn = 788,
  kTagsDiscId = 789,
  kTagsStatusLabel = 790,
  kTagsExit = 737,
};

class TagsState {
 public:
  // A text id of the engine's, with the text that fills its one conversion (716, 720, 726).
  struct Status {
    int32_t id = kTagsStarting;
    QString argument;
    bool operator==(const Status&) const = default;
  };
  static constexpr const char* kLogName = "Internet tagging";

  const Status& status() const { return status_; }
  bool canTake() const { return listed_ > 0 && !reading_ && !done(); }
  // The dialog ends by itself: an entry was taken.
  bool done() const { return handle_.has_value(); }
  std::optional<int32_t> handle() const { return handle_; }
  // The answer when the dialog ends now: 0 with a handle once an entry was taken, the code of
  // the failure that ended the lookup, else (the user's exit) VX_ABORTED_BY_USER.
  int32_t code() const;

  // Follows a report of the lookup; true when the new status is to be logged under kLogName.
  bool Follow(const LookupReport& report);
  // The user takes the entry `chosen` (-1: none is chosen): true when its read is to start.
  bool Take(int32_t chosen);

 private:
  Status status_;
  int32_t listed_ = 0;
  bool reading_ = false;
  int32_t failure_ = 0;  // the code of the failure that ended the lookup
  std::optional<int32_t> handle_;
};

}  // namespace dialogs
