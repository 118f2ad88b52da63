#pragma once
// The frame's questions in a run that nobody watches (a tool's "-X"): every warning goes to
// the tool's sink (standard error, and the run fails); a name clash while adding keeps the new
// entry, anything else is answered No, and no file or name is chosen.
#include <functional>

#include "compilation/compilation_frame.h"

namespace compilation {

class UnattendedPrompts : public Prompts {
 public:
  explicit UnattendedPrompts(std::function<void(const QString&)> warn) : warn_(std::move(warn)) {}

  void Warn(QWidget*, const QString& text) override {
    warned_ = true;
    warn_(text);
  }
  Answer Ask(QWidget*, const QString&, bool forAll) override {
    return forAll ? Answer::YesToAll : Answer::No;
  }
  bool Confirm(QWidget*, const QString&) override { return false; }
  std::optional<QString> AskName(QWidget*, const QString&, const QString&,
                                 const QString&) override {
    return std::nullopt;
  }
  QString OpenFile(QWidget*, const QString&, const QString&) override { return {}; }
  QString SaveFile(QWidget*, const QString&, const QString&) override { return {}; }

  // Whether a warning came: what was asked for was not all done.
  bool Warned() const { return warned_; }

 private:
  std::function<void(const QString&)> warn_;
  bool warned_ = false;
};

}  // namespace compilation
