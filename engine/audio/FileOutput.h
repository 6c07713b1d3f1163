// SPDX-License-Identifier: GPL-3.0-or-later
// The file output: "file:PATH" as the audio device. Every rendered word is written to the WAV
// file PATH as it is submitted, in the same bytes a device would be sent, without the device
// buffers' hand-offs: a book goes to a file at the pace of the disk, in flat memory. The file
// replaces PATH only when it is finished (complete and synced); a write error, a full disk or
// the WAV size limit stops speech and is reported as the device error, and PATH keeps its old
// contents.
#pragma once

#include <string>
#include <string_view>

namespace mluvix {

struct Engine;

inline constexpr std::string_view kFileOutputPrefix = "file:";

// Selecting a device: finishes the file output that is open (if any), then opens the one
// named (if it is one). Failures go to the device error text.
void SelectFileOutput(Engine& engine, const std::string& name);
// The submit step while the file output is selected.
void SubmitWordToFile(Engine& engine);
// Abandons an unfinished file output (the engine goes away).
void AbandonFileOutput(Engine& engine);

}  // namespace mluvix
