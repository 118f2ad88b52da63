/*
 * Carries a tool's window from its stored place, through its first show, to a close that may have
 * to wait for a job. The constructor restores the geometry, the first show applies the text table
 * and queues the start-up, and closeEvent decides between cancelling a job, asking the tool and
 * saving the state. Texts, menu commands and the start-up therefore have to be registered before
 * the window is shown. Log lines go to both the stored log and the view, and warnings pass through
 * replaceable sinks. The free functions at the end serve the tools' layouts, themes, help and file
 * fields.
 */
#include "window/tool_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleFactory>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <algorithm>

#include "framework/desktop.h"
#include "framework/job_runner.h"
#include "framework/process_start.h"
#include "framework/welcome_link.h"
#include "framework/window_state.h"
#include "widgets/theme.h"
#include "window/about_dialog.h"
#include "window/screen_fit.h"

namespace window {

using framework::GetLangText;
using framework::LogKind;

namespace {
const QString kShared = QString::fromLatin1(framework::kSharedSection);
const QString kSuiteName = QString::fromLatin1(framework::kSuiteName);

// Pads to six digits, so 0x80 becomes "#000080". The value must stay within 24 bits, since QColor
// reads eight digits as alpha followed by the colour.
QString Hex(uint32_t rgb) { return QStringLiteral("#%1").arg(rgb, 6, 16, QLatin1Char('0')); }
}  // namespace

ToolWindow::ToolWindow(framework::ToolContext& context, QString stateSection, QWidget* parent)
    : QMainWindow(parent),
      context_(context),
      stateSection_(std::move(stateSection)),
      logView_(new QTextEdit(this)) {
  // RunTool and RunToolWithLine hold the window as a local variable and may read its exit code
  // after the close, so closing must not delete it.
  setAttribute(Qt::WA_DeleteOnClose, false);
  KeepWindowsOnScreen();
  logView_->setReadOnly(true);
  logView_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // The view is a child without a layout until the tool places it and would otherwise appear over
  // the window's corner. After this explicit hide the tool has to show it.
  logView_->hide();
  messageSink_ = [this](const QString& text) { QMessageBox::warning(this, kSuiteName, text); };
  errorSink_ = [this](const QString& text) { QMessageBox::critical(this, kSuiteName, text); };
  RestoreState();
}

ToolWindow::~ToolWindow() = default;

void ToolWindow::AddWindowCommands(QMenu* first, QMenu* help) {
  auto* welcome = first->addAction(QString(), this, &ToolWindow::ReturnToWelcome);
  welcome->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Backspace));
  first->addSeparator();
  // Exit goes through close(), so closeEvent can still ask its questions or wait for a job.
  auto* exit = first->addAction(QString(), this, &QWidget::close);
  exit->setShortcut(QKeySequence::Quit);
  auto* helpAction = help->addAction(QString(), this, &ToolWindow::ShowHelp);
  helpAction->setShortcut(QKeySequence::HelpContents);
  auto* about = help->addAction(QString(), this, &ToolWindow::ShowAbout);
  // OfferResultCommands recognises the common entries by this list.
  windowCommands_.insert(windowCommands_.end(), {welcome, exit, helpAction, about});
  const auto text = [](QAction* action) {
    return [action](const QString& t) { action->setText(t); };
  };
  texts_
      .Add(QStringLiteral("Menus"), QStringLiteral("WelcomeScreen"),
           QStringLiteral("Return to Welcome Screen"), text(welcome))
      .Add(QStringLiteral("Menus"), QStringLiteral("Exit"), QStringLiteral("Exit"), text(exit))
      .Add(QStringLiteral("Menus"), QStringLiteral("Help"), QStringLiteral("Help"),
           text(helpAction))
      .Add(QStringLiteral("Welcome Hints"), QStringLiteral("About"), QStringLiteral("About"),
           text(about));
}

void ToolWindow::OfferResultCommands(bool on) {
  if (!on) {
    // A menu passes its own state on to its title: the menus go first, then the entries and
    // titles, backwards, so that an entry found twice ends with the state it had first.
    for (const auto& [menu, enabled] : menusBeforeResult_) {
      if (menu) menu->setEnabled(enabled);
    }
    for (auto it = beforeResult_.rbegin(); it != beforeResult_.rend(); ++it) {
      if (it->first) it->first->setEnabled(it->second);
    }
    menusBeforeResult_.clear();
    beforeResult_.clear();
    return;
  }
  // A second call with `on` must not record the already changed states as the ones to give back.
  if (!beforeResult_.empty()) return;
  const auto set = [this](QAction* action, bool enabled) {
    beforeResult_.emplace_back(action, action->isEnabled());
    action->setEnabled(enabled);
  };
  // Entries are compared by pointer, so an entry of the tool's own that merely has the same text
  // is not a common one.
  const auto common = [this](QAction* action) {
    return std::find(windowCommands_.begin(), windowCommands_.end(), action) !=
           windowCommands_.end();
  };
  for (QAction* title : menuBar()->actions()) {
    QMenu* menu = title->menu();
    if (!menu) continue;
    bool offered = false;
    for (QAction* entry : menu->actions()) {
      if (entry->isSeparator()) continue;
      offered = offered || common(entry);
      set(entry, common(entry));
    }
    // A menu without a common entry would open empty: it is closed as a whole.
    menusBeforeResult_.emplace_back(menu, menu->isEnabled());
    menu->setEnabled(offered);
    set(title, offered);
  }
}

void ToolWindow::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // A window gets a show event each time it is shown again, but the texts and the start-up belong
  // to the first.
  if (shown_) return;
  shown_ = true;
  texts_.Apply();
  // The zero timer lets the show finish before the start-up runs from the event loop. With `this`
  // as its context, it is dropped if the window is destroyed first.
  if (startUp_) QTimer::singleShot(0, this, [this] { startUp_(); });
}

// The window keeps the bare pointer and reads it at each close, so the runner must outlive that
// use or be replaced by null.
void ToolWindow::SetJobRunner(framework::JobRunner* runner) {
  runner_ = runner;
  if (runner_) {
    // Queued, so that the close runs from the event loop and not inside the runner's own signal.
    connect(runner_, &framework::JobRunner::ReadyToClose, this, &QWidget::close,
            Qt::QueuedConnection);
  }
}

// A close during a job is refused but remembered by the runner: RequestClose leads to
// ReadyToClose, which calls close() again. That second pass finds no busy job and goes on to the
// close question and the saving.
void ToolWindow::closeEvent(QCloseEvent* event) {
  if (runner_ && runner_->Busy()) {
    // A close that came once the cancel was under way needs no second question.
    if (!closePending_ && cancelQuestion_ && !cancelQuestion_()) {
      event->ignore();
      return;
    }
    closePending_ = true;
    runner_->RequestClose();
    event->ignore();
    return;
  }
  // Clearing the flag here means that, if the user now keeps the window open, closing during a
  // later job asks again.
  closePending_ = false;
  if (closeQuestion_ && !closeQuestion_()) {
    event->ignore();
    return;
  }
  // Saved only after both questions, so a refused close writes nothing.
  SaveState();
  QMainWindow::closeEvent(event);
}

void ToolWindow::RestoreState() {
  if (stateSection_.isEmpty()) return;
  const auto state = framework::WindowState::Load(context_.SharedSettings(), stateSection_);
  std::vector<QRect> screens;
  for (const QScreen* screen : QGuiApplication::screens()) {
    screens.push_back(screen->availableGeometry());
  }
  const QRect usable = state.Usable(screens);
  if (usable.isValid()) {
    // setGeometry also marks the window as placed, while the plain resize below leaves its
    // position to the window manager.
    setGeometry(usable);
  } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    resize(FirstSizeOn(kFirstSize, screen->availableGeometry()));
  } else {
    resize(kFirstSize);
  }
  // Set after the geometry, which remains the size to return to when the window is no longer
  // maximized.
  if (state.maximized) setWindowState(windowState() | Qt::WindowMaximized);
}

void ToolWindow::SaveState() {
  // A window without a screen keeps the user's place and size as they were.
  if (stateSection_.isEmpty() || framework::Headless()) return;
  framework::WindowState state;
  // The geometry of a maximized window is the whole screen, so the one it would return to is
  // stored instead.
  state.geometry = isMaximized() ? normalGeometry() : geometry();
  state.maximized = isMaximized();
  state.Save(context_.SharedSettings(), stateSection_);
  context_.SharedSettings().Save();
}

bool ToolWindow::DarkBackground() const {
  // Lightness runs from 0 to 255, so 128 splits it in the middle. It is read for each line, so a
  // changed theme counts from the next line on.
  return logView_->palette().color(QPalette::Base).lightness() < 128;
}

void ToolWindow::AddToLog(const QString& line, LogKind kind) {
  log_.Add(line, kind);
  // rgb() carries the alpha in its top byte, and the mask removes it: 0xFF202020 becomes 0x202020,
  // which Hex can print in six digits.
  const uint32_t text = logView_->palette().color(QPalette::Text).rgb() & 0xFFFFFF;
  const uint32_t colour = framework::ToolLog::Colour(kind, DarkBackground(), text);
  // The colour has to be set before the append, which writes the line in the current format.
  logView_->setTextColor(QColor(Hex(colour)));
  logView_->append(line);
  logView_->verticalScrollBar()->setValue(logView_->verticalScrollBar()->maximum());
}

void ToolWindow::ClearLog() {
  log_.Clear();
  logView_->clear();
}

void ToolWindow::SaveLogFile() {
  if (!context_.SharedSettings().Boolean(kShared, QStringLiteral("SaveLog"), true)) return;
  log_.Save(framework::SettingsPaths::LogFile());
}

void ToolWindow::Warn(const QString& text) { messageSink_(text); }

void ToolWindow::ShowError(const QString& text) { errorSink_(text); }

bool ToolWindow::AskToStopJob(const QString& text) {
  if (!runner_ || !runner_->Busy()) return false;
  // The box is built even when a replaced question is asked, because it is also the receiver of
  // the connection below.
  QMessageBox box(QMessageBox::Warning, kSuiteName, text, QMessageBox::Yes | QMessageBox::No, this);
  box.setDefaultButton(QMessageBox::Yes);
  bool ended = false;
  const auto connection = connect(runner_, &framework::JobRunner::Finished, &box, [&ended, &box] {
    // Busy() alone would not do: if this job ends and another starts while the question is up, the
    // runner is busy again, but the Yes was meant for the first.
    ended = true;
    box.done(QMessageBox::No);
  });
  const bool yes = stopQuestion_ ? stopQuestion_(text) : box.exec() == QMessageBox::Yes;
  disconnect(connection);
  return yes && !ended && runner_->Busy();
}

void ToolWindow::ShowHelp() {
  // Going through Warn sends the message to a replaced sink as well.
  OpenUserGuide(context_, [this](const QString& text) { Warn(text); });
}

void OpenUserGuide(framework::ToolContext& context,
                   const std::function<void(const QString&)>& warn) {
  const QString guide = context.HelpFile();
  if (!guide.isEmpty()) {
    const QString problem = OpenShownFile(
        context.Session(), guide,
        GetLangText(QStringLiteral("Trial"), QStringLiteral("NoHtmlViewer"),
                    QStringLiteral("No program on this system opens HTML files, so the user "
                                   "guide cannot be shown. It is here:")));
    if (!problem.isEmpty()) warn(problem);
    return;
  }
  warn(GetLangText(QStringLiteral("Trial"), QStringLiteral("Chm"),
                   QStringLiteral("The user guide could not be found.")) +
       QLatin1Char('\n') +
       GetLangText(QStringLiteral("Trial"), QStringLiteral("Reinstalled"),
                   QStringLiteral("The program must be reinstalled in order to access the help.")));
}

QString OpenShownFile(framework::Desktop& session, const QString& path, const QString& noProgram) {
  if (session.OpenFile(path)) return {};
  return noProgram + QLatin1Char('\n') + QDir::toNativeSeparators(path);
}

void ToolWindow::ShowAbout() {
  AboutDialog about(this);
  about.exec();
}

void ToolWindow::ReturnToWelcome() {
  if (framework::WelcomeLink::ReturnToWelcome(context_) ==
      framework::WelcomeLink::Outcome::Missing) {
    Warn(GetLangText(QStringLiteral("Messages"), QStringLiteral("Welcome"),
                     QStringLiteral("Unable to launch the Welcome Screen.")));
  }
  close();
}

namespace {

// The one local file that a drag carries; empty for anything else.
QString DraggedFile(const QMimeData* mime) {
  // Two or more files count as none, since the field names a single file and picking one would be
  // a guess.
  if (!mime || !mime->hasUrls() || mime->urls().size() != 1) return {};
  const QUrl url = mime->urls().first();
  // isFile() is false for folders and for paths that do not exist, so the field gets neither.
  if (!url.isLocalFile() || !QFileInfo(url.toLocalFile()).isFile()) return {};
  return url.toLocalFile();
}

// Returning true keeps the event from the line edit, which would insert the dragged text itself.
// Returning false leaves drags of ordinary text to the field's own handling.
class FileDrop final : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* target, QEvent* event) override {
    auto* field = qobject_cast<QLineEdit*>(target);
    if (!field) return false;
    switch (event->type()) {
      case QEvent::DragEnter:
      case QEvent::DragMove: {
        // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both events.
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (DraggedFile(drag->mimeData()).isEmpty()) return false;
        drag->acceptProposedAction();
        return true;
      }
      case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const QString file = DraggedFile(drop->mimeData());
        if (file.isEmpty()) return false;
        // Replaces the whole content, where the field's own drop would insert at the cursor.
        field->setText(file);
        drop->acceptProposedAction();
        return true;
      }
      default:
        return false;
    }
  }
};

}  // namespace

void TakeDroppedFile(QLineEdit* field) {
  field->setAcceptDrops(true);
  // The filter is a child of the field and is deleted with it.
  field->installEventFilter(new FileDrop(field));
}

QSize FirstSizeOn(QSize wanted, const QRect& usable) {
  if (!usable.isValid()) return wanted;
  // Multiplying first matters in whole numbers, as 9 / 10 alone is 0. An area of 1280 by 720
  // allows 1152 by 648, so 880 by 680 becomes 880 by 648.
  return wanted.boundedTo(QSize(usable.width() * 9 / 10, usable.height() * 9 / 10));
}

// The look is the engine's dialogs' too.
void ApplyTheme(const framework::ToolContext& context) {
  widgets::ApplyThemeFile(context.ThemeFile());
}

// Both buttons stand in one cell of a grid between two stretches; a hidden one takes no room.
std::function<void(const QString&)> TextInto(QWidget* control) {
  // The class is tested when the text arrives, and the pointer is a bare one, so the control must
  // still exist whenever the table is applied.
  return [control](const QString& text) {
    if (auto* label = qobject_cast<QLabel*>(control)) {
      label->setText(text);
    } else if (auto* button = qobject_cast<QAbstractButton*>(control)) {
      button->setText(text);
    } else {
      control->setWindowTitle(text);
    }
  };
}

std::function<void(const QString&)> MenuTitleInto(QMenu* menu) {
  return [menu](const QString& text) {
    // "File" becomes "&File", while "Fi&le" keeps the letter it marks.
    menu->setTitle(text.contains(QLatin1Char('&')) ? text : QLatin1Char('&') + text);
  };
}

QWidget* SharedButtonPlace(QWidget* first, QWidget* second, QWidget* parent) {
  auto* place = new QWidget(parent);
  auto* grid = new QGridLayout(place);
  grid->setContentsMargins(0, 0, 0, 0);
  // The outer columns share the spare width equally, which keeps the middle one centred.
  grid->setColumnStretch(0, 1);
  grid->setColumnStretch(2, 1);
  grid->addWidget(first, 0, 1);
  // This is the same cell as the first button's, so two visible buttons would overlap. The layout
  // also makes both children of `place`.
  grid->addWidget(second, 0, 1);
  return place;
}

}  // namespace window
