// Placeholder: written by the owner of this folder.
#include "platform/profile/Profile.h"
