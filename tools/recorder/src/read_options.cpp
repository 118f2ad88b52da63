/*
 * Loads, stores, applies and edits the options for reading damaged discs. ReadOptionParts selects
 * which optional settings a tool has, and the same parts must go to loading, storing and applying,
 * or a setting is lost on the way. On the page a missing part is a null widget, which its methods
 * test for. The retry counts are kept as zero-based list positions throughout, and Correction
 * turns them into real counts for the engine.
 */
#include "recorder/read_options.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QSpinBox>

#include "framework/language.h"
#include "framework/sdk/yarrowkin_sdk.h"
#include "framework/settings.h"

namespace recorder {
namespace {

const QString kSection = QString::fromLatin1(framework::kSharedSection);

// A stored value, or the default when it is missing or out of [low, high].
int Bounded(const framework::Settings& s, const char* key, int low, int high, int fallback) {
  // Read as 64 bits so that a huge stored number is rejected by the range check; cut to 32 bits
  // first, 4294967297 would pass as 1.
  const int64_t value = s.Integer64(kSection, QString::fromLatin1(key), fallback);
  return value >= low && value <= high ? static_cast<int>(value) : fallback;
}

bool Flag(const framework::Settings& s, const char* key, bool fallback) {
  return s.Boolean(kSection, QString::fromLatin1(key), fallback);
}

QComboBox* RetryList() {
  auto* list = new QComboBox;
  for (int i = 1; i <= ReadOptions::kRetryChoices; ++i) list->addItem(QString::number(i));
  return list;
}

void Choose(QComboBox* list, int index) {
  // A position outside the list selects the first entry, so the list is not left without a choice.
  list->setCurrentIndex(index >= 0 && index < list->count() ? index : 0);
}

}  // namespace

framework::sdk::TReadErrorCorrectionParams ReadOptions::Correction() const {
  // The lists start at "1", so position 0 means one retry and position 4 means five.
  return {retry, blank, hardwareRetry + 1, softwareRetry + 1};
}

ReadOptions LoadReadOptions(const framework::Settings& s, ReadOptionParts parts) {
  // A fresh ReadOptions supplies the defaults: each member is its own fallback, and a part the
  // tool lacks keeps its default.
  ReadOptions o;
  // Positions run from 0 to kRetryChoices - 1, matching the entries of RetryList.
  const int lastRetry = ReadOptions::kRetryChoices - 1;
  o.retry = Flag(s, "Retry", o.retry);
  o.blank = Flag(s, "Blank", o.blank);
  o.hardwareRetry = Bounded(s, "HardwareRetry", 0, lastRetry, o.hardwareRetry);
  o.softwareRetry = Bounded(s, "SoftwareRetry", 0, lastRetry, o.softwareRetry);
  if (parts.fullCapacity) o.fullCapacity = Flag(s, "FullCapacity", o.fullCapacity);
  if (parts.cache) o.cacheMiB = Bounded(s, "CacheSize", 0, ReadOptions::kMaxCacheMiB, o.cacheMiB);
  if (parts.lowestSpeed) o.lowestSpeed = Flag(s, "LowRead", o.lowestSpeed);
  return o;
}

void StoreReadOptions(framework::Settings& s, const ReadOptions& o, ReadOptionParts parts) {
  const auto flag = [&](const char* key, bool value) {
    s.SetBoolean(kSection, QString::fromLatin1(key), value);
  };
  const auto number = [&](const char* key, int value) {
    s.SetInteger(kSection, QString::fromLatin1(key), value);
  };
  // A part the tool does not have is not written. The section is a shared one, so the value stored
  // there must not be replaced by a default.
  if (parts.lowestSpeed) flag("LowRead", o.lowestSpeed);
  flag("Retry", o.retry);
  flag("Blank", o.blank);
  if (parts.fullCapacity) flag("FullCapacity", o.fullCapacity);
  if (parts.cache) number("CacheSize", o.cacheMiB);
  number("HardwareRetry", o.hardwareRetry);
  number("SoftwareRetry", o.softwareRetry);
}

void ApplyReadOptions(framework::sdk::TYarrowkinSDK& sdk, const ReadOptions& o,
                      ReadOptionParts parts) {
  if (parts.lowestSpeed) sdk.SetReadSpeed(o.ReadSpeed());
  if (parts.cache) {
    // The options are fetched, changed in one field and set as a whole, so the others keep their
    // values.
    framework::sdk::TBurningOptions options = sdk.Options();
    options.CacheSize = o.CacheBytes();
    sdk.SetOptions(options);
  }
  sdk.SetReadErrorCorrectionParams(o.Correction());
}

ReadOptionsPage::ReadOptionsPage(ReadOptionParts parts, QWidget* parent)
    : QWidget(parent),
      retry(new QCheckBox),
      hardware(RetryList()),
      software(RetryList()),
      blank(new QCheckBox),
      parts_(parts),
      hardwareLabel_(new QLabel),
      softwareLabel_(new QLabel) {
  auto* form = new QFormLayout(this);
  form->addRow(retry);
  hardwareLabel_->setBuddy(hardware);
  softwareLabel_->setBuddy(software);
  // The retry rows stand under their switch.
  form->addRow(hardwareLabel_, hardware);
  form->addRow(softwareLabel_, software);
  form->addRow(blank);
  if (parts.fullCapacity) {
    fullCapacity = new QCheckBox;
    form->addRow(fullCapacity);
  }
  if (parts.cache) {
    cache = new QSpinBox;
    // The same range that LoadReadOptions accepts, so a loaded value is not clipped by the spin
    // box.
    cache->setRange(0, ReadOptions::kMaxCacheMiB);
    cacheLabel_ = new QLabel;
    cacheLabel_->setBuddy(cache);
    form->addRow(cacheLabel_, cache);
  }
  if (parts.lowestSpeed) {
    lowestSpeed = new QCheckBox;
    form->addRow(lowestSpeed);
  }
  connect(retry, &QCheckBox::toggled, this, &ReadOptionsPage::RetryToggled);
  // Fills the widgets with the defaults and, through RetryToggled, sets the retry rows to match
  // the switch.
  Show(ReadOptions{});
}

void ReadOptionsPage::AddTexts(framework::TextTable& texts) {
  // The widget type is left to deduction because QCheckBox and QLabel each have their own setText.
  // The callback keeps the bare pointer, so the widgets must outlive the table's use of it.
  const auto add = [&](const char* section, const char* key, const char* english, auto* widget) {
    texts.Add(QString::fromLatin1(section), QString::fromLatin1(key), QString::fromLatin1(english),
              [widget](const QString& text) { widget->setText(text); });
  };
  add("v4.6", "Retry", "Retry to read bad sector", retry);
  add("v18.0", "Hardware", "Hardware retry count:", hardwareLabel_);
  add("v18.0", "Software", "Software retry count:", softwareLabel_);
  add("v4.6", "Blank", "Replace bad sectors with blank sectors", blank);
  if (fullCapacity) add("v18.0", "FullCapacity", "Backup full capacity", fullCapacity);
  if (cacheLabel_) add("v6.0", "CacheMB", "Cache size (MB):", cacheLabel_);
  if (lowestSpeed) add("v18.0", "LowRead", "Use lowest read speed", lowestSpeed);
}

void ReadOptionsPage::Show(const ReadOptions& o) {
  retry->setChecked(o.retry);
  Choose(hardware, o.hardwareRetry);
  Choose(software, o.softwareRetry);
  blank->setChecked(o.blank);
  if (fullCapacity) fullCapacity->setChecked(o.fullCapacity);
  if (cache) cache->setValue(o.cacheMiB);
  if (lowestSpeed) lowestSpeed->setChecked(o.lowestSpeed);
  // toggled is not emitted when setChecked changes nothing, so the rows are brought into line here
  // as well.
  RetryToggled();
}

// Starts from base, so options this page has no widget for come back unchanged. An unusable cache
// entry gives no value at all and puts the cursor in that field; the caller must not store
// anything then.
std::optional<ReadOptions> ReadOptionsPage::Values(const ReadOptions& base) const {
  ReadOptions o = base;
  if (cache) {
    // An emptied field keeps its last value in the spin box; only what it shows counts.
    if (!cache->hasAcceptableInput()) {
      cache->setFocus();
      cache->selectAll();
      return std::nullopt;
    }
    // Takes in typed text that the spin box has not yet committed, so value() matches what is
    // shown.
    cache->interpretText();
    o.cacheMiB = cache->value();
  }
  o.retry = retry->isChecked();
  // Positions and not counts are kept; Correction adds the 1.
  o.hardwareRetry = hardware->currentIndex();
  o.softwareRetry = software->currentIndex();
  o.blank = blank->isChecked();
  if (fullCapacity) o.fullCapacity = fullCapacity->isChecked();
  if (lowestSpeed) o.lowestSpeed = lowestSpeed->isChecked();
  return o;
}

// The lists keep their values while greyed, and are stored as they stand.
void ReadOptionsPage::RetryToggled() {
  const bool on = retry->isChecked();
  for (QWidget* w :
       {static_cast<QWidget*>(hardware), static_cast<QWidget*>(software),
        static_cast<QWidget*>(hardwareLabel_), static_cast<QWidget*>(softwareLabel_)}) {
    w->setEnabled(on);
  }
}

}  // namespace recorder
