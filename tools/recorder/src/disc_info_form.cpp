/*
 * Turns a disc description into two item models and shows them in a modal dialog, with caption and
 * value rows above and the tree of the disc's parts below. The two fill functions work on whatever
 * model they are handed and clear it first, so they can run again on the same model or without the
 * dialog. The dialog fills its own models once, in the constructor, and keeps no reference to the
 * description.
 */
#include "recorder/disc_info_form.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>

#include "framework/tool_context.h"
#include "recorder/drive_panel.h"

// The pictures are compiled into this library, which the programs link statically.
static void LoadRecorderIcons() { Q_INIT_RESOURCE(recorder_icons); }

namespace recorder {
namespace {

QStandardItem* ItemOf(const DiscNode& node) {
  // The new item has no owner until the caller appends it to a model or a parent item. Children
  // are attached here by recursion, so appending the top item hands over the whole branch.
  auto* item = new QStandardItem(DiscIcon(node.picture), node.text);
  item->setEditable(false);
  for (const DiscNode& child : node.children) item->appendRow(ItemOf(child));
  return item;
}

}  // namespace

QIcon DiscIcon(DiscPicture picture) {
  // The static initialiser registers the icon resources once, before the first path is looked up.
  // In a statically linked library they are not registered by themselves, and the icons would come
  // out empty.
  static const bool loaded = (LoadRecorderIcons(), true);
  (void)loaded;
  // The picture's numeric value is the index, so these names must stay in the order of the enum,
  // and a new picture needs its name at the matching place.
  static const char* const kFiles[] = {"disc", "session", "data_track", "audio_track", "audio_disc",
                                       "boot", "udf",     "iso9660",    "cd_text"};
  return QIcon(QStringLiteral(":/recorder/icons/%1.svg")
                   .arg(QString::fromLatin1(kFiles[static_cast<int>(picture)])));
}

void FillDiscTree(QStandardItemModel& model, const DiscDescription& description) {
  model.clear();
  if (description.disc) model.appendRow(ItemOf(*description.disc));
}

void FillDiscRows(QStandardItemModel& model, const DiscDescription& description) {
  model.clear();
  // clear() has dropped the columns too, so their number is set anew each time.
  model.setColumnCount(2);
  for (const auto& [caption, value] : description.rows) {
    auto* first = new QStandardItem(caption);
    auto* second = new QStandardItem(value);
    first->setEditable(false);
    second->setEditable(false);
    model.appendRow({first, second});
  }
}

DiscInfoForm::DiscInfoForm(const DiscDescription& description, const QString& closeText,
                           QWidget* parent)
    : QDialog(parent), tree_(new QStandardItemModel(this)), rows_(new QStandardItemModel(this)) {
  setWindowTitle(QString::fromLatin1(framework::kSuiteName));
  FillDiscTree(*tree_, description);
  FillDiscRows(*rows_, description);
  auto* rowsView = new QTreeView;
  rowsView->setModel(rows_);
  rowsView->setRootIsDecorated(false);
  rowsView->setHeaderHidden(true);
  rowsView->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
  rowsView->setFocusPolicy(Qt::NoFocus);
  auto* treeView = new QTreeView;
  treeView->setModel(tree_);
  treeView->setHeaderHidden(true);
  // Expands only what the model holds now, so the tree must be filled before this call.
  treeView->expandAll();
  auto* close = new QPushButton(WithMnemonic(closeText));
  close->setDefault(true);
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(rowsView, 1);
  layout->addWidget(treeView, 2);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(close);
  layout->addLayout(buttons);
  resize(480, 420);
}

}  // namespace recorder
