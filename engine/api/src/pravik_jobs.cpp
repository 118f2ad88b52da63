// The engine object's jobs: the one running job, its drives, its end, and its verify flag.
#include "api/pravik.h"
#include "core/exception.h"
#include "vxdata.h"

namespace NewSDK {

bool Pravik::IsBusy() const {
  KScopedLock lock(lock_);
  return job_ != nullptr;
}

int32_t Pravik::StartJob(std::unique_ptr<Projects::ThreadedJob> job, const DeviceChoice& drives) {
  KScopedLock lock(lock_);
  if (!initialised_) return VX_NOT_ALLOWED;
  if (job_) return VX_BUSY_BURNING;
  // The job before has reported its end; joining it waits only for its thread to return.
  if (ended_) ended_->Join();
  ended_.reset();
  const int32_t* selector = drives.selector();
  jobDrives_ = devices_.Hold(selector ? devices_.SelectorNumbers(*selector)
                                      : std::vector{devices_.FindByName(*drives.name())});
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
                         std::unique_ptr<Projects::TaskList> tasks, const DeviceChoice& drives) {
  return StartJob(std::make_unique<Projects::ThreadedJob>(*this, std::move(device),
                                                          std::move(tasks), callbacks_),
                  drives);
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
