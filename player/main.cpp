#include "player/VantaplayScr.h"

int main(int argc, char** argv) { return RunVantaplayScr(argc, argv); }
