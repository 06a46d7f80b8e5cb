// The application's settings, add-ons and etc folders, found from the company
// and application names of its signature.
#include <stdio.h>
#include <sys/stat.h>

#include <string>

#include "Alert.h"
#include "Application.h"
#include "Entry.h"
#include "FindDirectory.h"
#include "ParlecGlobals.h"
#include "Path.h"
#include "PathMapping.h"

namespace {

// Turns an application signature into a two-level folder, company then application, below one of
// the platform's standard directories. Three public functions choose a table of texts, and
// find_folder does the work for them: it splits the signature, opens the platform directory, then
// opens or makes the two levels. When a step fails, ask lets the user fall back to the
// application's own folder or give up. With `create` false, a missing company or application
// folder gives null without a question.
struct FolderTexts {
  directory_which which;
  const char* title_a;
  // Used both when find_directory fails and when the path it gave cannot be opened.
  const char* platform_failed;
  const char* title_b;
  const char* not_a_folder;
  const char* cannot_make;
  // The settings folder holds account passwords: it is made for its owner only.
  bool private_folder;
};

const char kNoMimeType[] =
    "Unable to find the mime type of the application. Do you want to store the configuration "
    "files in your application folder?";
const char kBadMimeType[] =
    "The mime type of your application doesn't follow the rules, contact your software vendor. "
    "Do you want to store the configuration files in your application folder?";
const char kSettingsNotAFolder[] =
    "%s is not a folder in the settings directory. Do you want to store the configuration files "
    "in your application folder?";
const char kSettingsCannotMake[] =
    "Unable to create the folder for %s settings, your drive is perhaps a read-only one.. Do you "
    "want to store the configuration files in your application folder?";

// The initialisers are positional, so they must keep the field order of FolderTexts. The first
// title goes with signature and platform failures, the second with failures of the company and
// application folders.
const FolderTexts kSettings = {
    B_USER_SETTINGS_DIRECTORY, "Setting Directory",
    "Unable to find or create the \"home/config/settings\" folder. Do you want to store the "
    "configuration files in your application folder?",
    "Set As Default", kSettingsNotAFolder, kSettingsCannotMake, true};
const FolderTexts kEtc = {
    B_COMMON_ETC_DIRECTORY, "Etc Directory",
    "Unable to find or create the \"home/config/etc\" folder. Do you want to store the "
    "configuration files in your application folder?",
    "Set As Default", kSettingsNotAFolder, kSettingsCannotMake, false};
const FolderTexts kAddons = {
    B_USER_ADDONS_DIRECTORY, "Add-ons Directory",
    "Unable to find or create the \"home/config/add-ons\" folder. Do you want to store the "
    "configuration files in your application folder?",
    "Load add-ons",
    "%s is not a folder in the add-ons directory. Do you want to store the configuration files "
    "in your application folder?",
    "Unable to create the folder for %s add-ons, your drive is perhaps a read-only one.. Do you "
    "want to store the configuration files in your application folder?",
    false};

// "OK" keeps the configuration beside the application, "Cancel" gives null.
BDirectory* ask(const char* title, const std::string& text, BDirectory* app_folder) {
  // Takes over `app_folder`: it is either handed back as the result or deleted here, so callers
  // must not touch it afterwards.
  BAlert* alert = new BAlert(title, text.c_str(), "OK", "Cancel", nullptr, B_WIDTH_AS_USUAL,
                             B_WARNING_ALERT);
  // Go gives the index of the pressed button, and 0 is "OK".
  if (alert->Go() == 0) return app_folder;
  delete app_folder;
  return nullptr;
}

std::string with_name(const char* format, const std::string& name) {
  std::string text = format;
  // Only the first "%s" is replaced, and by plain text search, so a percent sign in a name taken
  // from the signature is never read as a format.
  size_t at = text.find("%s");
  if (at != std::string::npos) text.replace(at, 2, name);
  return text;
}

// Opens the folder `name` in `parent`, making it when allowed. 1 opened, 0
// missing without `create`, -1 not a folder, -2 could not be made.
int open_or_make(BDirectory* parent, const std::string& name, bool create, bool private_folder,
                 BDirectory* result) {
  BEntry entry(parent, name.c_str());
  if (entry.Exists()) {
    // Something of that name exists but does not open as a directory, which is reported as -1. A
    // folder that was already there returns here, so its permissions stay as they are.
    return result->SetTo(parent, name.c_str()) == B_OK ? 1 : -1;
  }
  if (!create) return 0;
  if (parent->CreateDirectory(name.c_str(), result) != B_OK) return -2;
  if (private_folder) {
    // chmod works on the host's file system, so the virtual path has to be mapped to the real one
    // first.
    std::string real = PathMapping::ToReal(result->VirtualPath());
    chmod(real.c_str(), 0700);
  }
  return 1;
}

BDirectory* find_folder(const FolderTexts& texts, const char* signature, bool create) {
  // Made before anything can fail, so that each failure below has a fallback to offer. Every exit
  // must either pass it to ask or delete it.
  BDirectory* app_folder = new BDirectory(PathMapping::AppFolder().c_str());

  std::string sig;
  if (signature != nullptr)
    sig = signature;
  else if (be_app != nullptr)
    sig = be_app->Signature();
  // Reached when no signature was passed and there is no running application, or its signature is
  // empty.
  if (sig.empty()) return ask(texts.title_a, kNoMimeType, app_folder);
  // 22 is the 18 skipped characters plus at least 4 for company, dash and application.
  if (sig.size() < 22) return ask(texts.title_a, kBadMimeType, app_folder);

  // The first 18 characters ("application/x-vnd.") are skipped unread.
  std::string rest = sig.substr(18);
  // The last dash separates the names, so a company may contain dashes but an application may not:
  // "ab-cd-ef" gives company "ab-cd" and application "ef". A dash at either end would leave one
  // name empty and is refused.
  size_t dash = rest.rfind('-');
  if (dash == std::string::npos || dash == 0 || dash + 1 >= rest.size())
    return ask(texts.title_a, kBadMimeType, app_folder);
  std::string company = rest.substr(0, dash);
  std::string application = rest.substr(dash + 1);
  // These four spellings share one folder; other company names keep their case.
  if (company == "vandoral" || company == "VanDoral" || company == "Vandoral" ||
      company == "vanDoral")
    company = "Vandoral";

  BPath platformPath;
  // The `true` asks for the platform directory to be created if needed, even when `create` is
  // false.
  if (find_directory(texts.which, &platformPath, true) != B_OK)
    return ask(texts.title_a, texts.platform_failed, app_folder);
  BDirectory platformFolder(platformPath.Path());
  if (platformFolder.InitCheck() != B_OK)
    return ask(texts.title_a, texts.platform_failed, app_folder);

  BDirectory companyFolder;
  // The company folder is made without the owner-only mode; only the application folder below it
  // follows `private_folder`.
  switch (open_or_make(&platformFolder, company, create, false, &companyFolder)) {
    case 0:
      delete app_folder;
      return nullptr;
    case -1:
      return ask(texts.title_b, with_name(texts.not_a_folder, company), app_folder);
    case -2:
      return ask(texts.title_b, with_name(texts.cannot_make, company), app_folder);
  }
  BDirectory* result = new BDirectory;
  switch (open_or_make(&companyFolder, application, create, texts.private_folder, result)) {
    case 1:
      delete app_folder;
      return result;
    case 0:
      delete result;
      delete app_folder;
      return nullptr;
    case -1:
      delete result;
      return ask(texts.title_b, with_name(texts.not_a_folder, application), app_folder);
    default:
      delete result;
      return ask(texts.title_b, with_name(texts.cannot_make, application), app_folder);
  }
}

}  // namespace

// The caller owns the returned directory and must expect null.
BDirectory* setting_directory(const char* signature, bool create) {
  return find_folder(kSettings, signature, create);
}

BDirectory* addons_directory(const char* signature, bool create) {
  return find_folder(kAddons, signature, create);
}

BDirectory* etc_directory(const char* signature, bool create) {
  return find_folder(kEtc, signature, create);
}
