// Placeholder: written by the owner of this folder.
#include "platform/text/Text.h"
