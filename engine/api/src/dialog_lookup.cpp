// The disc-title lookup of the dialogs: the database client, the disc as a query, the matches
// of the last query. A session holds no engine object: the disc is read and an answer stored
// through the engine that exists at that step, so that a session may outlive its engine. A
// cancel cuts the lookup's connection at once from any thread; every step that ends after it
// answers VX_LOOKUP_CANCELLED.
#include <algorithm>
#include <atomic>
#include <memory>
#include <string_view>
#include <vector>

#include "api/dialogs.h"
#include "api/frame.h"

struct VxLookupSession {
  std::unique_ptr<FreeDBTagProvider> provider;
  std::unique_ptr<CDTOCMatchParam> disc;
  std::vector<std::unique_ptr<IMatch>> matches;
  std::atomic<bool> cancelled{false};
};

namespace api {
namespace {

// `text` into a field of N units, cut where it does not fit (never inside a surrogate pair)
// and always ended.
template <size_t N>
void CopyField(std::u16string_view text, vx_char (&field)[N]) {
  size_t units = std::min(text.size(), N - 1);
  if (units < text.size() && units > 0 && text[units - 1] >= 0xD800 && text[units - 1] <= 0xDBFF)
    --units;
  std::copy_n(text.data(), units, field);
  field[units] = u'\0';
}

VxResult Failed(VxLookupError* error, int32_t kind, std::u16string_view text,
                VxResult result = VX_GENERAL_ERROR) {
  if (error) {
    error->kind = kind;
    CopyField(text, error->text);
  }
  return result;
}

VxResult Cancelled(VxLookupError* error) {
  return Failed(error, VX_LOOKUP_CANCELLED,
                FreeDBError(static_cast<int32_t>(FreeDBCode::Cancelled)).GetText(),
                VX_ABORTED_BY_USER);
}

// A failure of the database client: its class is the kind, but a cancel is a cancel.
VxResult DatabaseFailed(VxLookupError* error, const IDBError& why) {
  if (why.GetCode() == static_cast<int32_t>(FreeDBCode::Cancelled)) return Cancelled(error);
  return Failed(error, why.GetClass(), why.GetText());
}

// An answer read but not stored in the engine: an internal failure, with the store's own
// result and its text (none without an engine).
VxResult NotStored(VxLookupError* error, VxResult result, std::u16string_view text = u"") {
  return Failed(error, 5, text, result);
}

// The disc gives no request: no engine, no device, no audio disc, or no query asked for.
constexpr int32_t kKindDisc = 1;

}  // namespace

VxResult LookupOpen(const FreeDBSettings& settings, VxLookupSession** session,
                    VxLookupError* error) {
  if (!session) return VX_BAD_PARAMETER;
  *session = nullptr;
  return Guarded([&]() -> VxResult {
    auto opened = std::make_unique<VxLookupSession>();
    opened->provider = CreateFreeDBTagProvider(settings);
    if (!opened->provider) {
      const std::unique_ptr<IDBError> why = GetLastFreeDBError();
      if (why) return DatabaseFailed(error, *why);
      return DatabaseFailed(error, FreeDBError(static_cast<int32_t>(FreeDBCode::InternalError)));
    }
    *session = opened.release();
    return VX_OK;
  });
}

VxResult LookupSetDisc(VxLookupSession* session, int32_t deviceIndex, VxLookupError* error) {
  if (!session) return VX_BAD_PARAMETER;
  return Guarded([&]() -> VxResult {
    if (session->cancelled) return Cancelled(error);
    session->disc.reset();
    session->matches.clear();
    NewSDK::Pravik* engine = NewSDK::GetEngineInstance();
    if (!engine) return Failed(error, kKindDisc, u"", VX_NOT_ALLOWED);
    const int32_t result = engine->CreateTOCMatchParam(deviceIndex, session->disc);
    if (session->cancelled) return Cancelled(error);
    if (result != VX_OK) return Failed(error, kKindDisc, engine->Texts().GetText(result), result);
    return VX_OK;
  });
}

VxResult LookupQuery(VxLookupSession* session, int32_t* count, VxLookupError* error) {
  if (!session || !count) return VX_BAD_PARAMETER;
  *count = 0;
  return Guarded([&]() -> VxResult {
    if (session->cancelled) return Cancelled(error);
    session->matches.clear();
    if (!session->disc) return Failed(error, kKindDisc, u"", VX_NOT_ALLOWED);
    std::vector<std::unique_ptr<IMatch>> found;
    const bool ok = session->provider->Query(*session->disc, found);
    if (session->cancelled) return Cancelled(error);
    if (!ok) return DatabaseFailed(error, session->provider->GetLastError());
    session->matches = std::move(found);
    *count = static_cast<int32_t>(session->matches.size());
    return VX_OK;
  });
}

VxResult LookupMatch(VxLookupSession* session, int32_t index, VxLookupMatch* match) {
  if (!session || !match) return VX_BAD_PARAMETER;
  if (index < 0 || static_cast<size_t>(index) >= session->matches.size()) return VX_BAD_PARAMETER;
  return Guarded([&]() -> VxResult {
    const NetworkMatchInfo info = session->matches[static_cast<size_t>(index)]->GetInfo();
    CopyField(info.Category, match->category);
    CopyField(info.Artist, match->artist);
    CopyField(info.Title, match->title);
    CopyField(info.DiscID, match->discId);
    return VX_OK;
  });
}

VxResult LookupRead(VxLookupSession* session, int32_t index, int32_t* handle,
                    VxLookupError* error) {
  if (!session || !handle) return VX_BAD_PARAMETER;
  if (index < 0 || static_cast<size_t>(index) >= session->matches.size()) return VX_BAD_PARAMETER;
  return Guarded([&]() -> VxResult {
    if (session->cancelled) return Cancelled(error);
    if (!NewSDK::GetEngineInstance()) return NotStored(error, VX_NOT_ALLOWED);
    NetworkDiscTags tags;
    const bool ok = session->provider->Read(*session->matches[static_cast<size_t>(index)], tags);
    if (session->cancelled) return Cancelled(error);
    if (!ok) return DatabaseFailed(error, session->provider->GetLastError());
    // The engine of the read's start may have gone meanwhile: the one there now keeps it.
    NewSDK::Pravik* engine = NewSDK::GetEngineInstance();
    if (!engine) return NotStored(error, VX_NOT_ALLOWED);
    const int32_t stored = engine->AddNetworkTagsHandle(tags, *handle);
    if (stored != VX_OK) return NotStored(error, stored, engine->Texts().GetText(stored));
    return VX_OK;
  });
}

void LookupCancel(VxLookupSession* session) {
  if (!session) return;
  session->cancelled = true;
  session->provider->Cancel();
}

void LookupClose(VxLookupSession* session) { delete session; }

}  // namespace api
