/*
 * Replaces "##key##" markers in the texts of a window by the engine's own texts. LocalizeTree
 * passes the texts of a finished widget tree through Localize, which cuts out the key, gets its
 * number from KeyTextId and asks the engine for that text. A text without a complete marker comes
 * back unchanged, so texts already taken from the engine can stand beside marked ones.
 */
#include "dialogs/localizer.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>
#include <QWidget>
#include <array>
#include <utility>

#include "dialogs/engine_link.h"

namespace dialogs {
namespace {

// In this order: the first equal key counts.
constexpr std::array<std::pair<const char16_t*, int32_t>, 32> kKeys{{
    {u"Laufwerk", 732},
    {u"Verlauf", 733},
    {u"Status", 734},
    {u"Schnell", 735},
    {u"Vollstaendig", 736},
    {u"Beenden", 737},
    {u"Einstellungen", 738},
    {u"Start", 739},
    {u"Stop", 740},
    {u"Brennvorgang simulieren", 741},
    {u"Medium abschliessen", 742},
    {u"Burnproof verwenden", 743},
    {u"Geschwindigkeit", 744},
    {u"Medium auswerfen", 745},
    {u"Joliet-Dateisystem", 746},
    {u"Cache-Groesse", 747},
    {u"0,5 MB", 748},
    {u"64 MB", 749},
    {u"Mediumname", 750},
    {u"Bootbares Medium erzeugen", 751},
    {u"Anzahl der zu erstellenden Medien", 752},
    {u"Daten nach dem Brennen verifizieren", 758},
    {u"Geschrieben", 760},
    {u"Gesamtzeit", 761},
    {u"Buffer", 762},
    {u"Verbleibend", 763},
    {u"Write method", 774},
    {u"Rescan", 779},
    {u"Auto-erase", 780},
    {u"RockRidge-Dateisystem", 781},
    {u"Pad-Data-Tracks", 782},
    {u"Auswerfen", 783},
}};

const QString kDelimiter = QStringLiteral("##");

}  // namespace

// The match is exact, case included. An unknown key gives kTextUnknown, which Localize hands to
// the engine like any other number.
int32_t KeyTextId(const QString& key) {
  for (const auto& [name, id] : kKeys) {
    if (key == QString::fromUtf16(name)) return id;
  }
  return kTextUnknown;
}

QString Localize(const QString& text, const EngineLink& engine) {
  if (text.isEmpty()) return text;
  const qsizetype first = text.indexOf(kDelimiter);
  if (first < 0) return text;
  // Two is the length of kDelimiter. In "##Status##" the key starts at 2 and the second marker at
  // 8, so mid(2, 6) gives "Status", text 734.
  const qsizetype keyStart = first + 2;
  const qsizetype second = text.indexOf(kDelimiter, keyStart);
  if (second <= 0) return text;
  // The engine's text replaces the whole string; whatever stood around the markers is dropped.
  return engine.Text(KeyTextId(text.mid(keyStart, second - keyStart)));
}

void LocalizeTree(QWidget* window, const EngineLink& engine) {
  window->setWindowTitle(Localize(window->windowTitle(), engine));
  // The search goes down through all levels, but finds only children that exist by now, so the
  // window must be built first.
  for (QWidget* child : window->findChildren<QWidget*>()) {
    if (auto* label = qobject_cast<QLabel*>(child)) {
      label->setText(Localize(label->text(), engine));
    } else if (auto* button = qobject_cast<QAbstractButton*>(child)) {
      button->setText(Localize(button->text(), engine));
    } else if (auto* group = qobject_cast<QGroupBox*>(child)) {
      group->setTitle(Localize(group->title(), engine));
    } else if (auto* tabs = qobject_cast<QTabWidget*>(child)) {
      for (int i = 0; i < tabs->count(); ++i)
        tabs->setTabText(i, Localize(tabs->tabText(i), engine));
    }
  }
}

// A message with a line break anywhere is kept; another gets one in front: "Done" becomes
// "\r\nDone".
QString StatusLineText(const QString& message) {
  if (message.contains(QStringLiteral("\r\n"))) return message;
  return QStringLiteral("\r\n") + message;
}

}  // namespace dialogs
