// Placeholder: written by the owner of this folder.
#include "platform/dialog/Dialog.h"
