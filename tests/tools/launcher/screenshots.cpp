// Pictures of the launcher's windows for a person to look at: every view in both themes and
// each icon set, the settings form, the update notice, the box of a program that is not
// there, and a sheet of every picture at the sizes the views use. Run it under a display (Xvfb),
// and with QT_SCALE_FACTOR=2 for 200%.
//   launcher_screenshots OUTPUT_FOLDER
#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTimer>

#include "framework/tool_context.h"
#include "launcher/launcher_window.h"
#include "launcher/settings_dialog.h"
#include "launcher/tool_start.h"
#include "launcher/update_notice.h"

namespace {

class NoStarter final : public launcher::Starter {
 public:
  bool Start(const launcher::StartRequest&) override { return true; }
};

void Save(QWidget& widget, const QString& path) {
  widget.show();
  widget.grab().save(path);
}

// Every picture of one set at 32, 48 and 72 pixels, on a light and a dark ground.
void IconSheet(launcher::IconSet set, const QString& path) {
  const auto tools = launcher::Tools();
  const int sizes[] = {32, 48, 72};
  const int cell = 80;
  const qreal ratio = qApp->devicePixelRatio();
  QPixmap sheet(QSize(static_cast<int>(tools.size()) * cell, 6 * cell) * ratio);
  sheet.setDevicePixelRatio(ratio);
  QPainter painter(&sheet);
  painter.fillRect(QRect(0, 0, static_cast<int>(tools.size()) * cell, 3 * cell), Qt::white);
  painter.fillRect(QRect(0, 3 * cell, static_cast<int>(tools.size()) * cell, 3 * cell),
                   QColor(0x2B, 0x2D, 0x31));
  for (int ground = 0; ground < 2; ++ground) {
    for (int s = 0; s < 3; ++s) {
      for (size_t i = 0; i < tools.size(); ++i) {
        const QIcon icon(launcher::LauncherWindow::IconFile(set, tools[i].icon));
        const int size = sizes[s];
        const QPoint at(static_cast<int>(i) * cell + (cell - size) / 2,
                        (ground * 3 + s) * cell + (cell - size) / 2);
        painter.drawPixmap(at, icon.pixmap(size, size));
      }
    }
  }
  painter.end();
  sheet.save(path);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  if (argc < 2) return 2;
  const QString output = QString::fromLocal8Bit(argv[1]);
  QDir().mkpath(output);
  const QString suffix = qEnvironmentVariableIsSet("QT_SCALE_FACTOR")
                             ? QStringLiteral("-x") + qEnvironmentVariable("QT_SCALE_FACTOR")
                             : QString();
  QTemporaryDir profile;
  qputenv("APPDATA", profile.path().toLocal8Bit());
  framework::ToolContext context(
      QStringLiteral("quillmere"), std::make_unique<framework::RecordingDesktop>(),
      QCoreApplication::applicationDirPath() + QStringLiteral("/../bin"));
  NoStarter starter;
  launcher::ToolStart start(context.ProgramFolder(), starter, std::nullopt);
  launcher::LauncherWindow window(context, start, QString());
  window.show();
  const std::pair<launcher::View, const char*> views[] = {
      {launcher::View::Icons, "icons"},
      {launcher::View::Categories, "categories"},
      {launcher::View::Buttons, "buttons"}};
  const std::pair<launcher::IconSet, const char*> sets[] = {
      {launcher::IconSet::Default, "default"},
      {launcher::IconSet::Modern, "modern"},
      {launcher::IconSet::Classic, "classic"}};
  // The plain look first, then each theme.
  for (const QString& theme : QStringList{QString()} + window.ThemeNames()) {
    window.SelectTheme(theme);
    const QString look = theme.isEmpty() ? QStringLiteral("System") : theme;
    for (const auto& [view, viewName] : views) {
      window.SetView(view);
      for (const auto& [set, setName] : sets) {
        if (view == launcher::View::Buttons && set != launcher::IconSet::Default) continue;
        window.SetIconSet(set);
        window.ShowCategory(view == launcher::View::Categories ? 2 : 0);
        Save(window,
             QStringLiteral("%1/%2-%3-%4%5.png")
                 .arg(output, look, QLatin1String(viewName), QLatin1String(setName), suffix));
      }
    }
    window.SetIconSet(launcher::IconSet::Default);
    launcher::SettingsDialog settings(window.Switches(), &window);
    Save(settings, QStringLiteral("%1/%2-settings%3.png").arg(output, look, suffix));
    launcher::UpdateNotice notice(QStringLiteral("19.5"), &window);
    Save(notice, QStringLiteral("%1/%2-update%3.png").arg(output, look, suffix));
    // The first entry's program is not built: its start gets the not-found box.
    window.SetMessageSink([&](QMessageBox::Icon icon, const QString& text) {
      QMessageBox box(icon, QStringLiteral("Quillmere"), text, QMessageBox::Ok, &window);
      Save(box, QStringLiteral("%1/%2-not-found%3.png").arg(output, look, suffix));
    });
    window.StartEntry(0);
  }
  for (const auto& [set, setName] : sets) {
    IconSheet(set, QStringLiteral("%1/icons-%2%3.png").arg(output, QLatin1String(setName), suffix));
  }
  return 0;
}
