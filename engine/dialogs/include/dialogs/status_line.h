#pragma once
// The status line of the burn and the erase dialog: two lines of text, a message on the second
// unless it brings its own line break (StatusLineText).
#include <QLabel>
#include <QString>

namespace dialogs {

class StatusLine : public QLabel {
  Q_OBJECT

 public:
  explicit StatusLine(QWidget* parent = nullptr);

  // Shows `message` by the status line's rule.
  void SetMessage(const QString& message);
  // The message as the status line holds it: "\r\n" between its lines.
  const QString& Message() const { return message_; }

 private:
  QString message_;
};

}  // namespace dialogs
