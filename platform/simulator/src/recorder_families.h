#pragma once
// The one recorder of each family; RecorderFor picks among them.
#include "recorder.h"

namespace platform::simulator {

Recorder& CdRecorderInstance();
Recorder& SequentialRecorderInstance();  // DVD-R, DVD-RW sequential, DVD+R, BD-R
Recorder& RandomRecorderInstance();      // DVD+RW, DVD-RAM, BD-RE, DVD-RW restricted overwrite
Recorder& ReadOnlyRecorderInstance();

}  // namespace platform::simulator
