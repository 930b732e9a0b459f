// videos.cpp -- writes the sample video <folder>/videos/sample.avi: two
// seconds of colour bars moving to the right (320 x 240, 25 pictures a
// second, Motion JPEG) with a 440 Hz tone (16-bit mono PCM at 22,050 Hz);
// and the video demo project's own files: its copy of the video and its
// collision map file with the visibility settings (projects/video/).
//
// The bars, left to right at picture n: red, green, blue, white, each 80
// pixels wide, shifted right by 4 n pixels (wrapping round).
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
}
#include <math.h>
#include <stdio.h>
#include <string>
#include <sys/stat.h>
#include <vector>

enum { WIDTH = 320, HEIGHT = 240, FPS = 25, PICTURES = 50, RATE = 22050 };

static const uint8_t BARS[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};

// The bar colour at column x of picture n, as full-range Y, Cb, Cr.
static void bar_yuv(int x, int n, uint8_t out[3]) {
  int bar = ((x - 4 * n) % WIDTH + WIDTH) % WIDTH / 80;
  double r = BARS[bar][0], g = BARS[bar][1], b = BARS[bar][2];
  double y = 0.299 * r + 0.587 * g + 0.114 * b;
  out[0] = (uint8_t)lround(y);
  out[1] = (uint8_t)lround(fmin(255, fmax(0, 128 + (b - y) * 0.564)));
  out[2] = (uint8_t)lround(fmin(255, fmax(0, 128 + (r - y) * 0.713)));
}

static bool write_bytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return fclose(f) == 0 && ok;
}

// projects/video/sample.avi (a copy) and projects/video/video.col: no
// colliding pairs; fog 30-90 m (off unless the quality word has it), the
// sky colour, clipping at 300 m, the 3D background over the whole height,
// closeness 50; the engine keeps its own quality word.
static bool demo_files(const std::string& root, const std::string& sample) {
  std::string folder = root + "/projects/video/";
  struct stat st;
  if (stat(folder.c_str(), &st) != 0) return true;  // no video demo in this tree
  FILE* f = fopen(sample.c_str(), "rb");
  if (!f) return false;
  std::vector<uint8_t> video;
  uint8_t chunk[65536];
  for (size_t n; (n = fread(chunk, 1, sizeof chunk, f)) > 0;) video.insert(video.end(), chunk, chunk + n);
  fclose(f);
  std::vector<uint8_t> map(65536, 0);
  const int32_t settings[9] = {30, 90, (int32_t)0xFF182838u, 300, 0, 479, 0, 0, 50};
  for (int k = 0; k < 9; ++k)
    for (int b = 0; b < 4; ++b) map[65024 + 4 * k + b] = (uint8_t)((uint32_t)settings[k] >> (8 * b));
  return write_bytes(folder + "sample.avi", video) && write_bytes(folder + "video.col", map);
}

static int fail(const char* what) {
  fprintf(stderr, "gen_videos: %s\n", what);
  return 1;
}

// Sends one frame (null: flush) and writes every packet that comes out.
static int encode(AVCodecContext* c, AVFrame* f, AVFormatContext* out, AVStream* s, AVPacket* p) {
  if (avcodec_send_frame(c, f) < 0) return -1;
  for (;;) {
    int r = avcodec_receive_packet(c, p);
    if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return 0;
    if (r < 0) return -1;
    av_packet_rescale_ts(p, c->time_base, s->time_base);
    p->stream_index = s->index;
    if (av_interleaved_write_frame(out, p) < 0) return -1;
  }
}

int main(int argc, char** argv) {
  if (argc < 2) { fprintf(stderr, "usage: gen_videos ROOT\n"); return 2; }
  std::string folder = std::string(argv[1]) + "/videos";
  mkdir(folder.c_str(), 0755);
  std::string path = folder + "/sample.avi";
  av_log_set_level(AV_LOG_ERROR);

  AVFormatContext* out = nullptr;
  if (avformat_alloc_output_context2(&out, nullptr, "avi", path.c_str()) < 0) return fail("no avi muxer");
  const AVCodec* vcodec = avcodec_find_encoder(AV_CODEC_ID_MJPEG);
  const AVCodec* acodec = avcodec_find_encoder(AV_CODEC_ID_PCM_S16LE);
  if (!vcodec || !acodec) return fail("no Motion JPEG or PCM encoder");

  AVStream* vs = avformat_new_stream(out, nullptr);
  AVCodecContext* vc = avcodec_alloc_context3(vcodec);
  vc->width = WIDTH;
  vc->height = HEIGHT;
  vc->time_base = AVRational{1, FPS};
  vc->framerate = AVRational{FPS, 1};
  vc->pix_fmt = AV_PIX_FMT_YUVJ420P;
  vc->color_range = AVCOL_RANGE_JPEG;
  vc->flags |= AV_CODEC_FLAG_QSCALE;
  vc->global_quality = FF_QP2LAMBDA * 2;
  if (avcodec_open2(vc, vcodec, nullptr) < 0) return fail("cannot open the Motion JPEG encoder");
  avcodec_parameters_from_context(vs->codecpar, vc);
  vs->time_base = vc->time_base;

  AVStream* as = avformat_new_stream(out, nullptr);
  AVCodecContext* ac = avcodec_alloc_context3(acodec);
  ac->sample_fmt = AV_SAMPLE_FMT_S16;
  ac->sample_rate = RATE;
  av_channel_layout_default(&ac->ch_layout, 1);
  ac->time_base = AVRational{1, RATE};
  if (avcodec_open2(ac, acodec, nullptr) < 0) return fail("cannot open the PCM encoder");
  avcodec_parameters_from_context(as->codecpar, ac);
  as->time_base = ac->time_base;

  if (avio_open(&out->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) return fail("cannot write videos/sample.avi");
  if (avformat_write_header(out, nullptr) < 0) return fail("cannot write the avi header");

  AVPacket* packet = av_packet_alloc();
  AVFrame* picture = av_frame_alloc();
  picture->format = vc->pix_fmt;
  picture->width = WIDTH;
  picture->height = HEIGHT;
  av_frame_get_buffer(picture, 0);
  AVFrame* sound = av_frame_alloc();
  const int per_frame = RATE / FPS;  // 882 samples with each picture
  sound->format = AV_SAMPLE_FMT_S16;
  sound->sample_rate = RATE;
  av_channel_layout_default(&sound->ch_layout, 1);
  sound->nb_samples = per_frame;
  av_frame_get_buffer(sound, 0);

  int ok = 1;
  for (int n = 0; n < PICTURES && ok; ++n) {
    av_frame_make_writable(picture);
    for (int y = 0; y < HEIGHT; ++y)
      for (int x = 0; x < WIDTH; ++x) {
        uint8_t yuv[3];
        bar_yuv(x, n, yuv);
        picture->data[0][y * picture->linesize[0] + x] = yuv[0];
        if (!(x & 1) && !(y & 1)) {
          picture->data[1][(y / 2) * picture->linesize[1] + x / 2] = yuv[1];
          picture->data[2][(y / 2) * picture->linesize[2] + x / 2] = yuv[2];
        }
      }
    picture->pts = n;
    ok = encode(vc, picture, out, vs, packet) == 0;
    av_frame_make_writable(sound);
    int16_t* s = (int16_t*)sound->data[0];
    for (int i = 0; i < per_frame; ++i) {
      long t = (long)n * per_frame + i;
      s[i] = (int16_t)lround(8000 * sin(2 * M_PI * 440.0 * t / RATE));
    }
    sound->pts = (int64_t)n * per_frame;
    ok = ok && encode(ac, sound, out, as, packet) == 0;
  }
  ok = ok && encode(vc, nullptr, out, vs, packet) == 0 && encode(ac, nullptr, out, as, packet) == 0;
  ok = ok && av_write_trailer(out) == 0;
  av_frame_free(&sound);
  av_frame_free(&picture);
  av_packet_free(&packet);
  avcodec_free_context(&ac);
  avcodec_free_context(&vc);
  avio_closep(&out->pb);
  avformat_free_context(out);
  if (!ok) return fail("writing the sample video failed");
  return demo_files(argv[1], path) ? 0 : fail("cannot write the video demo's files");
}
