#pragma once
// The engine's CD-Text stores: each read of a disc's CD-Text makes a store that callers then
// ask text by text through its handle, until they close it.
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "core/wide_string.h"
#include "devices/cd_text.h"
#include "devices/device_source.h"

// A store's number, counted from 0 in the order the stores are made and never used twice
// while the engine lives; -1 is none.
using CDTextHandle = int32_t;
inline constexpr CDTextHandle kNoCDTextHandle = -1;

namespace CDTextUserInterface {

// A handle that is not open, or a record or field that the store does not have.
class CDTextProviderError : public std::exception {
 public:
  const char* what() const noexcept override { return "no such CD-Text"; }
};

class CDTextProvider {
 public:
  virtual ~CDTextProvider() = default;
  // A new store from the disc in the device, or kNoCDTextHandle when there is no device, no
  // CD-Text or a read failed. A KException on the way passes to the caller.
  virtual CDTextHandle ReadByName(const KWideString& deviceName) = 0;
  virtual CDTextHandle ReadByIndex(int32_t selector) = 0;
  // Empties the store; a handle that is not open is ignored.
  virtual void Close(CDTextHandle handle) = 0;
  // Field 0-5 (CDTextFields::Field) of record 0 (the disc) or n (track n); throws
  // CDTextProviderError for anything the store does not have.
  virtual KWideString GetText(CDTextHandle handle, int32_t record, int32_t field) = 0;
};

}  // namespace CDTextUserInterface

// The stores are guarded by a lock of their own: the CD-Text exports run outside the engine
// lock, so two callers may use them at once. The disc is read without holding it.
class CDTextReaderImpl final : public CDTextUserInterface::CDTextProvider {
 public:
  explicit CDTextReaderImpl(DrvLib::IDeviceSource& devices) : devices_(devices) {}

  CDTextHandle ReadByName(const KWideString& deviceName) override;
  CDTextHandle ReadByIndex(int32_t selector) override;
  void Close(CDTextHandle handle) override;
  KWideString GetText(CDTextHandle handle, int32_t record, int32_t field) override;

 private:
  CDTextHandle ReadFrom(std::unique_ptr<DrvLib::MMDevice> device);

  DrvLib::IDeviceSource& devices_;
  std::mutex mutex_;
  std::vector<std::vector<CDTextFields>> stores_;  // by handle; a closed store stays, empty
  std::set<CDTextHandle> openHandles_;
};

std::unique_ptr<CDTextUserInterface::CDTextProvider> CreateCDTextReader(
    DrvLib::IDeviceSource& devices);
