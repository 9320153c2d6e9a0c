// Packs a project file into a copy of the player: the stand-alone program or screensaver that
// the studio's build makes, from the command line.
#include <cstdio>

#include "engine/uBVProject.h"
#include "engine/uProjectExtractor.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: build_scene <project.kvx> <output .exe or .scr> <player>\n");
    return 2;
  }
  TProject project;
  if (!project.LoadFromFile(argv[1])) {
    std::fprintf(stderr, "build_scene: cannot load %s\n", argv[1]);
    return 1;
  }
  const bool ok =
      BuildScreenSaver(project, argv[2], true, false, "", 100, 100, argv[3],
                       [](const std::string& m) { std::fprintf(stderr, "%s\n", m.c_str()); });
  return ok ? 0 : 1;
}
