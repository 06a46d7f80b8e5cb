// The recording views of the main window, and the calls to the progress
// display with their recorder.
#include "ParlecFolderViews.h"

#include <algorithm>
#include <atomic>

#include "Autolock.h"
#include "FolderData.h"
#include "ParlecHierarchieList.h"
#include "ParlecMail.h"

QVWindow* fenetre_Parlec = nullptr;
ParlecService<void(BMessage* report)> maj_fenetre_mail_rapport{"maj_fenetre_mail_rapport"};
ParlecService<void(const char* old_path, const char* new_path, bool)> check_filters_fileto{
    "check_filters_fileto"};

void ParlecViewLog::Add(const std::string& operation)
{
  std::lock_guard<std::mutex> hold(fLock);
  fOperations.push_back(operation);
}

std::vector<std::string> ParlecViewLog::Operations() const
{
  std::lock_guard<std::mutex> hold(fLock);
  return fOperations;
}

void ParlecViewLog::Clear()
{
  std::lock_guard<std::mutex> hold(fLock);
  fOperations.clear();
}

bool ParlecViewLog::InOrder(const std::vector<std::string>& wanted) const
{
  std::lock_guard<std::mutex> hold(fLock);
  size_t next = 0;
  for (const std::string& operation : fOperations) {
    if (next < wanted.size() && operation == wanted[next])
      next++;
  }
  return next == wanted.size();
}

// Rows

void ParlecLoaderRow::mise_a_jour(ParlecMail* mail)
{
  if (cache != nullptr && mail != nullptr)
    mail->remplit_cache(cache);
  mise_a_jour_cache();
}

void ParlecLoaderRow::mise_a_jour_cache()
{
  sujet = cache != nullptr ? cache->sujet : String("");
}

ParlecStringItemArchiveFile::ParlecStringItemArchiveFile(const entry_ref* file, ParlecMail* mail)
{
  ref = new entry_ref(*file);
  cache = new ParlecDataCache;
  mise_a_jour(mail);
}

ParlecService<ParlecPreviewPane*(ParlecPreviewShown*, QVControl*, QVControl*)> parlec_make_preview_pane{
    "parlec_make_preview_pane"};

ParlecPreviewPane* parlec_preview_pane_for(ParlecPreviewShown* text, QVControl* text_gadget, QVControl* page)
{
  ParlecPreviewPane* pane = parlec_make_preview_pane(text, text_gadget, page);
  // Without its tabs the message's text is still worth reading.
  return pane != nullptr ? pane : new ParlecPreviewPane(nullptr, text);
}

void ParlecPreviewPane::clear(bool)
{
  if (fLog != nullptr)
    fLog->Add("clear preview");
  if (fText != nullptr)
    fText->clear();
}

void ParlecPreviewPane::reload(const entry_ref* message, uint32 charset, bool error)
{
  if (fLog != nullptr)
    fLog->Add(error ? "reload error" : std::string("reload ") + (message != nullptr && message->name != nullptr ? message->name : ""));
  if (fText == nullptr)
    return;
  fText->clear();
  if (error)
    fText->reload_error();
  else
    fText->reload(message, charset, 0);
}

// The message list

ParlecLoaderArchivesList::ParlecLoaderArchivesList(ParlecLoaderFolderList* folders) : fFolders(folders) {}

ParlecLoaderArchivesList::~ParlecLoaderArchivesList()
{
  for (ParlecLoaderRow* row : fRows)
    delete row;
  delete fPreview;
}

bool ParlecLoaderArchivesList::Lock()
{
  if (!fWindowLock.Lock())
    return false;
  log.Add("lock");
  return true;
}

void ParlecLoaderArchivesList::Unlock()
{
  log.Add("unlock");
  fWindowLock.Unlock();
}

void ParlecLoaderArchivesList::set_preview(bool shown)
{
  BAutolock hold(fWindowLock);
  delete fPreview;
  fPreview = shown ? new ParlecPreviewPane(&log) : nullptr;
}

void ParlecLoaderArchivesList::FullDeselectAll(bool)
{
  BAutolock hold(fWindowLock);
  fSelection = -1;
  log.Add("deselect");
}

void ParlecLoaderArchivesList::effacer_tout(bool)
{
  BAutolock hold(fWindowLock);
  for (ParlecLoaderRow* row : fRows)
    delete row;
  fRows.clear();
  fSelection = -1;
  log.Add("clear");
}

void ParlecLoaderArchivesList::AddList(ParlecRowList* rows, int32 index, bool)
{
  BAutolock hold(fWindowLock);
  std::vector<ParlecLoaderRow*> added;
  for (int32 i = 0; i < rows->CountItems(); i++)
    added.push_back(static_cast<ParlecLoaderRow*>(rows->ItemAt(i)));
  auto at = index < 0 || index > (int32)fRows.size() ? fRows.end() : fRows.begin() + index;
  fRows.insert(at, added.begin(), added.end());
  log.Add("AddList " + std::to_string(added.size()));
}

bool ParlecLoaderArchivesList::SortRows(ParlecRowList*)
{
  return false;
}

void ParlecLoaderArchivesList::Sort(int32)
{
  BAutolock hold(fWindowLock);
  log.Add("sort");
}

void ParlecLoaderArchivesList::RedrawSelf()
{
  BAutolock hold(fWindowLock);
  log.Add("redraw");
}

void ParlecLoaderArchivesList::Select(int32 index, bool)
{
  BAutolock hold(fWindowLock);
  fSelection = index >= 0 && index < (int32)fRows.size() ? index : -1;
  log.Add("Select " + std::to_string(index));
}

void ParlecLoaderArchivesList::JumpToSelected()
{
  BAutolock hold(fWindowLock);
  log.Add("jump");
}

int32 ParlecLoaderArchivesList::CountItems() const
{
  BAutolock hold(fWindowLock);
  return (int32)fRows.size();
}

ParlecLoaderRow* ParlecLoaderArchivesList::ItemAt(int32 index) const
{
  BAutolock hold(fWindowLock);
  return index >= 0 && index < (int32)fRows.size() ? fRows[index] : nullptr;
}

void ParlecLoaderArchivesList::mise_a_jour_dossier(int32 index)
{
  int32 unread = 0;
  {
    BAutolock hold(fWindowLock);
    for (ParlecLoaderRow* row : fRows) {
      if (row->cache != nullptr && row->cache->status == 1)
        unread++;
    }
  }
  FolderData* folder = fFolders != nullptr ? fFolders->FolderAt(index) : nullptr;
  if (folder == nullptr || folder->non_lu == unread)
    return;
  folder->non_lu = unread;
  folder->modifie = true;
  if (liste_hierarchique != nullptr)
    liste_hierarchique->mise_a_jour_dossier(folder);
  fFolders->RedrawSelectif();
}

// The folder tree

ParlecLoaderFolderList::ParlecLoaderFolderList()
{
  init();
}

void ParlecLoaderFolderList::init()
{
  // The file-to menu follows the tree the rows are rebuilt from.
  if (liste_hierarchique != nullptr)
    liste_hierarchique->contruit_popup_menu(nullptr, 'fiai');
  std::lock_guard<std::mutex> hold(fLock);
  fRows.clear();
  fReal.clear();
  if (liste_hierarchique != nullptr) {
    BAutolock tree(liste_hierarchique->Locker());
    // The level below which folders are hidden by a closed folder above.
    int32 hidden_below = INT32_MAX;
    for (int32 i = 0; i < liste_hierarchique->CountItems(); i++) {
      FolderData* folder = liste_hierarchique->Folder(i);
      if (folder->level > hidden_below)
        continue;
      hidden_below = folder->ouvert ? INT32_MAX : folder->level;
      fRows.push_back(folder);
      fReal.push_back(i);
    }
  }
  log.Add("init");
}

int32 ParlecLoaderFolderList::CountItems() const
{
  std::lock_guard<std::mutex> hold(fLock);
  return (int32)fRows.size();
}

FolderData* ParlecLoaderFolderList::FolderAt(int32 index) const
{
  std::lock_guard<std::mutex> hold(fLock);
  return index >= 0 && index < (int32)fRows.size() ? fRows[index] : nullptr;
}

int32 ParlecLoaderFolderList::IndexReel(int32 index) const
{
  std::lock_guard<std::mutex> hold(fLock);
  return index >= 0 && index < (int32)fReal.size() ? fReal[index] : -1;
}

int32 ParlecLoaderFolderList::CurrentSelection() const
{
  std::lock_guard<std::mutex> hold(fLock);
  return fSelection;
}

void ParlecLoaderFolderList::Select(int32 index, bool)
{
  {
    std::lock_guard<std::mutex> hold(fLock);
    fSelection = index >= 0 && index < (int32)fRows.size() ? index : -1;
  }
  log.Add("Select " + std::to_string(index));
}

void ParlecLoaderFolderList::DeselectAll(bool)
{
  {
    std::lock_guard<std::mutex> hold(fLock);
    fSelection = -1;
  }
  log.Add("deselect");
}

void ParlecLoaderFolderList::JumpToSelected()
{
  log.Add("jump");
}

int32 ParlecLoaderFolderList::RolledOverItem() const
{
  std::lock_guard<std::mutex> hold(fLock);
  return fRollOver;
}

void ParlecLoaderFolderList::RollOverItem(int32 index, void*)
{
  {
    std::lock_guard<std::mutex> hold(fLock);
    fRollOver = index;
  }
  log.Add("RollOver " + std::to_string(index));
}

int32 ParlecLoaderFolderList::MarkedItem() const
{
  std::lock_guard<std::mutex> hold(fLock);
  return fMark;
}

void ParlecLoaderFolderList::MarkItem(int32 index, void*)
{
  {
    std::lock_guard<std::mutex> hold(fLock);
    fMark = index;
  }
  log.Add("Mark " + std::to_string(index));
}

void ParlecLoaderFolderList::RedrawSelf()
{
  log.Add("redraw");
}

void ParlecLoaderFolderList::RedrawSelectif()
{
  std::vector<std::string> redrawn;
  {
    std::lock_guard<std::mutex> hold(fLock);
    for (FolderData* folder : fRows) {
      if (folder->modifie) {
        folder->modifie = false;
        redrawn.push_back(folder->nom.Text());
      }
    }
  }
  for (const std::string& name : redrawn)
    log.Add("redraw " + name);
}

// The progress display

namespace {

// Keeps what it was told, for the tests of the callers.
class ProgressRecorder : public ParlecProgressDisplay {
public:
  void Init(const char* title, int32 maximum, bool stop, bool) override
  {
    std::lock_guard<std::mutex> hold(lock);
    state.title = title != nullptr ? title : "";
    state.maximum = maximum;
    state.stop = stop;
    state.open = true;
    state.opened++;
    state.values.clear();
    state.questions = 0;
  }

  void Update(int32 value) override
  {
    std::lock_guard<std::mutex> hold(lock);
    state.values.push_back(value);
  }

  void Close() override
  {
    std::lock_guard<std::mutex> hold(lock);
    state.open = false;
    state.closed++;
  }

  bool EnableStop(bool enabled) override
  {
    std::lock_guard<std::mutex> hold(lock);
    state.stop = enabled;
    return true;
  }

  bool CheckStop() override
  {
    std::lock_guard<std::mutex> hold(lock);
    state.questions++;
    return state.stop_at > 0 && state.questions >= state.stop_at;
  }

  std::mutex lock;
  ParlecProgressState state;
};

ProgressRecorder recorder;
std::atomic<ParlecProgressDisplay*> installed_display{nullptr};

ParlecProgressDisplay* Display()
{
  ParlecProgressDisplay* display = installed_display.load();
  return display != nullptr ? display : &recorder;
}

}  // namespace

void set_progress_display(ParlecProgressDisplay* display)
{
  installed_display.store(display);
}

void init_progress(const char* title, int32 maximum, bool stop, bool force_show)
{
  Display()->Init(title, maximum, stop, force_show);
}

void update_progress(int32 value)
{
  Display()->Update(value);
}

void close_progress()
{
  Display()->Close();
}

bool enable_stop(bool enabled)
{
  return Display()->EnableStop(enabled);
}

bool check_stop_progress()
{
  return Display()->CheckStop();
}

ParlecProgressState progress_state()
{
  std::lock_guard<std::mutex> hold(recorder.lock);
  return recorder.state;
}

void reset_progress(int32 stop_at)
{
  std::lock_guard<std::mutex> hold(recorder.lock);
  recorder.state = ParlecProgressState();
  recorder.state.stop_at = stop_at;
}
