// The disc-title dialog: looks the audio disc in a drive up in the online disc database and
// lets the user take one of the matches, whose tags the engine then keeps under a handle.
//
// Object names, for tests and screenshots: the window "tagsFromNetwork"; "matches" (the list,
// four columns), "statusLabel", "status", "take", "exit".
#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <deque>
#include <memory>
#include <mutex>

#include "dialogs/dialogs.h"
#include "dialogs/engine_link.h"
#include "dialogs/gui_thread.h"
#include "dialogs/tags_lookup.h"
#include "dialogs/tags_state.h"
#include "dialogs/window_frame.h"

namespace dialogs {
namespace {

struct Column {
  int32_t text;
  int width;
};
// The lookup's reports cross to the window, and are posted there, under this lock of ours,
// which the post's own work takes first on the window's thread: Qt's queue orders the hand-over
// too, but a thread sanitizer over a Qt built without it cannot see that.
std::mutex handOver;

constexpr Column kColumns[] = {
    {kTagsCategory, 80}, {kTagsArtist, 120}, {kTagsTitleColumn, 200}, {kTagsDiscId, 60}};

class TagsDialog final : public QDialog {
 public:
  TagsDialog(const VxDialogsTable& table, int32_t deviceIndex) : link_(table) {
    setObjectName("tagsFromNetwork");
    setWindowTitle(link_.Text(kTagsTitle));
    Build();
    Show();
    FinishWindow(this);
    // Every report is handled on this thread; one that comes once the dialog is closing is
    // dropped there, and none comes once the worker has been joined.
    worker_ = std::make_unique<LookupWorker>(table, deviceIndex, [this](const LookupReport& r) {
      std::lock_guard lock(handOver);
      reports_.push_back(r);
      QMetaObject::invokeMethod(
          this,
          [this] {
            { std::lock_guard taken(handOver); }
            HearReports();
          },
          Qt::QueuedConnection);
    });
  }
  ~TagsDialog() override { worker_.reset(); }

  std::optional<int32_t> Handle() const { return state_.handle(); }

  // Esc, the window's close box and Exit all end here.
  void reject() override { Finish(); }

 private:
  void Build() {
    list_ = new QTreeWidget(this);
    list_->setObjectName("matches");
    list_->setRootIsDecorated(false);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    QStringList headers;
    for (const Column& column : kColumns) headers << link_.Text(column.text);
    list_->setHeaderLabels(headers);
    // The widths are dialog units: a quarter of the font's average character width each.
    const int unit = list_->fontMetrics().averageCharWidth();
    int width = 0;
    for (int i = 0; i < list_->columnCount(); ++i) {
      list_->setColumnWidth(i, kColumns[i].width * unit / 4);
      width += kColumns[i].width * unit / 4;
    }
    list_->setMinimumWidth(width + 2 * list_->frameWidth() +
                           list_->style()->pixelMetric(QStyle::PM_ScrollBarExtent));

    auto* label = new QLabel(link_.Text(kTagsStatusLabel), this);
    label->setObjectName("statusLabel");
    status_ = new QLabel(this);
    status_->setObjectName("status");
    // Its texts carry the server's own words: shown as they are, never as markup.
    status_->setTextFormat(Qt::PlainText);
    status_->setWordWrap(true);
    status_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    take_ = new QPushButton(QStringLiteral("OK"), this);
    take_->setObjectName("take");
    take_->setDefault(true);
    auto* exit = new QPushButton(link_.Text(kTagsExit), this);
    exit->setObjectName("exit");
    connect(take_, &QPushButton::clicked, this, [this] { TakeEntry(); });
    connect(exit, &QPushButton::clicked, this, [this] { Finish(); });

    auto* statusRow = new QHBoxLayout;
    statusRow->addWidget(label, 0, Qt::AlignTop);
    statusRow->addWidget(status_, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(take_);
    buttons->addWidget(exit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_, 1);
    layout->addLayout(statusRow);
    layout->addLayout(buttons);
  }

  void Show() {
    const TagsState::Status& status = state_.status();
    status_->setText(link_.Format(status.id, status.argument));
    take_->setEnabled(state_.canTake());
  }

  void HearReports() {
    std::deque<LookupReport> reports;
    {
      std::lock_guard lock(handOver);
      reports.swap(reports_);
    }
    for (const LookupReport& report : reports) Hear(report);
  }

  void Hear(const LookupReport& report) {
    if (closing_) return;
    const bool log = state_.Follow(report);
    if (report.kind == LookupReport::Kind::Listed) List(report.rows);
    Show();
    if (log) link_.Log(TagsState::kLogName, status_->text());
    if (state_.done()) Finish();
  }

  void List(const std::vector<LookupRow>& rows) {
    for (const LookupRow& row : rows) {
      new QTreeWidgetItem(list_, {row.category, row.artist, row.title, row.discId});
    }
    // The first match is the chosen one until the user picks another.
    if (QTreeWidgetItem* first = list_->topLevelItem(0)) list_->setCurrentItem(first);
  }

  int32_t Chosen() const {
    const QList<QTreeWidgetItem*> selected = list_->selectedItems();
    return selected.isEmpty() ? -1 : list_->indexOfTopLevelItem(selected.first());
  }

  void TakeEntry() {
    if (closing_) return;
    const int32_t chosen = Chosen();
    if (state_.Take(chosen)) worker_->Read(chosen);
    Show();
  }

  // The one way out: ends the step in progress (its socket is shut), joins the worker and only
  // then closes, with the answer stored by then.
  void Finish() {
    if (closing_) return;
    closing_ = true;
    worker_->Stop();
    // A read that ended while the dialog was closing still gave an answer, which the caller
    // gets rather than an answer nobody holds.
    if (const std::optional<int32_t> handle = worker_->Handle(); handle && !state_.done()) {
      state_.Follow(LookupReport::Answer(*handle));
    }
    QDialog::done(state_.code());
  }

  EngineLink link_;
  TagsState state_;
  bool closing_ = false;
  QTreeWidget* list_ = nullptr;
  QLabel* status_ = nullptr;
  QPushButton* take_ = nullptr;
  std::deque<LookupReport> reports_;  // guarded by handOver
  std::unique_ptr<LookupWorker> worker_;
};

}  // namespace

int32_t RunTagsFromNetworkDialog(const VxDialogsTable& table, const VxDialogRequest& request) {
  // Written on the GUI thread when the dialog ends, read here once the call has returned.
  auto handle = std::make_shared<int32_t>(-1);
  const int32_t code = RunModal([&table, &request, handle](const Done& done) {
    auto* dialog = new TagsDialog(table, request.deviceIndex);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, handle, done](int result) {
      *handle = dialog->Handle().value_or(-1);
      done(result);
    });
    OpenModal(dialog);
  });
  if (code == VX_OK && request.handle) *request.handle = *handle;
  return code;
}

}  // namespace dialogs
