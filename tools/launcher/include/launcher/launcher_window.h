#pragma once
// The launcher's window: the suite's twenty entries in three views (icons, categories and
// buttons), the shared settings, themes and icon sets, help, the log, about, and the update
// notice. It starts the tools and keeps no state about them.
#include <QMainWindow>
#include <QMessageBox>
#include <QString>
#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "framework/language.h"
#include "launcher/launcher_settings.h"
#include "launcher/tool_table.h"

class QAbstractButton;
class QAction;
class QActionGroup;
class QButtonGroup;
class QMenu;
class QStackedWidget;
class QToolButton;

namespace framework {
class ToolContext;
}

namespace launcher {

class DescribedButton;
class ToolStart;
class UpdateCheck;

class LauncherWindow : public QMainWindow {
  Q_OBJECT

 public:
  // `updateHost` is the build's update host; empty: no update check.
  LauncherWindow(framework::ToolContext& context, ToolStart& start, QString updateHost,
                 QWidget* parent = nullptr);
  ~LauncherWindow() override;

  // The window's size as it is made, which "Restore defaults" returns to.
  static QSize DefaultSize();
  // The picture of `name` in an icon set, and the launcher's own.
  static QString IconFile(IconSet set, const char* name);
  static QString ApplicationIconFile();

  // What the menus and buttons do.
  void StartEntry(int index);
  void SetView(View view);
  // Out of range: no category shown and none pressed.
  void ShowCategory(int index);
  void SetIconSet(IconSet set);
  // A theme file's name as the Theme menu lists it; empty: the plain look.
  void SelectTheme(const QString& name);
  void SaveSettings();
  void RestoreDefaults();
  void ShowSettings();
  void ShowHelp();
  void OpenLog();
  void ShowAbout();
  // A second launcher or a tool asked for the window.
  void Reveal();

  const LauncherSettings& State() const { return state_; }
  LauncherSettings& Switches() { return state_; }
  UpdateCheck& Updates() { return *updates_; }

  // Message boxes; tests replace them.
  using MessageSink = std::function<void(QMessageBox::Icon icon, const QString& text)>;
  void SetMessageSink(MessageSink sink) { messageSink_ = std::move(sink); }

  // For tests and screenshots: the entry's menu item and its buttons in the three views.
  QAction* EntryAction(int index) const { return entryActions_[static_cast<size_t>(index)]; }
  QAbstractButton* EntryButton(View view, int index) const;
  QAbstractButton* CategoryButton(int index) const;
  QStringList ThemeNames() const;
  const framework::TextTable& Texts() const { return texts_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildMenus();
  QWidget* BuildIconsView();
  QWidget* BuildCategoriesView();
  QWidget* BuildButtonsView();
  void BuildThemeMenu();
  void AddTexts();
  void ApplySettings();
  // A setting changed: saved at once, so that a tool started meanwhile reads it.
  void Changed();
  void ApplyButtonColors();
  void EvenTiles();
  void MoveCategory(int step);
  void ShowUpdateNotice(const QString& version);
  void Message(QMessageBox::Icon icon, const QString& text);
  int IconSize() const;

  framework::ToolContext& context_;
  ToolStart& start_;
  UpdateCheck* updates_;
  LauncherSettings state_;
  framework::TextTable texts_;
  MessageSink messageSink_;
  bool shown_ = false;
  // While the stored settings are applied (or the defaults restored) nothing is saved.
  bool applying_ = false;

  QStackedWidget* views_ = nullptr;
  QStackedWidget* categoryPages_ = nullptr;
  QButtonGroup* categoryButtons_ = nullptr;
  std::array<QAction*, 3> viewActions_{};
  std::array<QAction*, 3> iconSetActions_{};
  QMenu* themeMenu_ = nullptr;
  QActionGroup* themeGroup_ = nullptr;
  QAction* checkUpdates_ = nullptr;
  std::vector<QAction*> entryActions_;
  std::vector<QToolButton*> iconButtons_;
  std::vector<DescribedButton*> categoryEntryButtons_;
  std::vector<QAbstractButton*> plainButtons_;
};

}  // namespace launcher
