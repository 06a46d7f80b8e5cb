// Hooks for tests only: present a semaphore or thread of this process as
// belonging to another team, so that guards against touching another team's
// objects can be exercised.
#ifndef PLATFORM_KERNEL_TESTING_H
#define PLATFORM_KERNEL_TESTING_H

#include "OS.h"

status_t platform_testing_set_sem_team(sem_id sem, team_id team);
status_t platform_testing_set_thread_team(thread_id thread, team_id team);

#endif
