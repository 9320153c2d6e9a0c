#pragma once
// How the studio ends when the session asks it to (SIGTERM, SIGINT or SIGHUP, as at a logout):
// nothing half-written stays on disk and nothing waits for the user.
#include "platform/ModalSeam.h"

// The modal seam from then on: it shows nothing, answers No where a question offers it (so the
// save question saves nothing), else Cancel or OK, cancels every dialog and opens nothing.
TModalSeam& EndingSeam();

// Cancels the video export or GIF build running in any open export dialog, without a message,
// so that its part file goes and a previous file of the target's name stays; then closes those
// dialogs.
void CancelRunningExports();
