// Template part of TestSupport.h.
#include <chrono>
#include <thread>

// Polls on the calling thread, sleeping a millisecond between tries; the condition is tested
// before the deadline, so it runs at least once.
template <typename Condition>
bool WaitUntil(Condition condition, int timeoutMs)
{
	auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
	while (!condition()) {
		if (std::chrono::steady_clock::now() > deadline)
			return false;
		std::this_thread::yield();
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	}
	return true;
}
