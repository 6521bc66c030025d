#include "setup/setup_state.h"

SetupStateRecord SetupState;
