/*
 * Swaps the rows of a root listing for a single row of the root when each is wanted and its name
 * is free in the folder; otherwise the rows go back unchanged.
 */
#include "extract_plan.h"

#include <QFileInfo>
#include <algorithm>

#include "discbrowser/disc_tree.h"

namespace extrava {

using discbrowser::ExtractRow;

std::vector<ExtractRow> PlanRows(const QString& folder, const QString& listedFolder,
                                 std::vector<ExtractRow> rows, bool extractAll) {
  if (listedFolder != discbrowser::kRootPath) return rows;
  const bool whole = std::all_of(rows.begin(), rows.end(), [&](const ExtractRow& row) {
    if (row.track > 0 || row.discPath.isEmpty()) return false;
    if (row.parent) return true;
    const QFileInfo target(folder + QLatin1Char('/') + discbrowser::ImportedName(row.name));
    // exists() is false for a link whose target is gone, so the link itself is tested too.
    return (extractAll || row.selected) && !target.exists() && !target.isSymLink();
  });
  // all_of also holds for an empty list, hence the second test.
  if (!whole || rows.empty()) return rows;
  ExtractRow root;
  root.name = QStringLiteral("/");  // the root as the host shows a path
  root.discPath = discbrowser::kRootPath;
  root.folder = true;
  root.selected = true;
  return {root};
}

}  // namespace extrava
