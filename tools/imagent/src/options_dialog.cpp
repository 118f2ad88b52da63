#include "options_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "framework/settings.h"
#include "framework/tool_context.h"

namespace imagent {
namespace {

using Apply = std::function<void(const QString&)>;

Apply TextOf(QWidget* widget) {
  return [widget](const QString& text) {
    if (auto* label = qobject_cast<QLabel*>(widget)) {
      label->setText(text);
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
      button->setText(text);
    } else {
      widget->setWindowTitle(text);
    }
  };
}

Apply ItemOf(QComboBox* list, int index) {
  return [list, index](const QString& text) { list->setItemText(index, text); };
}

// A stored value that has no item selects none, and is saved back as it was.
void Select(QComboBox* list, int value) {
  list->setCurrentIndex(value >= 0 && value < list->count() ? value : -1);
}
int Selected(const QComboBox* list, int stored) {
  return list->currentIndex() < 0 ? stored : list->currentIndex();
}

QLineEdit* Edit(int maxLength = 0) {
  auto* edit = new QLineEdit;
  if (maxLength > 0) edit->setMaxLength(maxLength);
  return edit;
}

QDateTime Combined(const QDateEdit* date, const QTimeEdit* time) {
  return QDateTime(date->date(), time->time());
}

}  // namespace

OptionsDialog::OptionsDialog(const ImagentSettings& settings, ImageMode mode,
                             ImageFileSystem fileSystem, framework::Settings& store,
                             QWidget* parent)
    : QDialog(parent), settings_(settings), store_(store), pages_(new QTabWidget) {
  messageSink_ = [this](const QString& text) {
    QMessageBox::warning(this, QString::fromLatin1(framework::kSuiteName), text);
  };
  texts_.Add(QStringLiteral("v2.3.3"), QStringLiteral("Options"), QStringLiteral("Options"),
             TextOf(this));

  bootPage_ = MakeBootPage();
  isoPage_ = MakeIsoPage();
  udfPage_ = MakeUdfPage();
  QWidget* dates = MakeDatesPage();
  QWidget* labels = MakeLabelsPage();

  // The pages that apply to the image: a boot image is ISO 9660 only.
  const bool boot = mode == ImageMode::Boot;
  const bool iso = boot || fileSystem != ImageFileSystem::UDF;
  const bool udf = !boot && fileSystem != ImageFileSystem::ISO;
  if (boot) {
    pages_->addTab(bootPage_, QString());
    texts_.Add(QStringLiteral("Settings"), QStringLiteral("Boot"), QStringLiteral("Boot"),
               [this](const QString& t) { pages_->setTabText(pages_->indexOf(bootPage_), t); });
  }
  if (iso) pages_->addTab(isoPage_, QStringLiteral("ISO"));
  if (udf) pages_->addTab(udfPage_, QStringLiteral("UDF"));
  pages_->addTab(dates, QString());
  pages_->addTab(labels, QString());
  texts_
      .Add(QStringLiteral("Settings"), QStringLiteral("Dates"), QStringLiteral("Dates"),
           [this, dates](const QString& t) { pages_->setTabText(pages_->indexOf(dates), t); })
      .Add(QStringLiteral("Settings"), QStringLiteral("Labels"), QStringLiteral("Labels"),
           [this, labels](const QString& t) { pages_->setTabText(pages_->indexOf(labels), t); });
  if (boot) {
    pages_->setCurrentWidget(bootPage_);
  } else if (!iso) {
    pages_->setCurrentWidget(udfPage_);
  }
  for (QWidget* page : {bootPage_, isoPage_, udfPage_}) {
    if (pages_->indexOf(page) < 0) page->setParent(this), page->hide();
  }

  defaultButton = new QPushButton;
  okButton = new QPushButton;
  auto* cancel = new QPushButton;
  okButton->setDefault(true);
  connect(defaultButton, &QPushButton::clicked, this, &OptionsDialog::FillDefaults);
  connect(okButton, &QPushButton::clicked, this, &OptionsDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  texts_
      .Add(QStringLiteral("v2.3.3"), QStringLiteral("Default"), QStringLiteral("Default"),
           TextOf(defaultButton))
      .Add(QStringLiteral("Buttons"), QStringLiteral("OK"), QStringLiteral("OK"), TextOf(okButton))
      .Add(QStringLiteral("Buttons"), QStringLiteral("Cancel"), QStringLiteral("Cancel"),
           TextOf(cancel));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(defaultButton);
  buttons->addWidget(okButton);
  buttons->addWidget(cancel);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(pages_);
  layout->addLayout(buttons);

  texts_.Apply();
  Show(settings_);
  resize(sizeHint().expandedTo(QSize(516, 381)));
}

QWidget* OptionsDialog::MakeBootPage() {
  auto* page = new QWidget;
  auto* form = new QFormLayout(page);
  bootImage = Edit();
  auto* browse = new QToolButton;
  browse->setText(QStringLiteral("..."));
  connect(browse, &QToolButton::clicked, this, &OptionsDialog::BrowseBootImage);
  auto* imageRow = new QHBoxLayout;
  imageRow->addWidget(bootImage);
  imageRow->addWidget(browse);
  auto* imageLabel = new QLabel;
  imageLabel->setBuddy(bootImage);
  form->addRow(imageLabel, imageRow);

  autoBoot = new QCheckBox;
  form->addRow(autoBoot);
  emulation = new QComboBox;
  for (int i = 0; i < 5; ++i) emulation->addItem(QString());
  platform = new QComboBox;
  platform->addItems({QStringLiteral("80x86"), QStringLiteral("PowerPC"), QStringLiteral("Mac")});
  const auto* digits =
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d*")), this);
  sectors = Edit();
  sectors->setValidator(digits);
  segment = Edit();
  segment->setValidator(digits);
  bootMessage = Edit();
  QLabel* labels[5];
  QWidget* fields[5] = {emulation, platform, sectors, segment, bootMessage};
  for (int i = 0; i < 5; ++i) {
    labels[i] = new QLabel;
    labels[i]->setBuddy(fields[i]);
    form->addRow(labels[i], fields[i]);
    bootManual_.push_back(labels[i]);
    bootManual_.push_back(fields[i]);
  }
  connect(autoBoot, &QCheckBox::toggled, this, &OptionsDialog::UpdateEnabled);

  const auto t = [this](const char* s, const char* k, const char* e, Apply a) {
    texts_.Add(QString::fromLatin1(s), QString::fromLatin1(k), QString::fromLatin1(e),
               std::move(a));
  };
  t("Settings", "BootImage", "Boot image file:", TextOf(imageLabel));
  t("v3.1.3", "Auto", "Use automatic settings", TextOf(autoBoot));
  t("Settings", "Emulation", "Emulation type:", TextOf(labels[0]));
  t("v6.0", "Platform", "Platform:", TextOf(labels[1]));
  t("Settings", "Sectors", "Sectors:", TextOf(labels[2]));
  t("Settings", "Segment", "Load segment:", TextOf(labels[3]));
  t("v6.0", "BootMsg", "Boot message:", TextOf(labels[4]));
  t("Settings", "NoEmulation", "No emulation", ItemOf(emulation, 0));
  t("Settings", "Floppy1", "Floppy emulation 1.20MB", ItemOf(emulation, 1));
  t("Settings", "Floppy2", "Floppy emulation 1.44MB", ItemOf(emulation, 2));
  t("Settings", "Floppy3", "Floppy emulation 2.88MB", ItemOf(emulation, 3));
  t("Settings", "HDDEmulation", "Hard drive emulation", ItemOf(emulation, 4));
  return page;
}

QWidget* OptionsDialog::MakeIsoPage() {
  auto* page = new QWidget;
  auto* form = new QFormLayout(page);
  autoISO = new QCheckBox;
  form->addRow(autoISO);
  isoFileSystem = new QComboBox;
  isoFileSystem->addItems({QStringLiteral("ISO 9660"), QStringLiteral("ISO 9660 + Joliet")});
  fileLength = new QComboBox;
  fileLength->addItems({QStringLiteral("ISO Level 1 (11 chars)"),
                        QStringLiteral("ISO Level 2 (31 chars)"),
                        QStringLiteral("ISO Level 3 (128 chars)")});
  auto* fsLabel = new QLabel;
  fsLabel->setBuddy(isoFileSystem);
  auto* lengthLabel = new QLabel;
  lengthLabel->setBuddy(fileLength);
  form->addRow(fsLabel, isoFileSystem);
  form->addRow(lengthLabel, fileLength);
  depth = new QCheckBox;
  ext = new QCheckBox;
  form->addRow(depth);
  form->addRow(ext);
  isoManual_ = {fsLabel, isoFileSystem, lengthLabel, fileLength, depth, ext};
  connect(autoISO, &QCheckBox::toggled, this, &OptionsDialog::UpdateEnabled);
  texts_
      .Add(QStringLiteral("v3.1.3"), QStringLiteral("Auto"),
           QStringLiteral("Use automatic settings"), TextOf(autoISO))
      .Add(QStringLiteral("Settings"), QStringLiteral("FileSystem"), QStringLiteral("File system"),
           [fsLabel](const QString& t) { fsLabel->setText(t + QLatin1Char(':')); })
      .Add(QStringLiteral("v3.1.3"), QStringLiteral("Length"), QStringLiteral("File name length:"),
           TextOf(lengthLabel))
      .Add(QStringLiteral("v3.1.3"), QStringLiteral("AllowDirs"),
           QStringLiteral("Allow path depth of more than 8 directories"), TextOf(depth))
      .Add(QStringLiteral("v3.1.3"), QStringLiteral("Add"),
           QStringLiteral("Add \";1\" ISO file version extension"), TextOf(ext));
  return page;
}

QWidget* OptionsDialog::MakeUdfPage() {
  auto* page = new QWidget;
  auto* form = new QFormLayout(page);
  autoUDF = new QCheckBox;
  form->addRow(autoUDF);
  udfVersion = new QComboBox;
  udfVersion->addItems({QStringLiteral("1.02"), QStringLiteral("1.50"), QStringLiteral("2.00"),
                        QStringLiteral("2.01"), QStringLiteral("2.50"), QStringLiteral("2.60")});
  udfPartition = new QComboBox;
  for (int i = 0; i < 3; ++i) udfPartition->addItem(QString());
  auto* versionLabel = new QLabel;
  versionLabel->setBuddy(udfVersion);
  auto* partitionLabel = new QLabel;
  partitionLabel->setBuddy(udfPartition);
  form->addRow(versionLabel, udfVersion);
  form->addRow(partitionLabel, udfPartition);
  udfManual_ = {versionLabel, udfVersion, partitionLabel, udfPartition};
  connect(autoUDF, &QCheckBox::toggled, this, &OptionsDialog::UpdateEnabled);
  texts_
      .Add(QStringLiteral("v3.1.3"), QStringLiteral("Auto"),
           QStringLiteral("Use automatic settings"), TextOf(autoUDF))
      .Add(QStringLiteral("v3.1.3"), QStringLiteral("FSVersion"),
           QStringLiteral("File system version:"), TextOf(versionLabel))
      .Add(QStringLiteral("v3.1.3"), QStringLiteral("Partition"),
           QStringLiteral("UDF partition type:"), TextOf(partitionLabel))
      .Add(QStringLiteral("v6.4"), QStringLiteral("Physical"), QStringLiteral("Physical"),
           ItemOf(udfPartition, 0))
      .Add(QStringLiteral("v6.4"), QStringLiteral("Virtual"), QStringLiteral("Virtual"),
           ItemOf(udfPartition, 1))
      .Add(QStringLiteral("v6.4"), QStringLiteral("Sparable"), QStringLiteral("Sparable"),
           ItemOf(udfPartition, 2));
  return page;
}

QWidget* OptionsDialog::MakeDatesPage() {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  original = new QRadioButton;
  compilationDate = new QRadioButton;
  custom = new QRadioButton;
  layout->addWidget(original);
  layout->addWidget(compilationDate);
  layout->addWidget(custom);
  auto* grid = new QFormLayout;
  grid->setContentsMargins(24, 0, 0, 0);
  const auto row = [&](QDateEdit*& date, QTimeEdit*& time, const char* key, const char* english) {
    date = new QDateEdit;
    date->setDisplayFormat(QLocale().dateFormat(QLocale::LongFormat));
    date->setCalendarPopup(true);
    time = new QTimeEdit;
    time->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    auto* label = new QLabel;
    label->setBuddy(date);
    auto* pair = new QHBoxLayout;
    pair->addWidget(date, 1);
    pair->addWidget(time);
    grid->addRow(label, pair);
    customDates_.insert(customDates_.end(), {label, date, time});
    texts_.Add(QStringLiteral("v5.2"), QString::fromLatin1(key), QString::fromLatin1(english),
               TextOf(label));
  };
  row(createdDate, createdTime, "Created", "Created:");
  row(modifiedDate, modifiedTime, "Modified", "Modified:");
  row(accessedDate, accessedTime, "Accessed", "Accessed:");
  layout->addLayout(grid);
  layout->addStretch();
  for (QRadioButton* button : {original, compilationDate, custom}) {
    connect(button, &QRadioButton::toggled, this, &OptionsDialog::UpdateEnabled);
  }
  texts_
      .Add(QStringLiteral("v5.2"), QStringLiteral("Original"),
           QStringLiteral("Use original file dates"), TextOf(original))
      .Add(QStringLiteral("v5.2"), QStringLiteral("Compilation"),
           QStringLiteral("Use compilation date as file dates"), TextOf(compilationDate))
      .Add(QStringLiteral("v5.2"), QStringLiteral("Custom"),
           QStringLiteral("Use custom file dates:"), TextOf(custom));
  return page;
}

QWidget* OptionsDialog::MakeLabelsPage() {
  auto* page = new QWidget;
  auto* form = new QFormLayout(page);
  discName = Edit(64);
  auto* nameLabel = new QLabel;
  nameLabel->setBuddy(discName);
  form->addRow(nameLabel, discName);
  texts_.Add(QStringLiteral("Captions2"), QStringLiteral("DiscName1"), QStringLiteral("Disc name:"),
             TextOf(nameLabel));

  // The macros: links that insert their placeholder, reachable with Tab and Enter too. Their
  // blue is the theme's link colour where the background is dark.
  const QPalette colours = palette();
  const QString colour = colours.color(QPalette::Window).lightness() < 128
                             ? colours.color(QPalette::Link).lighter(140).name()
                             : QStringLiteral("#0066CC");
  auto* macros = new QHBoxLayout;
  const std::pair<const char*, const char*> kMacros[] = {{"Time", "%time%"},
                                                         {"Day", "%dd%"},
                                                         {"Month", "%mm%"},
                                                         {"Year", "%yyyy%"},
                                                         {"DiscNumber", "%disc%"}};
  for (const auto& [key, macro] : kMacros) {
    auto* link = new QLabel;
    link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    link->setFocusPolicy(Qt::StrongFocus);
    link->setCursor(Qt::PointingHandCursor);
    const QString placeholder = QString::fromLatin1(macro);
    connect(link, &QLabel::linkActivated, this,
            [this, placeholder](const QString&) { InsertMacro(placeholder); });
    macros->addWidget(link);
    const QString english = QString::fromLatin1(key) == QStringLiteral("DiscNumber")
                                ? QStringLiteral("Disc number")
                                : QString::fromLatin1(key);
    texts_.Add(QStringLiteral("v15.5"), QString::fromLatin1(key), english,
               [link, colour](const QString& t) {
                 link->setText(QStringLiteral("<a href=\"#\" style=\"color:%1\">%2</a>")
                                   .arg(colour, t.toHtmlEscaped()));
               });
  }
  macros->addStretch();
  form->addRow(QString(), macros);

  const struct {
    QLineEdit** edit;
    int length;
    const char* section;
    const char* key;
    const char* english;
  } kTexts[] = {{&abstract, 35, "v3.1.2", "Abstract", "Abstract file:"},
                {&application, 128, "Settings", "Application", "Application:"},
                {&bibliography, 36, "v3.1.2", "Bibliography", "Bibliography file:"},
                {&copyright, 36, "v3.1.2", "Copyright", "Copyright file:"},
                {&dataPreparer, 128, "Settings", "Preparer", "Data preparer:"},
                {&publisher, 128, "Settings", "Publisher", "Publisher:"},
                {&volumeSet, 128, "v3.1.2", "Set", "Set:"},
                {&systemId, 31, "v3.1.2", "System", "System:"}};
  for (const auto& row : kTexts) {
    *row.edit = Edit(row.length);
    auto* label = new QLabel;
    label->setBuddy(*row.edit);
    form->addRow(label, *row.edit);
    texts_.Add(QString::fromLatin1(row.section), QString::fromLatin1(row.key),
               QString::fromLatin1(row.english), TextOf(label));
  }
  return page;
}

void OptionsDialog::Show(const ImagentSettings& s) {
  original->setChecked(s.dates == 0);
  compilationDate->setChecked(s.dates == 1);
  custom->setChecked(s.dates != 0 && s.dates != 1);
  createdDate->setDate(s.customCreated.date());
  createdTime->setTime(s.customCreated.time());
  modifiedDate->setDate(s.customModified.date());
  modifiedTime->setTime(s.customModified.time());
  accessedDate->setDate(s.customAccessed.date());
  accessedTime->setTime(s.customAccessed.time());

  bootImage->setText(s.bootImage);
  autoBoot->setChecked(s.autoBoot);
  Select(emulation, s.emulation);
  Select(platform, s.bootPlatform);
  sectors->setText(s.sectors);
  segment->setText(s.segment);
  bootMessage->setText(s.bootMessage);
  autoISO->setChecked(s.autoISO);
  Select(isoFileSystem, s.isoFileSystem);
  Select(fileLength, s.fileLength);
  depth->setChecked(s.depth);
  ext->setChecked(s.ext);
  autoUDF->setChecked(s.autoUDF);
  Select(udfVersion, s.udfVersion);
  Select(udfPartition, s.udfPartition);
  discName->setText(s.discLabel);
  abstract->setText(s.abstract);
  application->setText(s.application);
  bibliography->setText(s.bibliography);
  copyright->setText(s.copyright);
  dataPreparer->setText(s.dataPreparer);
  publisher->setText(s.publisher);
  volumeSet->setText(s.volumeSet);
  systemId->setText(s.systemId);
  UpdateEnabled();
}

void OptionsDialog::UpdateEnabled() {
  for (QWidget* w : bootManual_) w->setEnabled(!autoBoot->isChecked());
  for (QWidget* w : isoManual_) w->setEnabled(!autoISO->isChecked());
  for (QWidget* w : udfManual_) w->setEnabled(!autoUDF->isChecked());
  for (QWidget* w : customDates_) w->setEnabled(custom->isChecked());
}

void OptionsDialog::FillDefaults() {
  ImagentSettings d = settings_;
  const ImagentSettings fresh;
  d.bootImage.clear();
  d.autoBoot = true;
  d.emulation = fresh.emulation;
  d.bootPlatform = fresh.bootPlatform;
  d.sectors = fresh.sectors;
  d.segment = fresh.segment;
  d.bootMessage = fresh.bootMessage;
  d.autoISO = true;
  d.isoFileSystem = fresh.isoFileSystem;
  d.fileLength = fresh.fileLength;
  d.depth = true;
  d.ext = false;
  d.autoUDF = true;
  d.udfVersion = fresh.udfVersion;
  d.udfPartition = fresh.udfPartition;
  d.dates = static_cast<int>(FileDates::Original);
  d.discLabel = fresh.discLabel;
  d.abstract.clear();
  d.application = fresh.application;
  d.bibliography.clear();
  d.copyright.clear();
  d.dataPreparer.clear();
  d.publisher.clear();
  d.volumeSet.clear();
  d.systemId.clear();
  // The custom dates stay as the pickers show them.
  d.customCreated = Combined(createdDate, createdTime);
  d.customModified = Combined(modifiedDate, modifiedTime);
  d.customAccessed = Combined(accessedDate, accessedTime);
  Show(d);
}

void OptionsDialog::InsertMacro(const QString& macro) {
  discName->insert(macro);
  discName->setFocus();
}

void OptionsDialog::BrowseBootImage() {
  const QString file =
      QFileDialog::getOpenFileName(this, QString(), QFileInfo(bootImage->text()).absolutePath(),
                                   QStringLiteral("Boot Image File (*.ima *.img *.bin)"));
  if (!file.isEmpty() && QFileInfo(file).isFile()) {
    bootImage->setText(QFileInfo(file).absoluteFilePath());
  }
}

void OptionsDialog::accept() {
  ImagentSettings& s = settings_;
  s.dates = original->isChecked() ? 0 : compilationDate->isChecked() ? 1 : 2;
  if (s.dates == static_cast<int>(FileDates::Custom)) {
    s.customCreated = Combined(createdDate, createdTime);
    s.customModified = Combined(modifiedDate, modifiedTime);
    s.customAccessed = Combined(accessedDate, accessedTime);
  }
  s.discLabel = discName->text();
  s.bootImage = bootImage->text();
  s.autoBoot = autoBoot->isChecked();
  s.emulation = Selected(emulation, s.emulation);
  s.bootPlatform = Selected(platform, s.bootPlatform);
  s.sectors = sectors->text();
  s.segment = segment->text();
  s.bootMessage = bootMessage->text();
  s.autoISO = autoISO->isChecked();
  s.isoFileSystem = Selected(isoFileSystem, s.isoFileSystem);
  s.fileLength = Selected(fileLength, s.fileLength);
  s.depth = depth->isChecked();
  s.ext = ext->isChecked();
  s.autoUDF = autoUDF->isChecked();
  s.udfVersion = Selected(udfVersion, s.udfVersion);
  s.udfPartition = Selected(udfPartition, s.udfPartition);
  s.abstract = abstract->text();
  s.application = application->text();
  s.bibliography = bibliography->text();
  s.copyright = copyright->text();
  s.dataPreparer = dataPreparer->text();
  s.publisher = publisher->text();
  s.volumeSet = volumeSet->text();
  s.systemId = systemId->text();
  if (applied_) applied_(s);
  s.SaveOptions(store_);
  // The window has the values already; the settings keep them for the next save.
  if (!store_.Save()) {
    messageSink_(store_.Path() + QStringLiteral(": ") +
                 framework::GetLangText(QStringLiteral("Imagent"), QStringLiteral("SaveSettings"),
                                        QStringLiteral("the settings file cannot be written.")));
  }
  QDialog::accept();
}

}  // namespace imagent
