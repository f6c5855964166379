// The records one session of the program works on: the settings, the run state beside them and
// the text table. The faces own the three and hand them on together; the contexts of the
// console run, the option reader and the window face extend this record with what they add.
#pragma once

#include "i18n/texts.h"
#include "settings/run_state.h"
#include "settings/settings.h"

namespace quorlin {

struct Session {
    Settings& settings;
    RunState& run;
    TextTable& texts;
};

} // namespace quorlin
