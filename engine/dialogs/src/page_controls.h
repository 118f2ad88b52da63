#pragma once
// Small pieces the pages share: controls made with their object name, and fields shown in and
// taken from check boxes.
#include <QCheckBox>
#include <QString>
#include <QWidget>

#include "dialogs/page_fields.h"

namespace dialogs {

template <typename Control, typename... Args>
Control* Named(QWidget* parent, const char* name, Args&&... args) {
  auto* control = new Control(std::forward<Args>(args)..., parent);
  control->setObjectName(QString::fromLatin1(name));
  return control;
}

inline void ShowField(QCheckBox* box, const Field& field) {
  box->setChecked(field.value != 0);
  box->setEnabled(field.enabled);
}

// The box's value, writable as the field was read.
inline Field TakeField(const QCheckBox* box, const Field& read) {
  return Field{read.enabled, box->isChecked() ? 1 : 0};
}

}  // namespace dialogs
