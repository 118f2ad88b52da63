/*
 * Shows the properties of one list entry in a small read-only window. PropertiesOf turns the row
 * into finished texts, and the constructor lays them out without going back to the row. Captions
 * are not set directly: each is registered in a TextTable with a setter, and the Apply at the end
 * of the constructor fills them in.
 */
#include "discbrowser/properties_window.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "framework/disc_path.h"
#include "framework/language.h"

namespace discbrowser {

// The parent row gets no type and no modification time, while its name, path and size are still
// taken from its entry.
EntryProperties PropertiesOf(const ListRow& row, compilation::FileTypes& types,
                             const compilation::Words& units) {
  const DiscEntry& entry = row.entry;
  EntryProperties properties;
  properties.name = entry.name;
  properties.path = entry.path;
  properties.folder = entry.folder;
  properties.type = row.parentRow ? QString() : types.TypeName(entry.name, entry.folder);
  // An entry with an origin shows that as its source, the others their path on the disc.
  properties.source = entry.origin.isEmpty() ? framework::ShownDiscPath(entry.path) : entry.origin;
  properties.size = compilation::SizeInWords(entry.size, units);
  properties.modified = row.parentRow ? QString() : FileListModel::ModifiedText(entry);
  return properties;
}

namespace {

QLineEdit* Field(const QString& text, bool framed) {
  auto* edit = new QLineEdit(text);
  edit->setReadOnly(true);
  edit->setFrame(framed);
  // A new QLineEdit has its cursor at the end, which would show the tail of a long text instead of
  // its beginning.
  edit->setCursorPosition(0);
  // Selectable with the mouse; the keyboard starts at OK.
  edit->setFocusPolicy(Qt::ClickFocus);
  // Room for about 32 average characters; a longer value can be scrolled within the field.
  edit->setMinimumWidth(edit->fontMetrics().averageCharWidth() * 32);
  return edit;
}

}  // namespace

PropertiesWindow::PropertiesWindow(const EntryProperties& properties, compilation::FileTypes& types,
                                   QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("propertiesWindow"));
  setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

  auto* icon = new QLabel;
  icon->setObjectName(QStringLiteral("icon"));
  // Only the name and the kind count: the entry inside the disc is never opened.
  icon->setPixmap(types.Icon(properties.name, properties.folder).pixmap(32, 32));
  auto* name = Field(properties.name, false);
  name->setObjectName(QStringLiteral("name"));
  auto* heading = new QHBoxLayout;
  heading->addWidget(icon);
  heading->addWidget(name, 1);

  // Local to the constructor and applied before it returns, so the setters can capture the
  // window's controls by plain pointer.
  framework::TextTable texts;
  texts.Add(QStringLiteral("v2.1.2"), QStringLiteral("Properties2"), QStringLiteral("Properties"),
            [this](const QString& t) { setWindowTitle(t); });
  auto* form = new QFormLayout;
  // The values are references into `properties` and hold only during the constructor; the fields
  // keep copies. `appended` adds a colon where the text is a bare column title, so "Type" becomes
  // "Type:", while "Source:" brings its own.
  const struct {
    const char* object;
    const QString& value;
    const char *section, *key, *english, *appended;
  } rows[] = {
      {"type", properties.type, "Captions2", "DataColumn3", "Type", ":"},
      {"source", properties.source, "Strings2", "Source", "Source:", ""},
      {"size", properties.size, "Captions2", "DataColumn2", "Size", ":"},
      {"modified", properties.modified, "v5.2", "Modified", "Modified:", ""},
  };
  for (const auto& row : rows) {
    auto* field = Field(row.value, false);
    field->setObjectName(QString::fromLatin1(row.object));
    // Values read as part of the window, not as boxes to type into.
    QPalette palette = field->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Button));
    field->setPalette(palette);
    auto* label = new QLabel;
    label->setBuddy(field);
    form->addRow(label, field);
    const QString appended = QString::fromLatin1(row.appended);
    texts.Add(QString::fromLatin1(row.section), QString::fromLatin1(row.key),
              QString::fromLatin1(row.english),
              [label, appended](const QString& t) { label->setText(t + appended); });
  }

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
  QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
  ok->setObjectName(QStringLiteral("ok"));
  // Enter presses OK without the focus having to be on it.
  ok->setDefault(true);
  texts.Add(QStringLiteral("Buttons"), QStringLiteral("OK"), QStringLiteral("OK"),
            [ok](const QString& t) { ok->setText(t); });
  // OK, Enter and Escape all close the window: there is nothing to keep or undo.
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(heading);
  layout->addSpacing(fontMetrics().height());
  layout->addLayout(form);
  layout->addStretch(1);
  layout->addWidget(buttons, 0, Qt::AlignHCenter);
  // The window takes the size its contents need and cannot be resized by hand.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  // Has to come after the last Add: until then the title and the row labels have no text.
  texts.Apply();
}

}  // namespace discbrowser
