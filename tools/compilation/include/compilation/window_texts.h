#pragma once
// The texts of the compilation frame's own windows (adding, properties, add-files browser,
// preparation), gathered for a tool's English language-file template: the tool adds these
// tables to its own and the frame's (CompilationFrame::Texts). The windows are made and never
// shown.
#include <memory>
#include <vector>

#include "compilation/compilation_frame.h"
#include "framework/language.h"

namespace compilation {

class WindowTexts {
 public:
  WindowTexts(framework::ToolContext& context, Kind kind);
  ~WindowTexts();
  std::vector<const framework::TextTable*> Tables() const;

 private:
  struct Windows;
  std::unique_ptr<Windows> windows_;
};

}  // namespace compilation
