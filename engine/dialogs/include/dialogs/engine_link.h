#pragma once
// The engine as the dialogs see it: the table of one dialog call, with its texts and lists as Qt
// values. A link is valid for the call that brought its table; the dialogs keep it no longer.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <string>

#include "vxdialogs_table.h"

namespace dialogs {

QString FromVx(const vx_char* text);
// The text with its terminator, for the exports that take a text.
std::u16string ToVx(const QString& text);

class EngineLink {
 public:
  explicit EngineLink(const VxDialogsTable& table) : table_(table) {}

  const VxDialogsTable& Table() const { return table_; }
  const VxDialogsTable* operator->() const { return &table_; }

  // The engine's text of a text id or result code; empty when it has none.
  QString Text(int32_t id) const;
  // The text `id` with its one conversion filled, by the engine's rules.
  QString Format(int32_t id, const QString& argument) const;
  QString Format(int32_t id, int32_t number) const;

  // The display names of the devices (GetDevices), and of the selected burn devices.
  QStringList Devices(bool burnersOnly) const;
  QStringList BurnDevices() const;

  void Log(const QString& name, const QString& value) const;

 private:
  VxDialogsTable table_;
};

}  // namespace dialogs
