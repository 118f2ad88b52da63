/*
 * Supplies small parts for the browser's tools: a folder picker with translatable texts, a time
 * zone setting and the widths kept in the settings. Load treats a width that is missing or out of
 * range as absent, and Save writes nothing for an absent one.
 */
#include "discbrowser/browser_tool.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>

#include "framework/language.h"
#include "framework/settings.h"

namespace discbrowser {
namespace {

const QString kTree = QStringLiteral("Treeview");

// Keys count from 1: column 0 is stored as "Column1".
QString ColumnKey(size_t column) { return QStringLiteral("Column%1").arg(column + 1); }

// Wider than any screen is no width a user set: the file was edited or damaged. A width of
// nothing would hide the column for good.
std::optional<int> Width(const framework::Settings& settings, const QString& section,
                         const QString& key) {
  constexpr int kMaxWidth = 100000;
  // A missing key reads as 0 and so counts as no width: 0 and 100001 are dropped, 1 and 100000 are
  // kept.
  const int width = settings.Integer(section, key, 0);
  if (width <= 0 || width > kMaxWidth) return std::nullopt;
  return width;
}

}  // namespace

// The callbacks hold `this`, so the picker must stay at its address for as long as the table may
// call them.
void ExtractFolderPicker::AddTexts(framework::TextTable& texts) {
  texts
      .Add(QStringLiteral("v18.0"), QStringLiteral("SelectDir"), title_,
           [this](const QString& text) { title_ = text; })
      .Add(QStringLiteral("v18.0"), QStringLiteral("Select"), select_,
           [this](const QString& text) { select_ = text; });
}

// An empty string means that nothing was chosen. The choice is not stored here; Remember does
// that.
QString ExtractFolderPicker::Show(QWidget* parent, const QString& start) const {
  QFileDialog dialog(parent, title_, start);
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  dialog.setLabelText(QFileDialog::Accept, select_);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().first();
}

// A refused folder leaves last_ as it was.
bool ExtractFolderPicker::Remember(const QString& chosen) {
  if (chosen.isEmpty() || !QFileInfo(chosen).isDir()) return false;
  last_ = chosen;
  return true;
}

// With TZ unset, glibc checks the zone file again on local time conversions; a TZ that names the
// file spares that. A TZ the user set is kept. Changing the environment can race with threads that
// read it, so this belongs before they start.
void ReadTimeZoneOnce() {
  const QString zoneFile = QStringLiteral("/etc/localtime");
  if (qEnvironmentVariableIsSet("TZ") || !QFileInfo::exists(zoneFile)) return;
  qputenv("TZ", QByteArray(":") + QFile::encodeName(zoneFile));
}

BrowserLayout BrowserLayout::Load(const framework::Settings& settings, const QString& section) {
  BrowserLayout layout;
  layout.treeWidth = Width(settings, section, kTree);
  for (size_t c = 0; c < layout.columns.size(); ++c) {
    layout.columns[c] = Width(settings, section, ColumnKey(c));
  }
  return layout;
}

void BrowserLayout::Save(framework::Settings& settings, const QString& section) const {
  // An absent width is skipped, so a value already in the settings is not overwritten.
  if (treeWidth) settings.SetInteger(section, kTree, *treeWidth);
  for (size_t c = 0; c < columns.size(); ++c) {
    if (columns[c]) settings.SetInteger(section, ColumnKey(c), *columns[c]);
  }
}

}  // namespace discbrowser
