// The Medium page: the disc's name, a boot disc, the number of copies.
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

#include "dialogs/engine_link.h"
#include "dialogs/localizer.h"
#include "page_controls.h"
#include "page_factories.h"

namespace dialogs {
namespace {

constexpr int32_t kTitle = 753;

// Load shows the project's options and keeps them in read_; ApplyTo lays the controls' values over
// a copy of read_ and writes that back.
class MediumPage : public SettingsPage {
 public:
  MediumPage(const EngineLink& engine, const PageSetup& setup, QWidget* parent)
      : SettingsPage(engine, setup, parent) {
    setObjectName(QStringLiteral("medium"));
    auto* grid = new QGridLayout(this);
    nameLabel_ = Named<QLabel>(this, "mediumNameLabel", QStringLiteral("##Mediumname##"));
    name_ = Named<QLineEdit>(this, "mediumName");
    // WriteMedium cuts the name to the same length, so the limit shows while typing.
    name_->setMaxLength(127);
    nameLabel_->setBuddy(name_);
    bootable_ = Named<QCheckBox>(this, "bootable", QStringLiteral("##Bootbares Medium erzeugen##"));
    auto* copiesLabel =
        Named<QLabel>(this, "copiesLabel", QStringLiteral("##Anzahl der zu erstellenden Medien##"));
    copies_ = Named<QSpinBox>(this, "copies");
    copies_->setRange(kMinCopies, kMaxCopies);
    copiesLabel->setBuddy(copies_);
    grid->addWidget(nameLabel_, 0, 0);
    grid->addWidget(name_, 0, 1);
    grid->addWidget(bootable_, 1, 0, 1, 2);
    grid->addWidget(copiesLabel, 2, 0);
    grid->addWidget(copies_, 2, 1, Qt::AlignLeft);
    grid->setRowStretch(3, 1);
    grid->setColumnStretch(1, 1);
    // Comes last, since it reaches only the children made so far; until here the marked labels
    // still hold their keys.
    LocalizeTree(this, engine);
  }

  QString Title() const override { return Engine().Text(kTitle); }

  void ApplyTo(PravikProjectOptions& options) const override {
    // Until the page is loaded its controls hold only initial values, which must not overwrite the
    // project's.
    if (!Loaded()) return;
    // The copy carries nameEnabled along, by which WriteMedium leaves the label of a project
    // without a usable name untouched.
    MediumFields fields = read_;
    fields.name = name_->text();
    fields.bootable = TakeField(bootable_, read_.bootable);
    fields.copies = copies_->value();
    WriteMedium(fields, options);
  }

 protected:
  void Load() override {
    // In image mode the name and the boot switch come back disabled, whatever the project holds.
    read_ = ReadMedium(EngineOptions(Engine()), Setup().imageMode);
    name_->setText(read_.name);
    name_->setEnabled(read_.nameEnabled);
    nameLabel_->setEnabled(read_.nameEnabled);
    ShowField(bootable_, read_.bootable);
    copies_->setValue(read_.copies);
  }

 private:
  QLabel* nameLabel_;
  QLineEdit* name_;
  QCheckBox* bootable_;
  QSpinBox* copies_;
  // What Load read last. Its enabled flags decide in ApplyTo which fields may be written.
  MediumFields read_;
};

}  // namespace

SettingsPage* MakeMediumPage(const EngineLink& engine, const PageSetup& setup, QWidget* parent) {
  return new MediumPage(engine, setup, parent);
}

}  // namespace dialogs
