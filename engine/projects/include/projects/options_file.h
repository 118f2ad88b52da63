#pragma once
// The options file: a project's PravikProjectOptions as a small XML document whose root element
// is "PravikProjectOptions", with one element per field whose text is the value. Written in
// the field order of the record:
//   VolumeLabel, BootImage  the text (UTF-8; a label that is not UTF-8 is read as
//                           Windows-1252), "BS_NDEF" for the marker
//   WriteMethod             "TAO", "DAO", "DAO96", or "Unknown" (read as TAO)
//   switches                "1" or "0", and "255" for the leave-unchanged marker
//   CacheSize, NCopies      decimal
// An element that a file lacks reads as 0 (an empty text); elements of other names are
// ignored.
#include <cstdint>
#include <iosfwd>

#include "core/wide_string.h"
#include "vxdata.h"

namespace Projects {

// Writes the document: false when the stream failed.
bool WriteProjectOptions(const PravikProjectOptions& options, std::ostream& out);
// Reads a document into a record that starts all zero: VX_OK, or VX_INVALID_FORMAT for a
// malformed document or a foreign root element (the record is then all zero).
int32_t ReadProjectOptions(PravikProjectOptions& options, std::istream& in);

// The file at a host path, written whole or not at all: VX_OK or VX_CANNOT_CREATE_FILE.
int32_t SaveProjectOptions(const PravikProjectOptions& options, const KWideString& path);
// VX_OK; VX_CANNOT_OPEN_FILE when the file cannot be read, VX_INVALID_FORMAT when it is no
// options file. `options` is written only on success.
int32_t LoadProjectOptions(PravikProjectOptions& options, const KWideString& path);

}  // namespace Projects
