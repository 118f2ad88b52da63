#pragma once
// The twenty entries of the launcher: what each starts, with which argument, where it stands
// and what it is called. The menu and the three views are all made from this one table, in
// its order.
#include <span>

namespace launcher {

enum class Category { Data, Multimedia, IsoImages, DiscTools };
inline constexpr int kCategories = 4;
inline constexpr int kEntriesPerCategory = 5;

// A text of the language file: section, key and the English text.
struct TextKey {
  const char* section;
  const char* key;
  const char* english;
};

struct ToolEntry {
  // The caption; an entry without a section keeps its English caption in every language.
  TextKey caption;
  // Where the room is short (the icons and buttons views) the entry may read shorter.
  const char* shortCaption;
  // The one-line description under the caption of the categories view.
  TextKey description;
  // The icons view's hint, when its English text differs from the description's.
  const char* hintEnglish;
  const char* program;   // the program file beside the launcher
  const char* argument;  // nullptr: none
  Category category;
  const char* icon;  // the picture's name in every icon set
  bool console;      // a console program: it opens in a terminal
};

std::span<const ToolEntry> Tools();

// A category's caption.
TextKey CategoryText(Category category);
// The picture of a category's button.
const char* CategoryIcon(Category category);

}  // namespace launcher
