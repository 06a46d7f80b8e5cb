// The fixture of the search tests: the filters' scratch mail root (folders
// "in", "Work", "Sent Mail", "Deleted Mail", "out", a fixed clock), a
// recorder of what an engine posts to its result window, and a runner of one
// search to its end.
#ifndef MAIL_SEARCH_TEST_H
#define MAIL_SEARCH_TEST_H

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <set>

#include "FiltersTest.h"
#include "ParlecSearchLooper.h"
#include "ParlecSearcher.h"
#include "OS.h"

// A looper that keeps what a result window would receive.
class SearchRecorder : public BLooper {
public:
  SearchRecorder() : BLooper("search recorder") { Run(); }
  void MessageReceived(BMessage* message) override
  {
    std::lock_guard<std::mutex> hold(fLock);
    fCodes.push_back(message->what);
    entry_ref ref;
    if (message->what == 'ajou' && message->FindRef("refs", &ref) == B_OK)
      fHits.push_back(ref.name);
    if (message->what == 'effa')
      fClear = *message;
    if (message->what == 'fini')
      message->FindBool("query", &fQuery);
    fChanged.notify_all();
  }
  // Waits until a code arrived (false after the time-out).
  bool WaitFor(uint32 code, int32 milliseconds = 20000)
  {
    std::unique_lock<std::mutex> hold(fLock);
    return fChanged.wait_for(hold, std::chrono::milliseconds(milliseconds), [&] {
      return std::find(fCodes.begin(), fCodes.end(), code) != fCodes.end();
    });
  }
  std::vector<uint32> Codes()
  {
    std::lock_guard<std::mutex> hold(fLock);
    return fCodes;
  }
  std::multiset<std::string> Hits()
  {
    std::lock_guard<std::mutex> hold(fLock);
    return std::multiset<std::string>(fHits.begin(), fHits.end());
  }
  std::mutex fLock;
  std::condition_variable fChanged;
  std::vector<uint32> fCodes;
  std::vector<std::string> fHits;
  BMessage fClear;
  bool fQuery = false;
};

class SearchTest : public FiltersTest {
protected:
  void TearDown() override
  {
    ParlecSearchLooper::make_window = nullptr;
    FiltersTest::TearDown();
  }

public:
  // Also used by the tests over real servers, which have a fixture of their
  // own.
  struct Criterion {
    int8 field, test, op;
    const char* text;
  };

  static BMessage SearchMessage(const std::vector<Criterion>& criteria,
                                const std::vector<std::string>& folders)
  {
    ParlecSearcherDescription description("recherche");
    for (const Criterion& c : criteria)
      description.add_searcher(new ParlecSearcher(c.field, c.test, c.op, c.text));
    BMessage search('seme');
    description.sauve(&search);
    for (const std::string& folder : folders)
      search.AddString("SEARCH:folders", folder.c_str());
    return search;
  }

  // Runs one search to its end, the engine's thread included (it quits
  // after 'fini'); `query` answers whether it used the index.
  static std::multiset<std::string> Run(BMessage search, bool* query = nullptr)
  {
    auto* recorder = new SearchRecorder;
    auto* engine = new ParlecSearchLooper(BMessenger(recorder));
    thread_id thread = engine->Thread();
    BMessenger(engine).SendMessage(&search);
    EXPECT_TRUE(recorder->WaitFor('fini'));
    status_t ended = B_OK;
    EXPECT_EQ(B_OK, wait_for_thread(thread, &ended));
    if (query != nullptr)
      *query = recorder->fQuery;
    std::multiset<std::string> hits = recorder->Hits();
    recorder->Lock();
    recorder->Quit();
    return hits;
  }
};

#endif
