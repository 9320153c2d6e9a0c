// ctest-labels: tsan
// The object property dialog writes the edited object while the motion threads of the scene
// step it, for ThreadSanitizer. The dialog is neither put on a screen nor painted: the style's
// painting runs on the widget library's own thread pool, which the sanitizer cannot follow.
#include <gtest/gtest.h>

#include <QApplication>

#include "engine/uBVProject.h"
#include "engine/uCommonConst.h"
#include "engine/uObject.h"
#include "platform/FileStream.h"
#include "platform/PictureIO.h"
#include "studio/dialogs/FObjectProps.h"
#include "tests/support/EventWait.h"
#include "tests/support/RecordingSeam.h"
#include "tests/support/TestFiles.h"
#include "tests/support/WaterScene.h"
#include "ui_fmObjectProps.h"

namespace {
TEST(ObjectDialogThreads, SaveObjectWhileTheMotionThreadsRun) {
  const TTempDir tmp;
  TRecordingSeam seam;
  constexpr int W = 320, H = 240;
  TProject project;
  project.Image().SetSize(W, H);
  project.Image().Clear(0xFF203040);
  water_scene::WaterBelow(project, H / 2, water_scene::Waves(30, 60));
  TBitmap32 sprite(16, 16);
  sprite.Clear(0xFF00FF00);
  WriteFileBytes(tmp.File("s.jpg"), EncodeJpeg(sprite, 90));
  TImgObject* edited = nullptr;
  for (int i = 0; i < 2; ++i) {
    auto obj = std::make_unique<TImgObject>();
    obj->SetFilename(tmp.File("s.jpg"));
    obj->SetData("");
    obj->SetMotion(mBounce);
    obj->SetMotionSpeed(100);
    edited = obj.get();
    project.Objects().Add(std::move(obj));
  }
  {
    TfmObjectProps dialog;
    dialog.setAttribute(Qt::WA_DontShowOnScreen);
    dialog.setUpdatesEnabled(false);
    dialog.AnimObj = edited;
    dialog.SetProject(project);
    dialog.show();
    ASSERT_TRUE(
        WaitUntil([&] { return dialog.PreviewFrames() > 2 && edited->MoveThreadRunning(); }));
    for (int i = 0; i < 200; ++i) {
      dialog.Form().txtPosLeft->SetValue(i);
      dialog.Form().tbMoveSpeed->setValue(1 + i % 100);
      dialog.Form().cbRestrictArea->setChecked(i % 2 == 0);
      QApplication::processEvents();
    }
    EXPECT_EQ(edited->PosLeft(), 199);
    dialog.Form().Button1->click();
  }
  for (int i = 0; i < project.Objects().Count(); ++i) {
    EXPECT_FALSE(project.Objects()[i]->MoveThreadRunning());
    EXPECT_TRUE(project.Objects()[i]->Enabled());
  }
}
}  // namespace
