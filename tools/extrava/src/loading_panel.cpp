/*
 * Wraps one label in a dialog, keeping the text only there.
 */
#include "loading_panel.h"

#include <QLabel>
#include <QVBoxLayout>

namespace extrava {

// The label starts without a parent; addWidget makes the dialog its owner, which deletes it.
LoadingPanel::LoadingPanel(const QString& text, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), text_(new QLabel(text)) {
  setObjectName(QStringLiteral("LoadingPanel"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(text_);
  setWindowModality(Qt::WindowModal);
}

QString LoadingPanel::Text() const { return text_->text(); }

}  // namespace extrava
