/*
 * Answers the toolkit's pointer reads from a list of steps. The steps and the read count are
 * shared by the whole file under one lock, since the hook is a plain function without an object.
 */
#include "MouseScript.h"

#include <algorithm>
#include <mutex>

#include "DrawingTarget.h"

namespace {

std::mutex sLock;
std::vector<MouseScript::Step> sSteps;
int32 sReads = 0;

bool answer(const BView*, BPoint* where, uint32* buttons) {
  std::lock_guard<std::mutex> guard(sLock);
  if (sSteps.empty()) return false;
  // With three steps, reads 0 to 2 take their own step and read 5 takes step 2.
  const size_t index = std::min<size_t>(size_t(sReads), sSteps.size() - 1);
  *where = sSteps[index].where;
  *buttons = sSteps[index].buttons;
  sReads++;
  return true;
}

}  // namespace

MouseScript::MouseScript(std::vector<Step> steps) {
  {
    std::lock_guard<std::mutex> guard(sLock);
    sSteps = std::move(steps);
    sReads = 0;
  }
  interface_private::SetMouseScript(&answer);
}

MouseScript::~MouseScript() {
  interface_private::SetMouseScript(nullptr);
  std::lock_guard<std::mutex> guard(sLock);
  sSteps.clear();
}

int32 MouseScript::Reads() const {
  std::lock_guard<std::mutex> guard(sLock);
  return sReads;
}
