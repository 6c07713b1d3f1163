// Placeholder: written by the owner of this folder.
#include "platform/waveout/WaveOut.h"
