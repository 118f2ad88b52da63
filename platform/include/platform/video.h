#pragma once
// The video module: conversion of a video file into an MPEG-2 program stream for DVD-Video over
// the system's media libraries. A program loads it at run time (kModule) and binds its entry
// point by name (Binding), so that the program itself never links those libraries and a module,
// a library or an entry point that is not there is a conversion that fails, not a program that
// does not start.
//
// The output is always the same stream: MPEG-2 video in 4:2:0 at 5,000,000 bit/s (at most
// 9,000,000, a buffer of 1,835,008 bits), 720x576 at 25 frames a second with a GOP of 15 (PAL)
// or 720x480 at 30000/1001 with a GOP of 18 (NTSC), scaled from the source at a constant frame
// rate and marked 16:9 or 4:3; AC-3 at 48,000 Hz in two channels at 192 kbit/s (silence as long
// as the picture for a source without sound); in DVD packs of 2048 bytes at a mux rate of
// 10,080,000 bit/s. Texts are UTF-8; paths are host paths.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/library.h"

namespace platform::video {

inline constexpr const char* kModule = "libquillmere_video.so";

enum Status : int32_t {
  kOk = 0,
  kUnreadable = 1,      // the source is no regular file, or its container or streams can't be read
  kNoVideo = 2,         // the source holds no video stream
  kEncoderRefused = 3,  // the encoders or the conversion of picture or sound refused the stream
  kWriteFailed = 4,     // the output could not be created or written
  kCancelled = 5,       // the progress callback asked to stop
  kInvalidArguments = 6,
};

enum class Standard : int32_t { Pal = 0, Ntsc = 1 };
enum class Aspect : int32_t { Wide = 0, Narrow = 1 };  // display aspect 16:9 or 4:3

struct Settings {
  int32_t standard = 0;  // Standard
  int32_t aspect = 0;    // Aspect
};

extern "C" {
// Called on the converting thread, at least once for every picture and packet, with the percent
// of the source's duration converted so far (0 to 100, never falling). A result other than 0
// stops the conversion, which then ends with kCancelled.
using ProgressFn = int32_t (*)(void* context, int32_t percent);

// Converts `source` into `output` (created or replaced) with the settings. Only the named regular
// file is read, through the file protocol alone and with the demuxers of the video files the
// suite takes (MPEG-4 and QuickTime, Matroska, AVI, ASF, MPEG program and elementary streams),
// and only `output` is written. kOk when the whole stream was written; on any other result the
// output is removed (when this call created or replaced it) and `message` (of `messageSize`
// bytes, may be null) holds the cause in words. `progress` may be null.
using ConvertFn = int32_t (*)(const char* source, const char* output, const Settings* settings,
                              ProgressFn progress, void* context, char* message,
                              size_t messageSize);
}

inline constexpr const char* kConvert = "QuillmereVideoConvert";

// The module loaded as platform::Library::Load finds `fileName`, with its entry point bound. A
// binding whose module or entry point is missing holds neither, and says why in `error`.
struct Binding {
  std::unique_ptr<platform::Library> module;
  ConvertFn convert = nullptr;
  std::string error;

  bool Loaded() const { return convert != nullptr; }

  static Binding Bind(const std::string& fileName = kModule) {
    Binding binding;
    binding.module = platform::Library::Load(fileName, &binding.error);
    if (!binding.module) {
      binding.error = fileName + ": " + binding.error;
      return binding;
    }
    binding.convert = reinterpret_cast<ConvertFn>(binding.module->Symbol(kConvert));
    if (!binding.convert) {
      binding.module.reset();
      binding.error = fileName + ": no entry point " + kConvert;
    }
    return binding;
  }
};

}  // namespace platform::video
