// Hooks for tests only: present a semaphore or thread of this process as
// belonging to another team, so that guards against touching another team's
// objects can be exercised; take the sleeps of snooze().
#ifndef PLATFORM_KERNEL_TESTING_H
#define PLATFORM_KERNEL_TESTING_H

#include "OS.h"

status_t platform_testing_set_sem_team(sem_id sem, team_id team);
status_t platform_testing_set_thread_team(thread_id thread, team_id team);

// Scripted sleeping: while a hook is set, snooze() asks it first, and a
// hook that answers true has taken the sleep, so snooze returns at once.
// Lets a test drive a polling loop step by step without real waits.
typedef bool (*platform_snooze_hook)(bigtime_t microseconds);
void platform_testing_set_snooze_hook(platform_snooze_hook hook);

#endif
