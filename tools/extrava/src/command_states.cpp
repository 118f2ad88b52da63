#include "command_states.h"

namespace extrava {

CommandStates CommandsFor(const ImageState& state) {
  CommandStates on;
  if (!state.open) return on;
  on.close = on.checksum = true;
  on.extractAll = on.selectAll = state.rows > 0;
  const bool selection = state.selected > 0;
  on.extract = on.properties = selection;
  // A track is read back by saving it; there is nothing to verify against.
  on.verify = selection && !state.audio;
  return on;
}

}  // namespace extrava
