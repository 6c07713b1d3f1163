// Placeholder: the exported class factory of libmluvix.so.
#include "engine/api/AppInterface.h"
