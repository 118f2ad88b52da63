#pragma once
// The two controls of the compilation frame that Qt lacks: the file list, which moves rows
// into folders by dragging and takes files dropped from a file manager, and the round gauge
// of how full the disc is.
#include <QColor>
#include <QTreeView>
#include <QUrl>
#include <QWidget>

class QHeaderView;
class QMimeData;

namespace compilation {

// Host paths of dropped or pasted URLs, byte for byte (names need not be UTF-8); URLs that are
// not local files are left out.
QStringList HostPathsOfUrls(const QList<QUrl>& urls);
// The host paths of files on the clipboard: a list of URLs, or a file manager's list of copied
// files ("copy" or "cut", then one URL a line).
QStringList ClipboardPaths(const QMimeData* mime);

// Gives the columns Name, Size, Type and Modified of a file list (the compilation's and the
// add-files browser's) their widths: the name `nameWidth`, the others room for what they show.
void SizeFileColumns(QHeaderView& header, int nameWidth);

class FileListView : public QTreeView {
  Q_OBJECT

 public:
  // The type that marks a drag of the list's own rows.
  static constexpr const char* kRowsMime = "application/x-quillmere-compilation-rows";

  explicit FileListView(QWidget* parent = nullptr);

 signals:
  // Enter on a row, or a double-click.
  void Opened(int row);
  void ParentRequested();
  // Own rows dropped on the row `target` (a folder or "..").
  void RowsDropped(int target);
  // Host files dropped from outside.
  void FilesDropped(const QStringList& hostPaths);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void startDrag(Qt::DropActions supportedActions) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  // The row a drag of own rows may drop on at `position`, or -1.
  virtual int DropRow(const QPoint& position) const;
};

class SizeWheel : public QWidget {
  Q_OBJECT

 public:
  explicit SizeWheel(QWidget* parent = nullptr);

  void SetPosition(int percent);
  int Position() const { return position_; }
  void SetFillColor(const QColor& color);
  QColor FillColor() const { return fill_; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 signals:
  void Clicked();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  int position_ = 0;
  QColor fill_;
};

}  // namespace compilation
