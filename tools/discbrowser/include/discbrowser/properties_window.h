#pragma once
// The read-only properties of one row of the browser's list: its icon (by name and kind
// alone; the entry inside the disc is never opened), name, type, source, size and date.
#include <QDialog>
#include <QString>

#include "compilation/size_rules.h"
#include "discbrowser/browser_models.h"

namespace discbrowser {

struct EntryProperties {
  QString name;
  QString path;  // the entry's disc path
  QString type;
  QString source;  // the engine's origin of the entry, else its path as shown
  QString size;    // "1.5 MB (1,572,864 bytes)"
  QString modified;
  bool folder = false;
};

// What the window shows of a list row.
EntryProperties PropertiesOf(const ListRow& row, compilation::FileTypes& types,
                             const compilation::Words& units);

class PropertiesWindow : public QDialog {
  Q_OBJECT

 public:
  explicit PropertiesWindow(const EntryProperties& properties, compilation::FileTypes& types,
                            QWidget* parent = nullptr);
};

}  // namespace discbrowser
