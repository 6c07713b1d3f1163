// Placeholder: written by the owner of this folder.
#include "engine/startup/Startup.h"
