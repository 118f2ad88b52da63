/*
 * Shows the image settings on tabbed pages and reads them back on OK. Tables of member pointers
 * tie most controls to their settings, and Put and Take run over them in opposite directions,
 * filtered by page. The boot, ISO and UDF pages each have an automatic switch: while it is on, the
 * controls show computed values and manual_ keeps the user's own. A switch goes through
 * AutomaticSwitched, which rescues the manual choices, and then ShowChoices, which refills the
 * controls. Signals caused by the refilling itself are ignored through showing_.
 */
#include "options_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScopedValueRollback>
#include <QTabWidget>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "compilation/labels_page.h"
#include "framework/settings.h"
#include "framework/tool_context.h"
#include "window/options_parts.h"
#include "window/tool_window.h"

namespace imagent {
namespace {

using Apply = std::function<void(const QString&)>;
using window::TextInto;

using Page = OptionsDialog::Page;

// Each control and the setting it shows and OK keeps; a list holds its item's index. The
// controls of a page with automatic settings say which page they belong to.
struct EditControl {
  // A member pointer names a field without an object: this->*c.edit finds the control in the
  // dialog, s.*c.value the setting in whichever set is passed. One table thus serves filling,
  // reading and copying.
  QLineEdit* OptionsDialog::*edit;
  QString ImagentSettings::*value;
  // Rows without a page are Other: automatic settings do not decide them, so ShowChoices leaves
  // their controls alone.
  Page page = Page::Other;
};
struct CheckControl {
  QCheckBox* OptionsDialog::*box;
  bool ImagentSettings::*value;
  Page page = Page::Other;
};
struct ListControl {
  QComboBox* OptionsDialog::*list;
  int ImagentSettings::*value;
  Page page = Page::Other;
};
// The boot image path sits on the boot page but counts as Other, because the user has to name the
// file even with automatic settings on.
constexpr EditControl kEdits[] = {
    {&OptionsDialog::bootImage, &ImagentSettings::bootImage},
    {&OptionsDialog::sectors, &ImagentSettings::sectors, Page::Boot},
    {&OptionsDialog::segment, &ImagentSettings::segment, Page::Boot},
    {&OptionsDialog::bootMessage, &ImagentSettings::bootMessage, Page::Boot},
};
// The three automatic switches are Other themselves. They are the user's choice in either state,
// and ShowChoices reads them to work out the rest.
constexpr CheckControl kChecks[] = {
    {&OptionsDialog::autoBoot, &ImagentSettings::autoBoot},
    {&OptionsDialog::autoISO, &ImagentSettings::autoISO},
    {&OptionsDialog::depth, &ImagentSettings::depth, Page::Iso},
    {&OptionsDialog::ext, &ImagentSettings::ext, Page::Iso},
    {&OptionsDialog::autoUDF, &ImagentSettings::autoUDF},
};
// These settings are stored as list positions, so the order of the items on the pages is part of
// the saved format.
constexpr ListControl kLists[] = {
    {&OptionsDialog::emulation, &ImagentSettings::emulation, Page::Boot},
    {&OptionsDialog::platform, &ImagentSettings::bootPlatform, Page::Boot},
    {&OptionsDialog::isoFileSystem, &ImagentSettings::isoFileSystem, Page::Iso},
    {&OptionsDialog::fileLength, &ImagentSettings::fileLength, Page::Iso},
    {&OptionsDialog::udfVersion, &ImagentSettings::udfVersion, Page::Udf},
    {&OptionsDialog::udfPartition, &ImagentSettings::udfPartition, Page::Udf},
};

// The choices of the pages with automatic settings, from one set of settings to another.
void CopyPageChoices(const ImagentSettings& from, ImagentSettings& to) {
  // Rows marked Other are skipped; accept() reads those straight from the controls.
  for (const EditControl& c : kEdits) {
    if (c.page != Page::Other) to.*c.value = from.*c.value;
  }
  for (const CheckControl& c : kChecks) {
    if (c.page != Page::Other) to.*c.value = from.*c.value;
  }
  for (const ListControl& c : kLists) {
    if (c.page != Page::Other) to.*c.value = from.*c.value;
  }
}

// Makes a function that renames one item. The item must exist by then, which is why the pages add
// blank items before registering their texts.
Apply ItemOf(QComboBox* list, int index) {
  return [list, index](const QString& text) { list->setItemText(index, text); };
}

// A stored value that has no item selects none, and is saved back as it was.
void Select(QComboBox* list, int value) {
  // The UDF version list has six items, for instance: a stored 6 selects nothing, and Selected()
  // then returns the stored 6 unless the user picks an item.
  list->setCurrentIndex(value >= 0 && value < list->count() ? value : -1);
}
int Selected(const QComboBox* list, int stored) {
  return list->currentIndex() < 0 ? stored : list->currentIndex();
}

// A maxLength of 0 leaves Qt's own limit in place.
QLineEdit* Edit(int maxLength = 0) {
  auto* edit = new QLineEdit;
  if (maxLength > 0) edit->setMaxLength(maxLength);
  return edit;
}

// Joins the two pickers into one moment in local time, which is what this QDateTime constructor
// assumes.
QDateTime Combined(const QDateEdit* date, const QTimeEdit* time) {
  return QDateTime(date->date(), time->time());
}

}  // namespace

OptionsDialog::OptionsDialog(const ImagentSettings& settings, ImageMode mode,
                             ImageFileSystem fileSystem, framework::Settings& store,
                             QWidget* parent)
    : QDialog(parent), settings_(settings), store_(store), pages_(new QTabWidget) {
  messageSink_ = window::WarningBox(this);
  window::AddText(texts_, "v2.3.3", "Options", "Options", TextInto(this));

  // All five pages are built whatever the mode, because Put, Take and UpdateEnabled reach for
  // every control. A page that does not apply is merely left out of the tabs further down.
  bootPage_ = MakeBootPage();
  isoPage_ = MakeIsoPage();
  udfPage_ = MakeUdfPage();
  QWidget* dates = MakeDatesPage();
  QWidget* labels = MakeLabelsPage();

  // The pages that apply to the image: a boot image is ISO 9660 only.
  const bool boot = mode == ImageMode::Boot;
  // A bridge image gets both the ISO and the UDF tab, a plain UDF image only the second. In boot
  // mode the fileSystem argument makes no difference.
  const bool iso = boot || fileSystem != ImageFileSystem::UDF;
  const bool udf = !boot && fileSystem != ImageFileSystem::ISO;
  if (boot) {
    pages_->addTab(bootPage_, QString());
    window::AddText(texts_, "Settings", "Boot", "Boot", window::TabTextInto(pages_, bootPage_));
  }
  if (iso) pages_->addTab(isoPage_, QStringLiteral("ISO"));
  if (udf) pages_->addTab(udfPage_, QStringLiteral("UDF"));
  pages_->addTab(dates, QString());
  pages_->addTab(labels, QString());
  window::AddText(texts_, "Settings", "Dates", "Dates", window::TabTextInto(pages_, dates));
  window::AddText(texts_, "Settings", "Labels", "Labels", window::TabTextInto(pages_, labels));
  if (boot) {
    pages_->setCurrentWidget(bootPage_);
  } else if (!iso) {
    pages_->setCurrentWidget(udfPage_);
  }
  // A page without a tab has no parent yet. Giving it to the dialog makes sure it is deleted with
  // it, and hiding it keeps it from showing up over the others.
  for (QWidget* page : {bootPage_, isoPage_, udfPage_}) {
    if (pages_->indexOf(page) < 0) page->setParent(this), page->hide();
  }

  const window::OptionsButtons buttons =
      window::LayOutTabbedOptions(*this, pages_, texts_, window::DefaultPlace::First,
                                  {bootPage_, isoPage_, udfPage_, dates, labels});
  defaultButton = buttons.defaults;
  okButton = buttons.ok;
  connect(defaultButton, &QPushButton::clicked, this, &OptionsDialog::FillDefaults);
  // Comes after the pages and their connections are complete, as filling the radio buttons already
  // triggers UpdateEnabled, which reads the controls of several pages.
  Show(settings_);
  // The layout's wish counts where it is larger: a hint of 600 by 300 opens at 600 by 381.
  resize(sizeHint().expandedTo(QSize(516, 381)));
}

QWidget* OptionsDialog::MakeBootPage() {
  auto* page = new QWidget;
  auto* form = new QFormLayout(page);
  bootImage = Edit();
  window::TakeDroppedFile(bootImage);
  auto* browse = new QToolButton;
  browse->setText(QStringLiteral("..."));
  connect(browse, &QToolButton::clicked, this, &OptionsDialog::BrowseBootImage);
  auto* imageRow = new QWidget;
  auto* imageLayout = new QHBoxLayout(imageRow);
  imageLayout->setContentsMargins(0, 0, 0, 0);
  imageLayout->addWidget(bootImage);
  imageLayout->addWidget(browse);
  // The row is a container for the edit and the browse button, so the label's buddy is set to the
  // edit itself; its shortcut then lands in the text.
  window::AddFormRow(*form, imageRow, texts_, "Settings", "BootImage", "Boot image file:")
      ->setBuddy(bootImage);

  autoBoot = new QCheckBox;
  form->addRow(autoBoot);
  window::AddText(texts_, "v3.1.3", "Auto", "Use automatic settings", TextInto(autoBoot));
  emulation = new QComboBox;
  // Five blank items that the entries at the end of this method name by index, from 0 to 4.
  for (int i = 0; i < 5; ++i) emulation->addItem(QString());
  platform = new QComboBox;
  platform->addItems({QStringLiteral("80x86"), QStringLiteral("PowerPC"), QStringLiteral("Mac")});
  // Typed text may hold digits only. The pattern also matches an empty text, so both fields can be
  // cleared; they are stored as text, not as numbers.
  const auto* digits =
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), this);
  sectors = Edit();
  sectors->setValidator(digits);
  segment = Edit();
  segment->setValidator(digits);
  bootMessage = Edit();
  const struct {
    QWidget* field;
    const char *section, *key, *english;
  } kRows[] = {{emulation, "Settings", "Emulation", "Emulation type:"},
               {platform, "v6.0", "Platform", "Platform:"},
               {sectors, "Settings", "Sectors", "Sectors:"},
               {segment, "Settings", "Segment", "Load segment:"},
               {bootMessage, "v6.0", "BootMsg", "Boot message:"}};
  // Label and field both go into bootManual_, so that UpdateEnabled greys them together. The image
  // file row above is not in it and stays usable with automatic settings.
  for (const auto& row : kRows) {
    bootManual_.push_back(
        window::AddFormRow(*form, row.field, texts_, row.section, row.key, row.english));
    bootManual_.push_back(row.field);
  }
  // toggled is also emitted when code sets the box; AutomaticSwitched tells the two apart by
  // showing_.
  connect(autoBoot, &QCheckBox::toggled, this,
          [this](bool on) { AutomaticSwitched(Page::Boot, on); });
  window::AddText(texts_, "Settings", "NoEmulation", "No emulation", ItemOf(emulation, 0));
  window::AddText(texts_, "Settings", "Floppy1", "Floppy emulation 1.20MB", ItemOf(emulation, 1));
  window::AddText(texts_, "Settings", "Floppy2", "Floppy emulation 1.44MB", ItemOf(emulation, 2));
  window::AddText(texts_, "Settings", "Floppy3", "Floppy emulation 2.88MB", ItemOf(emulation, 3));
  window::AddText(texts_, "Settings", "HDDEmulation", "Hard drive emulation", ItemOf(emulation, 4));
  return page;
}

QWidget* OptionsDialog::MakeIsoPage() {
  auto* page = new QWidget;
  auto* form = new QFormLayout(page);
  autoISO = new QCheckBox;
  form->addRow(autoISO);
  window::AddText(texts_, "v3.1.3", "Auto", "Use automatic settings", TextInto(autoISO));
  isoFileSystem = new QComboBox;
  // The position is what gets stored: 0 for plain ISO 9660, 1 with Joliet.
  isoFileSystem->addItems({QStringLiteral("ISO 9660"), QStringLiteral("ISO 9660 + Joliet")});
  fileLength = new QComboBox;
  fileLength->addItems({QStringLiteral("ISO Level 1 (11 chars)"),
                        QStringLiteral("ISO Level 2 (31 chars)"),
                        QStringLiteral("ISO Level 3 (128 chars)")});
  auto* fsLabel = new QLabel;
  fsLabel->setBuddy(isoFileSystem);
  form->addRow(fsLabel, isoFileSystem);
  // The language text has no colon, so it is added here: "File system" is shown as "File system:".
  window::AddText(texts_, "Settings", "FileSystem", "File system",
                  [fsLabel](const QString& t) { fsLabel->setText(t + QLatin1Char(':')); });
  QLabel* lengthLabel =
      window::AddFormRow(*form, fileLength, texts_, "v3.1.3", "Length", "File name length:");
  depth = new QCheckBox;
  ext = new QCheckBox;
  form->addRow(depth);
  form->addRow(ext);
  window::AddText(texts_, "v3.1.3", "AllowDirs", "Allow path depth of more than 8 directories",
                  TextInto(depth));
  window::AddText(texts_, "v3.1.3", "Add", "Add \";1\" ISO file version extension", TextInto(ext));
  // What the automatic switch greys out: labels as well as controls, but not the switch itself.
  isoManual_ = {fsLabel, isoFileSystem, lengthLabel, fileLength, depth, ext};
  connect(autoISO, &QCheckBox::toggled, this,
          [this](bool on) { AutomaticSwitched(Page::Iso, on); });
  return page;
}

QWidget* OptionsDialog::MakeUdfPage() {
  auto* page = new QWidget;
  auto* form = new QFormLayout(page);
  autoUDF = new QCheckBox;
  form->addRow(autoUDF);
  window::AddText(texts_, "v3.1.3", "Auto", "Use automatic settings", TextInto(autoUDF));
  udfVersion = new QComboBox;
  // The setting is the position, not the version: 0 is "1.02" and 5 is "2.60". An item inserted in
  // the middle would change the meaning of settings already saved.
  udfVersion->addItems({QStringLiteral("1.02"), QStringLiteral("1.50"), QStringLiteral("2.00"),
                        QStringLiteral("2.01"), QStringLiteral("2.50"), QStringLiteral("2.60")});
  udfPartition = new QComboBox;
  // Blank for now; the Physical, Virtual and Sparable texts below name items 0 to 2.
  for (int i = 0; i < 3; ++i) udfPartition->addItem(QString());
  QLabel* versionLabel =
      window::AddFormRow(*form, udfVersion, texts_, "v3.1.3", "FSVersion", "File system version:");
  QLabel* partitionLabel =
      window::AddFormRow(*form, udfPartition, texts_, "v3.1.3", "Partition", "UDF partition type:");
  udfManual_ = {versionLabel, udfVersion, partitionLabel, udfPartition};
  connect(autoUDF, &QCheckBox::toggled, this,
          [this](bool on) { AutomaticSwitched(Page::Udf, on); });
  window::AddText(texts_, "v6.4", "Physical", "Physical", ItemOf(udfPartition, 0));
  window::AddText(texts_, "v6.4", "Virtual", "Virtual", ItemOf(udfPartition, 1));
  window::AddText(texts_, "v6.4", "Sparable", "Sparable", ItemOf(udfPartition, 2));
  return page;
}

QWidget* OptionsDialog::MakeDatesPage() {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  // The three buttons share one parent, so Qt keeps them exclusive without a button group.
  original = new QRadioButton;
  compilationDate = new QRadioButton;
  custom = new QRadioButton;
  layout->addWidget(original);
  layout->addWidget(compilationDate);
  layout->addWidget(custom);
  window::AddText(texts_, "v5.2", "Original", "Use original file dates", TextInto(original));
  window::AddText(texts_, "v5.2", "Compilation", "Use compilation date as file dates",
                  TextInto(compilationDate));
  window::AddText(texts_, "v5.2", "Custom", "Use custom file dates:", TextInto(custom));
  auto* grid = new QFormLayout;
  grid->setContentsMargins(24, 0, 0, 0);
  // Takes the pickers by reference to the member pointers, so a call both creates the widgets and
  // fills in the dialog's fields.
  const auto row = [&](QDateEdit*& date, QTimeEdit*& time, const char* key, const char* english) {
    date = new QDateEdit;
    date->setDisplayFormat(QLocale().dateFormat(QLocale::LongFormat));
    date->setCalendarPopup(true);
    time = new QTimeEdit;
    time->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    auto* pair = new QWidget;
    auto* pairLayout = new QHBoxLayout(pair);
    pairLayout->setContentsMargins(0, 0, 0, 0);
    pairLayout->addWidget(date, 1);
    pairLayout->addWidget(time);
    QLabel* label = window::AddFormRow(*grid, pair, texts_, "v5.2", key, english);
    label->setBuddy(date);
    // The label is listed along with its pickers, so that a whole row is greyed unless custom
    // dates are chosen.
    customDates_.insert(customDates_.end(), {label, date, time});
  };
  row(createdDate, createdTime, "Created", "Created:");
  row(modifiedDate, modifiedTime, "Modified", "Modified:");
  row(accessedDate, accessedTime, "Accessed", "Accessed:");
  layout->addLayout(grid);
  layout->addStretch();
  // Moving from one button to another emits toggled twice, once for the button going off and once
  // for the one going on. UpdateEnabled reads the current state each time, so the repeat does no
  // harm.
  for (QRadioButton* button : {original, compilationDate, custom}) {
    connect(button, &QRadioButton::toggled, this, &OptionsDialog::UpdateEnabled);
  }
  return page;
}

QWidget* OptionsDialog::MakeLabelsPage() {
  labels_ = new compilation::LabelsPage(texts_);
  discName = labels_->DiscName();
  // The edits in the order of the volume texts.
  QLineEdit** edits[] = {&abstract,     &application, &bibliography, &copyright,
                         &dataPreparer, &publisher,   &volumeSet,    &systemId};
  // Stops the build when the number of volume texts and edits differ. It cannot see their order: a
  // new text needs its edit at the same position in the list above.
  static_assert(std::size(edits) == compilation::kVolumeTexts.size());
  // Stores the page's edit in the dialog's own field through the pointer, so both refer to one
  // widget.
  for (size_t i = 0; i < std::size(edits); ++i) *edits[i] = labels_->VolumeEdit(i);
  return labels_;
}

// Writes settings into the controls of the pages that `which` accepts.
void OptionsDialog::Put(const ImagentSettings& s, const std::function<bool(Page)>& which) {
  // Setting a check box emits toggled at once. Without this mark AutomaticSwitched would run in
  // the middle of the loops and take half-filled controls for the user's choices. The former value
  // comes back when the method returns.
  const QScopedValueRollback showing(showing_, true);
  for (const EditControl& c : kEdits) {
    if (which(c.page)) (this->*c.edit)->setText(s.*c.value);
  }
  // The labels page has no rows in the tables and is handled with Other, here and in Take.
  if (which(Page::Other)) labels_->Show(s, s.discLabel);
  for (const CheckControl& c : kChecks) {
    if (which(c.page)) (this->*c.box)->setChecked(s.*c.value);
  }
  for (const ListControl& c : kLists) {
    if (which(c.page)) Select(this->*c.list, s.*c.value);
  }
}

// The reverse of Put: reads the accepted pages into `s` and leaves the settings of the other pages
// in it untouched.
void OptionsDialog::Take(ImagentSettings& s, const std::function<bool(Page)>& which) const {
  for (const EditControl& c : kEdits) {
    if (which(c.page)) s.*c.value = (this->*c.edit)->text();
  }
  if (which(Page::Other)) labels_->Take(s, s.discLabel);
  for (const CheckControl& c : kChecks) {
    if (which(c.page)) s.*c.value = (this->*c.box)->isChecked();
  }
  for (const ListControl& c : kLists) {
    // The value already in `s` is passed along, so a list with nothing selected gives it back
    // instead of -1.
    if (which(c.page)) s.*c.value = Selected(this->*c.list, s.*c.value);
  }
}

bool OptionsDialog::Automatic(Page page) const {
  switch (page) {
    case Page::Boot:
      return autoBoot->isChecked();
    case Page::Iso:
      return autoISO->isChecked();
    case Page::Udf:
      return autoUDF->isChecked();
    // Controls outside the three pages have no switch, so the answer for them is false.
    case Page::Other:
      break;
  }
  return false;
}

// The pages with automatic settings show the choices the image gets; the others what was
// chosen by hand.
void OptionsDialog::ShowChoices() {
  // Starts from the manual choices and adds the switches as they stand now; MadeWith works out the
  // values to show from both. manual_ itself is not changed.
  ImagentSettings shown = manual_;
  shown.autoBoot = autoBoot->isChecked();
  shown.autoISO = autoISO->isChecked();
  shown.autoUDF = autoUDF->isChecked();
  Put(MadeWith(shown), [](Page p) { return p != Page::Other; });
  UpdateEnabled();
}

// A page's automatic settings were switched: what was chosen by hand on the pages that were
// manual is kept for when they are switched off again.
void OptionsDialog::AutomaticSwitched(Page page, bool on) {
  if (showing_) return;
  // The box already has its new state here. Switched on, the page was manual until now and its
  // controls still hold the user's values, so they are taken; switched off, they show computed
  // values and are not. If ISO goes on while UDF is automatic and boot manual, ISO and boot are
  // taken and UDF is left. This must precede ShowChoices, which overwrites the controls.
  Take(manual_,
       [this, page, on](Page p) { return p != Page::Other && (p == page ? on : !Automatic(p)); });
  ShowChoices();
}

void OptionsDialog::Show(const ImagentSettings& s) {
  // Exactly one of the three conditions is true, and checking that button unchecks the others. A
  // stored value other than 0 or 1, say 7, selects the custom dates, and OK then stores it as 2.
  original->setChecked(s.dates == 0);
  compilationDate->setChecked(s.dates == 1);
  custom->setChecked(s.dates != 0 && s.dates != 1);
  createdDate->setDate(s.customCreated.date());
  createdTime->setTime(s.customCreated.time());
  modifiedDate->setDate(s.customModified.date());
  modifiedTime->setTime(s.customModified.time());
  accessedDate->setDate(s.customAccessed.date());
  accessedTime->setTime(s.customAccessed.time());
  // Set before ShowChoices, which builds on it. Put must come before it too, because ShowChoices
  // reads the switches from the check boxes; it then replaces the values on the automatic pages.
  manual_ = s;
  Put(s, [](Page) { return true; });
  ShowChoices();
}

// Derives the enabled state afresh from the switches and the custom button, so it can be called at
// any time once the pages exist.
void OptionsDialog::UpdateEnabled() {
  for (QWidget* w : bootManual_) w->setEnabled(!autoBoot->isChecked());
  for (QWidget* w : isoManual_) w->setEnabled(!autoISO->isChecked());
  for (QWidget* w : udfManual_) w->setEnabled(!autoUDF->isChecked());
  for (QWidget* w : customDates_) w->setEnabled(custom->isChecked());
}

// The settings' own defaults, but for the ";1" suffix, which Default turns off; the custom
// dates stay as the pickers show them.
void OptionsDialog::FillDefaults() {
  ImagentSettings d;
  d.ext = false;
  d.customCreated = Combined(createdDate, createdTime);
  d.customModified = Combined(modifiedDate, modifiedTime);
  d.customAccessed = Combined(accessedDate, accessedTime);
  // Show replaces manual_ as well, so earlier manual choices are gone from the dialog, and the
  // boot file and labels return to their defaults too. Nothing is stored until OK.
  Show(d);
}

void OptionsDialog::InsertMacro(const QString& macro) { labels_->InsertMacro(macro); }

void OptionsDialog::BrowseBootImage() {
  const QString file =
      QFileDialog::getOpenFileName(this, QString(), QFileInfo(bootImage->text()).absolutePath(),
                                   QStringLiteral("Boot Image File (*.ima *.img *.bin)"));
  // A cancelled dialog gives an empty name, and the path in the edit then stays as it was.
  if (!file.isEmpty() && QFileInfo(file).isFile()) {
    bootImage->setText(QFileInfo(file).absoluteFilePath());
  }
}

void OptionsDialog::accept() {
  ImagentSettings& s = settings_;
  s.dates = original->isChecked() ? 0 : compilationDate->isChecked() ? 1 : 2;
  // The pickers are read only when custom dates are chosen. If they were changed and another
  // choice was made afterwards, the dates stored before are kept.
  if (s.dates == static_cast<int>(FileDates::Custom)) {
    s.customCreated = Combined(createdDate, createdTime);
    s.customModified = Combined(modifiedDate, modifiedTime);
    s.customAccessed = Combined(accessedDate, accessedTime);
  }
  // A page with automatic settings keeps what was chosen by hand, not the choices it shows.
  Take(manual_, [this](Page p) { return p != Page::Other && !Automatic(p); });
  // Other covers the boot file, the labels and the three switches, which come from the controls as
  // they stand.
  Take(s, [](Page p) { return p == Page::Other; });
  // If "ISO Level 2" was chosen by hand before the ISO page went automatic, position 1 is stored
  // here, whatever the greyed list shows now.
  CopyPageChoices(manual_, s);
  // Called before the store is written, so the window gets the new label even if saving fails.
  if (applied_) applied_(s);
  // Puts the values into the store; writing the settings file is the separate step below, which
  // can fail.
  s.SaveOptions(store_);
  // The window has the values already; the settings keep them for the next save.
  if (!store_.Save()) {
    messageSink_(store_.Path() + QStringLiteral(": ") +
                 framework::GetLangText(QStringLiteral("Imagent"), QStringLiteral("SaveSettings"),
                                        QStringLiteral("the settings file cannot be written.")));
  }
  // A failed save does not hold the dialog open. This call closes it with Accepted, the result
  // that makes ShowOptions take over the settings.
  QDialog::accept();
}

}  // namespace imagent
