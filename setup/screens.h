// The screens of the setup flow. Each shows its dialog until the user's answer
// lets it return; a wish to leave setup goes through ConfirmQuit.
#pragma once

// Returns when the user stays in setup; otherwise ends setup.
void ConfirmQuit(void);
// The first screen when the utility is not offered.
void ShowWelcome(void);
// Tells the user that the folder typed was not accepted.
void ShowBadPath(void);
// Dialog 6200 or 6201: the folder and the two components. Always returns 1,
// once a folder has been accepted.
int RunCustomInstall(int dialogNumber);
