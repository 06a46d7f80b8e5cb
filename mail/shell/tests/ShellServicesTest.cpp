// The shell's service hooks as the parts linked into a program install
// them: by a static object whose constructor runs before main, in whatever
// order the linker gives the program's files.
#include <gtest/gtest.h>

#include "ParlecShellServices.h"

namespace {

// What the hook answered once the program had started, before any test
// could change the services.
int32 gAnswerAtStart = -1;

class Check : public ::testing::Environment {
public:
  void SetUp() override
  {
    ParlecShellServices& services = shell_services();
    gAnswerAtStart = services.count_stationery.installed() ? services.count_stationery() : -1;
  }
};

// Installed the way the windows layer installs its managers: from the
// constructor of an object at namespace scope of another file than the
// library's, which the program's start may run before the library's own.
struct Installer {
  Installer()
  {
    shell_services().count_stationery = [] { return int32(3); };
    ::testing::AddGlobalTestEnvironment(new Check);
  }
} installer;

TEST(ShellServicesTest, AHookInstalledBeforeMainIsKept)
{
  EXPECT_EQ(3, gAnswerAtStart);
  // A reset takes it away again.
  reset_shell_services();
  EXPECT_FALSE(shell_services().count_stationery.installed());
}

}  // namespace
