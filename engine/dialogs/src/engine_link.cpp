#include "dialogs/engine_link.h"

#include <vector>

namespace dialogs {
namespace {

// Reads a text through the GetText buffer protocol: asks the length, then the text.
template <typename Fetch>
QString FetchText(Fetch&& fetch) {
  int32_t length = 0;
  VxResult result = fetch(nullptr, &length);
  if (result != VX_OK && result != VX_BUFFER_TOO_SMALL) return {};
  std::vector<vx_char> buffer(static_cast<size_t>(length) + 1, u'\0');
  length = static_cast<int32_t>(buffer.size());
  if (fetch(buffer.data(), &length) != VX_OK) return {};
  return QString::fromUtf16(buffer.data(), length);
}

QStringList NamesOf(const TDeviceList& list, int32_t count) {
  QStringList names;
  for (int32_t i = 0; i < count && i < VX_MAX_DEVICES; ++i) names << FromVx(list.Names[i]);
  return names;
}

}  // namespace

QString FromVx(const vx_char* text) { return text ? QString::fromUtf16(text) : QString(); }

std::u16string ToVx(const QString& text) {
  return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()),
                        static_cast<size_t>(text.size()));
}

QString EngineLink::Text(int32_t id) const {
  return FetchText(
      [&](vx_char* buffer, int32_t* length) { return table_.GetText(id, buffer, length); });
}

QString EngineLink::Format(int32_t id, const QString& argument) const {
  const std::u16string text = ToVx(argument);
  return FetchText([&](vx_char* buffer, int32_t* length) {
    return table_.FormatText(id, text.c_str(), 0, buffer, length);
  });
}

QString EngineLink::Format(int32_t id, int32_t number) const {
  return FetchText([&](vx_char* buffer, int32_t* length) {
    return table_.FormatText(id, nullptr, number, buffer, length);
  });
}

QStringList EngineLink::Devices(bool burnersOnly) const {
  TDeviceList list{};
  int32_t count = 0;
  if (table_.GetDevices(&list, &count, burnersOnly ? 1 : 0) != VX_OK) return {};
  return NamesOf(list, count);
}

QStringList EngineLink::BurnDevices() const {
  TDeviceList list{};
  int32_t count = 0;
  if (table_.GetBurnDevices(&list, &count) != VX_OK) return {};
  return NamesOf(list, count);
}

void EngineLink::Log(const QString& name, const QString& value) const {
  table_.LogNameValue(ToVx(name).c_str(), ToVx(value).c_str());
}

}  // namespace dialogs
