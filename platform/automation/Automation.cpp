// Placeholder: written by the owner of this folder.
#include "platform/automation/Automation.h"
