#pragma once
// Projects::ImageCreateTask: the disc in a drive read into an image file (2048-byte user data,
// or whole 2352-byte CD sectors with a cue sheet of the first session's tracks beside them),
// and the image compared with the disc afterwards where asked. A producer thread reads the
// disc into an 8 MiB ring; the job thread writes the ring into the file.
//
// An image holds what the disc holds or the job fails: a sector that does not read ends the
// copy with VX_UNRECOVERED_READ_ERROR, unless error correction and blanking of bad sectors
// are both on, when it is written as zeros, counted (the device-buffer value of the progress)
// and listed in the error list. Every write of the image is checked. A copy that fails or is
// aborted removes the image and cue sheet that it created, and no file that stood there before.
#include <cstdint>
#include <memory>

#include "jobs/task.h"
#include "vxdata.h"

class CallBacks;

namespace Projects {

// The record is copied; `mode` holds VX_IMAGE_CREATE_COPY and VX_IMAGE_CREATE_VERIFY.
std::unique_ptr<ITask> CreateImageCreateTask(const TImageCreateData& record, CallBacks& callbacks,
                                             uint8_t mode);

}  // namespace Projects
