#pragma once
// The disc's description on screen: its tree in a model, with the tools' own pictures, and
// the disc information form that shows the tree and the type, status and space rows of the
// disc in the burn device.
#include <QDialog>
#include <QIcon>

#include "recorder/disc_description.h"

class QStandardItemModel;
class QTreeView;

namespace recorder {

QIcon DiscIcon(DiscPicture picture);

// Replaces the model's rows by the disc's tree (none without a disc).
void FillDiscTree(QStandardItemModel& model, const DiscDescription& description);
// Replaces the model's rows by the description's caption and value rows.
void FillDiscRows(QStandardItemModel& model, const DiscDescription& description);

class DiscInfoForm : public QDialog {
  Q_OBJECT

 public:
  DiscInfoForm(const DiscDescription& description, const QString& closeText,
               QWidget* parent = nullptr);
  QStandardItemModel& Tree() const { return *tree_; }
  QStandardItemModel& Rows() const { return *rows_; }

 private:
  QStandardItemModel* tree_;
  QStandardItemModel* rows_;
};

}  // namespace recorder
