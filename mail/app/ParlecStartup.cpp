/*
 * Turns the command line into a workspace mask and sets up the folders that the client works in.
 * The set-up opens the people and mail folders first, then the settings folder, ParlecBox with its
 * folders, and last the folders inside mail. The order matters, since the later steps work through
 * directories opened by the earlier ones. Only a failure on people or mail fills `fatal`.
 */
#include "ParlecStartup.h"

#include <cstdlib>
#include <cstring>

#include "Directory.h"
#include "Entry.h"
#include "ParlecGlobals.h"
#include "Path.h"
#include "ShownPath.h"

// The % operator keeps the sign of n, so n % 32 lies in -31..31; less 1 plus 32 that is 0..62,
// which the second % brings to 0..31. For n = 33 the steps give 1, 32, 0; for n = -31 they give
// -31, 0, 0: bit 0 both times.
uint32 parlec_workspace_bit(int64 n)
{
  // n mod 32 first, so that n - 1 cannot overflow.
  int64 shift = ((n % 32) - 1 + 32) % 32;
  return uint32(uint64(1) << shift);
}

uint32 parlec_workspace_argument(int argc, const char* const* argv)
{
  if (argc < 3 || argv[1] == nullptr || argv[2] == nullptr)
    return 0;
  if (std::strcmp(argv[1], "--workspace") != 0)
    return 0;
  if (std::strchr(argv[2], '@') != nullptr || std::strstr(argv[2], "mailto") != nullptr)
    return 0;
  // Text without a leading number reads as 0 and gives bit 31; "3" gives bit 2, the mask 4.
  return parlec_workspace_bit(std::strtoll(argv[2], nullptr, 10));
}

namespace {

// Points `directory` at `parent`/`name`, making the folder when no entry of
// that name exists.
void FindOrMake(BDirectory* parent, const char* name, BDirectory* directory, const std::string& path,
                ParlecFolderSetup* setup)
{
  BEntry entry(parent, name);
  if (entry.Exists()) {
    directory->SetTo(parent, name);
    return;
  }
  if (parent->CreateDirectory(name, directory) == B_OK)
    setup->created.push_back(path + "/" + name);
}

// The people or mail folder of the home folder: found, else made.
bool HomeFolder(const char* name, BDirectory* directory, ParlecFolderSetup* setup)
{
  std::string path = std::string("/boot/home/") + name;
  if (directory->SetTo(path.c_str()) == B_OK)
    return true;
  BDirectory home("/boot/home");
  if (home.InitCheck() == B_OK && home.CreateDirectory(name, directory) == B_OK) {
    setup->created.push_back(path);
    return true;
  }
  setup->fatal = "impossible to create " + ShownPath(path) + "\n";
  return false;
}

}  // namespace

ParlecFolderSetup parlec_setup_folders()
{
  ParlecFolderSetup setup;
  if (!HomeFolder("people", &dossier_adresses, &setup))
    return setup;
  if (!HomeFolder("mail", &dossier_files, &setup))
    return setup;
  chemin_mail = "/boot/home/mail/";

  BDirectory* settings = setting_directory(PARLEC_SIGNATURE, true);
  if (settings == nullptr)
    return setup;
  BEntry settings_entry;
  BPath settings_path;
  settings->GetEntry(&settings_entry);
  settings_entry.GetPath(&settings_path);
  std::string etc = settings_path.Path() != nullptr ? settings_path.Path() : "";
  chemin_mail_etc = (etc + "/").c_str();

  // Names and directories are matched by index, so a new folder needs its entry at the same place
  // in both arrays and a higher loop bound.
  const char* const box_names[] = {"Enclosures", "Stationery", "Redirected Mail", "IMAP mail", "Tmp",
                                   "news"};
  BDirectory* const box_dirs[] = {&dossier_enclosures, &dossier_stationery, &dossier_redirect,
                                  &dossier_imap, &dossier_tmp, &dossier_news};
  const char* const mail_names[] = {"in", "out", "Deleted Mail", "Sent Mail"};
  BDirectory* const mail_dirs[] = {&dossier_inbox, &dossier_outbox, &deleted_mails, &sent_mails};

  // ParlecBox first (a first start makes it with its folders), then the
  // mail folders; an entry found is used as it is, a missing one is made.
  BDirectory box;
  std::string box_path = etc + "/ParlecBox";
  BEntry box_entry(settings, "ParlecBox");
  if (!box_entry.Exists()) {
    if (settings->CreateDirectory("ParlecBox", &box) == B_OK)
      setup.created.push_back(box_path);
  } else {
    box.SetTo(settings, "ParlecBox");
  }
  // If ParlecBox could not be opened its folders are left out, but the mail folders, which depend
  // on dossier_files, are still done.
  if (box.InitCheck() == B_OK) {
    for (size_t i = 0; i < 6; i++)
      FindOrMake(&box, box_names[i], box_dirs[i], box_path, &setup);
  }
  for (size_t i = 0; i < 4; i++)
    FindOrMake(&dossier_files, mail_names[i], mail_dirs[i], "/boot/home/mail", &setup);
  delete settings;
  return setup;
}
