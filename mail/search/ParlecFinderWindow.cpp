/*
 * Builds a small dialog in the constructor, which also runs and shows it, so creating the object
 * is enough to open it. The text field and the button are given the same 'dbre' message with this
 * window as target, and both therefore end in MessageReceived. That handler posts a quit to its
 * own window, then packs the text and the two options into one request for the messenger. Messages
 * with another code go to the base class.
 */
#include "ParlecFinderWindow.h"

#include "ParlecWrappers.h"
#include "AppDefs.h"
#include "QVContainer.h"
#include "QVLocale.h"

// A null window leaves the messenger empty. IsValid then fails in MessageReceived, and the dialog
// closes without sending a request.
ParlecFinderWindow::ParlecFinderWindow(BWindow* window)
    : QVWindow(QVRect<int32>(100, 100, 350, 300), qv_locale_string(280, "Find"),
               B_TITLED_WINDOW_LOOK, B_NORMAL_WINDOW_FEEL, B_NOT_ZOOMABLE, B_CURRENT_WORKSPACE),
      target(window != nullptr ? BMessenger(window) : BMessenger())
{
  auto* root = new ParlecGroup(1);
  root->SetBorder(QVRect<int32>(4, 4, 4, 4));
  auto* line = new QVControl(nullptr, 0);
  line->SetOrientation(0);
  root->AddChild(line, nullptr);
  line->AddChild(new ParlecLabel(qv_locale_string(280, "Find"), 0), nullptr);
  line->AddChild(new ParlecLabel(" : ", 0), nullptr);
  texte = new ParlecString("", 'dbre', this);
  line->AddChild(texte, nullptr);
  auto* button = new ParlecButton(qv_locale_string(280, "Find"), 'dbre', this, true, true);
  button->SetWeight(QVPoint<int32>(1, 200));
  line->AddChild(button, nullptr);

  auto* options = new ParlecTitleGroup(qv_locale_string(281, "Parameters"), 1);
  root->AddChild(options, nullptr);
  auto* first = new ParlecGroup(0);
  case_sensitive = new ParlecCheckBox(qv_locale_string(282, "Case sensitive"), 0, this);
  first->AddChild(case_sensitive, nullptr);
  first->AddChild(new QVControl(nullptr, 0), nullptr);
  options->AddChild(first, nullptr);
  auto* second = new ParlecGroup(0);
  entire_word = new ParlecCheckBox(qv_locale_string(283, "Entire Word"), 0, this);
  second->AddChild(entire_word, nullptr);
  second->AddChild(new QVControl(nullptr, 0), nullptr);
  options->AddChild(second, nullptr);

  auto* container = new QVContainer(QVRect<int32>(0, 0, 250, 250), "view");
  container->SetContent(root);
  AddChild(container);
  container->QVMakeFocus(texte);
  Run();
  Show();
  if (Lock()) {
    container->QVMakeFocus(texte);
    Unlock();
  }
}

ParlecFinderWindow::~ParlecFinderWindow() = default;

void ParlecFinderWindow::MessageReceived(BMessage* message)
{
  if (message->what != 'dbre') {
    QVWindow::MessageReceived(message);
    return;
  }
  // The window closes whatever the text.
  PostMessage(B_QUIT_REQUESTED);
  // The quit was posted, not carried out, so it is handled after this method returns and the
  // controls can still be read here.
  const char* text = texte->Text();
  if (text == nullptr || text[0] == '\0')
    return;
  BMessage request('finw');
  request.AddString("texte", text);
  request.AddInt8("case_sensitive", case_sensitive->Value() ? 1 : 0);
  request.AddInt8("entire_word", entire_word->Value() ? 1 : 0);
  request.AddString("folder", "");
  if (target.IsValid())
    target.SendMessage(&request);
}

bool ParlecFinderWindow::QuitRequested()
{
  texte->MakeFocus(false);
  return true;
}
