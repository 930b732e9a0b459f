// text_hooks.cpp -- the replay family's versions of the text library's call
// points: typed entries are recorded, and the pump count of the random
// numbers comes from the recording while one plays.
#include "replay/replay.h"
#include "text/text.h"

void typed_queue_seen(int32_t character, int32_t scan_code) { replay_typed(character, scan_code); }

int32_t random_pump_count(void) { return replay_value(RV_PUMPS, (int32_t)TEXTRT.pump_counter); }
