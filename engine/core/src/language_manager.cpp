#include "core/language_manager.h"

#include <algorithm>
#include <string>

#include "core/builtin_texts.h"
#include "core/path.h"
#include "core/texts.h"
#include "platform/files.h"

namespace {

// A language file value that keeps the built-in text.
constexpr std::string_view kKeepBuiltin = "#####";
// A text that a callback reports as longer than this is not taken.
constexpr int32_t kMaxTextUnits = 1 << 20;
// A callback whose text changes between the size query and the copy is asked again, so often.
constexpr int kTextPasses = 3;

// The manager whose callback runs on this thread; a text asked for from inside it does not
// reach the callback again.
thread_local const LanguageManager* tInCallback = nullptr;

class CallbackScope {
 public:
  explicit CallbackScope(const LanguageManager* manager) : previous_(tInCallback) {
    tInCallback = manager;
  }
  ~CallbackScope() { tInCallback = previous_; }
  CallbackScope(const CallbackScope&) = delete;
  CallbackScope& operator=(const CallbackScope&) = delete;

 private:
  const LanguageManager* previous_;
};

}  // namespace

struct LanguageManager::State {
  VxGetTextEventCallback callback = nullptr;
  void* userData = nullptr;
  KWideString name;
  KWideString path;
  bool fileActive = false;
  std::shared_ptr<const KConfigContainer> texts = std::make_shared<const KConfigContainer>();

  // The language file's text of `code`, when it gives one.
  std::optional<KWideString> FileText(int32_t code) const {
    if (!fileActive) return std::nullopt;
    std::string value;
    const std::string key = core::Format(u"%ls.ID_%04d", name, code).GetUTF8();
    if (!texts->GetValue(key, value) || value.empty() || value == kKeepBuiltin) {
      return std::nullopt;
    }
    return KWideString::FromUTF8(value);
  }
};

LanguageManager::LanguageManager() : state_(std::make_shared<const State>()) {}

LanguageManager::~LanguageManager() = default;

std::shared_ptr<const LanguageManager::State> LanguageManager::Snapshot() const {
  std::lock_guard lock(snapshotLock_);
  return state_;
}

void LanguageManager::Publish(std::shared_ptr<const State> state) {
  std::lock_guard lock(snapshotLock_);
  state_ = std::move(state);
}

int32_t LanguageManager::Lookup(const State& state, int32_t code, char16_t* buffer, int32_t* length,
                                bool* fromFile) {
  if (!length) return VX_BAD_PARAMETER;
  if (const auto text = state.FileText(code)) {
    if (fromFile) *fromFile = true;
    return core::CopyText(*text, buffer, length);
  }
  const auto builtin = core::FindBuiltinText(code);
  if (!builtin) return VX_UNKNOWN_TEXT_ID;
  return core::CopyText(*builtin, buffer, length);
}

int32_t LanguageManager::Ask(const State& state, int32_t code, char16_t* buffer, int32_t* length,
                             bool* fromOutside) const {
  if (!length) return VX_BAD_PARAMETER;
  if (state.callback && tInCallback != this) {
    CallbackScope scope(this);
    const int32_t result = state.callback(code, buffer, length, state.userData);
    if (result != VX_UNKNOWN_TEXT_ID) {
      if (fromOutside) *fromOutside = true;
      return result;
    }
  }
  if (fromOutside) *fromOutside = false;
  return Lookup(state, code, buffer, length, fromOutside);
}

int32_t LanguageManager::GetText(int32_t code, char16_t* buffer, int32_t* length) const {
  return Ask(*Snapshot(), code, buffer, length);
}

int32_t LanguageManager::LookupText(int32_t code, char16_t* buffer, int32_t* length) const {
  return Lookup(*Snapshot(), code, buffer, length);
}

KWideString LanguageManager::Resolve(int32_t code, bool& fromOutside) const {
  fromOutside = false;
  const auto state = Snapshot();
  int32_t length = 0;
  if (Ask(*state, code, nullptr, &length) == VX_UNKNOWN_TEXT_ID) return {};
  for (int pass = 0; pass < kTextPasses; ++pass) {
    if (length < 0 || length > kMaxTextUnits) return {};
    // One unit more than the capacity, so that the text ends even if a callback fills it all.
    std::u16string buffer(static_cast<size_t>(length) + 2, u'\0');
    int32_t capacity = length + 1;
    const int32_t result = Ask(*state, code, buffer.data(), &capacity, &fromOutside);
    if (result == VX_BUFFER_TOO_SMALL && capacity > length) {
      length = capacity;
      continue;
    }
    buffer.resize(std::min(buffer.find(u'\0'), buffer.size()));
    return KWideString(std::move(buffer));
  }
  return {};
}

KWideString LanguageManager::GetText(int32_t code) const {
  bool fromOutside = false;
  return Resolve(code, fromOutside);
}

KWideString LanguageManager::FormatTextArgs(int32_t code,
                                            std::initializer_list<core::FormatArg> args) const {
  bool fromOutside = false;
  const KWideString text = Resolve(code, fromOutside);
  if (fromOutside &&
      core::Placeholders(text) != core::Placeholders(core::FindBuiltinText(code).value_or(u""))) {
    return text;
  }
  return core::FormatArgs(text, args);
}

int32_t LanguageManager::SetLanguage(const KWideString& name, const KWideString& file) {
  std::lock_guard change(changeLock_);
  auto next = std::make_shared<State>(*Snapshot());
  next->name = name;
  const auto fail = [&](int32_t code) {
    next->fileActive = false;
    next->path.Empty();
    next->texts = std::make_shared<const KConfigContainer>();
    Publish(next);
    return code;
  };
  if (file.IsEmpty()) return fail(VX_INVALID_PATH);
  KWideString path = file;
  if (file.Find(u'/') < 0) {
    const auto folder = platform::files::CurrentFolder();
    if (!folder) return fail(VX_GENERAL_ERROR);
    path = KWideString::FromHost(*folder);
    if (!path.EndsWith(u"/")) path += u'/';
    path += file;
    if (!KPath::IsValidSourcePath(path, true)) return fail(VX_INVALID_PATH);
  } else if (!KPath::IsValidSourcePath(path, false)) {
    return fail(VX_INVALID_PATH);
  }
  // The file's texts replace those of the file before, which are let go: however many files
  // a caller reads, one is held.
  auto texts = std::make_shared<KConfigContainer>();
  // What the file could not give stays built-in; a file that cannot be read is no error.
  ReadConfigText(*texts, path.GetHost());
  next->texts = std::move(texts);
  next->path = std::move(path);
  next->fileActive = true;
  Publish(next);
  return VX_OK;
}

void LanguageManager::GetLanguage(KWideString& name, KWideString& path) const {
  const auto state = Snapshot();
  name = state->name;
  path = state->path;
}

void LanguageManager::SetGetTextEventCallback(VxGetTextEventCallback callback, void* userData) {
  std::lock_guard change(changeLock_);
  auto next = std::make_shared<State>(*Snapshot());
  next->callback = callback;
  next->userData = callback ? userData : nullptr;
  Publish(next);
}

void LanguageManager::Reset() {
  std::lock_guard change(changeLock_);
  auto next = std::make_shared<State>(*Snapshot());
  next->callback = nullptr;
  next->userData = nullptr;
  next->name.Empty();
  next->path.Empty();
  next->fileActive = false;
  next->texts = std::make_shared<const KConfigContainer>();
  Publish(next);
}

size_t LanguageManager::HeldTextCount() const { return Snapshot()->texts->Entries().size(); }
