// What the composer's benchmarks share: the headless application, a scratch
// virtual root that is removed at the end, and factory preferences. A
// benchmark's scene derives from it, so that its own windows are closed in
// its destructor before the application stops here.
#ifndef BENCH_COMPOSER_BENCH_ROOT_H
#define BENCH_COMPOSER_BENCH_ROOT_H

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "HeadlessApplication.h"
#include "ParlecGlobals.h"
#include "PathMapping.h"
#include "Preferences.h"
#include "QVPreferences.h"

class ComposerBenchRoot {
protected:
  // `signature` names the application, `name` the scratch folder in /tmp.
  ComposerBenchRoot(const char* signature, const char* name)
  {
    HeadlessApplication(signature);
    std::string pattern = std::string("/tmp/") + name + "-XXXXXX";
    fRoot = mkdtemp(pattern.data());
    PathMapping::SetRootForTesting(fRoot.c_str());
    preferences = new Preferences;
    qv_preferences = new QVPreferences();
  }

  ~ComposerBenchRoot()
  {
    StopHeadlessApplication();
    PathMapping::SetRootForTesting(nullptr);
    std::filesystem::remove_all(fRoot);
  }

  ComposerBenchRoot(const ComposerBenchRoot&) = delete;
  ComposerBenchRoot& operator=(const ComposerBenchRoot&) = delete;

private:
  std::string fRoot;
};

#endif
