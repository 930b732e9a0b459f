// video.h -- video files for the play instructions, over libavformat,
// libavcodec, libswscale and libswresample: the pictures one after another,
// scaled into 16-bit 5-6-5 pixels, and the sound track as 16-bit stereo PCM.
//
// Two files can be open at once, one per channel: VIDEOFILE_WAITED for the
// video a brain waits for, VIDEOFILE_TASK for the one playing in the
// background.
#pragma once
#include <stdint.h>

enum { VIDEOFILE_WAITED = 0, VIDEOFILE_TASK = 1, VIDEOFILE_CHANNELS = 2 };

// Opens the file's first video stream on a channel (closing what was open
// there). 1 ok; 0 when the file cannot be read or holds no decodable video.
int32_t videofile_open(int32_t channel, const char* path);
void videofile_close(int32_t channel);
int32_t videofile_is_open(int32_t channel);
// The next picture, scaled to w x h (1..2048 each) into `pixels` with a row
// pitch in bytes; its display time in seconds from the start in *seconds.
// 1 a picture; 0 at the end of the file or where the rest cannot be decoded.
int32_t videofile_next(int32_t channel, uint16_t* pixels, int32_t pitch, int32_t w, int32_t h,
                       double* seconds);
// Back to the first picture. 1 ok.
int32_t videofile_rewind(int32_t channel);
// The channel's whole sound track at `rate` Hz, 16-bit stereo, at most
// `max_frames` sample frames (malloc'd; the caller frees it). 0 and
// *frames = 0 when the file has no sound.
int16_t* videofile_sound(int32_t channel, int32_t rate, int32_t max_frames, int32_t* frames);
