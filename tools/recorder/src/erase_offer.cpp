#include "recorder/erase_offer.h"

#include <QMessageBox>

#include "framework/language.h"
#include "framework/tool_context.h"
#include "recorder/erase_form.h"

namespace recorder {

void EraseOfferWords::AddTo(framework::TextTable& texts) {
  const auto word = [&texts](const char* section, const char* key, QString& field) {
    texts.Add(QString::fromLatin1(section), QString::fromLatin1(key), field,
              [&field](const QString& value) { field = value; });
  };
  word("Messages", "RWErase", notEmpty);
  word("v4.1", "EraseBefore", eraseBefore);
  word("v4.1", "ClickOK", clickOk);
  word("Strings", "Erase", erasing);
}

QString EraseOfferWords::Question() const {
  return notEmpty + QLatin1Char('\n') + eraseBefore + QStringLiteral("\n\n") + clickOk;
}

EraseOffer::EraseOffer(framework::sdk::TYarrowkinSDK& sdk, framework::JobRunner& runner,
                       const EraseOfferWords& words)
    : sdk_(sdk), runner_(runner), words_(words) {
  ask_ = [](QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::Warning, QString::fromLatin1(framework::kSuiteName), text,
                    QMessageBox::Ok | QMessageBox::Cancel, parent);
    box.setDefaultButton(QMessageBox::Ok);
    return box.exec() == QMessageBox::Ok;
  };
  run_ = [](EraseForm& form) { form.exec(); };
}

EraseOfferResult EraseOffer::Run(QWidget* parent) {
  if (!ask_(parent, words_.Question())) return {EraseOfferAnswer::Declined, {}};
  EraseForm form(sdk_, runner_, true, words_.erasing, parent);
  run_(form);
  // Linux does not mount a disc on access: no volume of the erased file system is left for
  // the system to forget, and the target is read afresh through the engine.
  if (!form.Error().isEmpty()) return {EraseOfferAnswer::Failed, form.Error()};
  return {EraseOfferAnswer::Erased, {}};
}

}  // namespace recorder
