// A fixture for tests that meet the toolkit's alerts: a fresh virtual root, a
// running application and the toolkit's default settings, with the alerts
// answered by a script.
#ifndef VELLUMIX_DOC_TESTS_ALERT_FIXTURE_H
#define VELLUMIX_DOC_TESTS_ALERT_FIXTURE_H

#include "AlertScript.h"
#include "FreshRoot.h"
#include "PlatformTest.h"
#include "QVPreferences.h"

class AlertFixture : public PlatformTest {
protected:
	void SetUp() override
	{
		PlatformTest::SetUp();
		delete qv_preferences;
		qv_preferences = new QVPreferences();
	}

	void TearDown() override
	{
		PlatformTest::TearDown();
		delete qv_preferences;
		qv_preferences = nullptr;
	}

	FreshRoot fRoot;
	AlertScript fScript;
};

#endif
