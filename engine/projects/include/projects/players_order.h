#pragma once
// The order in which players read a BDMV or AVCHD disc: the root's BDMV or BDAV folder first,
// then the files of \BDMV, the clip information and stream files interleaved by name,
// everything else, and last the backup copies below \BDMV\BACKUP. The Blu-ray project lays
// every UDF 2.50 disc out so, and the UDF project an AVCHD disc.
#include <memory>

#include "core/fs_object.h"

namespace Projects {

// The Blu-ray order of two files: true when `a` goes before `b`. Folders are told by their path
// components (case ignored, as the tree names them), names and backup paths compare by code unit.
bool BlurayFileBefore(const FileSys::File& a, const FileSys::File& b);

// A copy of the tree whose root holds its BDMV or BDAV folder first and its other entries after
// it by name, case ignored.
std::unique_ptr<FileSys::Directory> PlayersTree(const FileSys::Directory& root);

}  // namespace Projects
