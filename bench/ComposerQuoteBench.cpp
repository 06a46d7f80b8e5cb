// Speed of the composer's Quote and Unquote commands on a selection of
// 1 MB (16,384 lines of 63 letters and words), run by hand, each from the
// command to the text replaced, recoloured and selected again:
//
// - BM_Quote: 'doqo' on the plain text (aim: under 100 ms);
// - BM_Unquote: 'udoq' on the same text once quoted (aim: under 100 ms).
//
// The "load1" counter is the machine's one-minute load average at the end
// of each benchmark: the machine is shared, so figures are read against it.
// links: parlec_windows
#include <benchmark/benchmark.h>

#include <string>

#include "BenchLoad.h"
#include "ComposerBenchRoot.h"
#include "Message.h"
#include "ParlecWriterGadgets.h"
#include "ParlecWriter_Window.h"
#include "Preferences.h"

namespace {

class Scene : public ComposerBenchRoot {
public:
  static Scene& Get()
  {
    static Scene scene;
    return scene;
  }

  ParlecWriter_Window* window = nullptr;
  std::string plain;

  ~Scene()
  {
    if (window->Lock())
      window->Quit();
  }

private:
  Scene() : ComposerBenchRoot("application/x-vnd.Parlec-quote-bench", "quote-bench")
  {
    preferences->line_length = 72;
    const std::string line = "the quick brown fox jumps over the lazy dog and runs far away\n";
    while (plain.size() < (1u << 20))
      plain += line;
    window = new ParlecWriter_Window(0, false);
  }
};

void Run(benchmark::State& state, uint32 code, const std::string& text)
{
  Scene& scene = Scene::Get();
  ParlecWriter_Window* window = scene.window;
  window->Lock();
  for (auto _ : state) {
    state.PauseTiming();
    window->text_view->SetText(text.c_str(), int32(text.size()));
    window->text_view->Select(0, window->text_view->TextLength());
    state.ResumeTiming();
    BMessage command(code);
    window->run_command(&command);
  }
  window->Unlock();
  state.counters["bytes"] = double(text.size());
  ReportLoad(state);
}

void BM_Quote(benchmark::State& state)
{
  Run(state, 'doqo', Scene::Get().plain);
}
BENCHMARK(BM_Quote)->Unit(benchmark::kMillisecond);

void BM_Unquote(benchmark::State& state)
{
  Scene& scene = Scene::Get();
  String quoted(scene.plain.c_str());
  quoted.cree_reply(72, '>', true, false, 0);
  Run(state, 'udoq', quoted.Text());
}
BENCHMARK(BM_Unquote)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
