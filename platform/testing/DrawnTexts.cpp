// Records the texts the views draw through the platform's watcher of drawn
// texts, with the title of the window and the name of the view.
#include "DrawnTexts.h"

#include <sstream>

#include "DrawnText.h"
#include "View.h"
#include "Window.h"

namespace {

std::string Describe(const DrawnTexts::Text& t) {
  std::ostringstream out;
  out << "\"" << t.text << "\" in view \"" << t.view << "\": text " << t.box.left << ","
      << t.box.top << " to " << t.box.right << "," << t.box.bottom << ", view shows "
      << t.visible.left << "," << t.visible.top << " to " << t.visible.right << ","
      << t.visible.bottom;
  return out.str();
}

void ForEachView(BView* view, void (*call)(BView*)) {
  call(view);
  for (BView* child = view->ChildAt(0); child != nullptr; child = child->NextSibling())
    ForEachView(child, call);
}

}  // namespace

// The visible part is inclusive of its last pixel; the text's right edge is
// where the pen ends, which may touch the pixel after it. A pixel of
// rounding is allowed on each side.
bool DrawnTexts::Text::Whole() const {
  return box.left >= visible.left - 1 && box.right <= visible.right + 2 &&
         box.top >= visible.top - 1 && box.bottom <= visible.bottom + 2;
}

DrawnTexts::DrawnTexts() {
  interface_private::WatchDrawnText([this](const interface_private::DrawnText& drawn) {
    BWindow* window = drawn.view->Window();
    if (window == nullptr) return;  // into a bitmap: where it shows is not known here
    Text text{window->Title() != nullptr ? window->Title() : "",
              drawn.view->Name() != nullptr ? drawn.view->Name() : "", drawn.text, drawn.box,
              drawn.visible};
    std::lock_guard<std::mutex> guard(fLock);
    fTexts.push_back(std::move(text));
  });
}

DrawnTexts::~DrawnTexts() { interface_private::WatchDrawnText(nullptr); }

bool DrawnTexts::Redraw(BWindow* window) {
  if (window == nullptr || !window->Lock()) return false;
  for (int32 i = 0; BView* view = window->ChildAt(i); i++)
    ForEachView(view, [](BView* v) { v->Invalidate(); });
  window->UpdateIfNeeded();
  window->Unlock();
  return true;
}

std::vector<DrawnTexts::Text> DrawnTexts::In(const std::string& window) const {
  std::lock_guard<std::mutex> guard(fLock);
  std::vector<Text> found;
  for (const Text& t : fTexts)
    if (t.window == window) found.push_back(t);
  return found;
}

::testing::AssertionResult DrawnTexts::ShownWhole(const std::string& window,
                                                  const std::string& text) const {
  std::vector<Text> drawn = In(window);
  std::ostringstream seen;
  for (const Text& t : drawn) {
    if (t.text == text && t.Whole()) return ::testing::AssertionSuccess();
    seen << "\n  " << Describe(t) << (t.Whole() ? "" : "  (cut)");
  }
  return ::testing::AssertionFailure() << "\"" << window << "\" did not show \"" << text
                                       << "\" whole; it drew:" << seen.str();
}

::testing::AssertionResult DrawnTexts::AllWhole(const std::string& window) const {
  std::vector<Text> drawn = In(window);
  std::ostringstream cut;
  for (const Text& t : drawn)
    if (!t.Whole()) cut << "\n  " << Describe(t);
  if (drawn.empty()) return ::testing::AssertionFailure() << "\"" << window << "\" drew no text";
  if (cut.str().empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "\"" << window << "\" cut:" << cut.str();
}

void DrawnTexts::Clear() {
  std::lock_guard<std::mutex> guard(fLock);
  fTexts.clear();
}
