// Placeholder: written by the owner of this folder.
#include "engine/queue/LipsVoice.h"
