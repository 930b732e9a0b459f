// video_av.cpp -- see video.h: demuxing and decoding with libavformat and
// libavcodec, scaling with libswscale, the sound track with libswresample.
#include "platform/video.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}
#include <stdlib.h>
#include <string.h>
#include <string>

// Plays a video by demuxing, decoding and scaling one picture per call. Opening a channel builds
// the demuxer and decoder, and each later call pulls packets until a picture comes out, then
// converts it into the caller's pixels. The position lives in the channel's contexts, so calls on
// one channel continue from each other until a close or reopen resets it. The sound track is
// decoded separately in one go, from the path the channel remembers.
struct VideoChannel {
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  SwsContext* scale = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  int32_t stream = -1;
  int32_t ended = 0;     // the decoder has given its last picture
  int32_t draining = 0;  // the file is read to its end; the decoder is being emptied
  // kept so that rewind and the sound track can open the file again
  std::string path;
};

static VideoChannel CHANNELS[VIDEOFILE_CHANNELS];

static VideoChannel* channel_of(int32_t c) { return c >= 0 && c < VIDEOFILE_CHANNELS ? &CHANNELS[c] : nullptr; }

void videofile_close(int32_t channel) {
  VideoChannel* v = channel_of(channel);
  if (!v) return;
  // The free calls accept null, so this also cleans up a channel that was only partly opened.
  sws_freeContext(v->scale);
  av_frame_free(&v->frame);
  av_packet_free(&v->packet);
  avcodec_free_context(&v->codec);
  avformat_close_input(&v->format);
  *v = VideoChannel{};
}

int32_t videofile_is_open(int32_t channel) {
  VideoChannel* v = channel_of(channel);
  return v && v->codec != nullptr;
}

// Opens the file and a decoder for its best stream of `type`.
static int32_t open_stream(const char* path, AVMediaType type, AVFormatContext** format,
                           AVCodecContext** codec, int32_t* stream) {
  // The log level is global to the FFmpeg libraries, not specific to this file.
  av_log_set_level(AV_LOG_QUIET);
  if (avformat_open_input(format, path, nullptr, nullptr) < 0) return 0;
  const AVCodec* decoder = nullptr;
  int32_t s = avformat_find_stream_info(*format, nullptr) < 0
                  ? -1 : av_find_best_stream(*format, type, -1, -1, &decoder, 0);
  // A failure from here on leaves *format, and perhaps *codec, allocated; the caller frees them.
  if (s < 0 || !decoder) return 0;
  *codec = avcodec_alloc_context3(decoder);
  if (!*codec || avcodec_parameters_to_context(*codec, (*format)->streams[s]->codecpar) < 0 ||
      avcodec_open2(*codec, decoder, nullptr) < 0)
    return 0;
  *stream = s;
  return 1;
}

int32_t videofile_open(int32_t channel, const char* path) {
  VideoChannel* v = channel_of(channel);
  if (!v || !path) return 0;
  videofile_close(channel);
  v->frame = av_frame_alloc();
  v->packet = av_packet_alloc();
  if (!v->frame || !v->packet || !open_stream(path, AVMEDIA_TYPE_VIDEO, &v->format, &v->codec, &v->stream) ||
      v->codec->width <= 0 || v->codec->height <= 0) {
    videofile_close(channel);
    return 0;
  }
  v->path = path;
  return 1;
}

// The next decoded picture into v->frame. 1 one; 0 none left.
static int32_t decode_next(VideoChannel* v) {
  while (!v->ended) {
    int r = avcodec_receive_frame(v->codec, v->frame);
    if (r == 0) return 1;
    if (r == AVERROR_EOF) break;
    if (r != AVERROR(EAGAIN)) break;  // a broken stream ends the video
    if (v->draining) break;
    int read = av_read_frame(v->format, v->packet);
    if (read < 0) {
      // A null packet puts the decoder into draining: it hands out the pictures it held back for
      // reordering, then reports the end of file.
      v->draining = 1;
      avcodec_send_packet(v->codec, nullptr);
      continue;
    }
    // Packets of other streams are dropped here. The decoder has just asked for input, so it has
    // room for this one.
    if (v->packet->stream_index == v->stream) avcodec_send_packet(v->codec, v->packet);  // bad packets are skipped
    av_packet_unref(v->packet);
  }
  // Stays set until the channel is reopened, so later calls return 0 at once.
  v->ended = 1;
  return 0;
}

int32_t videofile_next(int32_t channel, uint16_t* pixels, int32_t pitch, int32_t w, int32_t h,
                       double* seconds) {
  VideoChannel* v = channel_of(channel);
  if (!v || !v->codec || !pixels || w < 1 || h < 1 || w > 2048 || h > 2048) return 0;
  if (!decode_next(v)) return 0;
  AVFrame* f = v->frame;
  if (f->width <= 0 || f->height <= 0) return 0;
  // The scaler is reused while sizes and pixel format stay the same and rebuilt when either
  // changes.
  v->scale = sws_getCachedContext(v->scale, f->width, f->height, (AVPixelFormat)f->format, w, h,
                                  AV_PIX_FMT_RGB565LE, SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (!v->scale) return 0;
  uint8_t* planes[4] = {(uint8_t*)pixels, nullptr, nullptr, nullptr};
  int lines[4] = {pitch, 0, 0, 0};
  sws_scale(v->scale, f->data, f->linesize, 0, f->height, planes, lines);
  // Times count in stream time base units from the stream's start. With a base of 1/90000, a start
  // of 3000 and a timestamp of 6000, the result is 3000 / 90000, about 0.033 s.
  int64_t at = f->best_effort_timestamp != AV_NOPTS_VALUE ? f->best_effort_timestamp : f->pts;
  AVRational base = v->format->streams[v->stream]->time_base;
  int64_t start = v->format->streams[v->stream]->start_time;
  if (start != AV_NOPTS_VALUE && at != AV_NOPTS_VALUE) at -= start;
  if (seconds) *seconds = at == AV_NOPTS_VALUE ? 0 : at * av_q2d(base);
  return 1;
}

int32_t videofile_rewind(int32_t channel) {
  VideoChannel* v = channel_of(channel);
  if (!v || !v->codec) return 0;
  // A copy, because opening closes the channel first and that clears v->path.
  std::string path = v->path;
  return videofile_open(channel, path.c_str());
}

int16_t* videofile_sound(int32_t channel, int32_t rate, int32_t max_frames, int32_t* frames) {
  *frames = 0;
  VideoChannel* v = channel_of(channel);
  if (!v || !v->codec || rate <= 0 || max_frames <= 0) return nullptr;
  // A demuxer and decoder of its own, so reading the sound does not move the video's position.
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  int32_t stream = -1;
  int16_t* out = nullptr;
  SwrContext* swr = nullptr;
  AVFrame* f = av_frame_alloc();
  AVPacket* p = av_packet_alloc();
  if (f && p && open_stream(v->path.c_str(), AVMEDIA_TYPE_AUDIO, &format, &codec, &stream)) {
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    if (swr_alloc_set_opts2(&swr, &stereo, AV_SAMPLE_FMT_S16, rate, &codec->ch_layout, codec->sample_fmt,
                            codec->sample_rate, 0, nullptr) == 0 && swr_init(swr) == 0)
      out = (int16_t*)malloc((size_t)max_frames * 4);
  }
  int32_t n = 0, flushing = 0;
  while (out && n < max_frames) {
    int r = avcodec_receive_frame(codec, f);
    if (r == 0) {
      // Each sample frame is two int16_t values, so after 100 frames writing goes on at out[200].
      uint8_t* dst[1] = {(uint8_t*)(out + 2 * n)};
      // The room left caps the output; input that does not fit stays buffered in the resampler.
      int got = swr_convert(swr, dst, max_frames - n, (const uint8_t**)f->extended_data, f->nb_samples);
      if (got > 0) n += got;
      continue;
    }
    // Once flushing, no more input can follow, so anything but a frame ends the loop.
    if (r != AVERROR(EAGAIN) || flushing) break;
    if (av_read_frame(format, p) < 0) {
      flushing = 1;
      avcodec_send_packet(codec, nullptr);
      continue;
    }
    if (p->stream_index == stream) avcodec_send_packet(codec, p);
    av_packet_unref(p);
  }
  if (out && n < max_frames) {  // what the resampler still holds
    uint8_t* dst[1] = {(uint8_t*)(out + 2 * n)};
    int got = swr_convert(swr, dst, max_frames - n, nullptr, 0);
    if (got > 0) n += got;
  }
  swr_free(&swr);
  av_frame_free(&f);
  av_packet_free(&p);
  avcodec_free_context(&codec);
  avformat_close_input(&format);
  // Reached without sound, after a failed setup or when nothing was decoded; out may be null here.
  if (n == 0) {
    free(out);
    return nullptr;
  }
  *frames = n;
  return out;
}
