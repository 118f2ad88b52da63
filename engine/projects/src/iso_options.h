#pragma once
// What the data disc and the ISO/UDF bridge share of the ISO 9660 side: the options' text
// fields, the fixed dates, the boot entry before and after the defaults, and the write tasks of
// a data track.
#include <algorithm>
#include <cstdint>
#include <string_view>

#include "core/wide_string.h"
#include "filesystems/iso/iso_builder.h"
#include "filesystems/iso/iso_info.h"
#include "jobs/task_list.h"
#include "jobs/write_task_params.h"
#include "jobs/write_tasks.h"
#include "vxdata.h"

namespace DrvLib {
class MMDevice;
}

namespace Projects {

class DataProject;

template <size_t N>
void SetField(vx_char (&field)[N], std::u16string_view text) {
  std::fill_n(field, N, u'\0');
  std::copy_n(text.begin(), std::min(text.size(), N - 1), field);
}

FileSys::ISOLib::FixedDates ToFixedDates(const TFileTimeExData& times);

// The layout options of a data track without a boot entry: the volume label, Joliet and Rock
// Ridge as the options say, the volume information and the fixed dates.
FileSys::ISOLib::ISOBuildOptions DataTrackOptions(const PravikProjectOptions& options,
                                                  const FileSys::ISOLib::ISOInfoEx& info,
                                                  const TFileTimeExData& times);

// The boot entry until the defaults are given (developer id and indicator left unchanged),
// and the defaults themselves: a boot entry that boots without emulation and the volume's
// preparer and publisher texts.
void InitialBootEntry(TBootInfoExData& boot);
void DefaultISOVolume(TBootInfoExData& boot, FileSys::ISOLib::ISOInfoEx& info);

// Above this a file needs ISO level 3, whose records may describe it in several extents.
inline constexpr uint64_t kLargestSingleExtentFile = 0x80000000;

// A data track written track-at-once from the project's burn items, with the post-burn tasks.
int32_t CreateDataTAOTasks(DataProject& project, const PravikProjectOptions& options,
                           DrvLib::MMDevice& device, TaskList& tasks, const WriteTaskParams& params,
                           PostBurnTaskList postBurn);
// A data track of `sectors` written session-at-once on a CD; VX_NOT_ALLOWED elsewhere.
int32_t CreateDataDAOTasks(DataProject& project, const PravikProjectOptions& options,
                           DrvLib::MMDevice& device, TaskList& tasks, const WriteTaskParams& params,
                           uint32_t sectors);

}  // namespace Projects
