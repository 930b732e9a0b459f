// pending_list.h -- the one visible list of built-in handlers that still
// return 0 (included with PENDING_HANDLER defined). A family that writes a
// handler points the table row at its own function; its line here then
// goes.

PENDING_HANDLER(sprite_3d_pos)
PENDING_HANDLER(frame_refresh)
PENDING_HANDLER(frame_refresh_all)
