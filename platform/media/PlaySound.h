// Sounds: play_sound plays a WAV file in the background through the SDL2
// audio device when the program shows real windows and a device is there;
// it never blocks the caller. Every request is recorded, so that tests on
// the headless display (which plays nothing) can tell what was asked.
#ifndef PLATFORM_PLAY_SOUND_H
#define PLATFORM_PLAY_SOUND_H

#include <string>
#include <vector>

#include "Entry.h"
#include "SupportDefs.h"

typedef int32 sound_handle;

// A handle above 0 for a file that exists, B_ENTRY_NOT_FOUND otherwise.
// The flags (mix with other sounds, queue after them, play in the
// background) are accepted as asked: sounds always play in the background,
// mixed by the audio device.
sound_handle play_sound(const entry_ref* sound, bool mix, bool queue, bool background);
// Waits until that sound has ended (at once on the headless display).
status_t wait_for_sound(sound_handle handle);

namespace sound_private {
// The paths (as the program names them) of every sound asked for so far,
// in order.
std::vector<std::string> PlayedSounds();
void ClearPlayedSounds();
}  // namespace sound_private

#endif
