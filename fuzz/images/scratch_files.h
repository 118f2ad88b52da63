#pragma once
// The files a fuzz input brings beside the one a reader opens: each piece but the image
// itself is "NAME\n" and then the file, or "NAME\n=SIZE" for a file of SIZE zero bytes (the
// sizes that a cue sheet's positions are checked against, without megabytes in a seed). A
// name is one or two plain components; a piece with any other name is left out.
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "fuzz_check.h"
#include "scratch_folder.h"

namespace fuzz {

inline bool PlainComponent(std::string_view name) {
  return !name.empty() && name.size() <= 64 && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

inline bool PlainFileName(std::string_view name) {
  const size_t slash = name.find('/');
  if (slash == std::string_view::npos) return PlainComponent(name);
  return PlainComponent(name.substr(0, slash)) && PlainComponent(name.substr(slash + 1));
}

// The largest file a piece may ask for: zeros cost nothing in a folder in memory until read.
inline constexpr uint64_t kLargestSparseFile = uint64_t{1} << 31;

// Writes `body` as the file `name` of the scratch folder: its bytes, or "=SIZE" for SIZE zero
// bytes. False when a size is asked for that is not a number or above `largest`.
inline bool WriteFilePiece(ScratchFolder& scratch, const std::string& name,
                           std::span<const uint8_t> body, uint64_t largest = kLargestSparseFile) {
  const std::string_view text(reinterpret_cast<const char*>(body.data()), body.size());
  if (!text.starts_with('=')) {
    scratch.Write(name, body);
    return true;
  }
  uint64_t size = 0;
  const auto [end, failed] = std::from_chars(text.data() + 1, text.data() + text.size(), size);
  if (failed != std::errc() || end != text.data() + text.size() || size > largest) {
    return false;
  }
  const std::filesystem::path path = scratch.Write(name, {});
  std::error_code error;
  std::filesystem::resize_file(path, size, error);
  FUZZ_CHECK(!error);
  return true;
}

// Writes the piece as a file into the scratch folder; false when the piece names none.
inline bool WriteNamedPiece(ScratchFolder& scratch, std::span<const uint8_t> piece,
                            uint64_t largest = kLargestSparseFile) {
  const std::string_view text(reinterpret_cast<const char*>(piece.data()), piece.size());
  const size_t line = text.find('\n');
  if (line == std::string_view::npos) return false;
  const std::string name(text.substr(0, line));
  if (!PlainFileName(name)) return false;
  // A name that clashes with a folder or a file already there is left out too.
  std::error_code error;
  const std::filesystem::path wanted = scratch.Path() / name;
  if (std::filesystem::exists(wanted, error)) return false;
  if (name.find('/') != std::string::npos) {
    const auto parent = std::filesystem::status(wanted.parent_path(), error);
    if (std::filesystem::exists(parent) && !std::filesystem::is_directory(parent)) return false;
  }
  return WriteFilePiece(scratch, name, piece.subspan(line + 1), largest);
}

// The whole file at `path`.
inline std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  std::vector<uint8_t> bytes(static_cast<size_t>(std::max<std::streamoff>(in.tellg(), 0)));
  in.seekg(0);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  FUZZ_CHECK(in.good() || bytes.empty());
  return bytes;
}

}  // namespace fuzz
