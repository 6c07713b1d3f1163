// SPDX-License-Identifier: GPL-3.0-or-later
// One pipeline pass is a short table of named stages run in order (submit, synthesise, cut),
// so that a tool or a test can watch a stage through Engine::stageObserver.
#pragma once

#include <array>
#include <string_view>

namespace mluvix {

struct Engine;

struct PipelineStage {
  std::string_view name;
  void (*run)(Engine&);
};

// EngineTick: submit, synthesise, CutNextWord. SpeakEvent: submit, synthesise, CutFirstWord.
extern const std::array<PipelineStage, 3> kTickStages;
extern const std::array<PipelineStage, 3> kSpeakEventStages;

// Runs the stages in order; an error inside a stage ends that stage only.
void RunPass(Engine& engine, const std::array<PipelineStage, 3>& stages);
void EngineTick(Engine& engine);
void SpeakEvent(Engine& engine);

void CutNextWord(Engine& engine);   // the full rule (tick)
void CutFirstWord(Engine& engine);  // the simple rule (inside Say)

}  // namespace mluvix
