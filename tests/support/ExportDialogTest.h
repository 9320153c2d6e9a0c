#pragma once
// The fixture of the export dialogs' widget tests: a fresh home with the studio folders, the
// message-text form, the recording seam, and a scene with its renderer lent to the dialog as
// the main window lends them.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>

#include "engine/uAnimEngine.h"
#include "engine/uBVProject.h"
#include "engine/uConfig.h"
#include "studio/FResourceString.h"
#include "studio/uStudioFolders.h"
#include "tests/support/ExportScene.h"
#include "tests/support/RecordingSeam.h"
#include "tests/support/StudioHomeTest.h"
#include "tests/support/TestFiles.h"

// The names of the files in a folder.
inline std::set<std::string> FilesIn(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    names.insert(e.path().filename().string());
  return names;
}

template <typename Dialog>
class TExportDialogTest : public TStudioFormTest {
protected:
  ~TExportDialogTest() override {
    FDialog.reset();
    FEngine.RenderStop();
  }

  // The scene of pw × ph (see MakeScene) and its renderer.
  void Scene(int pw, int ph, int speed, int weatherType = 0, bool blocks = false) {
    export_scene::MakeScene(FProject, pw, ph, speed, weatherType, blocks);
    FEngine.SetProject(FProject);
  }
  // Shows the dialog as the main window's Build command does and runs drive on it.
  void Show(const std::function<void(Dialog&)>& drive) {
    FDialog.emplace();
    FDialog->Project = &FProject;
    FDialog->FWaveGenerator = &FEngine;
    FSeam.ModalDrivers.push_back([&](QDialog&) { drive(*FDialog); });
    FSeam.ShowModal(*FDialog);
  }
  // Replaces the field's text by typing.
  static void Type(QLineEdit* edit, const char* text) {
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
  }

  TTempDir FOut;
  TRecordingSeam FSeam;
  TProject FProject;
  TAnimEngine FEngine;
  std::optional<Dialog> FDialog;
};
