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
  ~QVApplication() override;

  void MessageReceived(BMessage* message) override;
};

#endif
