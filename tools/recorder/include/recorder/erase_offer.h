#pragma once
// The erase offer of the tools that write a disc: a rewritable target that holds data is
// erased first when the user agrees, under the erase form (a quick erase, without eject). The
// question and the form are reached through small hooks, so that the offer is tested without
// anybody to answer.
#include <QString>
#include <functional>

class QWidget;

namespace framework {
class JobRunner;
class TextTable;
}  // namespace framework

namespace framework::sdk {
class TYarrowkinSDK;
}

namespace recorder {

class EraseForm;

struct EraseOfferWords {
  QString notEmpty = QStringLiteral("The rewritable disc you inserted is not empty.");
  QString eraseBefore = QStringLiteral("All data on the disc will be erased.");
  QString clickOk = QStringLiteral("Click OK, to erase the disc and continue recording.");
  QString erasing = QStringLiteral("Erasing disc, please wait...");

  void AddTo(framework::TextTable& texts);
  // The question: what is on the disc, what erasing does, and what OK does.
  QString Question() const;
};

enum class EraseOfferAnswer {
  Erased,    // the disc is empty now
  Declined,  // the user kept the disc as it is
  Failed,    // the erase failed; the error tells why
};

struct EraseOfferResult {
  EraseOfferAnswer answer = EraseOfferAnswer::Declined;
  QString error;  // the engine's reason when the erase failed
};

class EraseOffer {
 public:
  // True for OK. A warning box with OK and Cancel unless a test replaces it.
  using Question = std::function<bool(QWidget* parent, const QString& text)>;
  // Runs the erase form until it closes; its exec() unless a test replaces it.
  using FormRunner = std::function<void(EraseForm& form)>;

  // `words` stays the caller's: a language file applied after the offer is made reaches it.
  EraseOffer(framework::sdk::TYarrowkinSDK& sdk, framework::JobRunner& runner,
             const EraseOfferWords& words);
  EraseOffer(framework::sdk::TYarrowkinSDK&, framework::JobRunner&, EraseOfferWords&&) = delete;
  void SetQuestion(Question ask) { ask_ = std::move(ask); }
  void SetFormRunner(FormRunner run) { run_ = std::move(run); }

  // Asks, and erases the disc in the burn device when the user agrees.
  EraseOfferResult Run(QWidget* parent);

 private:
  framework::sdk::TYarrowkinSDK& sdk_;
  framework::JobRunner& runner_;
  const EraseOfferWords& words_;
  Question ask_;
  FormRunner run_;
};

}  // namespace recorder
