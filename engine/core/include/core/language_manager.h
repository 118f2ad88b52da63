#pragma once
// LanguageManager answers the engine's texts. For each code it asks, in this order: the GetText
// callback that the caller registered, the language file chosen with SetLanguage, and the
// built-in English table.
//
// Threads: texts are asked for from callers' threads, job threads and the callback thread,
// without the engine lock. The language state (callback pair, name, path, switch, text map) is
// an immutable snapshot that every change replaces whole, so a lookup sees one consistent
// state, and no lock is held while the callback runs: a lookup never waits for a callback that
// runs on another thread. A callback that asks for a text itself is answered by the language
// file and the table, never by itself again.
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <mutex>

#include "core/config_container.h"
#include "core/format.h"
#include "core/wide_string.h"
#include "vxdata.h"

class LanguageManager {
 public:
  LanguageManager();
  ~LanguageManager();
  LanguageManager(const LanguageManager&) = delete;
  LanguageManager& operator=(const LanguageManager&) = delete;

  // The text of `code` for the engine's own use; empty when there is none. Placeholders are
  // left as they stand: use FormatText to fill them.
  KWideString GetText(int32_t code) const;

  // The text of `code` with its placeholders filled by core::Format. A text from a language
  // file or from the callback is never trusted as a format: it is filled only when its
  // conversions are exactly those of the built-in text of the code, in the same order ("%ls"
  // for "%ls", "%d" for "%d"); otherwise it is taken literally, unfilled.
  template <typename... Args>
  KWideString FormatText(int32_t code, const Args&... args) const {
    return FormatTextArgs(code, {core::ToFormatArg(args)...});
  }
  KWideString FormatTextArgs(int32_t code, std::initializer_list<core::FormatArg> args) const;

  // The GetText export: the callback first (unless this thread is inside it already), then
  // LookupText. Buffer protocol of core::CopyText.
  int32_t GetText(int32_t code, char16_t* buffer, int32_t* length) const;
  // The language file, then the built-in table. VX_UNKNOWN_TEXT_ID, length untouched, when
  // neither has a text.
  int32_t LookupText(int32_t code, char16_t* buffer, int32_t* length) const;

  // Selects the language `name` and reads `file` into the text map, in place of the texts of
  // any file read before. A file without "/" is looked for in the current
  // folder and must exist there; a path with "/" is taken as given, and one that cannot be
  // read leaves the texts built-in. The name is stored even when the call fails. Results:
  // VX_OK; VX_INVALID_PATH for an empty file or a bare name that is not in the current
  // folder; VX_GENERAL_ERROR when the current folder cannot be read. On failure the language
  // file is off, and its path and texts are empty.
  int32_t SetLanguage(const KWideString& name, const KWideString& file);
  // The selected name and the resolved path of the language file.
  void GetLanguage(KWideString& name, KWideString& path) const;

  // A null function removes the registration.
  void SetGetTextEventCallback(VxGetTextEventCallback callback, void* userData);

  // Removes the GetText callback and switches the language file off (name, path and texts
  // emptied).
  void Reset();

  // The entries of the text map: those of the current language file alone, none without one.
  size_t HeldTextCount() const;

 private:
  struct State;
  std::shared_ptr<const State> Snapshot() const;
  void Publish(std::shared_ptr<const State> state);
  static int32_t Lookup(const State& state, int32_t code, char16_t* buffer, int32_t* length,
                        bool* fromFile = nullptr);
  // `fromOutside`: whether the answer came from the callback or the language file.
  int32_t Ask(const State& state, int32_t code, char16_t* buffer, int32_t* length,
              bool* fromOutside = nullptr) const;
  KWideString Resolve(int32_t code, bool& fromOutside) const;

  // Serialises the changes, so that no change is lost to another made at the same time.
  std::mutex changeLock_;
  // Guards only the exchange of the snapshot pointer.
  mutable std::mutex snapshotLock_;
  std::shared_ptr<const State> state_;
};
