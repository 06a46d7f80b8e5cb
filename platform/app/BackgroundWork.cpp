// Counts a worker's run as the program's work in flight.
#include "BackgroundWork.h"

#include "AppKitPrivate.h"

BackgroundWork::BackgroundWork() { app_private::AddWork(1); }

BackgroundWork::~BackgroundWork() { app_private::AddWork(-1); }
