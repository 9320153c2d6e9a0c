#pragma once
// Packages made and read by an independent writer: tests/fixtures/package_tool.py.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <string>

#include "platform/FileStream.h"
#include "tests/support/TestFiles.h"

// Writes a package made from Spec (JSON, see the script) and returns its path.
inline std::string MakePackage(const TTempDir& dir, const std::string& name,
                               const std::string& spec) {
  const std::string specFile = dir.File(name + ".json");
  WriteFileBytes(specFile, spec);
  const auto r =
      RunCommand({"python3", FixturePath("package_tool.py"), "make", dir.File(name), specFile});
  EXPECT_EQ(r.ExitCode, 0) << r.Output;
  return dir.File(name);
}

// The script's reading of Package: offset, count, sizes and the bytes behind the last entry
// ("rest"); entry k is written to OutDir/k.
inline QJsonObject ReadPackage(const std::string& package, const std::string& outDir) {
  const auto r = RunCommand({"python3", FixturePath("package_tool.py"), "read", package, outDir});
  EXPECT_EQ(r.ExitCode, 0) << r.Output;
  return QJsonDocument::fromJson(QByteArray::fromStdString(r.Output)).object();
}
