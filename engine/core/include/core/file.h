#pragma once
// KFile: a host file opened by its path (KWideString::FromHost form). Every write is checked
// and reported; a read comes back short only at the end of the file. KStdioFile adds lines of
// text.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "core/seek_origin.h"
#include "core/wide_string.h"
#include "platform/files.h"

class KFile {
 public:
  using Mode = platform::files::File::Mode;

  KFile() = default;
  // Opens at once; a failed open leaves a closed object that can be opened again.
  KFile(const KWideString& path, Mode mode) { Open(path, mode); }
  KFile(KFile&&) noexcept = default;
  KFile& operator=(KFile&&) noexcept = default;

  // Closes a file that is still open, then opens `path`.
  bool Open(const KWideString& path, Mode mode);
  bool IsOpen() const { return file_.has_value(); }
  // Closes and reports whether everything written reached the file. The path is forgotten.
  bool Close();
  bool Flush();

  bool Seek(int64_t offset, SeekOrigin origin);
  bool Rewind() { return Seek(0, SeekOrigin::Begin); }
  std::optional<uint64_t> Tell() const;
  // 0 when closed or unknown.
  uint64_t GetSize() const;

  // Up to data.size() bytes; fewer only at the end of the file (0 there). Nothing on error.
  std::optional<size_t> Read(std::span<uint8_t> data);
  // All of data, or false.
  bool Write(std::span<const uint8_t> data);

  const KWideString& GetPath() const { return path_; }
  // The open file, or null.
  platform::files::File* GetHandle() { return file_ ? &*file_ : nullptr; }

 protected:
  // The next byte without consuming it; nothing at the end or on error.
  std::optional<uint8_t> Peek();
  // Appends bytes up to and including the next line feed, at most `limit` of them; false when
  // nothing was left to read or reading failed.
  bool ReadUntilLineFeed(std::string& out, size_t limit);

 private:
  bool Fill();
  bool DropReadAhead();

  std::optional<platform::files::File> file_;
  KWideString path_;
  // Bytes read ahead for small reads and lines; readPos_ is the first one not yet handed out.
  std::vector<uint8_t> readAhead_;
  size_t readPos_ = 0;
};

class KStdioFile : public KFile {
 public:
  using KFile::KFile;

  // Host text files are UTF-8: the text is written in its host form.
  bool WriteText(std::u16string_view text);
  // Bytes as they are.
  bool WriteText(std::string_view bytes);
  // The next line without its line end ("\n" or "\r\n"), decoded as host text (UTF-8, else
  // Windows-1252). A last line without a line feed counts; nothing at the end of the file or
  // on error. A line longer than kMaxLineBytes comes in pieces of that size.
  std::optional<KWideString> ReadLine();

  static constexpr size_t kMaxLineBytes = 1 << 20;
};
