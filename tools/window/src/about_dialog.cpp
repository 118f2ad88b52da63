/*
 * Builds a small box with the suite's name, version, build date and legal text, looked up once as
 * the dialog is constructed. A key or a mouse press that reaches the dialog closes it through
 * accept(), so it needs no button.
 */
#include "window/about_dialog.h"

#include <QDate>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

#include "framework/language.h"
#include "framework/tool_context.h"

namespace window {

using framework::GetLangText;

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle(GetLangText(QStringLiteral("Welcome Hints"), QStringLiteral("About"),
                             QStringLiteral("About")));
  auto* layout = new QVBoxLayout(this);
  auto* name = new QLabel(QString::fromLatin1(framework::kSuiteName), this);
  QFont large = name->font();
  large.setPointSizeF(large.pointSizeF() * 2);
  large.setBold(true);
  name->setFont(large);
  layout->addWidget(name);
  layout->addWidget(new QLabel(GetLangText(QStringLiteral("Welcome About"),
                                           QStringLiteral("Version"), QStringLiteral("Version")) +
                                   QStringLiteral(": ") +
                                   QString::fromLatin1(framework::kSuiteVersion) +
                                   QStringLiteral(" (64-bit)"),
                               this));
  // The build date must be an ISO string; any other form gives an invalid date, which prints as
  // nothing after "Compiled on".
  const QDate built = QDate::fromString(QStringLiteral(QUILLMERE_BUILD_DATE), Qt::ISODate);
  layout->addWidget(new QLabel(GetLangText(QStringLiteral("v4.0"), QStringLiteral("Compiled"),
                                           QStringLiteral("Compiled on")) +
                                   QLatin1Char(' ') +
                                   QLocale().toString(built, QLocale::LongFormat),
                               this));
  const QString legal = GetLangText(QStringLiteral("v14.3"), QStringLiteral("Legal"), QString());
  // An empty text gets no label, which would otherwise leave a blank row.
  if (!legal.isEmpty()) layout->addWidget(new QLabel(legal, this));
  // The dialog keeps the size its labels need, so longer translations widen it and the user cannot
  // resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

void AboutDialog::keyPressEvent(QKeyEvent*) { accept(); }

void AboutDialog::mousePressEvent(QMouseEvent*) { accept(); }

}  // namespace window
