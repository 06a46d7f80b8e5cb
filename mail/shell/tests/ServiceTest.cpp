// A service hook: the installed function answers; an unset one says so in
// an alert naming it and answers the empty value instead of quietly doing
// nothing.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "AlertScript.h"
#include "Menu.h"
#include "ParlecMenu.h"
#include "ParlecService.h"
#include "ParlecShellServices.h"
#include "ShellTest.h"

namespace {

class ServiceTest : public ShellTest {};

TEST_F(ServiceTest, AnUnsetServiceFailsLoudlyAndAnInstalledOneAnswers)
{
  ParlecService<int32(const std::string&, int32)> count("count_words");
  EXPECT_FALSE(count.installed());
  {
    AlertScript alerts;
    alerts.Expect("missing service: count_words");
    EXPECT_EQ(0, count("two words", 7));
  }

  std::string seen;
  count = [&seen](const std::string& text, int32 extra) {
    seen = text;
    return int32(text.size()) + extra;
  };
  {
    // No alert now: the script fails on any it did not expect.
    AlertScript alerts;
    EXPECT_EQ(16, count("two words", 7));
    EXPECT_TRUE(alerts.Shown().empty());
  }
  EXPECT_EQ("two words", seen);

  count.reset();
  AlertScript alerts;
  alerts.Expect("count_words");
  EXPECT_EQ(0, count("again", 1));
  EXPECT_EQ("two words", seen);
}

// The shell's own services, untouched by any part: each one asked tells
// that it is missing by its name and answers nothing, where they used to
// answer "none" and note the request where only a test looked; the web
// page opener is the shell's own and is there.
TEST_F(ServiceTest, TheShellsServicesAreMissingUntilTheirPartsInstallThem)
{
  reset_shell_services();
  ParlecShellServices& services = shell_services();
  EXPECT_TRUE(services.open_web_page.installed());
  BMenu menu("menu");
  ParlecMenu folders("folders", true);
  struct Row {
    const char* name;
    std::function<bool()> ask;  // true when the answer is the empty one
  };
  const Row rows[] = {
      {"count_favorites", [&] { return services.count_favorites() == 0; }},
      {"favorites_menu", [&] { services.favorites_menu(&menu, 'nmto'); return true; }},
      {"count_stationery", [&] { return services.count_stationery() == 0; }},
      {"stationery_menu", [&] { services.stationery_menu(&menu, 'nmwi'); return true; }},
      {"addon_lists_exist", [&] { return !services.addon_lists_exist(); }},
      {"count_addons", [&] { return services.count_addons() == 0; }},
      {"text_addons_menu", [&] { return services.text_addons_menu(&menu) == 0; }},
      {"folder_menu", [&] { services.folder_menu(&folders, 'fiai'); return true; }},
      {"open_addon_window", [&] { return services.open_addon_window() == nullptr; }},
      {"open_finder_window", [&] { services.open_finder_window(nullptr); return true; }},
      {"open_searcher_window", [&] { services.open_searcher_window(false); return true; }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    AlertScript alerts;
    alerts.Expect(std::string("missing service: ") + row.name);
    EXPECT_TRUE(row.ask());
  }
  EXPECT_EQ(0, menu.CountItems());
}

}  // namespace
