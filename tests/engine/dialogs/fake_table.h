#pragma once
// A table of plain functions in place of the engine, for the tests that drive the module's
// pieces without an engine: texts "<id>" unless a test names them, registered callbacks kept
// per event (the engine's Set/Get pairs), and events raised as the engine's thread raises them,
// through whatever is registered at that moment. One engine per process, as there is one table.
#include <algorithm>
#include <array>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "dialogs/event_bridge.h"
#include "vxdialogs_table.h"

namespace faketable {

// The registered callback and user data of one event.
struct Pair {
  void* callback = nullptr;
  void* userData = nullptr;
  bool operator==(const Pair&) const = default;
};

#define FAKE_TABLE_EVENT(name) k##name,
enum Event : size_t { QUILLMERE_DIALOG_EVENTS(FAKE_TABLE_EVENT) kEvents };
#undef FAKE_TABLE_EVENT

struct Engine {
  std::mutex mutex;
  std::array<Pair, kEvents> registered{};
  std::map<int32_t, std::u16string> texts;
  // Called by the Set functions, in order.
  std::vector<Event> sets;
  // The recorders, the burn devices among them, and the answers to changes of them that are
  // not VX_OK (by device name); the changes asked, in order ("+name", "-name").
  std::vector<std::u16string> devices;
  std::vector<std::u16string> burnDevices;
  std::map<std::u16string, VxResult> refusals;
  std::vector<std::u16string> changes;
};

inline Engine& TheEngine() {
  static Engine engine;
  return engine;
}

inline Pair Registered(Event event) {
  std::lock_guard lock(TheEngine().mutex);
  return TheEngine().registered[event];
}

inline void Register(Event event, void* callback, void* userData) {
  std::lock_guard lock(TheEngine().mutex);
  TheEngine().registered[event] = {callback, userData};
  TheEngine().sets.push_back(event);
}

// Forgets every registration, as a new engine starts with none.
inline void Reset() {
  std::lock_guard lock(TheEngine().mutex);
  TheEngine().registered = {};
  TheEngine().texts.clear();
  TheEngine().sets.clear();
  TheEngine().devices.clear();
  TheEngine().burnDevices.clear();
  TheEngine().refusals.clear();
  TheEngine().changes.clear();
}

inline void SetDevices(std::vector<std::u16string> devices, std::vector<std::u16string> burning) {
  std::lock_guard lock(TheEngine().mutex);
  TheEngine().devices = std::move(devices);
  TheEngine().burnDevices = std::move(burning);
}

inline void Refuse(const std::u16string& device, VxResult result) {
  std::lock_guard lock(TheEngine().mutex);
  TheEngine().refusals[device] = result;
}

inline std::vector<std::u16string> BurnDevices() {
  std::lock_guard lock(TheEngine().mutex);
  return TheEngine().burnDevices;
}

inline std::vector<std::u16string> Changes() {
  std::lock_guard lock(TheEngine().mutex);
  return TheEngine().changes;
}

inline void SetText(int32_t id, const std::u16string& text) {
  std::lock_guard lock(TheEngine().mutex);
  TheEngine().texts[id] = text;
}

// Raises an event as the engine does: through the pair registered now.
template <typename Callback, typename... Args>
void Raise(Event event, Args... args) {
  const Pair pair = Registered(event);
  if (pair.callback) reinterpret_cast<Callback>(pair.callback)(args..., pair.userData);
}

namespace detail {

inline VxResult GetText(int32_t id, vx_char* buffer, int32_t* length) {
  std::u16string text;
  {
    std::lock_guard lock(TheEngine().mutex);
    const auto named = TheEngine().texts.find(id);
    if (named != TheEngine().texts.end()) {
      text = named->second;
    } else {
      for (char c : "<" + std::to_string(id) + ">") text += char16_t(c);
    }
  }
  const auto needed = static_cast<int32_t>(text.size());
  if (!buffer || *length <= needed) {
    *length = needed;
    return VX_BUFFER_TOO_SMALL;
  }
  text.copy(reinterpret_cast<char16_t*>(buffer), text.size());
  buffer[needed] = 0;
  *length = needed;
  return VX_OK;
}

template <Event event, typename Callback>
VxResult Set(Callback callback, void* userData) {
  Register(event, reinterpret_cast<void*>(callback), userData);
  return VX_OK;
}

template <Event event, typename Callback>
Callback Get(void** userData) {
  const Pair pair = Registered(event);
  if (userData) *userData = pair.userData;
  return reinterpret_cast<Callback>(pair.callback);
}

inline VxResult List(const std::vector<std::u16string>& names, TDeviceList* list, int32_t* count) {
  *count = 0;
  for (const std::u16string& name : names) {
    vx_char* slot = list->Names[*count];
    const size_t units = std::min(name.size(), size_t(VX_DEVICE_NAME_UNITS - 1));
    name.copy(reinterpret_cast<char16_t*>(slot), units);
    slot[units] = 0;
    if (++*count == VX_MAX_DEVICES) break;
  }
  return VX_OK;
}

inline VxResult GetDevices(TDeviceList* list, int32_t* count, int32_t) {
  std::lock_guard lock(TheEngine().mutex);
  return List(TheEngine().devices, list, count);
}

inline VxResult GetBurnDevices(TDeviceList* list, int32_t* count) {
  std::lock_guard lock(TheEngine().mutex);
  return List(TheEngine().burnDevices, list, count);
}

// A change the engine makes unless the test refuses it for that device.
inline VxResult Change(const vx_char* name, bool add) {
  std::lock_guard lock(TheEngine().mutex);
  Engine& engine = TheEngine();
  const std::u16string device(reinterpret_cast<const char16_t*>(name));
  engine.changes.push_back((add ? u"+" : u"-") + device);
  if (const auto refused = engine.refusals.find(device); refused != engine.refusals.end()) {
    return refused->second;
  }
  auto& burning = engine.burnDevices;
  const auto at = std::find(burning.begin(), burning.end(), device);
  if (add && at == burning.end()) burning.push_back(device);
  if (!add && at != burning.end()) burning.erase(at);
  return VX_OK;
}

inline VxResult AddBurnDevice(const vx_char* name) { return Change(name, true); }
inline VxResult RemoveBurnDevice(const vx_char* name) { return Change(name, false); }

inline VxResult SetInfoText(VxInfoTextEventCallback callback, int32_t, void* userData) {
  return Set<kInfoText>(callback, userData);
}

}  // namespace detail

// The table; the members a test needs beyond texts and callbacks it fills in itself.
inline VxDialogsTable Table(uint64_t generation = 1) {
  using namespace detail;
  VxDialogsTable table{};
  table.version = VX_DIALOGS_TABLE_VERSION;
  table.size = sizeof(VxDialogsTable);
  table.engineGeneration = generation;
  table.GetText = &GetText;
  table.GetDevices = &GetDevices;
  table.GetBurnDevices = &GetBurnDevices;
  table.AddBurnDevice = &AddBurnDevice;
  table.RemoveBurnDevice = &RemoveBurnDevice;
  table.SetInfoTextEventCallback = &SetInfoText;
  table.GetInfoTextEventCallback = &Get<kInfoText, VxInfoTextEventCallback>;
  table.SetProcessEventCallback = &Set<kProcess, VxProcessEventCallback>;
  table.GetProcessEventCallback = &Get<kProcess, VxProcessEventCallback>;
  table.SetBurnDoneEventCallback = &Set<kBurnDone, VxBurnDoneEventCallback>;
  table.GetBurnDoneEventCallback = &Get<kBurnDone, VxBurnDoneEventCallback>;
  table.SetEraseDoneEventCallback = &Set<kEraseDone, VxEraseDoneEventCallback>;
  table.GetEraseDoneEventCallback = &Get<kEraseDone, VxEraseDoneEventCallback>;
  table.SetFinalizeEventCallback = &Set<kFinalize, VxFinalizeEventCallback>;
  table.GetFinalizeEventCallback = &Get<kFinalize, VxFinalizeEventCallback>;
  table.SetJobDoneEventCallback = &Set<kJobDone, VxJobDoneEventCallback>;
  table.GetJobDoneEventCallback = &Get<kJobDone, VxJobDoneEventCallback>;
  table.SetStartVerifyEventCallback = &Set<kStartVerify, VxStartVerifyEventCallback>;
  table.GetStartVerifyEventCallback = &Get<kStartVerify, VxStartVerifyEventCallback>;
  table.SetVerifyFileEventCallback = &Set<kVerifyFile, VxVerifyFileEventCallback>;
  table.GetVerifyFileEventCallback = &Get<kVerifyFile, VxVerifyFileEventCallback>;
  table.SetVerifyErrorEventCallback = &Set<kVerifyError, VxVerifyErrorEventCallback>;
  table.GetVerifyErrorEventCallback = &Get<kVerifyError, VxVerifyErrorEventCallback>;
  table.SetVerifyDoneEventCallback = &Set<kVerifyDone, VxVerifyDoneEventCallback>;
  table.GetVerifyDoneEventCallback = &Get<kVerifyDone, VxVerifyDoneEventCallback>;
  return table;
}

}  // namespace faketable
