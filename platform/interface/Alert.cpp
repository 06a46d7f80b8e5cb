// Headless alerts answered by a script or, without one, by the first button.
#include "Alert.h"

#include <cstdio>
#include <memory>
#include <mutex>

namespace {

std::mutex sAnswererLock;
std::shared_ptr<BAlert::Answerer> sAnswerer;

}  // namespace

BAlert::BAlert(const char* title, const char* text, const char* button0,
	const char* button1, const char* button2, button_width, alert_type type)
	: fTitle(title != nullptr ? title : ""), fText(text != nullptr ? text : ""),
	  fButtonCount(0), fType(type)
{
	for (const char* label : {button0, button1, button2}) {
		if (label == nullptr)
			break;
		fButtons[fButtonCount++] = label;
	}
}

BAlert::~BAlert() = default;

int32 BAlert::Go()
{
	std::shared_ptr<Answerer> answerer;
	{
		std::lock_guard<std::mutex> lock(sAnswererLock);
		answerer = sAnswerer;
	}
	int32 answer = 0;
	if (answerer && *answerer) {
		answer = (*answerer)(*this);
	} else {
		fprintf(stderr, "%s%s%s\n", fTitle.c_str(), fTitle.empty() ? "" : ": ", fText.c_str());
	}
	if (answer < 0 || answer >= fButtonCount)
		answer = 0;
	delete this;
	return answer;
}

const char* BAlert::Title() const { return fTitle.c_str(); }
const char* BAlert::Text() const { return fText.c_str(); }

const char* BAlert::ButtonLabel(int32 index) const
{
	if (index < 0 || index >= fButtonCount)
		return nullptr;
	return fButtons[index].c_str();
}

int32 BAlert::CountButtons() const { return fButtonCount; }
alert_type BAlert::Type() const { return fType; }

void BAlert::SetAnswerer(Answerer answerer)
{
	std::lock_guard<std::mutex> lock(sAnswererLock);
	if (answerer)
		sAnswerer = std::make_shared<Answerer>(std::move(answerer));
	else
		sAnswerer.reset();
}
