#pragma once
// Registers the audio manager's types under their content names (idempotent).

namespace Tandrix::Managers {
void RegisterAudioManagerTypes();
}
