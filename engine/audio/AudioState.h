// Engine-wide values of the audio output.
#pragma once

namespace mluvix {

struct AudioState {};

}  // namespace mluvix
