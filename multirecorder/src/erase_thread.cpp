#include "multirecorder/erase_thread.h"

namespace multirecorder {

EraseMethod EraseMethodFor(Medium medium) {
  switch (medium) {
    case Medium::BdRe:
    case Medium::DvdPlusRw:
      return EraseMethod::FormatAndZero;
    case Medium::DvdRam:
      return EraseMethod::Zero;
    default:
      return EraseMethod::Blank;
  }
}

}  // namespace multirecorder
