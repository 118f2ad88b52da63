#include "core/file.h"

#include <algorithm>
#include <limits>

#include "platform/text.h"

namespace {

// Small reads and lines are served from one read-ahead block of this size.
constexpr size_t kReadAheadBytes = 64 * 1024;

std::span<const uint8_t> AsBytes(std::string_view s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

}  // namespace

bool KFile::Open(const KWideString& path, Mode mode) {
  if (IsOpen()) Close();
  file_ = platform::files::File::Open(path.GetHost(), mode);
  if (!file_) return false;
  path_ = path;
  return true;
}

bool KFile::Close() {
  if (!file_) return false;
  const bool ok = file_->Close();
  file_.reset();
  path_.Empty();
  readAhead_.clear();
  readPos_ = 0;
  return ok;
}

bool KFile::Flush() { return file_ && file_->Flush(); }

std::optional<uint64_t> KFile::Tell() const {
  if (!file_) return std::nullopt;
  const auto position = file_->Position();
  if (!position) return std::nullopt;
  return *position - (readAhead_.size() - readPos_);
}

uint64_t KFile::GetSize() const {
  if (!file_) return 0;
  return file_->Size().value_or(0);
}

// Moves the system's position back to the first byte not handed out yet.
bool KFile::DropReadAhead() {
  if (readPos_ == readAhead_.size()) {
    readAhead_.clear();
    readPos_ = 0;
    return true;
  }
  const auto position = Tell();
  readAhead_.clear();
  readPos_ = 0;
  return position && file_->Seek(*position);
}

bool KFile::Seek(int64_t offset, SeekOrigin origin) {
  if (!file_) return false;
  int64_t base = 0;
  if (origin == SeekOrigin::Current) {
    const auto position = Tell();
    if (!position) return false;
    base = static_cast<int64_t>(*position);
  } else if (origin == SeekOrigin::End) {
    const auto size = file_->Size();
    if (!size) return false;
    base = static_cast<int64_t>(*size);
  }
  if (offset < -base || (offset > 0 && base > std::numeric_limits<int64_t>::max() - offset)) {
    return false;
  }
  readAhead_.clear();
  readPos_ = 0;
  return file_->Seek(static_cast<uint64_t>(base + offset));
}

bool KFile::Fill() {
  readAhead_.resize(kReadAheadBytes);
  readPos_ = 0;
  const auto n = file_->Read(readAhead_);
  readAhead_.resize(n.value_or(0));
  return n.has_value();
}

std::optional<size_t> KFile::Read(std::span<uint8_t> data) {
  if (!file_) return std::nullopt;
  const auto ahead = std::span(readAhead_).subspan(readPos_);
  size_t done = std::min(data.size(), ahead.size());
  std::copy_n(ahead.begin(), done, data.begin());
  readPos_ += done;
  if (done == data.size()) return done;
  if (data.size() - done >= kReadAheadBytes) {
    const auto n = file_->Read(data.subspan(done));
    if (!n) return std::nullopt;
    return done + *n;
  }
  if (!Fill()) return std::nullopt;
  const size_t more = std::min(data.size() - done, readAhead_.size());
  std::copy_n(readAhead_.begin(), more, data.begin() + static_cast<ptrdiff_t>(done));
  readPos_ = more;
  return done + more;
}

bool KFile::Write(std::span<const uint8_t> data) {
  if (!file_ || !DropReadAhead()) return false;
  return file_->Write(data);
}

std::optional<uint8_t> KFile::Peek() {
  if (!file_) return std::nullopt;
  if (readPos_ == readAhead_.size() && (!Fill() || readAhead_.empty())) return std::nullopt;
  return readAhead_[readPos_];
}

bool KFile::ReadUntilLineFeed(std::string& out, size_t limit) {
  bool any = false;
  while (out.size() < limit && Peek()) {
    const auto begin = readAhead_.begin() + static_cast<ptrdiff_t>(readPos_);
    const size_t room = std::min(limit - out.size(), readAhead_.size() - readPos_);
    const auto end = begin + static_cast<ptrdiff_t>(room);
    const auto feed = std::find(begin, end, uint8_t{'\n'});
    const auto stop = feed == end ? end : feed + 1;
    out.append(begin, stop);
    readPos_ += static_cast<size_t>(stop - begin);
    any = true;
    if (feed != end) break;
  }
  return any;
}

bool KStdioFile::WriteText(std::u16string_view text) {
  return Write(AsBytes(platform::text::Utf16ToHost(text)));
}

bool KStdioFile::WriteText(std::string_view bytes) { return Write(AsBytes(bytes)); }

std::optional<KWideString> KStdioFile::ReadLine() {
  std::string line;
  if (!ReadUntilLineFeed(line, kMaxLineBytes)) return std::nullopt;
  if (line.ends_with('\n')) {
    line.pop_back();
    if (line.ends_with('\r')) line.pop_back();
  }
  return KWideString(platform::text::DecodeHostText(line));
}
