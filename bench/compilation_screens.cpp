// Pictures of the compilation frame and its windows, for looking at them: each window with
// sample contents, grabbed to PNG files. Run under a display (xvfb-run is fine), once per
// theme and scale:
//   QT_SCALE_FACTOR=2 compilation_screens OUTPUT_FOLDER THEME [PROGRAM_FOLDER]
// THEME is a theme's name ("Light", "Dark") or "Plain"; PROGRAM_FOLDER holds themes/ (the
// build's bin/ by default).
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QInputDialog>
#include <QLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

#include "compilation/add_files_dialog.h"
#include "compilation/adding.h"
#include "compilation/compilation_frame.h"
#include "compilation/folder_list_model.h"
#include "compilation/frame_widgets.h"
#include "compilation/prepare_dialog.h"
#include "compilation/properties_dialog.h"
#include "framework/tool_context.h"
#include "window/tool_window.h"

namespace {

using namespace compilation;

QString output;
QString suffix;

void Save(QWidget& widget, const QString& name) {
  if (!widget.isVisible()) {
    if (widget.layout()) widget.layout()->activate();
    widget.adjustSize();
  }
  const QString path = QDir(output).filePath(name + suffix + QStringLiteral(".png"));
  if (!widget.grab().save(path)) std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
}

// Shows the frame's messages as boxes and grabs them instead of waiting for a click.
class GrabbingPrompts : public Prompts {
 public:
  void Warn(QWidget* parent, const QString& text) override {
    QMessageBox box(QMessageBox::Warning, QString::fromLatin1(framework::kSuiteName), text,
                    QMessageBox::Ok, parent);
    box.show();
    Save(box, QStringLiteral("message"));
  }
  // The name prompt as the frame's own asks (see Prompts::AskName), grabbed and left unanswered.
  std::optional<QString> AskName(QWidget* parent, const QString& caption, const QString& label,
                                 const QString& start) override {
    QInputDialog prompt(parent);
    SetUpNamePrompt(prompt, caption, label, start);
    prompt.show();
    Save(prompt, QStringLiteral("name-prompt"));
    return std::nullopt;
  }
};

void Touch(const QString& path, qint64 size) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  file.open(QIODevice::WriteOnly);
  file.resize(size);
}

// Lets the window system and the file list's thread catch up.
void Wait(int milliseconds) {
  QEventLoop loop;
  QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
  loop.exec();
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  if (argc < 3) {
    std::fprintf(stderr, "usage: compilation_screens OUTPUT_FOLDER THEME [PROGRAM_FOLDER]\n");
    return 1;
  }
  output = QString::fromLocal8Bit(argv[1]);
  const QString theme = QString::fromLocal8Bit(argv[2]);
  const QString programs =
      argc > 3
          ? QString::fromLocal8Bit(argv[3])
          : QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../bin"));
  QDir().mkpath(output);
  suffix = QStringLiteral("-") + theme.toLower() +
           (qEnvironmentVariableIsSet("QT_SCALE_FACTOR")
                ? QStringLiteral("-x") + qEnvironmentVariable("QT_SCALE_FACTOR")
                : QString());

  QTemporaryDir settings, host;
  {
    QFile ini(settings.filePath(QStringLiteral("quillmere.ini")));
    ini.open(QIODevice::WriteOnly);
    if (theme != QLatin1String("Plain")) ini.write("[Quillmere]\nTheme=" + theme.toUtf8() + "\n");
  }
  framework::ToolContext context(QStringLiteral("imagent"),
                                 std::make_unique<framework::RecordingDesktop>(), programs,
                                 settings.filePath(QStringLiteral("quillmere.ini")));
  window::ApplyTheme(context);

  // Host files to show and add.
  const char* names[] = {"Holiday 2024.jpg", "notes.txt", "report.pdf",
                         "song.mp3",         "film.mkv",  "archive.tar.gz"};
  for (int i = 0; i < 6; ++i)
    Touch(host.filePath(QString::fromLatin1(names[i])), (i + 1) * 734'003);
  Touch(host.filePath(QStringLiteral("Photos/a.jpg")), 2'000'000);
  Touch(host.filePath(QStringLiteral("Photos/b.jpg")), 3'000'000);

  QMainWindow main;
  auto* frame = new CompilationFrame(context, Kind::Data, &main);
  frame->SetPrompts(std::make_unique<GrabbingPrompts>());
  main.setCentralWidget(frame);
  main.setWindowTitle(QStringLiteral("Imagent - Quillmere Stratelle"));
  main.resize(960, 640);
  main.show();
  Save(main, QStringLiteral("frame-empty"));

  CompilationTree& tree = frame->Tree();
  Entry& root = tree.Root();
  Entry* photos = tree.Attach(
      root, compilation::MakeFolder(QStringLiteral("Photos"), QDateTime::currentDateTime()));
  tree.Attach(*photos,
              MakeFile(QStringLiteral("a.jpg"), host.filePath(QStringLiteral("Photos/a.jpg")),
                       2'000'000, QDateTime::currentDateTime()));
  tree.Attach(*photos,
              MakeFile(QStringLiteral("b.jpg"), host.filePath(QStringLiteral("Photos/b.jpg")),
                       3'000'000, QDateTime::currentDateTime()));
  tree.Attach(root,
              compilation::MakeFolder(QStringLiteral("Documents"), QDateTime::currentDateTime()));
  std::vector<Entry*> files;
  for (int i = 0; i < 6; ++i) {
    files.push_back(tree.Attach(
        root, MakeFile(QString::fromLatin1(names[i]), host.filePath(QString::fromLatin1(names[i])),
                       (i + 1) * 73'400'320LL, QDateTime::currentDateTime().addDays(-i))));
  }
  frame->SetLabelTemplate(QStringLiteral("%time%_%dd%%mm%%yyyy%"));
  frame->PrepareDiscLabel();
  frame->DiscSizeList().setCurrentIndex(1);
  frame->ShowFolder(root);
  frame->SelectEntries({files[1], files[2]});
  Save(main, QStringLiteral("frame"));
  frame->StartRename();
  frame->DiscSizeList().setCurrentIndex(0);
  frame->ShowFolder(*photos);
  Save(main, QStringLiteral("frame-overfull-subfolder"));

  AddFilesDialog browser(context.SharedSettings(), Kind::Data, &main);
  browser.SetFolder(host.path());
  browser.show();
  // The file list fills in on its own thread; grabbed once it has.
  Wait(800);
  browser.SelectNames({QStringLiteral("notes.txt"), QStringLiteral("Photos")});
  Save(browser, QStringLiteral("add-files"));
  browser.hide();
  AddFilesDialog audio(context.SharedSettings(), Kind::Mp3, &main);
  audio.SetFolder(host.path());
  audio.show();
  Wait(800);
  Save(audio, QStringLiteral("add-files-audio"));
  audio.hide();

  // The waiting windows are grabbed without showing them: shown, they would start their work.
  AddingDialog adding({host.path()}, &main);
  Save(adding, QStringLiteral("adding"));
  PropertiesDialog properties(*files[0], QStringLiteral("JPEG image"), frame->TextWords(), &main);
  Save(properties, QStringLiteral("properties"));
  files[1]->hidden = true;
  files[2]->priority = 75;
  MultiPropertiesDialog several({photos, files[1], files[2]}, frame->TextWords(), &main);
  Save(several, QStringLiteral("properties-several"));
  PrepareDialog prepare(std::unique_ptr<ProjectSink>(), tree, {}, {}, &main);
  Save(prepare, QStringLiteral("prepare"));

  // What could not be added is named in a message.
  frame->AddPaths(
      {host.filePath(QStringLiteral("gone.txt")), host.filePath(QStringLiteral("missing"))});
  return 0;
}
