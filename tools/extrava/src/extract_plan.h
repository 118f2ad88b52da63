#pragma once
// How the rows of one extraction become engine jobs. Every entry of the image's root, none of
// whose names is taken in the folder, is one import of the root itself: the engine then makes
// one pass over the image instead of one job for each entry. Anything else stays a job a row,
// so that a taken name is still asked about before anything is written.
#include <QString>
#include <vector>

#include "discbrowser/extraction.h"

namespace extrava {

std::vector<discbrowser::ExtractRow> PlanRows(const QString& folder, const QString& listedFolder,
                                              std::vector<discbrowser::ExtractRow> rows,
                                              bool extractAll);

}  // namespace extrava
