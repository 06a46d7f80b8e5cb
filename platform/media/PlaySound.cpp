// Background sounds over SDL2 audio, one thread per sound; the threads are
// joined when the program ends.
#include "PlaySound.h"

#include <SDL.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <map>
#include <mutex>
#include <thread>

#include "Display.h"
#include "Path.h"
#include "PathMapping.h"

namespace {

// Records each accepted request and, when there is a display that is not headless, plays it on a
// thread of its own. play_sound enters the handle in sDone before the thread starts; the thread
// plays the file, sets the entry to true and signals sEnded, which wakes wait_for_sound. Otherwise
// the entry starts as true and no thread is made.
std::mutex sLock;  // guards everything below
std::vector<std::string> sPlayed;
std::map<sound_handle, std::thread> sThreads;
std::map<sound_handle, bool> sDone;
std::condition_variable sEnded;
sound_handle sNext = 0;
bool sJoinRegistered = false;

void JoinAll()
{
  std::map<sound_handle, std::thread> threads;
  {
    std::lock_guard<std::mutex> hold(sLock);
    // Takes the threads out and joins them without sLock: a finishing thread needs that lock to
    // mark itself done, so joining under it would hang.
    threads.swap(sThreads);
  }
  for (auto& entry : threads)
    if (entry.second.joinable())
      entry.second.join();
}

// Plays the file to its end; nothing when there is no audio device.
void Play(std::string path)
{
  // Held for the whole playback, so sound threads take their turns here.
  static std::mutex sdlLock;
  std::lock_guard<std::mutex> hold(sdlLock);
  if (SDL_WasInit(SDL_INIT_AUDIO) == 0 && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
    return;
  SDL_AudioSpec spec;
  Uint8* samples = nullptr;
  Uint32 length = 0;
  if (SDL_LoadWAV(path.c_str(), &spec, &samples, &length) == nullptr)
    return;
  SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &spec, nullptr, 0);
  if (device != 0) {
    SDL_QueueAudio(device, samples, length);
    // SDL opens a device paused; without this the queue would not drain and the loop would run all
    // its 3000 rounds of 20 ms.
    SDL_PauseAudioDevice(device, 0);
    // At most a minute of sound, whatever the file claims.
    Uint32 waited = 0;
    while (SDL_GetQueuedAudioSize(device) > 0 && waited < 60000) {
      SDL_Delay(20);
      waited += 20;
    }
    SDL_CloseAudioDevice(device);
  }
  SDL_FreeWAV(samples);
}

}  // namespace

sound_handle play_sound(const entry_ref* sound, bool, bool, bool)
{
  BPath path;
  if (sound == nullptr || path.SetTo(sound) != B_OK)
    return B_ENTRY_NOT_FOUND;
  BEntry entry(sound);
  if (!entry.Exists())
    return B_ENTRY_NOT_FOUND;
  Display* display = Display::Existing();
  bool audible = display != nullptr && !display->IsHeadless();
  std::string shown = path.Path();
  std::string real = PathMapping::ToReal(shown);
  std::lock_guard<std::mutex> hold(sLock);
  sPlayed.push_back(shown);
  sound_handle handle = ++sNext;
  sDone[handle] = !audible;
  if (audible) {
    if (!sJoinRegistered) {
      sJoinRegistered = true;
      // Destroying a std::thread that is still joinable ends the program abnormally, so the
      // threads must be joined before sThreads is destroyed at exit. One registration covers them
      // all.
      std::atexit(JoinAll);
    }
    // The thread outlives this call, so it captures the handle and path by value.
    sThreads[handle] = std::thread([handle, real] {
      Play(real);
      std::lock_guard<std::mutex> done(sLock);
      sDone[handle] = true;
      sEnded.notify_all();
    });
  }
  return handle;
}

status_t wait_for_sound(sound_handle handle)
{
  std::unique_lock<std::mutex> hold(sLock);
  if (sDone.find(handle) == sDone.end())
    return B_BAD_VALUE;
  // Entries of sDone are not removed, so waiting again for an ended sound returns at once.
  sEnded.wait(hold, [&] { return sDone[handle]; });
  return B_OK;
}

namespace sound_private {
std::vector<std::string> PlayedSounds()
{
  std::lock_guard<std::mutex> hold(sLock);
  return sPlayed;
}

void ClearPlayedSounds()
{
  std::lock_guard<std::mutex> hold(sLock);
  sPlayed.clear();
}
}  // namespace sound_private
