// The engine object's jobs: the one running job, its drives, its end, and its verify flag.
#include "api/pravik.h"
#include "core/exception.h"
#include "vxdata.h"

namespace NewSDK {

bool Pravik::IsBusy() const {
  KScopedLock lock(lock_);
  return job_ != nullptr;
}

std::vector<DeviceNumber> Pravik::DriveNumbers(const DeviceChoice& choice) const {
  if (const int32_t* selector = choice.selector()) return devices_.SelectorNumbers(*selector);
  return {devices_.FindByName(*choice.name())};
}

int32_t Pravik::StartJob(std::unique_ptr<Projects::ThreadedJob> job, const DeviceChoice& drives,
                         const DeviceChoice* alsoHeld) {
  KScopedLock lock(lock_);
  if (!initialised_) return VX_NOT_ALLOWED;
  if (job_) return VX_BUSY_BURNING;
  // The job before has reported its end; joining it waits only for its thread to return.
  if (ended_) ended_->Join();
  ended_.reset();
  std::vector<DeviceNumber> numbers = DriveNumbers(drives);
  if (alsoHeld) {
    const std::vector<DeviceNumber> more = DriveNumbers(*alsoHeld);
    numbers.insert(numbers.end(), more.begin(), more.end());
  }
  jobDrives_ = devices_.Hold(numbers);
  job_ = std::move(job);
  const int32_t result = job_->Start();
  if (result != VX_OK) {
    // No thread, no job: the engine is free again.
    job_.reset();
    jobDrives_ = {};
  }
  return result;
}

int32_t Pravik::StartJob(std::unique_ptr<DrvLib::MMDevice> device,
                         std::unique_ptr<Projects::TaskList> tasks, const DeviceChoice& drives,
                         const DeviceChoice* alsoHeld) {
  return StartJob(std::make_unique<Projects::ThreadedJob>(*this, std::move(device),
                                                          std::move(tasks), callbacks_),
                  drives, alsoHeld);
}

void Pravik::OnJobStarted(Projects::ThreadedJob&) {
  // Waits for the export that started the job to return.
  KScopedLock lock(lock_);
}

void Pravik::OnJobDone(Projects::ThreadedJob& job) {
  KScopedLock lock(lock_);
  // At shutdown the job was taken away already; the shutdown joins it.
  if (job_.get() == &job) {
    ended_ = std::move(job_);
    jobDrives_ = {};
  }
  // Of several recorders written at once, the one that failed the job.
  if (!job.GetFailedRecorderName().IsEmpty()) SetErrorDeviceName(job.GetFailedRecorderName());
  // The project of an image burn: its job no longer reads it.
  imageProject_.reset();
  callbacks_.PostJobDone();
}

int32_t Pravik::Abort() {
  KScopedLock lock(lock_);
  if (!job_) return VX_NOT_ALLOWED;
  // The job ends through its normal end, which reports it.
  job_->Abort();
  return VX_OK;
}

int32_t Pravik::SetVerify(bool verify) {
  KScopedLock lock(lock_);
  if (!job_) return VX_NOT_ALLOWED;
  job_->SetVerify(verify);
  return VX_OK;
}

int32_t Pravik::GetVerify(uint8_t& verify) const {
  KScopedLock lock(lock_);
  if (!job_) {
    verify = 0xFF;
    return VX_NOT_ALLOWED;
  }
  verify = job_->GetVerify() ? 1 : 0;
  return VX_OK;
}

}  // namespace NewSDK
