// The registration of the tool set, read from every window's thread.
#include "QVToolServices.h"

#include <atomic>

namespace {

std::atomic<QVToolServices*> sCurrent{nullptr};

}	// namespace


QVToolServices*
QVToolServices::Current()
{
	return sCurrent.load();
}


void
QVToolServices::SetCurrent(QVToolServices* services)
{
	sCurrent.store(services);
}


void
QVToolServices::Release(QVToolServices* services)
{
	QVToolServices* expected = services;
	sCurrent.compare_exchange_strong(expected, nullptr);
}
