#include "dialogs/tags_state.h"

namespace dialogs {
namespace {

// A step that failed but names no kind failed all the same: never an answer of success.
int32_t FailureCode(int32_t kind) {
  const int32_t code = LookupResultCode(kind);
  return code == VX_OK ? VX_TAGS_INTERNAL_ERROR : code;
}

}  // namespace

int32_t LookupResultCode(int32_t kind) {
  switch (kind) {
    case 0:
      return VX_OK;
    case 1:
      return VX_TAGS_REQUEST_ERROR;
    case 2:
      return VX_TAGS_CONNECTION_ERROR;
    case 3:
      return VX_TAGS_SERVER_ERROR;
    case 4:
      return VX_TAGS_NO_MATCH;
    case VX_LOOKUP_CANCELLED:
      return VX_ABORTED_BY_USER;
    default:
      return VX_TAGS_INTERNAL_ERROR;
  }
}

int32_t TagsState::code() const {
  if (handle_) return VX_OK;
  return failure_ != 0 ? failure_ : VX_ABORTED_BY_USER;
}

bool TagsState::Follow(const LookupReport& report) {
  using Kind = LookupReport::Kind;
  switch (report.kind) {
    case Kind::Started:
      status_ = {report.step == LookupStep::Disc ? kTagsReadingDisc : kTagsQuerying, {}};
      return false;
    case Kind::Listed:
      listed_ = static_cast<int32_t>(report.rows.size());
      if (listed_ == 0) {
        // A query that succeeds without a match has no answer to give.
        failure_ = VX_TAGS_NO_MATCH;
        status_ = {VX_TAGS_NO_MATCH, {}};
      } else {
        status_ = {listed_ == 1 ? kTagsOneMatch : kTagsMatches, {}};
      }
      return false;
    case Kind::Read:
      reading_ = false;
      handle_ = report.handle;
      return false;
    case Kind::Failed:
      break;
  }
  // A cancel comes only from the dialog's own end, which answers for itself.
  if (report.errorKind == VX_LOOKUP_CANCELLED) return false;
  switch (report.step) {
    case LookupStep::Session:
      failure_ = FailureCode(report.errorKind);
      status_ = {kTagsProviderFailed, report.errorText};
      return false;
    case LookupStep::Disc:
      // Whatever the engine tells, a disc that gives no request is a request error.
      failure_ = VX_TAGS_REQUEST_ERROR;
      status_ = {kTagsDiscFailed, {}};
      return false;
    case LookupStep::Query:
      failure_ = FailureCode(report.errorKind);
      status_ = {kTagsQueryFailed, report.errorText};
      return true;
    case LookupStep::Read:
      // The dialog stays open, so that another entry can be tried.
      reading_ = false;
      status_ = {kTagsReadFailed, report.errorText};
      return true;
  }
  return false;
}

bool TagsState::Take(int32_t chosen) {
  if (reading_ || done()) return false;
  if (chosen < 0 || (listed_ > 0 && chosen >= listed_)) {
    status_ = {kTagsChooseEntry, {}};
    return false;
  }
  if (listed_ == 0) {
    status_ = {kTagsNoEntry, {}};
    return false;
  }
  reading_ = true;
  status_ = {kTagsReadingEntry, {}};
  return true;
}

}  // namespace dialogs
