/*
 * Provides a file list view and a round percentage gauge, with helpers that turn URLs into host
 * paths and size the list's columns. The view changes no entries itself: keys, double clicks and
 * drops end in signals that carry a row number or a list of paths, and the receiver does the work.
 * The event's source and a marker mime type tell a drag of the view's own rows from files dragged
 * in. The enter, move and drop handlers have to agree on that split, or a drop would be offered
 * and then refused.
 */
#include "compilation/frame_widgets.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "compilation/folder_list_model.h"
#include "framework/host_paths.h"

namespace compilation {

QStringList HostPathsOfUrls(const QList<QUrl>& urls) {
  QStringList paths;
  for (const QUrl& url : urls) {
    if (!url.isLocalFile()) continue;
    // The path as the file manager encoded its bytes, not as text.
    const QByteArray bytes =
        QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    if (!bytes.isEmpty()) paths << framework::FromHostPath(bytes);
  }
  return paths;
}

// A URL list wins over the desktop's own format, even when none of its URLs is local. An empty
// result covers a null pointer, a clipboard without files and one without local files alike.
QStringList ClipboardPaths(const QMimeData* mime) {
  if (!mime) return {};
  if (mime->hasUrls()) return HostPathsOfUrls(mime->urls());
  const QString copied = QStringLiteral("x-special/gnome-copied-files");
  if (!mime->hasFormat(copied)) return {};
  QList<QUrl> urls;
  const QList<QByteArray> lines = mime->data(copied).split('\n');
  for (qsizetype i = 1; i < lines.size(); ++i) {
    if (!lines[i].trimmed().isEmpty()) urls << QUrl::fromEncoded(lines[i].trimmed());
  }
  return HostPathsOfUrls(urls);
}

// The header must already have its sections, so the model is set first. The widths below are
// listed in column order and must have one value for each of the kColumns columns, since the loop
// indexes them by column.
void SizeFileColumns(QHeaderView& header, int nameWidth) {
  const QFontMetrics metrics = header.fontMetrics();
  const int margin = metrics.height() * 2;
  // Wide enough for the size of a full disc, a type name of some length and a date in the
  // system's form.
  const QString sampleDate =
      FolderListModel::DisplayDate(QDateTime(QDate(2000, 12, 28), QTime(23, 58, 58)));
  const int widths[] = {
      nameWidth,
      std::max(140, metrics.horizontalAdvance(FolderListModel::Bytes(999'999'999'999)) + margin),
      std::max(200, metrics.averageCharWidth() * 28 + margin),
      std::max(140, metrics.horizontalAdvance(sampleDate) + margin)};
  for (int column = 0; column < FolderListModel::kColumns; ++column) {
    header.resizeSection(column, widths[column]);
  }
}

FileListView::FileListView(QWidget* parent) : QTreeView(parent) {
  setRootIsDecorated(false);
  setItemsExpandable(false);
  setUniformRowHeights(true);  // keeps a folder of many rows quick to lay out
  setAllColumnsShowFocus(true);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  // Names are read-only here: F2 asks for a new one, through the frame's rules.
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setDragEnabled(true);
  setAcceptDrops(true);
  setDropIndicatorShown(false);
  setDragDropMode(QAbstractItemView::DragDrop);
  header()->setSectionsClickable(true);
  header()->setSortIndicatorShown(true);
  header()->setStretchLastSection(false);
}

// Enter is consumed here even when it opens nothing. The current row can be unselected, after a
// Ctrl+click for instance, and then it is not opened.
void FileListView::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    const QModelIndex current = currentIndex();
    if (current.isValid() && selectionModel()->isSelected(current)) emit Opened(current.row());
    return;
  }
  if (event->key() == Qt::Key_Backspace) {
    emit ParentRequested();
    return;
  }
  QTreeView::keyPressEvent(event);
}

void FileListView::mouseDoubleClickEvent(QMouseEvent* event) {
  const QModelIndex at = indexAt(event->position().toPoint());
  if (at.isValid()) emit Opened(at.row());
}

// The mime data is an empty marker: the rows themselves stay in the selection, and RowsDropped
// names just the target. A selection that includes the parent row cancels the whole drag instead
// of leaving that row out.
void FileListView::startDrag(Qt::DropActions) {
  const auto* list = qobject_cast<const FolderListModel*>(model());
  if (!list) return;
  const QModelIndexList rows = selectionModel()->selectedRows();
  if (rows.isEmpty()) return;
  for (const QModelIndex& row : rows) {
    if (list->IsParentRow(row.row())) return;  // ".." is never dragged
  }
  auto* mime = new QMimeData;
  mime->setData(QString::fromLatin1(kRowsMime), QByteArray());
  auto* drag = new QDrag(this);
  drag->setMimeData(mime);
  drag->exec(Qt::MoveAction);
}

// Gives the row that dragged entries may land on: a folder, or the parent row, which is tested
// first because it is a target without asking for its entry. Empty space and files give -1.
int FileListView::DropRow(const QPoint& position) const {
  const auto* list = qobject_cast<const FolderListModel*>(model());
  const QModelIndex at = indexAt(position);
  if (!list || !at.isValid()) return -1;
  if (list->IsParentRow(at.row())) return at.row();
  const Entry* entry = list->EntryAt(at.row());
  return entry && entry->folder ? at.row() : -1;
}

// The source is null for a drag from another program, so it counts as foreign and is taken as a
// copy if it has URLs. Rows dragged from a second view of this class carry the marker but no URLs,
// and are ignored.
void FileListView::dragEnterEvent(QDragEnterEvent* event) {
  const QMimeData* mime = event->mimeData();
  if (event->source() == this && mime->hasFormat(QString::fromLatin1(kRowsMime))) {
    event->setDropAction(Qt::MoveAction);
    event->accept();
  } else if (event->source() != this && mime->hasUrls()) {
    event->setDropAction(Qt::CopyAction);
    event->accept();
  } else {
    event->ignore();
  }
}

void FileListView::dragMoveEvent(QDragMoveEvent* event) {
  const QMimeData* mime = event->mimeData();
  if (event->source() == this && mime->hasFormat(QString::fromLatin1(kRowsMime))) {
    // Judged anew at each position, so the cursor shows which rows take the drop. Files from
    // outside are accepted anywhere in the view.
    if (DropRow(event->position().toPoint()) >= 0) {
      event->setDropAction(Qt::MoveAction);
      event->accept();
    } else {
      event->ignore();
    }
    return;
  }
  if (event->source() != this && mime->hasUrls()) {
    event->setDropAction(Qt::CopyAction);
    event->accept();
    return;
  }
  event->ignore();
}

void FileListView::dropEvent(QDropEvent* event) {
  const QMimeData* mime = event->mimeData();
  if (event->source() == this && mime->hasFormat(QString::fromLatin1(kRowsMime))) {
    const int row = DropRow(event->position().toPoint());
    if (row < 0) {
      event->ignore();
      return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
    emit RowsDropped(row);
    return;
  }
  if (event->source() != this && mime->hasUrls()) {
    const QStringList paths = HostPathsOfUrls(mime->urls());
    event->setDropAction(Qt::CopyAction);
    event->accept();
    // The drop is accepted before this test, so URLs without a local path end here with no signal.
    if (!paths.isEmpty()) emit FilesDropped(paths);
    return;
  }
  event->ignore();
}

SizeWheel::SizeWheel(QWidget* parent) : QWidget(parent), fill_(1, 166, 171) {
  setFocusPolicy(Qt::TabFocus);
  setCursor(Qt::PointingHandCursor);
}

void SizeWheel::SetPosition(int percent) {
  position_ = std::clamp(percent, 0, 100);
  setToolTip(QString::number(position_) + QLatin1Char('%'));
  update();
}

void SizeWheel::SetFillColor(const QColor& color) {
  fill_ = color;
  update();
}

QSize SizeWheel::sizeHint() const {
  const int side = fontMetrics().height() * 4;
  return {side, side};
}

// The ring is a full disc with a smaller one cut out. In a widget of 102 by 102 the outer side is
// 100, the ring 13 thick and the hole 74 across, which is the space the number is centred in.
void SizeWheel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const int side = std::min(width(), height()) - 2;
  const QRectF outer((width() - side) / 2.0, (height() - side) / 2.0, side, side);
  const qreal ring = side * 0.13;
  const QRectF inner = outer.adjusted(ring, ring, -ring, -ring);
  const QPalette& colours = palette();
  QPainterPath rest;
  rest.addEllipse(outer);
  QPainterPath hole;
  hole.addEllipse(inner);
  painter.fillPath(rest.subtracted(hole), colours.color(QPalette::Mid));
  if (position_ > 0) {
    QPainterPath done;
    done.moveTo(outer.center());
    // Angles count anticlockwise from three o'clock, so 90 starts at the top and the minus sign
    // runs clockwise: 25 percent sweeps -90 degrees and ends at three o'clock.
    done.arcTo(outer, 90, -360.0 * position_ / 100);
    done.closeSubpath();
    painter.fillPath(done.subtracted(hole), fill_);
  }
  if (hasFocus()) {
    painter.setPen(QPen(colours.color(QPalette::Highlight), 1, Qt::DotLine));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
  }
  painter.setPen(colours.color(QPalette::WindowText));
  painter.drawText(inner, Qt::AlignCenter, QString::number(position_) + QLatin1Char('%'));
}

void SizeWheel::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    emit Clicked();
  }
}

void SizeWheel::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return) {
    emit Clicked();
    return;
  }
  QWidget::keyPressEvent(event);
}

}  // namespace compilation
