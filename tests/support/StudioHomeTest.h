#pragma once
// Fixtures of the studio's widget tests: a fresh home, so the studio folder, its settings and
// presets are the test's own; and, for the forms, the message-text form as the program makes it.
#include <gtest/gtest.h>

#include "studio/FResourceString.h"
#include "studio/uStudioFolders.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TestFiles.h"

class TStudioHomeTest : public ::testing::Test {
public:
  TStudioHomeTest() { CreateStudioFolders(GetStudioFolder()); }

  TTempDir FHome;

private:
  TScopedEnvironment FHomeVariable{"HOME", FHome.Path().c_str()};
  TScopedEnvironment FConfigVariable{"XDG_CONFIG_HOME", nullptr};
};

class TStudioFormTest : public TStudioHomeTest {
public:
  TStudioFormTest() { fmRes = &FRes; }
  ~TStudioFormTest() override { fmRes = nullptr; }

  TfmRes FRes;
};
