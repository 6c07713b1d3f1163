// SPDX-License-Identifier: GPL-3.0-or-later
// The synthesis step of the pipeline: QueueWord becomes PendingSamples.
#pragma once

namespace mluvix {

struct Engine;

void RenderWord(Engine& engine);

}  // namespace mluvix
