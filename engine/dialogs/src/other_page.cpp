// The Other page: compression with its level, and encryption with its password.
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>

#include "dialogs/compress_encrypt.h"
#include "dialogs/engine_link.h"
#include "page_controls.h"
#include "page_factories.h"

namespace dialogs {
namespace {

constexpr int32_t kTitle = 764;
constexpr int32_t kCompressionText = 765;
constexpr int32_t kEncryptionText = 766;
constexpr int32_t kPasswordText = 767;
constexpr int32_t kConfirmText = 775;

// These settings do not travel in the project options: Load gets them through ReadCompressEncrypt,
// and ApplyToEngine sends them through SendCompressEncrypt.
class OtherPage : public SettingsPage {
 public:
  OtherPage(const EngineLink& engine, const PageSetup& setup, QWidget* parent)
      : SettingsPage(engine, setup, parent) {
    setObjectName(QStringLiteral("other"));
    auto* grid = new QGridLayout(this);
    encryption_ = Named<QCheckBox>(this, "encryption", engine.Text(kEncryptionText));
    compression_ = Named<QCheckBox>(this, "compression", engine.Text(kCompressionText));
    level_ = Named<QSlider>(this, "compressionLevel", Qt::Horizontal);
    // The engine has no text for the level: the slider goes by the compression's, on a label of
    // its own, which gives it its Alt letter.
    level_->setAccessibleName(engine.Text(kCompressionText));
    levelLabel_ = Named<QLabel>(this, "compressionLevelLabel", engine.Text(kCompressionText));
    levelLabel_->setBuddy(level_);
    level_->setRange(0, kMaxCompressionLevel);
    level_->setTickInterval(1);
    level_->setTickPosition(QSlider::TicksBelow);
    auto* passwordLabel = Named<QLabel>(this, "passwordLabel", engine.Text(kPasswordText));
    password_ = Named<QLineEdit>(this, "password");
    password_->setEchoMode(QLineEdit::Password);
    passwordLabel->setBuddy(password_);
    auto* confirmLabel = Named<QLabel>(this, "confirmPasswordLabel", engine.Text(kConfirmText));
    confirm_ = Named<QLineEdit>(this, "confirmPassword");
    confirm_->setEchoMode(QLineEdit::Password);
    confirmLabel->setBuddy(confirm_);
    grid->addWidget(compression_, 0, 0, 1, 2);
    grid->addWidget(levelLabel_, 1, 0);
    grid->addWidget(level_, 1, 1);
    grid->addWidget(encryption_, 2, 0, 1, 2);
    grid->addWidget(passwordLabel, 3, 0);
    grid->addWidget(password_, 3, 1);
    grid->addWidget(confirmLabel, 4, 0);
    grid->addWidget(confirm_, 4, 1);
    grid->setRowStretch(5, 1);
    grid->setColumnStretch(1, 1);
    // The check boxes alone govern what depends on them: compression the slider and its label,
    // encryption both password lines. Load relies on these connections and enables nothing itself.
    connect(compression_, &QCheckBox::toggled, level_, &QWidget::setEnabled);
    connect(compression_, &QCheckBox::toggled, levelLabel_, &QWidget::setEnabled);
    connect(encryption_, &QCheckBox::toggled, password_, &QWidget::setEnabled);
    connect(encryption_, &QCheckBox::toggled, confirm_, &QWidget::setEnabled);
    // A check box starts unchecked and signals only a change, so the matching disabled state has
    // to be set by hand here.
    level_->setEnabled(false);
    levelLabel_->setEnabled(false);
    password_->setEnabled(false);
    confirm_->setEnabled(false);
  }

  QString Title() const override { return Engine().Text(kTitle); }

  VxResult ApplyToEngine() override {
    // A page that was not loaded sends nothing and reports success, so the engine's settings stay
    // as they are.
    if (!Loaded()) return VX_OK;
    CompressEncryptChoice choice;
    choice.compression = compression_->isChecked();
    // A disabled slider keeps its value, so the level goes along even when compression is off.
    choice.level = level_->value();
    choice.encryption = encryption_->isChecked();
    // Both entries are passed on as typed; they are not compared on this page. The result of
    // sending them goes back to the caller unchanged.
    choice.password = password_->text();
    choice.confirmation = confirm_->text();
    return SendCompressEncrypt(Engine(), choice);
  }

 protected:
  // The password lines are not filled from what was read, so the user has to type the password
  // anew.
  void Load() override {
    const std::optional<CompressEncryptChoice> read = ReadCompressEncrypt(Engine());
    // Without an answer the controls stay as the constructor left them: boxes unchecked, dependent
    // controls disabled.
    if (!read) return;
    // If this changes the box, its toggled signal enables or disables the slider at once.
    compression_->setChecked(read->compression);
    encryption_->setChecked(read->encryption);
    // The slider confines the value to its range from 0 to kMaxCompressionLevel. Setting it works
    // while the slider is disabled, too.
    level_->setValue(read->level);
  }

 private:
  QCheckBox* encryption_;
  QCheckBox* compression_;
  QSlider* level_;
  QLabel* levelLabel_;
  QLineEdit* password_;
  QLineEdit* confirm_;
};

}  // namespace

SettingsPage* MakeOtherPage(const EngineLink& engine, const PageSetup& setup, QWidget* parent) {
  return new OtherPage(engine, setup, parent);
}

}  // namespace dialogs
