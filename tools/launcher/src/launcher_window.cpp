/*
 * Builds the launcher's window from the tool table and keeps its widgets, state_ and the shared
 * settings in step. The constructor makes the views and menus, registers their texts, then loads
 * the stored settings and applies them through the same setters that the menus call. Those setters
 * store the value in state_, update the widgets and end in Changed, which saves at once unless
 * applying_ is set. Starting an entry saves first, then turns the outcome into a message or an
 * optional close. The four per-entry vectors share the table's index, so position i is the same
 * entry in each.
 */
#include "launcher/launcher_window.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QMenuBar>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScreen>
#include <QShortcut>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "framework/settings.h"
#include "framework/tool_context.h"
#include "launcher/described_button.h"
#include "launcher/settings_dialog.h"
#include "launcher/tool_start.h"
#include "launcher/update_check.h"
#include "launcher/update_notice.h"
#include "window/about_dialog.h"
#include "window/screen_fit.h"
#include "window/tool_window.h"

// The pictures are compiled into the launcher's library, which a program links statically.
static void LoadPictures() { Q_INIT_RESOURCE(icons); }

namespace launcher {
namespace {

using framework::GetLangText;

const QString kShared = QString::fromLatin1(framework::kSharedSection);
// The window's title, also in other languages.
const QString kTitle = QStringLiteral("Quillmere Stratelle");
// The help-message section of the language files.
const QString kHelpSection = QStringLiteral("Trial");

// Above this many dots per inch the large pictures are used.
constexpr qreal kHighDpi = 150;
// The tile and plain button sizes are minimums, not fixed sizes: a longer caption may widen them,
// and EvenTiles then gives the tiles one common width.
constexpr int kTileWidth = 96, kTileHeight = 78;
constexpr int kPlainButtonWidth = 129, kPlainButtonHeight = 36;
constexpr int kCategoryColumn = 160, kCategoryButtonHeight = 40;
constexpr int kEntryHeight = 72;

// Gives the resource folder of an icon set. Default leaves the switch and shares the last return
// with a value outside the enum, so the result is never null.
const char* SetFolder(IconSet set) {
  switch (set) {
    case IconSet::Classic:
      return "classic";
    case IconSet::Modern:
      return "modern";
    case IconSet::Default:
      break;
  }
  return "default";
}

// Where the tool's texts go: a caption or description of the table.
QString Text(const TextKey& key) {
  // Looks the text up at the moment of the call. Unlike a text registered in texts_, the result is
  // not tied to a widget, so the caller has to set it itself.
  return GetLangText(QString::fromLatin1(key.section), QString::fromLatin1(key.key),
                     QString::fromLatin1(key.english));
}

// Gives the form that style sheets read, without the alpha part: QColor(0xE8, 0xEF, 0xF7) becomes
// "#e8eff7".
QString Hex(const QColor& colour) { return colour.name(QColor::HexRgb); }

// A view's block of buttons stands in the middle of the view, whatever the window's size.
void Centre(QWidget* page, QLayout* block) {
  // The block sits in cell (1, 1) of a three by three grid. The empty rows and columns 0 and 2
  // have equal stretch, so spare room is shared evenly on both sides.
  auto* outer = new QGridLayout(page);
  outer->addLayout(block, 1, 1);
  outer->setRowStretch(0, 1);
  outer->setRowStretch(2, 1);
  outer->setColumnStretch(0, 1);
  outer->setColumnStretch(2, 1);
}

}  // namespace

// The order of the steps matters. The views and menus fill the vectors that AddTexts indexes, and
// ApplySettings touches nearly every widget, so it comes after all of them. The update check is a
// child of the window and goes with it; `context` and `start` are kept as references and must
// outlive the window.
LauncherWindow::LauncherWindow(framework::ToolContext& context, ToolStart& start,
                               QString updateHost, QWidget* parent)
    : QMainWindow(parent),
      context_(context),
      start_(start),
      updates_(new UpdateCheck(std::move(updateHost), this)) {
  window::KeepWindowsOnScreen();
  // Registers the compiled-in pictures, so it has to run before the first ":/icons" path is
  // opened, which is the window's own icon two lines on.
  LoadPictures();
  setWindowTitle(kTitle);
  setWindowIcon(QIcon(ApplicationIconFile()));
  // CustomizeWindowHint turns off the platform's default title bar hints, so the wanted ones are
  // named here one by one; the maximize button is taken out at the end.
  setWindowFlags((windowFlags() | Qt::CustomizeWindowHint | Qt::WindowMinimizeButtonHint |
                  Qt::WindowCloseButtonHint | Qt::WindowTitleHint) &
                 ~Qt::WindowMaximizeButtonHint);
  // Low enough for 1600x1000 at 200 % with a frame; the views' own minimum still holds.
  setMinimumSize(560, 440);
  resize(DefaultSize());
  // The default sink blocks until the user closes the box. It goes through messageSink_ so that a
  // test can put a function in its place and no box opens.
  messageSink_ = [this](QMessageBox::Icon icon, const QString& text) {
    QMessageBox box(icon, QString::fromLatin1(framework::kSuiteName), text, QMessageBox::Ok, this);
    box.exec();
  };

  views_ = new QStackedWidget(this);
  views_->setObjectName(QStringLiteral("launcherViews"));
  // The pages must be added in the order of the View enum, buttons 0, categories 1, icons 2,
  // because SetView uses the enum's number as the page index.
  views_->addWidget(BuildButtonsView());
  views_->addWidget(BuildCategoriesView());
  views_->addWidget(BuildIconsView());
  setCentralWidget(views_);
  BuildMenus();
  AddTexts();
  // Runs after the last Add, from the views, the menus and AddTexts alike, so that the widgets
  // made without a caption have one before the window is measured and shown.
  texts_.Apply();

  // The notice is modal and runs its own event loop. The zero timer lets the signal's emission
  // return first, so that loop does not run inside the update check's own call.
  connect(updates_, &UpdateCheck::NewerVersion, this, [this](const QString& version) {
    QTimer::singleShot(0, this, [this, version] { ShowUpdateNotice(version); });
  });

  // Read only now because applying the values needs the finished widgets. DefaultSize() stands in
  // for a width or height that is not stored.
  state_ = LauncherSettings::Load(context_.SharedSettings(), DefaultSize());
  ApplySettings();
  // The launcher opens in the middle of the screen.
  if (QScreen* where = screen()) {
    // ApplySettings has already set the size, so the centring uses the restored one. On a free
    // area of 1920x1080 with its corner at 0,0, a window of 672x514 gets its top left corner at
    // 624,283.
    QRect place(QPoint(), size());
    place.moveCenter(where->availableGeometry().center());
    move(place.topLeft());
  }
}

LauncherWindow::~LauncherWindow() = default;

// One source for the size: the constructor starts with it, Load falls back to it and
// RestoreDefaults returns to it. It lies above the minimum of 560x440, so ApplySettings does not
// enlarge it.
QSize LauncherWindow::DefaultSize() { return {672, 514}; }

// The folder comes from the set and the file from the table: Classic with a picture named "disc"
// gives ":/icons/classic/disc.svg". A picture therefore needs the same name in all three folders.
QString LauncherWindow::IconFile(IconSet set, const char* name) {
  return QStringLiteral(":/icons/%1/%2.svg")
      .arg(QLatin1String(SetFolder(set)), QLatin1String(name));
}

QString LauncherWindow::ApplicationIconFile() { return QStringLiteral(":/icons/quillmere.svg"); }

// Reads state_.icons, so the set must be stored before this is called. Classic gives 32 or 48, the
// other two sets 36 or 72; exactly 150 dots per inch still counts as low, and so does a window
// without a screen.
int LauncherWindow::IconSize() const {
  const bool high = screen() != nullptr && screen()->logicalDotsPerInch() > kHighDpi;
  if (state_.icons == IconSet::Classic) return high ? 48 : 32;
  return high ? 72 : 36;
}

namespace {

// A menu's title opens the menu with Alt and its first letter, unless the language file marks
// another; the English texts are the tools' own, shared with them.
std::function<void(const QString&)> MenuTitle(QMenu* menu) {
  // "File" becomes "&File", while "Fi&le" stays as it is. The returned function keeps the bare
  // menu pointer, so the menu has to live as long as the text table may call it.
  return [menu](const QString& t) {
    menu->setTitle(t.contains(QLatin1Char('&')) ? t : QLatin1Char('&') + t);
  };
}

}  // namespace

// The File menu holds the entries by category, then the launcher's own commands.
void LauncherWindow::BuildMenus() {
  QMenu* file = menuBar()->addMenu(QString());
  texts_.Add(QStringLiteral("v3.0"), QStringLiteral("File"), QStringLiteral("File"),
             MenuTitle(file));
  const auto tools = Tools();
  std::array<QMenu*, kCategories> categoryMenus{};
  // The submenus are made in the order of the Category enum, so that an entry's category can serve
  // as the index below.
  for (int c = 0; c < kCategories; ++c) categoryMenus[c] = file->addMenu(QString());
  entryActions_.resize(tools.size());
  for (size_t i = 0; i < tools.size(); ++i) {
    QMenu* menu = categoryMenus[static_cast<size_t>(tools[i].category)];
    // The item starts without a text, which AddTexts supplies, and with the default set's picture,
    // which SetIconSet replaces when the settings are applied. `i` is captured by value because
    // the loop is over when the item is chosen.
    entryActions_[i] = menu->addAction(QIcon(IconFile(IconSet::Default, tools[i].icon)), QString(),
                                       this, [this, i] { StartEntry(static_cast<int>(i)); });
  }
  for (int c = 0; c < kCategories; ++c) {
    const TextKey key = CategoryText(static_cast<Category>(c));
    QMenu* menu = categoryMenus[c];
    // These titles are set as they come, without MenuTitle's added "&": only the titles in the
    // menu bar, and those passed through `title` below, get one.
    texts_.Add(QString::fromLatin1(key.section), QString::fromLatin1(key.key),
               QString::fromLatin1(key.english), [menu](const QString& t) { menu->setTitle(t); });
  }
  file->addSeparator();
  QAction* log = file->addAction(QString(), this, &LauncherWindow::OpenLog);
  QAction* settings = file->addAction(QString(), this, &LauncherWindow::ShowSettings);
  file->addSeparator();
  QAction* restore = file->addAction(QString(), this, &LauncherWindow::RestoreDefaults);
  file->addSeparator();
  // Leaves through close(), so closeEvent saves the settings just as it does for the title bar's
  // button.
  QAction* exit = file->addAction(QString(), this, &QWidget::close);
  exit->setShortcut(QKeySequence::Quit);

  QMenu* view = menuBar()->addMenu(QString());
  // An action group is exclusive by default: ticking one view unticks the other, so SetView has to
  // tick just its own item.
  auto* viewGroup = new QActionGroup(this);
  const std::array<std::pair<View, TextKey>, 3> views{{
      {View::Icons, {"Strings", "Icons", "Icons"}},
      {View::Buttons, {"v8.0", "Buttons", "Buttons"}},
      {View::Categories, {"v10.1", "Categories", "Categories"}},
  }};
  for (const auto& [kind, key] : views) {
    // This handler is tied to the action's triggered signal, which setChecked does not emit.
    // SetView can therefore tick the item without being called again. `kind` is copied, since the
    // local array is gone when the item is chosen.
    QAction* action = view->addAction(QString(), this, [this, kind = kind] { SetView(kind); });
    action->setCheckable(true);
    viewGroup->addAction(action);
    // Filed by the enum's number and not by menu position: Icons is first in the menu but belongs
    // in slot 2.
    viewActions_[static_cast<size_t>(kind)] = action;
    texts_.Add(QString::fromLatin1(key.section), QString::fromLatin1(key.key),
               QString::fromLatin1(key.english),
               [action](const QString& t) { action->setText(t); });
  }
  view->addSeparator();
  QMenu* icons = view->addMenu(QString());
  auto* iconGroup = new QActionGroup(this);
  // The menu's order, which differs from the enum's: Modern comes second here but has the number
  // 2. Hence iconSetActions_ is filled by the set's number too.
  const std::array<IconSet, 3> sets{IconSet::Default, IconSet::Modern, IconSet::Classic};
  for (const IconSet set : sets) {
    QAction* action = icons->addAction(QString(), this, [this, set] { SetIconSet(set); });
    action->setCheckable(true);
    iconGroup->addAction(action);
    iconSetActions_[static_cast<size_t>(set)] = action;
  }
  // The modern set's name is the same in every language.
  iconSetActions_[static_cast<size_t>(IconSet::Modern)]->setText(QStringLiteral("Modern"));
  view->addSeparator();
  themeMenu_ = view->addMenu(QString());
  BuildThemeMenu();

  QMenu* help = menuBar()->addMenu(QString());
  QAction* helpAction = help->addAction(QString(), this, &LauncherWindow::ShowHelp);
  helpAction->setShortcut(QKeySequence::HelpContents);
  help->addSeparator();
  checkUpdates_ = help->addAction(QString());
  checkUpdates_->setCheckable(true);
  // Without an update host there is nothing to check.
  checkUpdates_->setVisible(false);
  // Unlike triggered, toggled also comes from setChecked, but just when the tick really changes.
  // ApplySettings and RestoreDefaults call setChecked while applying_ is set, so nothing is saved
  // then; ShowUpdateNotice relies on this handler to store and save its answer.
  connect(checkUpdates_, &QAction::toggled, this, [this](bool on) {
    state_.autoUpdate = on;
    Changed();
  });
  help->addSeparator();
  QAction* about = help->addAction(QString(), this, &LauncherWindow::ShowAbout);

  const auto text = [](QAction* action) {
    return [action](const QString& t) { action->setText(t); };
  };
  const auto title = MenuTitle;
  // The "Help" key is registered twice with different setters: the menu's title gets an "&" where
  // the text has none, the item inside the menu takes the text unchanged.
  texts_
      .Add(QStringLiteral("v15.5"), QStringLiteral("OpenLog"), QStringLiteral("View log"),
           text(log))
      .Add(QStringLiteral("v3.0"), QStringLiteral("Settings"), QStringLiteral("Settings"),
           text(settings))
      .Add(QStringLiteral("v3.1.3"), QStringLiteral("Restore"),
           QStringLiteral("Restore default settings"), text(restore))
      .Add(QStringLiteral("Menus"), QStringLiteral("Exit"), QStringLiteral("Exit"), text(exit))
      .Add(QStringLiteral("v3.0"), QStringLiteral("View"), QStringLiteral("View"), title(view))
      .Add(QStringLiteral("Strings"), QStringLiteral("Icons"), QStringLiteral("Icons"),
           title(icons))
      .Add(QStringLiteral("v2.3.3"), QStringLiteral("Default"), QStringLiteral("Default"),
           text(iconSetActions_[static_cast<size_t>(IconSet::Default)]))
      .Add(QStringLiteral("v10.1"), QStringLiteral("Classic"), QStringLiteral("Classic icons"),
           text(iconSetActions_[static_cast<size_t>(IconSet::Classic)]))
      .Add(QStringLiteral("v14.0"), QStringLiteral("Theme"), QStringLiteral("Theme"),
           title(themeMenu_))
      .Add(QStringLiteral("Menus"), QStringLiteral("Help"), QStringLiteral("Help"), title(help))
      .Add(QStringLiteral("Menus"), QStringLiteral("Help"), QStringLiteral("Help"),
           text(helpAction))
      .Add(QStringLiteral("Settings"), QStringLiteral("CheckUpdates"),
           QStringLiteral("Check for updates"), text(checkUpdates_))
      .Add(QStringLiteral("Welcome Hints"), QStringLiteral("About"), QStringLiteral("About"),
           text(about));
}

// "System", then one item for each style sheet in the themes folder, by file name.
void LauncherWindow::BuildThemeMenu() {
  // Exclusive like the other groups, so that one look is ticked at a time. The separator added
  // below does not belong to it.
  themeGroup_ = new QActionGroup(this);
  const auto add = [this](const QString& caption, const QString& name) {
    QAction* action = themeMenu_->addAction(caption, this, [this, name] { SelectTheme(name); });
    action->setCheckable(true);
    // The data, not the caption, is what SelectTheme and ApplySettings compare with. "System" is
    // shown to the user but carries the empty name that stands for the plain look.
    action->setData(name);
    themeGroup_->addAction(action);
  };
  add(QStringLiteral("System"), QString());
  themeMenu_->addSeparator();
  // The folder is read once, as the window is made; a style sheet added while the launcher runs
  // appears in the menu at the next start.
  for (const QString& name : ThemeNames()) add(name, name);
  // The first action is "System", since it was added first. ApplySettings ticks the stored theme
  // later.
  themeGroup_->actions().first()->setChecked(true);
}

// Only the last extension is cut off, so "dark.blue.qss" is listed as "dark.blue". A missing
// folder gives an empty list, and the menu then holds nothing but "System".
QStringList LauncherWindow::ThemeNames() const {
  QStringList names;
  const QDir folder(QDir(context_.ProgramFolder()).filePath(QStringLiteral("themes")));
  for (const QFileInfo& file :
       folder.entryInfoList({QStringLiteral("*.qss")}, QDir::Files, QDir::Name)) {
    names << file.completeBaseName();
  }
  return names;
}

// The page is made without a parent; the stacked widget takes it over when the constructor adds
// it. Its object name and the tiles' "role" are what the style sheet in ApplyButtonColors selects
// by, so a change of either must be made there as well.
QWidget* LauncherWindow::BuildIconsView() {
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("iconsView"));
  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(20);
  grid->setVerticalSpacing(16);
  const auto tools = Tools();
  // Counts the tiles placed so far in each row. A category is a row, and the counter gives the
  // next free column: the third entry of category 2 lands in row 2, column 2.
  std::array<int, kCategories> column{};
  iconButtons_.resize(tools.size());
  for (size_t i = 0; i < tools.size(); ++i) {
    auto* button = new QToolButton(page);
    button->setProperty("role", QStringLiteral("tile"));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setMinimumSize(kTileWidth, kTileHeight);
    button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    button->setFocusPolicy(Qt::StrongFocus);
    button->setAutoRaise(false);
    // Lets eventFilter see the tile's focus events, from which the hint bar is filled.
    button->installEventFilter(this);
    connect(button, &QToolButton::clicked, this, [this, i] { StartEntry(static_cast<int>(i)); });
    const int row = static_cast<int>(tools[i].category);
    grid->addWidget(button, row, column[static_cast<size_t>(row)]++);
    iconButtons_[i] = button;
  }
  Centre(page, grid);
  // Replaces the margins of the outer grid that Centre has just installed on the page, so it
  // cannot come before that call.
  page->layout()->setContentsMargins(16, 16, 16, 16);
  return page;
}

// A column of category buttons on the left and a stack of panels on the right. One number c ties
// them together: it is the category, the button's id in the group and the panel's index in the
// stack, so the loop must add them in step.
QWidget* LauncherWindow::BuildCategoriesView() {
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("categoriesView"));
  auto* layout = new QHBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* column = new QWidget(page);
  column->setObjectName(QStringLiteral("categoryColumn"));
  column->setFixedWidth(kCategoryColumn);
  auto* columnLayout = new QVBoxLayout(column);
  columnLayout->setContentsMargins(2, 2, 2, 2);
  columnLayout->setSpacing(2);
  categoryButtons_ = new QButtonGroup(this);
  categoryPages_ = new QStackedWidget(page);
  for (int c = 0; c < kCategories; ++c) {
    auto* button = new QToolButton(column);
    button->setProperty("role", QStringLiteral("category"));
    button->setCheckable(true);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setIcon(QIcon(QStringLiteral(":/icons/categories/%1.svg")
                              .arg(QLatin1String(CategoryIcon(static_cast<Category>(c))))));
    button->setMinimumHeight(kCategoryButtonHeight);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    QFont font = button->font();
    font.setPointSizeF(font.pointSizeF() + 1);
    button->setFont(font);
    categoryButtons_->addButton(button, c);
    columnLayout->addWidget(button);
    const TextKey key = CategoryText(static_cast<Category>(c));
    texts_.Add(QString::fromLatin1(key.section), QString::fromLatin1(key.key),
               QString::fromLatin1(key.english),
               [button](const QString& t) { button->setText(t); });
    auto* panel = new QWidget(categoryPages_);
    panel->setObjectName(QStringLiteral("categoryPanel"));
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(4, 2, 5, 2);
    panelLayout->setSpacing(6);
    // The stretch stays the last item of the panel and pushes the entries to the top; they are
    // inserted in front of it further down.
    panelLayout->addStretch(1);
    categoryPages_->addWidget(panel);
  }
  // The page that shows no category.
  categoryPages_->addWidget(new QWidget(categoryPages_));
  columnLayout->addStretch(1);
  // idClicked comes from a user's click and not from setChecked, so ShowCategory can set the
  // buttons itself without being called back.
  connect(categoryButtons_, &QButtonGroup::idClicked, this, &LauncherWindow::ShowCategory);

  const auto tools = Tools();
  categoryEntryButtons_.resize(tools.size());
  for (size_t i = 0; i < tools.size(); ++i) {
    QWidget* panel = categoryPages_->widget(static_cast<int>(tools[i].category));
    // The cast holds because the loop above gave the panel of each category a QVBoxLayout. The
    // empty page added after them has none, and no entry's category leads there.
    auto* panelLayout = static_cast<QVBoxLayout*>(panel->layout());
    auto* button = new DescribedButton(panel);
    button->setProperty("role", QStringLiteral("entry"));
    button->setMinimumHeight(kEntryHeight);
    connect(button, &QAbstractButton::clicked, this,
            [this, i] { StartEntry(static_cast<int>(i)); });
    // Inserts before the closing stretch. With the stretch alone count() is 1 and the button goes
    // to 0, the next one to 1, which keeps the table's order.
    panelLayout->insertWidget(panelLayout->count() - 1, button);
    categoryEntryButtons_[i] = button;
  }
  layout->addWidget(column);
  layout->addWidget(categoryPages_, 1);

  // Up and down move between the categories, without wrapping round.
  auto* up = new QShortcut(QKeySequence(Qt::Key_Up), page, nullptr, nullptr,
                           Qt::WidgetWithChildrenShortcut);
  // The shortcut's context is the page and its children, so the arrow key acts on the categories
  // just while the focus is inside this view.
  connect(up, &QShortcut::activated, this, [this] { MoveCategory(-1); });
  auto* down = new QShortcut(QKeySequence(Qt::Key_Down), page, nullptr, nullptr,
                             Qt::WidgetWithChildrenShortcut);
  connect(down, &QShortcut::activated, this, [this] { MoveCategory(1); });
  return page;
}

// The same grid as the icons view turned on its side: here a category is a column and its entries
// run downwards. The buttons have no "role", so the style sheet's button rules pass them by.
QWidget* LauncherWindow::BuildButtonsView() {
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("buttonsView"));
  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(20);
  grid->setVerticalSpacing(8);
  const auto tools = Tools();
  // The next free row of each column; an entry of category 1 that follows two others goes to row
  // 2, column 1.
  std::array<int, kCategories> row{};
  plainButtons_.resize(tools.size());
  for (size_t i = 0; i < tools.size(); ++i) {
    auto* button = new QPushButton(page);
    button->setMinimumSize(kPlainButtonWidth, kPlainButtonHeight);
    QFont font = button->font();
    font.setPointSizeF(font.pointSizeF() + 1);
    button->setFont(font);
    connect(button, &QPushButton::clicked, this, [this, i] { StartEntry(static_cast<int>(i)); });
    const int columnIndex = static_cast<int>(tools[i].category);
    grid->addWidget(button, row[static_cast<size_t>(columnIndex)]++, columnIndex);
    plainButtons_[i] = button;
  }
  Centre(page, grid);
  return page;
}

// Each entry's caption goes to its menu item and its three buttons, its description under the
// categories view's caption and to the icons view's hint.
void LauncherWindow::AddTexts() {
  const auto tools = Tools();
  for (size_t i = 0; i < tools.size(); ++i) {
    const ToolEntry& entry = tools[i];
    QAction* action = entryActions_[i];
    QToolButton* tile = iconButtons_[i];
    DescribedButton* link = categoryEntryButtons_[i];
    QAbstractButton* plain = plainButtons_[i];
    // The setter outlives this loop in texts_, so it captures by copy: the widget pointers and,
    // because `entry` is a reference, a copy of the ToolEntry it refers to.
    const auto setCaption = [=](const QString& caption) {
      // A short caption comes straight from the table and is not looked up, so the icons and
      // buttons views show it unchanged in any language, while the menu and the categories view
      // show the translated caption.
      const QString shortCaption =
          entry.shortCaption != nullptr ? QString::fromLatin1(entry.shortCaption) : caption;
      action->setText(caption);
      link->SetCaption(caption);
      tile->setText(shortCaption);
      plain->setText(shortCaption);
    };
    // Without a section there is no key to look up, so the caption is set here once and never
    // enters texts_.
    if (entry.caption.section == nullptr) {
      setCaption(QString::fromLatin1(entry.caption.english));
    } else {
      texts_.Add(QString::fromLatin1(entry.caption.section), QString::fromLatin1(entry.caption.key),
                 QString::fromLatin1(entry.caption.english), setCaption);
    }
    const TextKey& description = entry.description;
    texts_.Add(QString::fromLatin1(description.section), QString::fromLatin1(description.key),
               QString::fromLatin1(description.english),
               [link](const QString& t) { link->SetDescription(t); });
    // The hint reads the same key; its English text may differ from the description's.
    const QString hint =
        Text({description.section, description.key,
              entry.hintEnglish != nullptr ? entry.hintEnglish : description.english});
    // The status tip is also what eventFilter shows when the tile gets the focus; the tool tip
    // shows the same text at the pointer.
    tile->setStatusTip(hint);
    tile->setToolTip(hint);
  }
}

void LauncherWindow::ApplySettings() {
  // The setters called below end in Changed. Without the flag the file would be written several
  // times at each start, and with the plain look's empty theme name before the stored one is put
  // back. The rollback restores the old value however the method is left.
  const QScopedValueRollback applying(applying_, true);
  // Each direction is raised on its own: a stored 300x600 becomes 560x600.
  resize(state_.size.expandedTo(minimumSize()));
  checkUpdates_->setChecked(state_.autoUpdate);
  if (state_.category) {
    // Goes through the setter even though state_ already holds the number, because the buttons and
    // the page have to follow it.
    ShowCategory(*state_.category);
  } else {
    // -1 matches no button's id, so none is pressed and the empty page is shown.
    ShowCategory(-1);
  }
  SetView(state_.view);
  // A stored theme whose file is gone leaves the plain look, and is kept for the next save.
  const QString stored = state_.theme;
  bool found = false;
  for (QAction* action : themeGroup_->actions()) {
    const QString name = action->data().toString();
    // The case is ignored, but SelectTheme gets the menu's own spelling: with "Dark" stored and a
    // file dark.qss, state_.theme becomes "dark". An empty name is left to the branch below.
    if (!stored.isEmpty() && name.compare(stored, Qt::CaseInsensitive) == 0) {
      SelectTheme(name);
      found = true;
      break;
    }
  }
  if (!found) {
    // SelectTheme stores the empty name in state_.theme, so the stored one has to be put back
    // after the call, not before. With nothing stored, both are empty.
    SelectTheme(QString());
    state_.theme = stored;
  }
  // Gives the buttons of the icons and categories views their first pictures, and measures the
  // tiles again with them.
  SetIconSet(state_.icons);
}

// The enum's number is the index of both the menu item and the page. Ticking the item here keeps
// the menu right when the call comes from ApplySettings or RestoreDefaults and not from the menu.
void LauncherWindow::SetView(View view) {
  state_.view = view;
  viewActions_[static_cast<size_t>(view)]->setChecked(true);
  views_->setCurrentIndex(static_cast<int>(view));
  // The hint bar belongs to the icons view.
  statusBar()->setVisible(view == View::Icons);
  // Drops the last tile's hint, so that it does not reappear when the icons view is shown again.
  statusBar()->clearMessage();
  Changed();
}

// Takes any number: one outside 0 to 3 is stored as no category, and since no button has such an
// id, the loop leaves them all unpressed.
void LauncherWindow::ShowCategory(int index) {
  const bool valid = index >= 0 && index < kCategories;
  state_.category = valid ? std::optional<int>(index) : std::nullopt;
  // An exclusive group does not let its pressed button be released. Exclusiveness is lifted while
  // the loop runs, or the state without a category could not be shown.
  categoryButtons_->setExclusive(false);
  for (QAbstractButton* button : categoryButtons_->buttons()) {
    button->setChecked(categoryButtons_->id(button) == index);
  }
  categoryButtons_->setExclusive(true);
  // kCategories is the index of the empty page, which BuildCategoriesView adds after the four
  // panels.
  categoryPages_->setCurrentIndex(valid ? index : kCategories);
  Changed();
}

// Does nothing when no category is shown. At category 0 a step of -1 and at category 3 a step of 1
// are dropped, so the ends hold.
void LauncherWindow::MoveCategory(int step) {
  if (!state_.category) return;
  const int next = *state_.category + step;
  if (next < 0 || next >= kCategories) return;
  ShowCategory(next);
}

void LauncherWindow::SetIconSet(IconSet set) {
  // Must come before IconSize(), which picks the size by the stored set: with the old value, a
  // change from Modern to Classic would give 36 instead of 32.
  state_.icons = set;
  iconSetActions_[static_cast<size_t>(set)]->setChecked(true);
  const int size = IconSize();
  const auto tools = Tools();
  for (size_t i = 0; i < tools.size(); ++i) {
    const QIcon icon(IconFile(set, tools[i].icon));
    iconButtons_[i]->setIcon(icon);
    iconButtons_[i]->setIconSize(QSize(size, size));
    categoryEntryButtons_[i]->SetPicture(icon, size);
    entryActions_[i]->setIcon(icon);
  }
  // The category pictures belong to no icon set, so their size depends on the screen alone.
  const bool high = screen() != nullptr && screen()->logicalDotsPerInch() > kHighDpi;
  for (QAbstractButton* button : categoryButtons_->buttons()) {
    button->setIconSize(high ? QSize(32, 32) : QSize(16, 16));
  }
  // After the new pictures and sizes, because a tile's size hint depends on them.
  EvenTiles();
  Changed();
}

// The icons view's tiles are all as wide as the widest caption needs, so that its rows line up
// in every language, icon set and theme.
void LauncherWindow::EvenTiles() {
  // Begins at kTileWidth and not at the present width, so the tiles can also become narrower: if
  // the widest hint falls from 140 to 110, they all get 110, and hints below 96 give 96.
  int width = kTileWidth;
  for (QToolButton* tile : iconButtons_) {
    tile->setMinimumWidth(0);
    width = std::max(width, tile->sizeHint().width());
  }
  for (QToolButton* tile : iconButtons_) tile->setMinimumWidth(width);
}

// The theme's stored name is its file's name, so that the next start finds the same file.
void LauncherWindow::SelectTheme(const QString& name) {
  // The comparison is exact, so callers pass a name as the menu holds it. Ticking the item does
  // not call this method again, as it emits no triggered signal.
  for (QAction* action : themeGroup_->actions()) {
    if (action->data().toString() == name) action->setChecked(true);
  }
  state_.theme = name;
  // ApplyTheme is given nothing but the context, so the name has to be in the shared settings
  // before that call. Waiting for Changed would be too late, and while applying_ is set Changed
  // saves nothing at all.
  context_.SharedSettings().SetText(kShared, QStringLiteral("Theme"), name);
  window::ApplyTheme(context_);
  // Comes after ApplyTheme, since it reads the theme file and the application's palette.
  ApplyButtonColors();
  Changed();
}

// The plain look has the launcher's own colours; a theme lends its own.
void LauncherWindow::ApplyButtonColors() {
  // Asks the context for the theme file in use and does not look at state_.theme, which may still
  // name a theme whose file is gone.
  const bool plain = context_.ThemeFile().isEmpty();
  const QPalette palette = QApplication::palette();
  const QColor face = plain ? QColor(0xE8, 0xEF, 0xF7) : palette.color(QPalette::Button);
  const QColor frame = plain ? QColor(0xAC, 0xCF, 0xF2) : palette.color(QPalette::Highlight);
  const QColor pressed = plain ? QColor(0xC9, 0xE0, 0xF7)
                               : palette.color(QPalette::Highlight).darker(plain ? 100 : 140);
  const QColor text = plain ? QColor(0x17, 0x17, 0x17) : palette.color(QPalette::WindowText);
  const QColor background = plain ? QColor(0xFE, 0xFE, 0xFE) : palette.color(QPalette::Base);
  const QColor column = plain ? QColor(0xF8, 0xF8, 0xF8) : palette.color(QPalette::Window);
  const QColor entryFace = plain ? QColor(0xF1, 0xF5, 0xFA) : palette.color(QPalette::Button);
  const QColor entryFrame = plain ? QColor(0xA4, 0xCE, 0xF9) : frame;
  // Set on the stacked widget, so the rules reach the three views and not the menus or dialogs.
  // The focus rules take one pixel off the padding for the one they add to the border, 6+1 = 5+2
  // and 10+1 = 9+2, so a caption does not jump. Where rules are equally specific the later one
  // wins, so the padding-left rules must stay below the general padding ones.
  views_->setStyleSheet(
      QStringLiteral("#iconsView, #buttonsView, #categoryPanel { background-color: %1; }"
                     "#categoryColumn { background-color: %2; }"
                     "QToolButton[role=\"tile\"], QToolButton[role=\"category\"] {"
                     "  color: %3; background-color: %4; border: 1px solid %4; border-radius: 4px;"
                     "  padding: 6px 4px; }"
                     "QToolButton[role=\"category\"] { text-align: left; padding-left: 10px; }"
                     "QToolButton[role=\"tile\"]:hover, QToolButton[role=\"category\"]:hover {"
                     "  border-color: %5; }"
                     "QToolButton[role=\"tile\"]:pressed, QToolButton[role=\"category\"]:checked {"
                     "  background-color: %6; border-color: %6; }"
                     // The keyboard's place is framed twice as wide as the pointer's, so that
                     // the two can be told apart.
                     "QToolButton[role=\"tile\"]:focus, QToolButton[role=\"category\"]:focus {"
                     "  border: 2px solid %5; padding: 5px 3px; }"
                     "QToolButton[role=\"category\"]:focus { padding-left: 9px; }"
                     "QPushButton[role=\"entry\"] { color: %3; background-color: %7;"
                     "  border: 1px solid %7; border-radius: 4px; }"
                     "QPushButton[role=\"entry\"] QLabel { color: %3; background: transparent; }"
                     "QPushButton[role=\"entry\"]:hover { border-color: %8; }"
                     "QPushButton[role=\"entry\"]:focus { border: 2px solid %8; }"
                     "QPushButton[role=\"entry\"]:pressed { background-color: %8; }")
          .arg(Hex(background), Hex(column), Hex(text), Hex(face), Hex(frame), Hex(pressed),
               Hex(entryFace), Hex(entryFrame)));
  // The status bar lies outside views_, so the sheet above does not reach it.
  statusBar()->setStyleSheet(QStringLiteral("QStatusBar { color: %1; }").arg(Hex(text)));
  // Borders and padding from the new sheet count towards a tile's size hint, so the common width
  // is worked out again.
  EvenTiles();
}

// The common end of the menu items and the buttons of all three views. An index outside the table
// is ignored without a message.
void LauncherWindow::StartEntry(int index) {
  const auto tools = Tools();
  if (index < 0 || static_cast<size_t>(index) >= tools.size()) return;
  const ToolEntry& entry = tools[static_cast<size_t>(index)];
  // The tool reads the shared switches as they stand now.
  SaveSettings();
  // Used in the messages alone; the full path is worked out by ToolStart from the entry.
  const QString program = QString::fromLatin1(entry.program);
  switch (start_.Start(entry)) {
    case StartOutcome::Started:
      // Closes after a successful start only, so that after a failure the window is still there
      // behind its message. close() leads to closeEvent and thus to another save.
      if (state_.autoClose) close();
      return;
    case StartOutcome::Missing:
      Message(QMessageBox::Warning,
              GetLangText(kHelpSection, QStringLiteral("NotFound"),
                          QStringLiteral("The application file could not be found:")) +
                  QStringLiteral("  ") + program + QStringLiteral(".\n") +
                  GetLangText(kHelpSection, QStringLiteral("Reinstalled1"),
                              QStringLiteral("The program must be reinstalled in order to "
                                             "access the file.")));
      return;
    case StartOutcome::Failed:
      Message(QMessageBox::Warning,
              GetLangText(QStringLiteral("Messages"), QStringLiteral("NotStarted"),
                          QStringLiteral("The program could not be started:")) +
                  QStringLiteral("  ") + program + QLatin1Char('.'));
      return;
    case StartOutcome::NoTerminal:
      Message(QMessageBox::Warning,
              GetLangText(QStringLiteral("Messages"), QStringLiteral("NoTerminal"),
                          QStringLiteral("No terminal program was found to open the console "
                                         "burner in. Name yours in the environment variable "
                                         "TERMINAL.")));
      return;
  }
}

// A file that cannot be written is said: the tools would not see what was set here.
void LauncherWindow::SaveSettings() {
  // The size is taken from the window here and nowhere else, so state_.size may be out of date
  // between saves. state_.Save then fills the settings object, and settings.Save() writes the file
  // and reports failure.
  framework::Settings& settings = context_.SharedSettings();
  state_.size = size();
  state_.Save(settings);
  if (!settings.Save()) {
    Message(QMessageBox::Critical, QStringLiteral("Unable to write to %1").arg(settings.Path()));
  }
}

void LauncherWindow::Changed() {
  // While applying_ is set the setters still update state_ and the widgets; just the write is left
  // out.
  if (!applying_) SaveSettings();
}

// The whole settings file goes, the tools' sections too; the next save writes it anew (every
// reader has the same defaults meanwhile).
void LauncherWindow::RestoreDefaults() {
  // Keeps the setters below from writing the file again straight after its removal.
  const QScopedValueRollback applying(applying_, true);
  framework::Settings& settings = context_.SharedSettings();
  // The file goes before Reload, so that reloading finds none and the old values do not live on in
  // memory to be saved back.
  QFile::remove(settings.Path());
  settings.Reload();
  // The shown category is carried over the reset, so the categories view stays where the user left
  // it.
  const std::optional<int> category = state_.category;
  state_ = LauncherSettings{};
  state_.category = category;
  // A fresh LauncherSettings has no valid size, since QSize starts out as -1 by -1; the window's
  // default is put in its place.
  state_.size = DefaultSize();
  resize(DefaultSize());
  SetView(View::Icons);
  SetIconSet(IconSet::Default);
  // The widgets are brought to the values that the fresh state_ already holds; a changed default
  // in LauncherSettings needs the same change in these calls.
  checkUpdates_->setChecked(true);
  SelectTheme(QString());
}

void LauncherWindow::ShowSettings() {
  // The dialog works on state_ itself through a reference and does not write the file, so an
  // accepted dialog is followed by a save here.
  SettingsDialog dialog(state_, this);
  if (dialog.exec() == QDialog::Accepted) SaveSettings();
}

void LauncherWindow::ShowHelp() {
  window::OpenUserGuide(context_,
                        [this](const QString& text) { Message(QMessageBox::Warning, text); });
}

void LauncherWindow::OpenLog() {
  const QString log = framework::SettingsPaths::LogFile();
  // A folder of that name counts as no log too. The check comes first so that a missing log gets
  // its own message and not the one about a missing viewer.
  if (!QFileInfo(log).isFile()) {
    Message(QMessageBox::Critical, GetLangText(QStringLiteral("v15.5"), QStringLiteral("NoLog"),
                                               QStringLiteral("Log file could not be found.")));
    return;
  }
  const QString problem = window::OpenShownFile(
      context_.Session(), log,
      GetLangText(QStringLiteral("v15.5"), QStringLiteral("NoTextViewer"),
                  QStringLiteral("No program on this system opens text files, so the log cannot "
                                 "be shown. It is here:")));
  // The returned text is the problem to show; empty means there is nothing to report.
  if (!problem.isEmpty()) Message(QMessageBox::Warning, problem);
}

void LauncherWindow::ShowAbout() {
  window::AboutDialog about(this);
  about.exec();
}

// A minimized window still counts as visible and is restored by showNormal; a hidden one is left
// hidden. Raising puts the window on top, activating asks for the keyboard focus.
void LauncherWindow::Reveal() {
  if (!isVisible()) return;
  showNormal();
  raise();
  activateWindow();
}

// The index is not checked: it must lie within the table, from 0 to one below its size. Icons
// leaves the switch and takes the last return.
QAbstractButton* LauncherWindow::EntryButton(View view, int index) const {
  const auto i = static_cast<size_t>(index);
  switch (view) {
    case View::Buttons:
      return plainButtons_[i];
    case View::Categories:
      return categoryEntryButtons_[i];
    case View::Icons:
      break;
  }
  return iconButtons_[i];
}

// Returns null for a number that is no category, as no button has that id.
QAbstractButton* LauncherWindow::CategoryButton(int index) const {
  return categoryButtons_->button(index);
}

// A tile that gets the focus from the keyboard shows its hint as hovering does.
bool LauncherWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn) {
    if (auto* tile = qobject_cast<QToolButton*>(watched)) {
      // The message has no time limit: it stays until another replaces it or SetView clears it.
      // The event itself is passed on below, so the tile still handles its focus.
      statusBar()->showMessage(tile->statusTip());
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

void LauncherWindow::Message(QMessageBox::Icon icon, const QString& text) {
  // Called without a check, so a replaced sink must hold a function: calling an empty
  // std::function throws.
  messageSink_(icon, text);
}

// The update check runs once, at the first show, when it is on and the build names a host.
void LauncherWindow::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // A show event comes again when a hidden window is shown; the flag keeps the rest to the first
  // time.
  if (shown_) return;
  shown_ = true;
  const bool host = !updates_->FileAddress().isEmpty();
  // The constructor hid the item; it appears now if there is a host to ask.
  checkUpdates_->setVisible(host);
  // Start is called from nowhere else in the window, so switching the check on in the menu later
  // takes effect at the next run.
  if (host && state_.autoUpdate) updates_->Start();
}

void LauncherWindow::ShowUpdateNotice(const QString& version) {
  UpdateNotice notice(version, this);
  const bool yes = notice.exec() == QDialog::Accepted;
  // Holds for both answers: the tick counts whether the user chose Yes or not. A changed value
  // reaches state_ and the file through the toggled handler, before the web site is opened.
  checkUpdates_->setChecked(!notice.DontCheck());
  if (yes) context_.Session().OpenUrl(updates_->SiteAddress());
}

void LauncherWindow::closeEvent(QCloseEvent* event) {
  // Catches what no setter reports, above all a window resized by hand, whose size is read during
  // the save.
  SaveSettings();
  QMainWindow::closeEvent(event);
}

}  // namespace launcher
