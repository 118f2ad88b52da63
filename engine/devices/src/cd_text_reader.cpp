/*
 * Reads the CD-Text of a disc and keeps it under a handle until Close. A handle is an index into
 * stores_, which never shrinks, so a closed handle is not given out again. mutex_ guards stores_
 * and openHandles_ together.
 */
#include "devices/cd_text_reader.h"

#include <limits>

#include "vxdata.h"

CDTextHandle CDTextReaderImpl::ReadByName(const KWideString& deviceName) {
  return ReadFrom(devices_.OpenDeviceByName(deviceName));
}

CDTextHandle CDTextReaderImpl::ReadByIndex(int32_t selector) {
  return ReadFrom(devices_.GetBurnDevice(selector));
}

CDTextHandle CDTextReaderImpl::ReadFrom(std::unique_ptr<DrvLib::MMDevice> device) {
  if (!device) return kNoCDTextHandle;
  std::vector<CDTextFields> records;
  const int32_t result = DrvLib::ReadCDText(*device, records);
  // The device is released before the lock is taken, so a slow read holds up no other handle's
  // GetText or Close.
  device.reset();
  // A disc that answers with no CD-Text data at all still yields VX_OK and a handle, but one
  // without records, for which GetText throws.
  if (result != VX_OK) return kNoCDTextHandle;

  const std::lock_guard lock(mutex_);
  if (stores_.size() >= size_t{std::numeric_limits<CDTextHandle>::max()}) {
    return kNoCDTextHandle;
  }
  const auto handle = static_cast<CDTextHandle>(stores_.size());
  stores_.push_back(std::move(records));
  openHandles_.insert(handle);
  return handle;
}

void CDTextReaderImpl::Close(CDTextHandle handle) {
  const std::lock_guard lock(mutex_);
  if (openHandles_.erase(handle) == 0) return;
  // The swap frees the texts but keeps the slot, so later handles still match their index.
  std::vector<CDTextFields>().swap(stores_[static_cast<size_t>(handle)]);
}

KWideString CDTextReaderImpl::GetText(CDTextHandle handle, int32_t record, int32_t field) {
  const std::lock_guard lock(mutex_);
  if (!openHandles_.contains(handle)) throw CDTextUserInterface::CDTextProviderError();
  const auto& store = stores_[static_cast<size_t>(handle)];
  if (record < 0 || static_cast<size_t>(record) >= store.size() || field < 0 ||
      field >= CDTextFields::kFieldCount) {
    throw CDTextUserInterface::CDTextProviderError();
  }
  return store[static_cast<size_t>(record)].fields[static_cast<size_t>(field)];
}

std::unique_ptr<CDTextUserInterface::CDTextProvider> CreateCDTextReader(
    DrvLib::IDeviceSource& devices) {
  return std::make_unique<CDTextReaderImpl>(devices);
}
