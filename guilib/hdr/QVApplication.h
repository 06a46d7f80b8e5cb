// QVApplication: the platform application of every toolkit program. It
// owns the toolkit's settings (qv_preferences) and catalog (qv_locale), and
// when the configuration program announces new settings ('fAPL') it reads
// them again and lays out every window anew.
#ifndef QVAPPLICATION_H
#define QVAPPLICATION_H

#include "Application.h"

class QVApplication : public BApplication {
public:
  QVApplication(const char* signature, const char* catalog);
  // With the program's launch flags: a single-launch program that finds
  // itself running already hands its start over (InitCheck answers
  // B_ALREADY_RUNNING) and should simply end.
  QVApplication(const char* signature, const char* catalog, uint32 launchFlags, status_t* error);
  ~QVApplication() override;

  void MessageReceived(BMessage* message) override;

  // Quits every window still open, without asking, and waits (up to about a
  // second) until none is left, so that none outlives what it shows.
  void QuitEveryWindow();
};

#endif
