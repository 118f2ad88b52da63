// Dragging as a user drags, under a real window manager: files from another program into the
// compilation list, and rows of the list onto one of its folders. bench/compilation-drag starts
// the display, the window manager and both sides of this program and moves the pointer.
//   compilation_drag list PLACES RESULT   the frame; writes where its rows are to PLACES and
//                                         the compilation to RESULT after every change
//   compilation_drag source PLACES FILE.. a small window that drags FILE.. as a file manager
//                                         does; writes where it is to PLACES
#include <QApplication>
#include <QDrag>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QMimeData>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTimer>
#include <QUrl>
#include <cstdio>
#include <functional>

#include "compilation/compilation_frame.h"
#include "compilation/folder_list_model.h"
#include "compilation/frame_widgets.h"
#include "framework/tool_context.h"

namespace {

using namespace compilation;

void WriteText(const QString& path, const QString& text) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return;
  }
  file.write(text.toUtf8());
}

// Every entry as its path, one a line, in document order.
QString Listing(const CompilationTree& tree) {
  QString text;
  tree.Walk(tree.Root(), [&](Entry& entry) {
    text += CompilationTree::PathOf(entry) + (entry.folder ? QStringLiteral("\\") : QString()) +
            QLatin1Char('\n');
  });
  return text;
}

QString Place(const QString& name, const QPoint& point) {
  return QStringLiteral("%1 %2 %3\n").arg(name).arg(point.x()).arg(point.y());
}

// A window that starts a drag of its files when the pointer is pressed and moved on it.
class DragSource : public QLabel {
 public:
  explicit DragSource(QList<QUrl> urls) : urls_(std::move(urls)) {
    setText(QStringLiteral("Drag these files"));
    setAlignment(Qt::AlignCenter);
  }

 protected:
  void mousePressEvent(QMouseEvent* event) override { pressed_ = event->position().toPoint(); }
  void mouseMoveEvent(QMouseEvent* event) override {
    if (!(event->buttons() & Qt::LeftButton) ||
        (event->position().toPoint() - pressed_).manhattanLength() <
            QApplication::startDragDistance()) {
      return;
    }
    auto* mime = new QMimeData;
    mime->setUrls(urls_);
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    drag->exec(Qt::CopyAction);
  }

 private:
  QList<QUrl> urls_;
  QPoint pressed_;
};

int Source(const QString& places, const QStringList& files) {
  QList<QUrl> urls;
  for (const QString& file : files) urls << QUrl::fromLocalFile(file);
  DragSource source(urls);
  source.setWindowTitle(QStringLiteral("Drag source"));
  source.resize(220, 120);
  source.move(900, 100);
  source.show();
  QTimer::singleShot(1000, [&] {
    WriteText(places, Place(QStringLiteral("source"), source.mapToGlobal(source.rect().center())));
  });
  return QApplication::exec();
}

int List(const QString& places, const QString& result) {
  QTemporaryDir settings;
  framework::ToolContext context(
      QStringLiteral("imagent"), std::make_unique<framework::RecordingDesktop>(),
      QCoreApplication::applicationDirPath(), settings.filePath(QStringLiteral("quillmere.ini")));
  QMainWindow main;
  auto* frame = new CompilationFrame(context, Kind::Data, &main);
  main.setCentralWidget(frame);
  main.setWindowTitle(QStringLiteral("Compilation"));
  main.resize(800, 500);
  main.move(40, 40);
  CompilationTree& tree = frame->Tree();
  Entry* docs = tree.Attach(tree.Root(), compilation::MakeFolder(QStringLiteral("Docs"), {}));
  Entry* moving = tree.Attach(
      tree.Root(), MakeFile(QStringLiteral("move.txt"), QStringLiteral("/dev/null"), 1, {}));
  frame->ShowFolder(tree.Root());
  QObject::connect(frame, &CompilationFrame::CompilationChanged,
                   [&] { WriteText(result, Listing(tree)); });
  main.show();
  QTimer::singleShot(1000, [&] {
    FileListView& list = frame->ListView();
    FolderListModel& model = frame->ListModel();
    const auto centre = [&](const Entry* entry) {
      const QRect row = list.visualRect(model.index(model.RowOf(entry), FolderListModel::kName));
      return list.viewport()->mapToGlobal(row.center());
    };
    const QRect empty = list.viewport()->rect();
    WriteText(places,
              Place(QStringLiteral("docs"), centre(docs)) +
                  Place(QStringLiteral("move"), centre(moving)) +
                  Place(QStringLiteral("empty"), list.viewport()->mapToGlobal(QPoint(
                                                     empty.center().x(), empty.bottom() - 20))));
    WriteText(result, Listing(tree));
  });
  return QApplication::exec();
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  const QStringList args = QApplication::arguments();
  if (args.size() >= 4 && args[1] == QLatin1String("list")) return List(args[2], args[3]);
  if (args.size() >= 4 && args[1] == QLatin1String("source")) return Source(args[2], args.mid(3));
  std::fprintf(stderr, "usage: compilation_drag list PLACES RESULT | source PLACES FILE...\n");
  return 1;
}
