// Placeholder: written by the owner of this verb.
#include <cstdio>

#include "tools/mluvix/Verbs.h"

namespace mluvix::tool {
int verbCut(const Args&) {
  std::fputs("not built yet\n", stderr);
  return 2;
}
}  // namespace mluvix::tool
