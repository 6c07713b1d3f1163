// Stub: replaced by the renderer.
#include "engine/synth/Renderer.h"

namespace mluvix {
void InitRenderer(Engine&) {}
SampleSeq RenderUnitString(Engine&, std::u16string_view) { return SampleSeq{0}; }
void RenderUnit(Engine&, UnitToken&) {}
SampleSeq SmoothFadeOut(const SampleSeq& s) { return s; }
}  // namespace mluvix
