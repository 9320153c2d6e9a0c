// Packs a project file into a copy of the player: the stand-alone program or screensaver that
// the studio's build makes, from the command line, with background music when one is named.
#include <cstdio>
#include <string>

#include "engine/uBVProject.h"
#include "engine/uProjectExtractor.h"
#include "platform/AnsiText.h"

int main(int argc, char** argv) {
  if (argc != 4 && argc != 6) {
    std::fprintf(stderr,
                 "usage: build_scene <project.kvx> <output .exe or .scr> <player> "
                 "[<music file> <music volume 0..100>]\n");
    return 2;
  }
  TProject project;
  if (!project.LoadFromFile(argv[1])) {
    std::fprintf(stderr, "build_scene: cannot load %s\n", argv[1]);
    return 1;
  }
  const bool music = argc == 6;
  int volume = 100;
  if (music && !TryStrToInt(argv[5], volume)) {
    std::fprintf(stderr, "build_scene: %s is not a volume\n", argv[5]);
    return 2;
  }
  const bool ok =
      BuildScreenSaver(project, argv[2], true, music, music ? argv[4] : "", volume, 100, argv[3],
                       [](const std::string& m) { std::fprintf(stderr, "%s\n", m.c_str()); });
  return ok ? 0 : 1;
}
