// Files and folders of the current project's compilation.
#include "api/frame.h"
#include "api/project_files.h"

namespace {

using NewSDK::Pravik;
using Projects::IProject;

// A change of the compilation: the engine must exist, then the record, then no job may run,
// then a current project must be there.
template <typename Record, typename F>
VxResult Change(Record* record, F&& body) {
  return api::Unlocked([&](Pravik&) {
    Record& data = api::Required(record);
    return api::Idle([&](Pravik& e) { return body(e.CurrentProject(), data); });
  });
}

// The same without a record.
template <typename F>
VxResult Change(F&& body) {
  return api::Idle([&](Pravik& e) { return body(e.CurrentProject()); });
}

// A null path is the root's.
KWideString PathOrRoot(const vx_char* path) { return KWideString(path); }

}  // namespace

VX_API VxResult AddDir(const TAddDirData* data) {
  return Change(data,
                [](IProject& p, const TAddDirData& d) { return NewSDK::files::AddDir(p, d); });
}

VX_API VxResult AddFile(const TAddFileData* data) {
  return Change(data,
                [](IProject& p, const TAddFileData& d) { return NewSDK::files::AddFile(p, d); });
}

VX_API VxResult AddFileEx(const TAddFileExData* data) {
  return Change(
      data, [](IProject& p, const TAddFileExData& d) { return NewSDK::files::AddFileEx(p, d); });
}

VX_API VxResult CreateDir(const TPathPairData* data) {
  return Change(data,
                [](IProject& p, const TPathPairData& d) { return NewSDK::files::CreateDir(p, d); });
}

VX_API VxResult RemoveDir(const TDirPathData* data) {
  return Change(data,
                [](IProject& p, const TDirPathData& d) { return NewSDK::files::RemoveDir(p, d); });
}

VX_API VxResult RemoveFile(const TPathPairData* data) {
  return Change(
      data, [](IProject& p, const TPathPairData& d) { return NewSDK::files::RemoveFile(p, d); });
}

VX_API VxResult RenameDir(const TPathPairData* data) {
  return Change(data,
                [](IProject& p, const TPathPairData& d) { return NewSDK::files::RenameDir(p, d); });
}

VX_API VxResult RenameFile(const TPathPairData* data) {
  return Change(
      data, [](IProject& p, const TPathPairData& d) { return NewSDK::files::RenameFile(p, d); });
}

VX_API VxResult ClearAll(void) {
  return Change([](IProject& p) { return NewSDK::files::ClearAll(p); });
}

VX_API VxResult DirExists(const vx_char* path) {
  return Change(path, [](IProject& p, const vx_char& text) {
    return NewSDK::files::DirExists(p, KWideString(&text));
  });
}

VX_API VxResult SetFileAttr(const vx_char* path, int32_t attributes) {
  return Change(
      [&](IProject& p) { return NewSDK::files::SetFileAttr(p, PathOrRoot(path), attributes); });
}

VX_API VxResult SetFileTimes(const vx_char* path, const TPackedDateTime* creation,
                             const TPackedDateTime* modification, const TPackedDateTime* access) {
  return api::Unlocked([&](Pravik&) {
    const auto& c = api::Required(creation);
    const auto& m = api::Required(modification);
    const auto& a = api::Required(access);
    return Change(
        [&](IProject& p) { return NewSDK::files::SetFileTimes(p, PathOrRoot(path), c, m, a); });
  });
}

VX_API VxResult SetFileTimeEx(const TFileTimeExData* times) {
  return api::Locked([&](Pravik& e) {
    const auto& record = api::Required(times);
    e.CurrentProject().SetFileTimeEx(record);
    return VxResult{VX_OK};
  });
}

VX_API VxResult GetFileTimeEx(TFileTimeExData* times) {
  return api::Locked([&](Pravik& e) {
    auto& record = api::Required(times);
    record = e.CurrentProject().GetFileTimeEx();
    return VxResult{VX_OK};
  });
}

VX_API VxResult SetFileUserParam(const vx_char* path, int64_t value) {
  return Change(path, [&](IProject& p, const vx_char& text) {
    return p.SetFileUserParam(KWideString(&text), value);
  });
}

VX_API VxResult SetIgnoreFileExist(int32_t ignore) {
  return Change(
      [&](IProject& p) { return NewSDK::files::SetIgnoreFileExist(p, api::Flag(ignore)); });
}
