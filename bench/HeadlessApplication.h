// A headless application that runs on a thread of its own for the benchmarks
// of windows, started at first use and ended by StopHeadlessApplication
// before the process's statics go: ending the process with the application
// still running aborts it in the destructors of those statics.
#ifndef BENCH_HEADLESS_APPLICATION_H
#define BENCH_HEADLESS_APPLICATION_H

#include <chrono>
#include <thread>

#include "Application.h"
#include "Display.h"
#include "Window.h"

namespace bench_app {

inline BApplication*& Instance()
{
	static BApplication* app = nullptr;
	return app;
}

inline std::thread*& Thread()
{
	static std::thread* thread = nullptr;
	return thread;
}

}  // namespace bench_app

// The application with this signature, started on the first call.
inline BApplication* HeadlessApplication(const char* signature)
{
	if (bench_app::Instance() == nullptr) {
		Display::UseHeadless();
		BApplication* app = new BApplication(signature);
		bench_app::Instance() = app;
		bench_app::Thread() = new std::thread([app] { app->Run(); });
	}
	return bench_app::Instance();
}

// Quits the application's windows, then the application, and joins its
// thread.
inline void StopHeadlessApplication()
{
	BApplication*& app = bench_app::Instance();
	if (app == nullptr)
		return;
	for (int tries = 0; tries < 500 && app->CountWindows() > 0; tries++) {
		BWindow* window = app->WindowAt(0);
		if (window != nullptr && window->Lock())
			window->Quit();
		std::this_thread::sleep_for(std::chrono::milliseconds(10));
	}
	app->Quit();
	bench_app::Thread()->join();
	delete bench_app::Thread();
	bench_app::Thread() = nullptr;
	delete app;
	app = nullptr;
}

#endif
