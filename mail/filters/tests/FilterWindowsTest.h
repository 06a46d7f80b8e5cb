// The fixture of the filter windows' tests: the filters' scratch root with
// stationery and signature lists that tests fill, the borrowed pieces'
// record cleared, and a host window holding one condition list.
#ifndef MAIL_FILTER_WINDOWS_TEST_H
#define MAIL_FILTER_WINDOWS_TEST_H

#include <functional>
#include <string>
#include <vector>

#include "FilterWindowParts.h"
#include "FiltersTest.h"
#include "ParlecFilterGenericView.h"
#include "ParlecSignatures.h"
#include "ParlecViewExpertMode.h"
#include "PlatformTest.h"
#include "QVContainer.h"
#include "QVWindow.h"

// A shown window whose content is one condition list.
class ExpertHost {
public:
  ExpertHost()
  {
    window = new QVWindow(QVRect<int32>(0, 0, 700, 300), "host", B_TITLED_WINDOW_LOOK,
                          B_NORMAL_WINDOW_FEEL, 0, B_CURRENT_WORKSPACE);
    view = new ParlecViewExpertMode();
    auto* container = new QVContainer(QVRect<int32>(0, 0, 700, 300), "view");
    container->SetContent(view);
    window->AddChild(container);
    window->Run();
    window->Show();
    SyncLooper(window);
  }
  ~ExpertHost()
  {
    if (window->Lock())
      window->Quit();
  }

  // Runs `step` with the window locked.
  void Locked(const std::function<void()>& step)
  {
    ASSERT_TRUE(window->Lock());
    step();
    window->Unlock();
  }
  ParlecFilterListExpert* List() const { return view->liste; }
  ParlecFilterGenericView* Editor(int32 row) const
  {
    ParlecListItemExpert* item = view->liste->Row(row);
    return item != nullptr ? item->editor : nullptr;
  }

  QVWindow* window;
  ParlecViewExpertMode* view;
};

class FilterWindowsTest : public FiltersTest {
protected:
  void SetUp() override
  {
    FiltersTest::SetUp();
    clear_filter_parts_record();
    // Printing notes what it is asked beside the borrowed pieces' record.
    filter_printing().print_filters = [] { filter_parts_note("print_filters"); };
    filter_printing().page_setup = [](const char* job) {
      filter_parts_note(std::string("page_setup ") + job);
    };
    liste_stationery = new StationeryList;
    liste_signatures = new SignaturesList;
  }

  void TearDown() override
  {
    liste_stationery->MakeEmpty(true);
    delete liste_stationery;
    liste_stationery = nullptr;
    liste_signatures->MakeEmpty(true);
    delete liste_signatures;
    liste_signatures = nullptr;
    filter_printing().print_filters.reset();
    filter_printing().page_setup.reset();
    FiltersTest::TearDown();
  }

  static void AddStationery(const char* name)
  {
    liste_stationery->AddItem(new StationeryData(name, nullptr));
  }

  // The condition an editor makes, as one line ("4/2/0/invoice").
  static std::string Line(const Filter& condition)
  {
    return std::to_string(condition.champ) + "/" + std::to_string(condition.test) + "/" +
           std::to_string(condition.operateur) + "/" +
           (condition.comparaison.Text() != nullptr ? condition.comparaison.Text() : "");
  }
};

#endif
