#pragma once
// Audio files for tests, made at test time by ffmpeg (run as a black box), and what ffmpeg
// and ffprobe say of files the engine wrote.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace audiotest {

namespace fs = std::filesystem;

// A command's standard output, and whether it exited with 0.
inline bool Capture(const std::string& command, std::string* out = nullptr) {
  FILE* pipe = popen((command + (out ? " 2>/dev/null" : " >/dev/null 2>&1")).c_str(), "r");
  if (!pipe) return false;
  char buffer[65536];
  while (size_t n = fread(buffer, 1, sizeof buffer, pipe))
    if (out) out->append(buffer, n);
  return pclose(pipe) == 0;
}

inline std::string Quoted(const fs::path& path) {
  std::string quoted = "'";
  for (char c : path.string()) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

inline std::vector<uint8_t> ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// A scratch folder of the test's own, removed with the object.
class Scratch {
 public:
  Scratch() {
    static int counter = 0;
    path_ = fs::temp_directory_path() /
            ("quillmere-audio-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~Scratch() { fs::remove_all(path_); }
  fs::path operator/(const std::string& name) const { return path_ / name; }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Two different tones, left and right, of `seconds` at `rate` Hz with `channels`, as raw
// 16-bit PCM: deterministic and never silent.
inline std::string ToneSource(double seconds, int rate = 44100) {
  return "-f lavfi -i \"aevalsrc=0.5*sin(2*PI*440*t)|0.4*sin(2*PI*660*t):s=" +
         std::to_string(rate) + ":d=" + std::to_string(seconds) + "\"";
}

// Makes `file` from the tone with the given output options (codec, rate, channels).
inline void MakeAudio(const fs::path& file, double seconds, const std::string& options,
                      int rate = 44100) {
  ASSERT_TRUE(Capture("ffmpeg -nostdin -y -v error " + ToneSource(seconds, rate) + " " + options +
                      " " + Quoted(file)))
      << file;
}

// The file decoded by ffmpeg to CD audio (44,100 Hz stereo 16-bit little-endian).
inline std::vector<uint8_t> DecodedByFfmpeg(const fs::path& file) {
  std::string out;
  EXPECT_TRUE(Capture("ffmpeg -nostdin -v error -i " + Quoted(file) +
                          " -f s16le -acodec pcm_s16le -ar 44100 -ac 2 -",
                      &out))
      << file;
  return {out.begin(), out.end()};
}

// A value that ffprobe reports of the file, as "stream=codec_name" or "format_tags=title".
inline std::string Probe(const fs::path& file, const std::string& entry) {
  std::string out;
  EXPECT_TRUE(Capture("ffprobe -v error -show_entries " + entry +
                          " -of default=noprint_wrappers=1:nokey=1 " + Quoted(file),
                      &out))
      << file;
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

}  // namespace audiotest
