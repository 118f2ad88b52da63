/*
 * Makes the project object that goes with a project type number and passes its ownership to the
 * caller.
 */
#include "projects/project_factory.h"

#include "projects/audio_project.h"
#include "projects/bluray_project.h"
#include "projects/cue_project.h"
#include "projects/dvd_video_project.h"
#include "projects/iso_project.h"
#include "projects/mixed_mode_project.h"
#include "projects/raw_project.h"
#include "projects/udf_project.h"
#include "projects/vcd_project.h"

namespace Projects {

// The given callbacks go to whichever project is made. A new project type needs a case here, or
// callers cannot create it by number.
std::unique_ptr<IProject> CreateProjectOfType(int32_t type, CallBacks& callbacks) {
  switch (type) {
    case VX_PROJECT_AUDIO:
      return std::make_unique<AudioProject>(callbacks);
    case VX_PROJECT_CUE:
      return std::make_unique<CUEProject>(callbacks);
    case VX_PROJECT_DATA:
      return std::make_unique<ISOProject>(callbacks);
    case VX_PROJECT_UDF_DVD:
      return std::make_unique<UDFProject>(callbacks);
    case VX_PROJECT_MIXED_MODE:
      return std::make_unique<MixedModeProject>(callbacks);
    case VX_PROJECT_ISO_UDF:
      return std::make_unique<ISOUDFProject>(callbacks);
    case VX_PROJECT_VIDEO_DVD:
      return std::make_unique<DVDVideoProject>(callbacks);
    case VX_PROJECT_BLURAY:
      return std::make_unique<BlurayProject>(callbacks);
    case VX_PROJECT_RAW:
      return std::make_unique<RAWProject>(callbacks);
    // Both video CD types share one creator; the flag is true for VX_PROJECT_SVCD only.
    case VX_PROJECT_VCD:
    case VX_PROJECT_SVCD:
      return CreateVCDProject(type == VX_PROJECT_SVCD, callbacks);
    default:
      // An unknown type gives a null pointer and no exception, so the caller must test the result.
      return nullptr;
  }
}

}  // namespace Projects
