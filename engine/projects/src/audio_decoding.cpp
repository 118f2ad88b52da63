// The compilations' audio goes through the engine's audio decoder.
#include "audio_decoding.h"

#include "jobs/audio_decoder.h"

namespace Projects::audio {
namespace {

// The decoder is opened for 27 sectors at a time.
constexpr uint64_t kDecoderBlock = 27 * kSectorBytes;

// Owns an opened and started decoder for its whole life, so the destructor has to stop it before
// closing it.
class DecodedStream final : public PcmStream {
 public:
  explicit DecodedStream(std::unique_ptr<gBassLib::BDecoder> decoder)
      : decoder_(std::move(decoder)) {}
  ~DecodedStream() override {
    decoder_->Stop();
    decoder_->Close();
  }

  Status Read(std::span<uint8_t> buffer, size_t& got) override {
    got = 0;
    uint64_t delivered = 0;
    // One call yields at most 27 sectors, 63,504 bytes, however large the buffer is; the caller
    // loops for the rest.
    const uint64_t asked = std::min<uint64_t>(buffer.size(), kDecoderBlock);
    // An empty buffer is answered with Data and zero bytes, which says nothing about the stream's
    // end.
    if (asked == 0) return Status::Data;
    // The decoder returns false both at the end and on a fault; only HasFailed tells the two
    // apart.
    if (!decoder_->Read(buffer.data(), asked, delivered)) {
      return decoder_->HasFailed() ? Status::Failed : Status::End;
    }
    got = static_cast<size_t>(std::min<uint64_t>(delivered, asked));
    return Status::Data;
  }

 private:
  std::unique_ptr<gBassLib::BDecoder> decoder_;
};

}  // namespace

bool IsLibraryLoaded() { return gBassLib::IsLoaded(); }

std::optional<uint64_t> MeasureFrames(const KWideString& path) {
  uint64_t frames = 0;
  if (!gBassLib::GetFileFrames(path, frames)) return std::nullopt;
  return frames;
}

void StopPlayback() { gBassLib::StopPlayback(); }

std::unique_ptr<PcmStream> OpenPcm(const KWideString& path, CallBacks& callbacks) {
  auto decoder = gBassLib::CreateDecoder(&callbacks);
  if (!decoder) return nullptr;
  decoder->SetFileName(path);
  // Started only once opened; a decoder that fails to open is closed here, since no DecodedStream
  // will do it.
  if (!decoder->Open(kDecoderBlock)) {
    decoder->Close();
    return nullptr;
  }
  decoder->Start();
  return std::make_unique<DecodedStream>(std::move(decoder));
}

}  // namespace Projects::audio
