// The themes as the tools get them: on the dark one, check boxes, radio buttons and disabled
// texts stand out from the ground clearly enough to be read, and disabled fields look disabled.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>

#include "framework/tool_context.h"
#include "window/tool_window.h"

namespace window {
namespace {

// Contrast of two colours as accessibility guidelines measure it: 1 (none) to 21.
double Luminance(const QColor& colour) {
  const auto channel = [](double c) {
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) +
         0.0722 * channel(colour.blueF());
}

double Contrast(const QColor& a, const QColor& b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

class DarkThemeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    QDir().mkpath(program_.filePath(QStringLiteral("themes")));
    ASSERT_TRUE(QFile::copy(QStringLiteral(QUILLMERE_THEMES "/Dark.qss"),
                            program_.filePath(QStringLiteral("themes/Dark.qss"))));
    context_ = std::make_unique<framework::ToolContext>(
        QStringLiteral("imagent"), std::make_unique<framework::RecordingDesktop>(), program_.path(),
        settings_.filePath(QStringLiteral("quillmere.ini")));
    context_->SharedSettings().SetText(QString::fromLatin1(framework::kSharedSection),
                                       QStringLiteral("Theme"), QStringLiteral("Dark"));
    ApplyTheme(*context_);
  }
  void TearDown() override {
    context_->SharedSettings().SetText(QString::fromLatin1(framework::kSharedSection),
                                       QStringLiteral("Theme"), QString());
    ApplyTheme(*context_);
  }

  // The strongest contrast between the ground and any pixel of the button's indicator.
  static double IndicatorContrast(QAbstractButton& button, QStyle::SubElement indicator) {
    button.resize(button.sizeHint());
    button.show();
    const QImage picture = button.grab().toImage();
    QStyleOptionButton option;
    option.initFrom(&button);
    const QRect area = button.style()->subElementRect(indicator, &option, &button);
    const QColor ground = button.palette().color(QPalette::Window);
    double best = 1;
    for (int y = area.top(); y <= area.bottom(); ++y) {
      for (int x = area.left(); x <= area.right(); ++x) {
        if (!picture.rect().contains(x, y)) continue;
        best = std::max(best, Contrast(picture.pixelColor(x, y), ground));
      }
    }
    return best;
  }

  QTemporaryDir program_, settings_;
  std::unique_ptr<framework::ToolContext> context_;
};

TEST_F(DarkThemeTest, CheckBoxesRadioButtonsAndDisabledTextsReadClearly) {
  ASSERT_FALSE(context_->ThemeFile().isEmpty());
  // A box that is off shows its frame as plainly as a box that is on shows its mark.
  for (const bool on : {false, true}) {
    QCheckBox check(QStringLiteral("Save log file"));
    check.setChecked(on);
    EXPECT_GE(IndicatorContrast(check, QStyle::SE_CheckBoxIndicator), 3.0) << on;
    QRadioButton radio(QStringLiteral("Burn"));
    radio.setChecked(on);
    EXPECT_GE(IndicatorContrast(radio, QStyle::SE_RadioButtonIndicator), 3.0) << on;
  }
  QCheckBox disabled(QStringLiteral("Add to context menu"));
  disabled.setEnabled(false);
  EXPECT_GE(IndicatorContrast(disabled, QStyle::SE_CheckBoxIndicator), 3.0);
  // A disabled field is dimmer than an enabled one, yet its text still reads.
  QLineEdit field(QStringLiteral("Disc label"));
  field.setEnabled(false);
  field.resize(field.sizeHint());
  field.show();
  const QImage picture = field.grab().toImage();
  QColor lightest(Qt::black);
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      if (picture.pixelColor(x, y).lightness() > lightest.lightness()) {
        lightest = picture.pixelColor(x, y);
      }
    }
  }
  EXPECT_LT(lightest.lightness(), QColor(0xE6, 0xE6, 0xE6).lightness());
  EXPECT_GE(Contrast(lightest, QColor(0x26, 0x28, 0x2C)), 4.5);
  const QPalette palette = QApplication::palette();
  for (const QPalette::ColorRole role :
       {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    EXPECT_GE(Contrast(palette.color(QPalette::Disabled, role), palette.color(QPalette::Window)),
              4.5)
        << role;
  }
}

}  // namespace
}  // namespace window
