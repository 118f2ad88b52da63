// The themes as the tools get them: on the dark one, check boxes, radio buttons and disabled
// texts stand out from the ground clearly enough to be read, and disabled fields look disabled;
// in both themes and the plain look, the control that has the keyboard focus shows it, and a
// spin box keeps its arrows whether it has the focus or not.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionSpinBox>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTreeView>
#include <QVBoxLayout>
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

// A program folder holding both themes, and the theme `name` applied ("" the plain look).
class ThemeFixture {
 protected:
  void Apply(const QString& name) {
    QDir().mkpath(program_.filePath(QStringLiteral("themes")));
    for (const char* theme : {"Dark", "Light"}) {
      const QString file =
          QStringLiteral("/themes/") + QLatin1String(theme) + QStringLiteral(".qss");
      QFile::copy(QStringLiteral(QUILLMERE_THEMES) + file.mid(7), program_.path() + file);
    }
    context_ = std::make_unique<framework::ToolContext>(
        QStringLiteral("imagent"), std::make_unique<framework::RecordingDesktop>(), program_.path(),
        settings_.filePath(QStringLiteral("quillmere.ini")));
    context_->SharedSettings().SetText(QString::fromLatin1(framework::kSharedSection),
                                       QStringLiteral("Theme"), name);
    ApplyTheme(*context_);
  }
  void Restore() {
    context_->SharedSettings().SetText(QString::fromLatin1(framework::kSharedSection),
                                       QStringLiteral("Theme"), QString());
    ApplyTheme(*context_);
  }

  QTemporaryDir program_, settings_;
  std::unique_ptr<framework::ToolContext> context_;
};

class DarkThemeTest : public ::testing::Test, protected ThemeFixture {
 protected:
  void SetUp() override { Apply(QStringLiteral("Dark")); }
  void TearDown() override { Restore(); }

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

class FocusTest : public ::testing::TestWithParam<const char*>, protected ThemeFixture {
 protected:
  void SetUp() override { Apply(QString::fromLatin1(GetParam())); }
  void TearDown() override { Restore(); }
};

// The pixels of `control` that differ between focus on it and focus on its neighbour, and the
// strongest contrast among them between the two pictures.
struct FocusMark {
  int pixels = 0;
  double contrast = 1;
};

FocusMark MarkOf(QWidget* control, QWidget* neighbour) {
  // As Tab moves it: some styles show only the focus that the keyboard moved.
  control->window()->setAttribute(Qt::WA_KeyboardFocusChange);
  neighbour->setFocus(Qt::TabFocusReason);
  QCoreApplication::processEvents();
  const QImage without = control->grab().toImage();
  control->setFocus(Qt::TabFocusReason);
  QCoreApplication::processEvents();
  EXPECT_TRUE(control->hasFocus()) << control->metaObject()->className();
  const QImage with = control->grab().toImage();
  FocusMark mark;
  for (int y = 0; y < std::min(with.height(), without.height()); ++y) {
    for (int x = 0; x < std::min(with.width(), without.width()); ++x) {
      if (with.pixel(x, y) == without.pixel(x, y)) continue;
      ++mark.pixels;
      mark.contrast =
          std::max(mark.contrast, Contrast(with.pixelColor(x, y), without.pixelColor(x, y)));
    }
  }
  return mark;
}

// Each kind of control, with the focus on it and off it: a mark as long as a side of the
// control at least, in a colour that stands out from what it replaces as a focus mark must (3:1
// in the themes; the plain look draws the style's own marks, in its darker accent).
TEST_P(FocusTest, EveryKindOfControlShowsItHasTheFocus) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* neighbour = new QPushButton(QStringLiteral("Other"));
  auto* tabs = new QTabBar;
  tabs->addTab(QStringLiteral("Disc"));
  tabs->addTab(QStringLiteral("Drive"));
  // A list shows the focus on its current row.
  auto* view = new QTreeView;
  view->setFixedHeight(60);
  QStandardItemModel rows;
  rows.appendRow(new QStandardItem(QStringLiteral("Disc type")));
  view->setModel(&rows);
  view->setCurrentIndex(rows.index(0, 0));
  auto* list = new QComboBox;
  list->addItem(QStringLiteral("D: QUILLMRE SIMULATED"));
  auto* copies = new QSpinBox;
  QWidget* controls[] = {new QPushButton(QStringLiteral("Burn")),
                         new QLineEdit(QStringLiteral("/home/image.iso")),
                         new QCheckBox(QStringLiteral("Verify disc")),
                         new QRadioButton(QStringLiteral("Quick erase")),
                         list,
                         copies,
                         view,
                         tabs};
  for (QWidget* control : controls) {
    control->setFocusPolicy(Qt::StrongFocus);
    layout->addWidget(control);
  }
  layout->addWidget(neighbour);
  window.show();
  window.activateWindow();
  QCoreApplication::processEvents();
  for (QWidget* control : controls) {
    const FocusMark mark = MarkOf(control, neighbour);
    const int side = std::min(control->width(), control->height());
    EXPECT_GE(mark.pixels, side) << control->metaObject()->className() << " in \"" << GetParam()
                                 << "\"";
    EXPECT_GE(mark.contrast, *GetParam() ? 3.0 : 2.0)
        << control->metaObject()->className() << " in \"" << GetParam() << "\"";
  }
}

// The strongest contrast within the middle of each of the spin box's two arrow buttons, where
// the arrow lies: 1 for a button drawn empty.
double ArrowContrast(QSpinBox& spin) {
  const QImage picture = spin.grab().toImage();
  QStyleOptionSpinBox option;
  option.initFrom(&spin);
  option.subControls = QStyle::SC_All;
  option.buttonSymbols = spin.buttonSymbols();
  option.frame = spin.hasFrame();
  option.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
  double weakest = 21;
  for (const QStyle::SubControl button : {QStyle::SC_SpinBoxUp, QStyle::SC_SpinBoxDown}) {
    const QRect area = spin.style()->subControlRect(QStyle::CC_SpinBox, &option, button, &spin);
    const QRect middle =
        area.adjusted(area.width() / 4, area.height() / 4, -area.width() / 4, -area.height() / 4);
    QColor darkest(Qt::white), lightest(Qt::black);
    for (int y = middle.top(); y <= middle.bottom(); ++y) {
      for (int x = middle.left(); x <= middle.right(); ++x) {
        if (!picture.rect().contains(x, y)) continue;
        const QColor pixel = picture.pixelColor(x, y);
        if (Luminance(pixel) < Luminance(darkest)) darkest = pixel;
        if (Luminance(pixel) > Luminance(lightest)) lightest = pixel;
      }
    }
    weakest = std::min(
        weakest, Luminance(lightest) < Luminance(darkest) ? 1.0 : Contrast(lightest, darkest));
  }
  return weakest;
}

TEST_P(FocusTest, ASpinBoxShowsItsArrowsWithAndWithoutTheFocus) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  auto* copies = new QSpinBox;
  auto* neighbour = new QPushButton(QStringLiteral("Other"));
  layout->addWidget(copies);
  layout->addWidget(neighbour);
  window.show();
  window.activateWindow();
  window.setAttribute(Qt::WA_KeyboardFocusChange);
  for (QWidget* focus : {static_cast<QWidget*>(neighbour), static_cast<QWidget*>(copies)}) {
    focus->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    EXPECT_GE(ArrowContrast(*copies), 2.0)
        << "focus " << (focus == copies ? "on" : "off") << " in \"" << GetParam() << "\"";
  }
}

INSTANTIATE_TEST_SUITE_P(Themes, FocusTest, ::testing::Values("Dark", "Light", ""));

}  // namespace
}  // namespace window
