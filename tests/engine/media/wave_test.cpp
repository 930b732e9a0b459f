// wave_test.cpp -- reading wave files: accepted formats with their fields,
// and every malformed or unsupported file refused.
#include "media_env.h"

using namespace media;

namespace {

// Feeds wave_parse with files assembled in memory and compares its result and the fields it fills
// in with a table of WaveCase rows. The helpers chunk, fmt_body, samples, riff and wave build the
// bytes, so a row can spoil one detail and leave the rest valid. In refused rows the zeros after
// ok are fillers that are not compared. A second test parses the two default sounds from disk.
struct WaveCase {
  const char* what;
  std::string bytes;
  int ok, channels, bits, rate, data_bytes;
};

TEST(Wave, HeaderAndChunkWalk) {
  std::string mono16 = chunk("fmt ", fmt_body(1, 16, 22050));
  std::string data100 = chunk("data", samples(1, 16, 50));
  std::string odd_list = chunk("LIST", std::string(5, 'x'));  // padded to 6 bytes
  std::string good = wave(1, 16, 22050, 50);
  std::string bad_magic = good, bad_kind = good;
  bad_magic[0] = 'X';
  // Bytes 8 to 11 name the kind of RIFF file; replacing just these leaves a well-formed file that
  // is no longer a wave.
  memcpy(&bad_kind[8], "AVI ", 4);
  // data_bytes counts whole sample frames only: ten 16-bit samples plus "z" make 21 bytes, of
  // which 20 are expected. The length 0xFFFFFFF0 would be -16 as a signed 32-bit number, so a
  // signed comparison with the file's end could wrongly accept it. The rates 99 and 100001 lie
  // just outside the accepted range.
  const WaveCase cases[] = {
      {"8-bit mono", wave(1, 8, 11025, 30), 1, 1, 8, 11025, 30},
      {"16-bit mono", good, 1, 1, 16, 22050, 100},
      {"8-bit stereo", wave(2, 8, 44100, 10), 1, 2, 8, 44100, 20},
      {"16-bit stereo", wave(2, 16, 8000, 10), 1, 2, 16, 8000, 40},
      {"odd chunk before fmt is skipped with its pad byte", riff(odd_list + mono16 + data100), 1, 1, 16, 22050, 100},
      {"data before fmt", riff(data100 + mono16), 1, 1, 16, 22050, 100},
      {"14-byte fmt takes bits from the block size",
       riff(chunk("fmt ", fmt_body(2, 16, 11025, 14)) + chunk("data", samples(2, 16, 4))), 1, 2, 16, 11025, 16},
      {"partial last sample frame is dropped",
       riff(mono16 + chunk("data", samples(1, 16, 10) + "z")), 1, 1, 16, 22050, 20},
      {"file length field is not checked", [&] { std::string b = good; b[4] = 7; return b; }(), 1, 1, 16, 22050, 100},
      {"not RIFF", bad_magic, 0, 0, 0, 0, 0},
      {"not WAVE", bad_kind, 0, 0, 0, 0, 0},
      {"shorter than the header", good.substr(0, 11), 0, 0, 0, 0, 0},
      {"empty", "", 0, 0, 0, 0, 0},
      {"no fmt", riff(data100), 0, 0, 0, 0, 0},
      {"no data", riff(mono16), 0, 0, 0, 0, 0},
      {"fmt of 12 bytes", riff(chunk("fmt ", fmt_body(1, 16, 22050).substr(0, 12)) + data100), 0, 0, 0, 0, 0},
      {"compressed samples", riff(chunk("fmt ", fmt_body(1, 16, 22050, 16, 2)) + data100), 0, 0, 0, 0, 0},
      {"three channels", riff(chunk("fmt ", fmt_body(3, 16, 22050)) + data100), 0, 0, 0, 0, 0},
      {"24-bit samples", riff(chunk("fmt ", fmt_body(1, 24, 22050)) + data100), 0, 0, 0, 0, 0},
      {"rate below 100 Hz", riff(chunk("fmt ", fmt_body(1, 16, 99)) + data100), 0, 0, 0, 0, 0},
      {"rate above 100000 Hz", riff(chunk("fmt ", fmt_body(1, 16, 100001)) + data100), 0, 0, 0, 0, 0},
      {"data cut off", good.substr(0, good.size() - 1), 0, 0, 0, 0, 0},
      {"data length far past the end", riff(mono16 + chunk("data", samples(1, 16, 4), 0xFFFFFFF0u)), 0, 0, 0, 0, 0},
      {"empty data", riff(mono16 + chunk("data", "")), 0, 0, 0, 0, 0},
      {"less than one sample frame", riff(mono16 + chunk("data", "z")), 0, 0, 0, 0, 0},
      {"chunk header cut off before data", riff(mono16 + "dat"), 0, 0, 0, 0, 0},
  };
  for (const WaveCase& c : cases) {
    WaveInfo info;
    int ok = wave_parse((const uint8_t*)c.bytes.data(), (int32_t)c.bytes.size(), &info);
    EXPECT_EQ(ok, c.ok) << c.what;
    // Fields are compared only when both sides say accepted; a disagreement has already been
    // reported by the line above.
    if (!ok || !c.ok) continue;
    EXPECT_EQ(info.channels, c.channels) << c.what;
    EXPECT_EQ(info.bits, c.bits) << c.what;
    EXPECT_EQ(info.rate, c.rate) << c.what;
    EXPECT_EQ(info.data_bytes, c.data_bytes) << c.what;
    // Checks that the sample range stays inside the file, which the right data_bytes alone would
    // not show if the offset were wrong.
    ASSERT_LE((size_t)info.data_offset + info.data_bytes, c.bytes.size()) << c.what;
  }
}

TEST(Wave, GeneratedDefaultSoundsAreReadable) {
  for (const char* name : {"sounds/null_.wav", "sounds/default_.wav"}) {
    std::string bytes = testenv_read(std::string(ZELKO_ROOT) + "/" + name);
    WaveInfo info;
    ASSERT_EQ(wave_parse((const uint8_t*)bytes.data(), (int32_t)bytes.size(), &info), 1) << name;
    EXPECT_EQ(info.channels, 1) << name;
    EXPECT_GT(info.data_bytes, 1000) << name;
  }
}

}  // namespace
