#pragma once
// The verifiers that a project hands its task list, which the job runs once its tasks have
// written the disc (unless it was a test write or verification is off). Each posts StartVerify,
// its own events, and VerifyDone with the number of errors, and passes only without errors.
#include <cstdint>
#include <functional>
#include <memory>

#include "core/fs_object.h"
#include "filesystems/reader.h"
#include "jobs/task.h"

class CallBacks;

namespace DrvLib {
class MMDevice;
}

namespace Projects {

// Compares the written disc with the disc it was copied from, sector by sector: how the
// sectors are read (0 user data, 1 whole sectors, 2 whole sectors with raw sub-channel), how
// many go into one comparison, and whether the source's whole capacity counts (else a
// rewritable source counts up to its recorded end). `source` is borrowed and outlives the
// verifier. Throws KException with the source's result code when its size cannot be had.
std::unique_ptr<IVerifier> CreateSectorVerifier(DrvLib::MMDevice& source, CallBacks& callbacks,
                                                uint8_t readMode, uint32_t sectorsPerRead,
                                                bool fullCapacity);

// The names under which a data verifier reports files: those of the ISO 9660 tree, of the
// Joliet tree, or of the UDF tree.
enum class VerifiedNames : int32_t { ISO9660 = 1, Joliet = 2, UDF = 4 };

// Opens a file of the written disc: its bytes from the first on, as the source gave them (a
// layout that compresses or encrypts files hands in the reader that undoes it). A sector that
// does not read makes GetError non-zero.
using WrittenFileOpener =
    std::function<std::unique_ptr<IReader>(DrvLib::MMDevice& device, const FileSys::File& file)>;

// The file as the disc file reader reads it: across its UDF extents, else in one run of
// sectors from its address.
std::unique_ptr<IReader> OpenWrittenFile(DrvLib::MMDevice& device, const FileSys::File& file);

// Reads every file of the compilation that has a source back from the written disc (from each
// recorder of a set; an image recorder is left out) and compares it with its source: VerifyFile
// for each file and device, VerifyError with text 800 for a source that does not open, 801
// for a recorder that is not ready, 802 for a file that differs, is shorter or longer, or does
// not read; progress in bytes. `root` is borrowed and must not change while the job runs.
std::unique_ptr<IVerifier> CreateDataVerifier(const FileSys::Directory& root, VerifiedNames names,
                                              CallBacks& callbacks,
                                              WrittenFileOpener opener = OpenWrittenFile);

}  // namespace Projects
