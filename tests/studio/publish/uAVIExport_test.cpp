// A video export renders its frames back to back, and leaves the renderer's pace as it found
// it: a preview after the export must not keep the export's spinning threads.
#include "studio/publish/uAVIExport.h"

#include <gtest/gtest.h>

#include <chrono>

#include "tests/support/ExportScene.h"

namespace {

using namespace std::chrono_literals;

TEST(AVIExport, RendersBackToBackAndRestoresThePace) {
  TProject project;
  export_scene::MakeScene(project, 64, 48, 12);
  TAnimEngine engine;
  engine.SetProject(project);
  TThreadRule& rule = engine.WaveRenderer().ThreadRule();
  rule.SetBudget(17ms);
  {
    TAVIExport exporter(engine, 32, 24);
    EXPECT_EQ(rule.Budget(), 0us);
    EXPECT_EQ(engine.WaveRenderer().ThreadCount(), rule.MaxThreads());
  }
  EXPECT_EQ(rule.Budget(), 17ms);
}

}  // namespace
