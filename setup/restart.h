// The restart an answered run asks for (Restart = yes in the answer file),
// started without a prompt.
#pragma once

// Enables the process's shutdown privilege and asks the system to restart.
// True when the restart has begun.
bool RestartComputer(void);
