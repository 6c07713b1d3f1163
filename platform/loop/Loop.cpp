// Placeholder: written by the owner of this folder.
#include "platform/loop/Loop.h"
