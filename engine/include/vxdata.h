/* vxdata.h: the C interface of the Quillmere engine library, libvxdata_x64.so.
 *
 * Conventions for every function below:
 * - The result is a VxResult; VX_OK (0) is success. Nothing is ever thrown or aborted across
 *   this interface. While the engine is not initialised every function answers
 *   VX_NOT_ALLOWED, unless its contract says otherwise.
 * - Text is UTF-16, NUL-terminated (vx_char). Input text is only read during the call.
 *   Output text is written into the caller's buffer of the stated capacity.
 * - A boolean travels as an int32_t of which only the low byte counts: non-zero is true.
 * - Callbacks get the caller's user-data pointer back as their last argument. Their text
 *   arguments are valid only during the call.
 * - The engine never hands out memory for the caller to free.
 * - Records are packed, little-endian, and filled by the caller.
 */
#ifndef QUILLMERE_VXDATA_H
#define QUILLMERE_VXDATA_H

#include <stdint.h>

#ifdef __cplusplus
#define VX_EXTERN_C extern "C"
typedef char16_t vx_char;
#else
#include <uchar.h>
#define VX_EXTERN_C
typedef char16_t vx_char;
#endif

#if defined(VXDATA_BUILDING)
#define VX_API VX_EXTERN_C __attribute__((visibility("default")))
#else
#define VX_API VX_EXTERN_C
#endif

#ifdef __cplusplus
#define VX_STATIC_ASSERT(cond, msg) static_assert(cond, msg)
#else
#define VX_STATIC_ASSERT(cond, msg) _Static_assert(cond, msg)
#endif

typedef int32_t VxResult;

/* Result codes. The same numbers are the ids of the engine's texts (GetText). */
enum {
  /* General results. */
  VX_OK = 0,
  VX_NOT_ALLOWED = 1,
  VX_BAD_PARAMETER = 2,
  VX_BAD_REQUEST = 3,
  VX_GENERAL_ERROR = 4,
  VX_ASPI_ERROR = 5,
  VX_INVALID_DEVICE = 6,
  VX_INVALID_PATH = 7,
  VX_INVALID_SOURCE_PATH = 8,
  VX_INVALID_DESTINATION_PATH = 9,
  VX_INVALID_FILE_NAME = 10,
  VX_PATH_EXISTS = 11,
  VX_FILE_EXISTS = 12,
  VX_COMMAND_FAILED = 13,
  VX_INVALID_FORMAT = 15,
  VX_FILE_NOT_OPENED = 16,
  VX_CUE_CORRUPT = 17,
  VX_BIN_NOT_FOUND = 18,
  VX_NOT_IMPLEMENTED = 19,
  VX_NOT_FOR_BURNER = 20,
  VX_DISC_NOT_WRITABLE = 21,
  VX_WRONG_MEDIUM = 22,
  VX_NO_MEDIUM = 23,
  VX_DISC_NOT_ERASABLE = 24,
  VX_UNKNOWN_TEXT_ID = 25,
  VX_BUFFER_TOO_SMALL = 26,
  VX_BUSY_BURNING = 27,
  VX_INVALID_SESSION = 28,
  VX_EMPTY_PASSWORD = 29,

  /* Engine, transport and job errors. */
  VX_UNKNOWN_ERROR = 101,
  VX_INVALID_HOST_ADAPTER = 102,
  VX_NO_DEVICE = 103,
  VX_INVALID_SRB = 104,
  VX_BUFFER_ALIGNMENT = 105,
  VX_ASPI_BUSY = 106,
  VX_BUFFER_TOO_BIG = 107,
  VX_TIMEOUT = 108,
  VX_SRB_TIMEOUT = 109,
  VX_MESSAGE_REJECTED = 110,
  VX_BUS_RESET = 111,
  VX_PARITY_ERROR = 112,
  VX_REQUEST_SENSE_FAILED = 113,
  VX_SELECTION_TIMEOUT = 114,
  VX_DATA_OVERRUN = 115,
  VX_UNEXPECTED_BUS_FREE = 116,
  VX_CHECK_CONDITION = 117,
  VX_TARGET_BUSY = 118,
  VX_RESERVATION_CONFLICT = 119,
  VX_TARGET_QUEUE_FULL = 120,
  VX_UNRECOVERED_DATA = 121,
  VX_NOT_READY = 122,
  VX_MEDIUM_ERROR = 123,
  VX_HARDWARE_ERROR = 124,
  VX_UNIT_ATTENTION = 126,
  VX_DATA_PROTECT = 127,
  VX_ERASE_CHECK = 128,
  VX_COPY_ABORTED = 129,
  VX_ABORTED_COMMAND = 130,
  VX_VOLUME_OVERFLOW = 131,
  VX_MISCOMPARE = 132,
  VX_RESERVED = 133,
  VX_FILEMARK = 134,
  VX_ILLEGAL_LENGTH = 136,
  VX_INCORRECT_LENGTH = 137,
  VX_ABORTED_BY_USER = 138,
  VX_CANNOT_OPEN_FILE = 139,
  VX_CANNOT_CREATE_FILE = 140,
  VX_DEVICE_BUSY = 141,
  VX_WRITE_ERROR = 142,
  VX_NOT_SUPPORTED = 143,
  VX_NEXT_WRITABLE_ADDRESS_ERROR = 144,
  VX_TOO_MUCH_DATA = 145,
  VX_TOO_MANY_DIRECTORIES = 146,
  VX_TOO_MANY_FILES = 147,
  VX_IMPORT_NAME_TOO_LONG = 148,
  VX_IMPORT_ERROR = 149,
  VX_IMPORT_NO_IMAGE = 150,
  VX_INTERNAL_ERROR_1 = 151,
  VX_INTERNAL_ERROR_2 = 152,
  VX_INTERNAL_ERROR_3 = 153,
  VX_INTERNAL_ERROR_4 = 154,
  VX_INTERNAL_ERROR_5 = 155,
  VX_SEND_CUE_SHEET_FAILED = 156,
  VX_UNEXPECTED_END_OF_LINE = 157,
  VX_INVALID_FIELD = 158,
  VX_FILE_NOT_FOUND = 159,
  VX_INVALID_COMMAND = 160,
  VX_FORMAT_ERROR = 161,
  VX_INVALID_UDF_OPTION = 162,
  VX_INVALID_UDF_VERSION = 163,
  VX_AUDIO_LIBRARY_MISSING = 164,
  VX_INCOMPATIBLE_SESSION = 165,
  VX_COMPRESSION_CONFLICT = 166,
  VX_ENCRYPTION_CONFLICT = 167,
  VX_INVALID_DIRECTORY_INDEX = 168,
  VX_INVALID_UPC = 169,
  VX_INVALID_ISRC = 170,
  VX_NESTING_TOO_DEEP = 171,
  VX_FILE_TOO_BIG = 172,
  VX_INVALID_AUDIO_INDEX = 173,
  VX_TOO_MANY_AUDIO_INDEXES = 174,
  VX_ENCODER_LIBRARY_MISSING = 175,
  VX_NO_CD_TEXT = 176,
  VX_TAGS_REQUEST_ERROR = 177,
  VX_TAGS_CONNECTION_ERROR = 178,
  VX_TAGS_SERVER_ERROR = 179,
  VX_TAGS_NO_MATCH = 180,
  VX_TAGS_INTERNAL_ERROR = 181,
  VX_MEDIUM_NOT_SUPPORTED = 182,
  VX_DEVICE_LOCKED = 183,
  VX_PLUGIN_LOAD_ERROR = 184,

  /* Sense texts that the engine also answers for faults of its own input. */
  VX_UNRECOVERED_READ_ERROR = 246,
  VX_COMMAND_SEQUENCE_ERROR = 325,
  VX_PROGRAM_AREA_NOT_EMPTY = 326,
  VX_ERASE_BEFORE_WRITING = 456,
  VX_NOT_WRITABLE_WITH_WRITE_METHOD = 459,

  /* Capability, image and marker errors. */
  VX_INVALID_HANDLE = 490,
  VX_UNKNOWN_CAPABILITY = 491,
  VX_READ10_ERROR = 492,
  VX_NO_COMPRESSION_SIGNATURE = 493,
  VX_MEMORY_FILE_SEEK_ERROR = 494,
  VX_MEMORY_FILE_READ_ERROR = 495,
  VX_NO_INDEX_TABLE = 496,
  VX_MARKER_WITHOUT_FLAGS = 497,
  VX_NO_MARKER = 498,

  /* Verification and compressed-medium results. */
  VX_SOURCE_UNREADABLE = 800,
  VX_BURNED_FILE_UNREADABLE = 801,
  VX_BURNED_FILE_DIFFERS = 802,
  VX_DISC_ENCRYPTED = 804,
  VX_DISC_COMPRESSED = 805,
  VX_DISC_COMPRESSED_ENCRYPTED = 806,
  VX_NOT_FOR_PROJECT_TYPE = 808
};

/* Interface kinds (Initialize, SetASPI). */
enum { VX_ASPI_INTERNAL = 0, VX_ASPI_WINASPI = 1, VX_ASPI_FROGASPI = 2 };

/* Levels of InfoText events and of the engine log: 0 information to 3 most detailed. */
enum { VX_LEVEL_INFO = 0, VX_LEVEL_DEBUG_MAX = 3 };

/* ---- The engine's own dialogs -------------------------------------------------------- */

/* Modal dialogs of the engine for callers that want a finished user interface: each blocks
 * its caller until the dialog has closed. They live in a module beside the engine
 * (libquillmere_dialogs.so), loaded on the first call and never unloaded; without it a call
 * answers VX_PLUGIN_LOAD_ERROR and the engine log says why. Before Initialize has ever run in
 * the process they answer VX_NOT_ALLOWED; Initialize sets the flag for good. A module of
 * another build answers VX_PLUGIN_LOAD_ERROR too. With no display to show a window on (or a
 * host application without widgets) a dialog answers VX_GENERAL_ERROR and the process goes on.
 * A dialog called from the engine's own callback or job thread answers VX_NOT_ALLOWED. */

/* The burn dialog. autoStart, showSettings, allowSettings: booleans; caption: the window
 * title (null or empty: "CD/DVD Burner"); imagePath: an image to burn instead of the project
 * (null or empty: the project). VX_NOT_ALLOWED while the flag is clear, VX_BAD_REQUEST without
 * an engine, VX_INVALID_PATH when imagePath holds one of * ? < > | and the double quote;
 * else VX_OK once the dialog has closed. */
VX_API VxResult BurnDialog(int32_t autoStart, int32_t showSettings, int32_t allowSettings,
                           const vx_char* caption, const vx_char* imagePath);
/* The erase dialog (caption null or empty: "CD/DVD Eraser"). VX_NOT_ALLOWED while the flag is
 * clear, VX_BAD_REQUEST without an engine; else VX_OK once the dialog has closed. */
VX_API VxResult EraseDialog(const vx_char* caption);
/* Chooses the recorders a burn writes to. VX_NOT_ALLOWED while the flag is clear,
 * VX_BAD_REQUEST without an engine; VX_OK when it ended with OK, VX_ABORTED_BY_USER when it
 * ended any other way. When the engine refused to add or remove a recorder (VX_BUSY_BURNING
 * while a job runs), the dialog shows it, still makes the other changes and answers the first
 * refusal. */
VX_API VxResult MultiDeviceDialog(void);
/* Looks the audio disc in deviceIndex (-1 the burn device, -2 the read device) up in the
 * online disc database. VX_NOT_ALLOWED without an engine or handle; else the dialog's
 * result: VX_OK with *handle naming the stored answer, VX_ABORTED_BY_USER, or one of
 * VX_TAGS_REQUEST_ERROR to VX_TAGS_INTERNAL_ERROR. Does not look at the flag. */
VX_API VxResult TagsFromNetworkDialog(int32_t deviceIndex, int32_t* handle);
/* Ignores its argument: VX_NOT_IMPLEMENTED. */
VX_API VxResult SetHostApp(void* application);

/* ---- Lifecycle ---------------------------------------------------------------------- */

/* Creates the engine. interfaceKind: VX_ASPI_*; imageDevice: a boolean, whether the image
 * recorder "#" is offered as a device. VX_NOT_ALLOWED when the engine exists already. */
VX_API VxResult Initialize(int32_t interfaceKind, int32_t imageDevice);
/* Removes the engine and everything it owns. Must not be called from a callback, nor while
 * a job runs: abort it and wait for its JobDone first. VX_NOT_ALLOWED without an engine. */
VX_API VxResult DeInitialize(void);
/* Stores the flag; it has no other effect. */
VX_API VxResult ForceDeInitialize(int32_t force);
/* Copies the temporary folder into buffer (260 units, terminator included; a longer folder
 * is refused with VX_BUFFER_TOO_SMALL). The folder outlives DeInitialize. */
VX_API VxResult GetTmpPath(vx_char* buffer);
/* Sets the temporary folder; VX_INVALID_PATH when nothing exists at that path. */
VX_API VxResult SetTmpPath(const vx_char* path);
/* Asks the running job to stop and returns at once; the job reports its end as usual
 * (BurnDone, then JobDone). VX_NOT_ALLOWED when no job runs. */
VX_API VxResult Abort(void);
/* The interface kind of the engine's device driver (VX_ASPI_*) into *interfaceKind.
 * VX_NOT_ALLOWED when the engine has no device driver. */
VX_API VxResult GetASPI(int32_t* interfaceKind);
/* Replaces the device driver by one of interfaceKind, scans the drives and selects the first
 * one (or the image recorder while it is on) as burn and read device. A kind that cannot be
 * made is replaced by another: VX_ASPI_WINASPI tries FrogASPI and then the system's own
 * access; VX_ASPI_FROGASPI tries the system's own access and then WinASPI; any other kind
 * tries the system's own access, FrogASPI and WinASPI in that order, so where no ASPI layer
 * is installed every kind ends with the system's own access (GetASPI then gives
 * VX_ASPI_INTERNAL). While the image recorder is on, the drives of the last scan stay listed.
 * VX_NOT_ALLOWED when no driver could be made. Allowed while a job runs. */
VX_API VxResult SetASPI(int32_t interfaceKind);
/* (busy) Offers the image recorder as a device (on, a boolean) or stops offering it; either way
 * the drives are listed again and the choice of devices is reset: with the image recorder on,
 * it is the burn and the read device, named "#" and listed first as "#: Image device". It
 * writes the image file of SetImageFilePath. While it is on, the drives are not scanned again
 * and their list of the last scan stays. VX_NOT_ALLOWED without a device driver. */
VX_API VxResult EnableImageDevice(int32_t on);
/* Media change notification has no meaning on Linux: the switch is stored and the burn
 * devices are told of it, which changes nothing. VX_BUSY_BURNING while a job runs. */
VX_API VxResult EnableMCNDisabling(int32_t on);
/* 1 when folder holds only a DVD-Video file set (VIDEO_TS.* and VTS_nn_n.*; an empty folder
 * qualifies), else 0. Works without an engine. */
VX_API VxResult IsValidVideoTsFolder(const vx_char* folder);

/* ---- Jobs --------------------------------------------------------------------------- */

/* Burning, erasing and the other long operations run as a job on a thread of the engine; the
 * call that starts one returns once the job runs. One job runs at a time. Its end reaches the
 * caller in this order: BurnDone (no text when the job succeeded, else the text of its failure;
 * an aborted job tells the text of VX_ABORTED_BY_USER), the verification events when it
 * verifies what it wrote, and JobDone last. By JobDone the engine is free again, so a JobDone
 * callback may start the next job. The disc is locked in its drive while the job runs. */

/* Whether the running job verifies what it wrote once it is written (on, a boolean). A job
 * starts with the verify option it was made with; this changes it until the job verifies.
 * VX_NOT_ALLOWED when no job runs. */
VX_API VxResult SetVerify(int32_t on);
/* The running job's verify setting into *on: 1 or 0. VX_NOT_ALLOWED when no job runs, and *on
 * is then 255. VX_BAD_PARAMETER when on is null. */
VX_API VxResult GetVerify(uint8_t* on);

/* ---- Devices ------------------------------------------------------------------------ */

/* Devices are found by name: the first two characters of the name, compared exactly (case
 * counts), are those of a device's display name, "E:" for a drive; a whole display name from
 * GetDevices may be passed. "#" is the image recorder while it is on.
 *
 * Functions without the DA prefix take a device index: -1 the burn device (all selected burn
 * devices driven as one when several are selected), -2 the read device, 0 and up a position in
 * the list of selected burn devices (not in the device list). Any other index is VX_BAD_REQUEST
 * before any device is opened. Their DA twins take a device name instead; an unknown name,
 * like an index whose device cannot be opened, is VX_NOT_ALLOWED. A DA twin answers
 * VX_BAD_PARAMETER for a null name unless its contract says otherwise.
 *
 * A device command that fails answers the result code of the drive's sense data. Functions
 * marked "(busy)" answer VX_BUSY_BURNING while a job runs, before anything else. */

enum {
  VX_MAX_DEVICES = 26,
  VX_DEVICE_NAME_UNITS = 50 /* 49 units and the terminator */
};

#pragma pack(push, 1)

/* A list of device display names: name i is NUL-terminated in Names[i], cut to 49 units;
 * slots past the count are not written. A drive's display name is its letter and colon, two
 * blanks, "[adapter;target;unit]", a blank, then vendor, product and revision separated by
 * single blanks; the image recorder is "#: Image device". */
typedef struct TDeviceList {
  vx_char Names[VX_MAX_DEVICES][VX_DEVICE_NAME_UNITS];
} TDeviceList;
VX_STATIC_ASSERT(sizeof(TDeviceList) == 2600, "TDeviceList is 2600 bytes");

/* What a drive tells of itself. The engine zeroes the whole record before it fills it; the
 * texts are NUL-terminated, cut to 259 units. */
typedef struct TDeviceInfoExData {
  vx_char Name[260];             /* vendor, a blank and product, blanks kept */
  vx_char Revision[260];         /* firmware revision */
  int32_t RegionCode;            /* 0 when no DVD region is set, else the region 1-8 */
  int32_t RegionCodeChangesLeft; /* changes of the region left to the user, 0-7 */
  /* "Caddy", "Tray", "Pop-up", "Changer with individually changeable discs", "Changer using
   * a Magazine mechanism", or "Reserved1" to "Reserved3" */
  vx_char LoaderType[260];
  vx_char ConnectionInterface[260]; /* the bus the drive hangs on: "USB", "ATAPI", ... */
  /* the interface standard the drive reports: "Unspecified", "SCSI", "ATAPI",
   * "IEEE 1394-1995", "IEEE 1394a", "Fiber Channel", "IEEE 1394b", "Serial ATAPI", "USB" */
  vx_char PhysicalInterface[260];
  int32_t NumberOfVolumeLevels;
  int32_t BufferSize; /* KB */
  vx_char SerialNumber[260];
  int32_t ReadRetryCount;
  int32_t RegionResetsLeft; /* resets of the region left to the vendor, 0-7 */
  int64_t FirmwareDate;     /* seconds since 1970, local time; 0 when unknown */
  int32_t TransferMode;     /* 0 not an ATA bus, 1 unknown, 2 PIO, 3 DMA */
  uint8_t Reserved[1088];
} TDeviceInfoExData;
VX_STATIC_ASSERT(sizeof(TDeviceInfoExData) == 4244, "TDeviceInfoExData is 4244 bytes");

/* One speed of a speed list. */
typedef struct TSpeedEntry {
  /* In multiples of the medium's single speed (CD 176.4 KB/s, DVD 1385 KB/s, BD 4495.5 KB/s),
   * rounded to one decimal. */
  float SpeedFactor;
  int32_t SpeedKBps;
  uint8_t Reserved[12]; /* not written */
} TSpeedEntry;
VX_STATIC_ASSERT(sizeof(TSpeedEntry) == 20, "TSpeedEntry is 20 bytes");

#pragma pack(pop)

/* Capabilities (GetDeviceCapabilities, AnalyseDeviceCapability). Each of the first group is one
 * bit of the capability mask. */
#define VX_CAP_READ_CD_R UINT64_C(0x1)
#define VX_CAP_READ_CD_RW UINT64_C(0x2)
#define VX_CAP_READ_DVD UINT64_C(0x4)
#define VX_CAP_READ_DVD_R UINT64_C(0x8)
#define VX_CAP_READ_DVD_RW UINT64_C(0x10)
#define VX_CAP_READ_DVD_RAM UINT64_C(0x20)
#define VX_CAP_READ_DVD_PLUS_R UINT64_C(0x40)
#define VX_CAP_READ_DVD_PLUS_RW UINT64_C(0x80)
#define VX_CAP_READ_DVD_DL UINT64_C(0x100)
#define VX_CAP_READ_DVD_MRDL UINT64_C(0x200)
#define VX_CAP_READ_BD_R UINT64_C(0x400)
#define VX_CAP_READ_BD_RE UINT64_C(0x800)
#define VX_CAP_READ_BD_ROM UINT64_C(0x1000)
#define VX_CAP_READ_HD_DVD_R UINT64_C(0x2000)
#define VX_CAP_READ_HD_DVD_RW UINT64_C(0x4000)
#define VX_CAP_READ_HD_DVD_ROM UINT64_C(0x8000)
#define VX_CAP_READ_MOUNT_RAINIER UINT64_C(0x20000)
#define VX_CAP_READ_CD_RW_CAV UINT64_C(0x40000)
#define VX_CAP_WRITE_CD_R UINT64_C(0x80000)
#define VX_CAP_WRITE_CD_RW UINT64_C(0x100000)
#define VX_CAP_WRITE_DVD_R UINT64_C(0x200000)
#define VX_CAP_WRITE_DVD_RW UINT64_C(0x400000)
#define VX_CAP_WRITE_DVD_RAM UINT64_C(0x800000)
#define VX_CAP_WRITE_DVD_PLUS_R UINT64_C(0x1000000)
#define VX_CAP_WRITE_DVD_PLUS_RW UINT64_C(0x2000000)
#define VX_CAP_WRITE_DVD_DL UINT64_C(0x4000000)
#define VX_CAP_WRITE_DVD_MRDL UINT64_C(0x8000000)
#define VX_CAP_WRITE_BD_R UINT64_C(0x10000000)
#define VX_CAP_WRITE_BD_RE UINT64_C(0x20000000)
#define VX_CAP_WRITE_HD_DVD_R UINT64_C(0x40000000)
#define VX_CAP_WRITE_HD_DVD_RW UINT64_C(0x80000000)
#define VX_CAP_WRITE_MOUNT_RAINIER UINT64_C(0x400000000)
#define VX_CAP_WRITE_CD_RW_CAV UINT64_C(0x800000000)
#define VX_CAP_WRITE_TEST UINT64_C(0x1000000000)
#define VX_CAP_UNDERRUN_PROTECTION UINT64_C(0x2000000000)
#define VX_CAP_SMART UINT64_C(0x4000000000)
#define VX_CAP_MULTI_SESSION UINT64_C(0x8000000000)
#define VX_CAP_CPRM_AUTH UINT64_C(0x10000000000)
#define VX_CAP_DEFECT_MANAGEMENT UINT64_C(0x20000000000)
#define VX_CAP_STREAMING UINT64_C(0x40000000000)
#define VX_CAP_READ_DVD_PLUS_R_DL UINT64_C(0x80000000000)
#define VX_CAP_READ_DVD_PLUS_RW_DL UINT64_C(0x100000000000)
#define VX_CAP_WRITE_DVD_PLUS_R_DL UINT64_C(0x200000000000)
#define VX_CAP_WRITE_DVD_PLUS_RW_DL UINT64_C(0x400000000000)
#define VX_CAP_LAYER_JUMP_RECORDING UINT64_C(0x800000000000)
/* Capabilities that are not bits of the mask: ids above VX_CAP_ANSWERED, for
 * AnalyseDeviceCapability only. */
#define VX_CAP_ANSWERED UINT64_C(0xFFFF00000000)
#define VX_CAP_ANALOG_AUDIO_PLAYBACK (VX_CAP_ANSWERED + 0x01)
#define VX_CAP_COMPOSITE_AUDIO_AND_VIDEO (VX_CAP_ANSWERED + 0x02)
#define VX_CAP_DIGITAL_PORT_1 (VX_CAP_ANSWERED + 0x03)
#define VX_CAP_DIGITAL_PORT_2 (VX_CAP_ANSWERED + 0x04)
#define VX_CAP_MODE2_FORM1_READ (VX_CAP_ANSWERED + 0x05)
#define VX_CAP_MODE2_FORM2_READ (VX_CAP_ANSWERED + 0x06)
#define VX_CAP_CDDA_COMMANDS (VX_CAP_ANSWERED + 0x07)
#define VX_CAP_CDDA_STREAM_IS_ACCURATE (VX_CAP_ANSWERED + 0x08)
#define VX_CAP_RW_SUBCHANNELS_READ (VX_CAP_ANSWERED + 0x09)
#define VX_CAP_RW_SUBCHANNELS_DEINTERLEAVED (VX_CAP_ANSWERED + 0x0A)
#define VX_CAP_C2_POINTERS (VX_CAP_ANSWERED + 0x0B)
#define VX_CAP_ISRC_READ (VX_CAP_ANSWERED + 0x0C)
#define VX_CAP_UPC_READ (VX_CAP_ANSWERED + 0x0D)
#define VX_CAP_BARCODE_READ (VX_CAP_ANSWERED + 0x0E)
#define VX_CAP_LOCK_MEDIA (VX_CAP_ANSWERED + 0x0F)
#define VX_CAP_LOCK_STATE (VX_CAP_ANSWERED + 0x10)
#define VX_CAP_PREVENT_JUMPER (VX_CAP_ANSWERED + 0x11)
#define VX_CAP_EJECT_INDIVIDUAL_OR_MAGAZINE (VX_CAP_ANSWERED + 0x12)
#define VX_CAP_SEPARATE_VOLUME_LEVELS (VX_CAP_ANSWERED + 0x13)
#define VX_CAP_SEPARATE_CHANNEL_MUTE (VX_CAP_ANSWERED + 0x14)
#define VX_CAP_CHANGER_SUPPORTS_DISC_PRESENT (VX_CAP_ANSWERED + 0x15)
#define VX_CAP_CHANGER_SOFTWARE_SLOT_SELECTION (VX_CAP_ANSWERED + 0x16)
#define VX_CAP_CHANGER_SIDE_CHANGE_CAPABLE (VX_CAP_ANSWERED + 0x17)
#define VX_CAP_RW_SUBCHANNELS_IN_LEAD_IN_READ (VX_CAP_ANSWERED + 0x18)
#define VX_CAP_METHOD2_FIXED_PACKETS (VX_CAP_ANSWERED + 0x19)
#define VX_CAP_CD_TEXT_READ (VX_CAP_ANSWERED + 0x1A)
#define VX_CAP_CD_TEXT_WRITE (VX_CAP_ANSWERED + 0x1B)
#define VX_CAP_DAO_RAW (VX_CAP_ANSWERED + 0x1C)
#define VX_CAP_DAO_16 (VX_CAP_ANSWERED + 0x1D)
#define VX_CAP_DAO_96_PACK (VX_CAP_ANSWERED + 0x1E)
#define VX_CAP_DAO_96_RAW (VX_CAP_ANSWERED + 0x1F)
#define VX_CAP_PACKET_WRITE (VX_CAP_ANSWERED + 0x20)
#define VX_CAP_LABEL_FLASH (VX_CAP_ANSWERED + 0x21)
#define VX_CAP_LIGHT_SCRIBE (VX_CAP_ANSWERED + 0x22)
#define VX_CAP_READ_BD_R_XL (VX_CAP_ANSWERED + 0x23)
#define VX_CAP_READ_BD_RE_XL (VX_CAP_ANSWERED + 0x24)
#define VX_CAP_WRITE_BD_R_XL (VX_CAP_ANSWERED + 0x25)
#define VX_CAP_WRITE_BD_RE_XL (VX_CAP_ANSWERED + 0x26)

/* The display names of the devices: the image recorder first while it is on, then every drive
 * that answers the question for its capabilities; with burnersOnly (a boolean) only the drives
 * that write CD-R, CD-RW, DVD-R, DVD-RAM, BD-R or HD DVD-R. *count := the names written, at
 * most VX_MAX_DEVICES. VX_BAD_PARAMETER when list or count is null. */
VX_API VxResult GetDevices(TDeviceList* list, int32_t* count, int32_t burnersOnly);
/* The display names of the selected burn devices, in the order of their indexes; a device
 * that can no longer be opened keeps its place with an empty name. */
VX_API VxResult GetBurnDevices(TDeviceList* list, int32_t* count);
/* The number of selected burn devices. */
VX_API VxResult GetActiveDevicesCount(int32_t* count);
/* The first burn device's short name: letter and colon, two blanks, "[adapter;target;unit]"
 * and a blank. *length in is the capacity of buffer in units; out it is the name's length
 * without terminator. The capacity must exceed the length: else VX_BUFFER_TOO_SMALL, with
 * *length set and buffer untouched. VX_GENERAL_ERROR when no burn device is selected or it
 * cannot be opened; VX_BAD_PARAMETER when length is null, or buffer is null and the name would
 * be copied. */
VX_API VxResult GetBurnDevice(vx_char* buffer, int32_t* length);
/* (busy) The read device's display name, or ">" for the image file: the protocol of
 * GetBurnDevice. VX_GENERAL_ERROR when no read device is selected or it cannot be opened. */
VX_API VxResult GetReadDevice(vx_char* buffer, int32_t* length);
/* (busy) The named device becomes the only burn device. VX_INVALID_DEVICE for an unknown name
 * (a null name is unknown); VX_NOT_ALLOWED for an unknown name when the engine has no device
 * driver. */
VX_API VxResult SetBurnDevice(const vx_char* name);
/* (busy) Adds the named device to the burn devices; one already there stays where it is.
 * VX_NOT_ALLOWED without a device driver, VX_INVALID_DEVICE for an unknown name. */
VX_API VxResult AddBurnDevice(const vx_char* name);
/* (busy) Removes the named device from the burn devices; VX_OK when it was not one of them.
 * VX_NOT_ALLOWED for the last burn device, which stays, and without a device driver;
 * VX_INVALID_DEVICE for an unknown name. */
VX_API VxResult RemoveBurnDevice(const vx_char* name);
/* (busy) The named device becomes the read device; a name beginning with ">" selects the image
 * file (see SetImageFilePath), read as a disc. Errors as SetBurnDevice. */
VX_API VxResult SetReadDevice(const vx_char* name);
/* (busy) Scans the drives again (not while the image recorder is on: its drive list stays) and
 * selects the first drive, or the image recorder, as burn and read device. VX_NOT_ALLOWED
 * without a device driver. */
VX_API VxResult RescanDevices(void);
/* The name of the device whose operation failed last (SetBurnSpeed, SetReadSpeed, the burn
 * operations and, of several written at once, the recorder that failed the job), cut to
 * length - 1 units and terminated; the stored name is then emptied, so a second call gives the
 * empty text. VX_NOT_ALLOWED when buffer is null or length below 1. */
VX_API VxResult GetErrorDeviceName(vx_char* buffer, int32_t length);

/* (busy) Opens the tray or ejects the disc. */
VX_API VxResult EjectDevice(int32_t index);
VX_API VxResult DAEjectDevice(const vx_char* name);
/* (busy) Closes the tray. */
VX_API VxResult CloseDevice(int32_t index);
VX_API VxResult DACloseDevice(const vx_char* name);
/* (busy) Locks (lock non-zero in its low byte) or unlocks the tray. */
VX_API VxResult LockMedium(int32_t index, int32_t lock);
VX_API VxResult DALockMedium(const vx_char* name, int32_t lock);
/* (busy) *ready := 1 when the drive is ready with a medium, else 0; the result is VX_OK in
 * both cases. On any other result *ready := 255. */
VX_API VxResult IsDeviceReady(int32_t index, uint8_t* ready);
VX_API VxResult DAIsDeviceReady(const vx_char* name, uint8_t* ready);
/* (busy) The identity strings as the drive gives them, blanks kept, zero-padded to exactly 9,
 * 17 and 5 units (vendor, product, revision). */
VX_API VxResult GetDeviceInformation(int32_t index, vx_char* vendor, vx_char* product,
                                     vx_char* revision);
VX_API VxResult DAGetDeviceInformation(const vx_char* name, vx_char* vendor, vx_char* product,
                                       vx_char* revision);
/* (busy) The drive's extended information. The record is zeroed first (by the DA twin before
 * the name is looked up, so that a null or unknown name leaves a zeroed record and
 * VX_NOT_ALLOWED). */
VX_API VxResult GetDeviceInformationEx(int32_t index, TDeviceInfoExData* info);
VX_API VxResult DAGetDeviceInformationEx(const vx_char* name, TDeviceInfoExData* info);
/* (busy) The capability bits (the VX_CAP_ bits below) of the drive into *mask.
 * VX_BAD_REQUEST when the drive cannot tell them. */
VX_API VxResult GetDeviceCapabilities(int32_t index, uint64_t* mask);
VX_API VxResult DAGetDeviceCapabilities(const vx_char* name, uint64_t* mask);
/* (busy) Asks the drive for all its capabilities once and keeps the answer behind a handle,
 * which AnalyseDeviceCapability reads and ReleaseDeviceCapabilities frees. Handles count from
 * 0 and are never reused while the engine lives. VX_BAD_REQUEST when the drive cannot tell. */
VX_API VxResult GetDeviceCapabilitiesHandle(int32_t index, int32_t* handle);
VX_API VxResult DAGetDeviceCapabilitiesHandle(const vx_char* name, int32_t* handle);
/* *present := 1 when the capability is there, else 0. capability: one VX_CAP_ bit, or one of
 * the VX_CAP_ ids above VX_CAP_ANSWERED. VX_INVALID_HANDLE for a handle never issued or
 * released, VX_UNKNOWN_CAPABILITY for any other capability value. */
VX_API VxResult AnalyseDeviceCapability(int32_t handle, uint64_t capability, uint8_t* present);
/* VX_INVALID_HANDLE for a handle never issued or released already. */
VX_API VxResult ReleaseDeviceCapabilities(int32_t handle);
/* (busy) Sets the drive's DVD region, 1 to 6 (else VX_BAD_PARAMETER). A drive allows only a
 * few changes. */
VX_API VxResult SetRegionalCode(int32_t index, int32_t region);
VX_API VxResult DASetRegionalCode(const vx_char* name, int32_t region);

/* Speeds are KB/s. A speed of 0 or -1 set with SetBurnSpeed (SetReadSpeed) asks for the
 * maximum; it is remembered for the engine as a whole, not for one device: until another speed
 * is set, GetBurnSpeed (GetReadSpeed) answers 0 for every device without asking it, and the
 * burn operations write at the maximum. */

/* (busy) The current write speed into *speed; -1 unless VX_OK. VX_UNKNOWN_ERROR when the drive
 * cannot tell. */
VX_API VxResult GetBurnSpeed(int32_t index, int32_t* speed);
VX_API VxResult DAGetBurnSpeed(const vx_char* name, int32_t* speed);
/* (busy) The current read speed, as GetBurnSpeed. */
VX_API VxResult GetReadSpeed(int32_t index, int32_t* speed);
VX_API VxResult DAGetReadSpeed(const vx_char* name, int32_t* speed);
/* (busy) Sets the write speed (0 or -1: the maximum). VX_GENERAL_ERROR when the drive refuses
 * it; GetErrorDeviceName then names the drive. */
VX_API VxResult SetBurnSpeed(int32_t index, int32_t speed);
VX_API VxResult DASetBurnSpeed(const vx_char* name, int32_t speed);
/* (busy) Sets the read speed, as SetBurnSpeed. */
VX_API VxResult SetReadSpeed(int32_t index, int32_t speed);
VX_API VxResult DASetReadSpeed(const vx_char* name, int32_t speed);
/* (busy) The highest write speed into *speed; -1 unless VX_OK. VX_UNKNOWN_ERROR when the drive
 * cannot tell. */
VX_API VxResult GetMaxBurnSpeed(int32_t index, int32_t* speed);
VX_API VxResult DAGetMaxBurnSpeed(const vx_char* name, int32_t* speed);
/* (busy) The highest read speed, as GetMaxBurnSpeed. */
VX_API VxResult GetMaxReadSpeed(int32_t index, int32_t* speed);
VX_API VxResult DAGetMaxReadSpeed(const vx_char* name, int32_t* speed);
/* (busy) The write speeds for the medium in the drive (a CD-R when the drive is not ready),
 * fastest first, speeds the drive cannot name left out. On DVD media the factors are rounded
 * to the usual steps (1, 2, 2.4, 4, 6, 8, 12, 16, ...); factors between 3 and 4 and below 1 are
 * left out. *count in: the capacity of entries; out: the entries written. With a null entries
 * pointer nothing is written and the entries are only counted. VX_BUFFER_TOO_SMALL when more
 * speeds were left than the capacity held (the entries that fit are written). When the drive
 * is ready but holds no medium, *count := 0 and the sense result. */
VX_API VxResult GetPossibleBurnSpeeds(int32_t index, TSpeedEntry* entries, int32_t* count);
VX_API VxResult DAGetPossibleBurnSpeeds(const vx_char* name, TSpeedEntry* entries, int32_t* count);
/* (busy) The read speeds, as GetPossibleBurnSpeeds. */
VX_API VxResult GetPossibleReadSpeeds(int32_t index, TSpeedEntry* entries, int32_t* count);
VX_API VxResult DAGetPossibleReadSpeeds(const vx_char* name, TSpeedEntry* entries, int32_t* count);
/* (busy) A speed as a factor of single speed for the medium in the burn device (all burn
 * devices; a drive without a medium, and burn devices whose media differ, count as CD), rounded
 * to one decimal. */
VX_API VxResult ConvertSpeedFromKBPerSec(int32_t speed, float* factor);
VX_API VxResult DAConvertSpeedFromKBPerSec(const vx_char* name, int32_t speed, float* factor);

/* Image files that can be made of the disc (bits). */
enum { VX_IMAGE_FORMAT_ISO = 1, VX_IMAGE_FORMAT_CUE_BIN = 2 };
/* *formats := the VX_IMAGE_FORMAT_* bits for the disc in the read device (the first form) or
 * in the named drive: ISO when the disc holds exactly one track and it is a Mode 1 track,
 * CUE/BIN when it is a CD with at least one track. VX_NOT_ALLOWED without a device; the
 * result of the track query when one was made. */
VX_API VxResult GetPossibleImageFormats(uint16_t* formats);
VX_API VxResult DAGetPossibleImageFormats(const vx_char* name, uint16_t* formats);

/* ---- Disc to image ------------------------------------------------------------------ */

#pragma pack(push, 1)

/* How a disc read copes with sectors that do not read. */
typedef struct TReadErrorCorrectionData {
  /* Non-zero: the drive retries, and a block that fails is read again sector by sector. Zero:
   * the first block that fails ends the read. */
  uint8_t ErrorCorrection;
  /* With ErrorCorrection: a sector that stays unreadable is written as zeros and the read goes
   * on (and counts it); zero: such a sector ends the read. */
  uint8_t BlankBadSectors;
  uint8_t HardwareRetryCount; /* the drive's retries; at most 20 are used */
  uint8_t SoftwareRetryCount; /* further attempts at a sector that failed */
  uint8_t Reserved[24];
} TReadErrorCorrectionData;
VX_STATIC_ASSERT(sizeof(TReadErrorCorrectionData) == 28, "TReadErrorCorrectionData is 28 bytes");

/* What CreateImage makes of the disc in a drive. */
typedef struct TImageCreateData {
  vx_char ImageFile[260]; /* the image to write; at most 259 units and a terminator */
  /* The error list, a text file to which every sector or range of sectors that did not read is
   * appended as a line "first - last" or "sector"; empty: no list. */
  vx_char SecondPath[260];
  int16_t ImageFormat;    /* VX_IMAGE_FORMAT_CUE_BIN: whole 2352-byte sectors and a cue sheet
                             beside the image; any other value: 2048-byte user data (ISO) */
  int32_t SectorsPerRead; /* sectors compared at a time when the image is verified, 1 to 27 */
  uint8_t FullCapacity;   /* non-zero: the medium's whole capacity; zero: what is recorded */
  TReadErrorCorrectionData ReadErrorCorrection;
  uint8_t Reserved[1099];
} TImageCreateData;
VX_STATIC_ASSERT(sizeof(TImageCreateData) == 2174, "TImageCreateData is 2174 bytes");

#pragma pack(pop)

/* CreateImage's mode: bits. */
enum { VX_IMAGE_CREATE_COPY = 1, VX_IMAGE_CREATE_VERIFY = 2 };

/* (busy) Reads the disc in the read device (the first form) or in the named drive into an
 * image file, as a job. With VX_IMAGE_CREATE_COPY the disc is read into ImageFile: the
 * recorded sectors (all of the capacity with FullCapacity), as 2048-byte user data or, for
 * VX_IMAGE_FORMAT_CUE_BIN, as whole 2352-byte sectors with a cue sheet of the first session's
 * tracks beside the image (its name with the extension ".cue"). With VX_IMAGE_CREATE_VERIFY
 * the image is then compared with the disc SectorsPerRead sectors at a time: StartVerify,
 * VerifySector for each step (the last sector of the disc, and the two run-out sectors that
 * end a CD's track, are always good), VerifyDone with the number of steps that differed or
 * did not read. Progress tells sectors, not bytes.
 *
 * The job ends with the text of its failure in BurnDone: VX_GENERAL_ERROR for SectorsPerRead
 * outside 1 to 27 or an image file that cannot be made or read, VX_NOT_READY for a drive that
 * does not become ready, VX_WRITE_ERROR when the image cannot be written (a full disk),
 * VX_UNRECOVERED_READ_ERROR for a sector that does not read unless ErrorCorrection and
 * BlankBadSectors are both on, VX_ABORTED_BY_USER. A copy that fails or is aborted removes the
 * image and cue sheet that it created; a file that stood at their path before is left. Only
 * the low byte of mode counts; with neither bit the job does nothing.
 * VX_NOT_ALLOWED without a device, and with VX_IMAGE_CREATE_COPY when the image, its cue sheet
 * or the error list would be a file that the image read as the disc (">") reads;
 * VX_BAD_PARAMETER for a null record; VX_NO_MEDIUM when the drive is not ready within 5 s. */
VX_API VxResult CreateImage(const TImageCreateData* data, int32_t mode);
VX_API VxResult DACreateImage(const vx_char* name, const TImageCreateData* data, uint8_t mode);

/* ---- Texts and language ------------------------------------------------------------- */

/* Every result code is also the id of a text; a few more ids name progress lines, whose
 * placeholders the engine fills before it shows them. */
enum {
  VX_TEXT_WRITING_LEAD_OUT = 600,
  VX_TEXT_STARTING_WRITE = 601,
  VX_TEXT_STARTING_ERASE = 602,
  VX_TEXT_EXTRACTING_FILE = 603,
  VX_TEXT_TEST_WRITE = 604,
  VX_TEXT_IMPORTING_SESSION = 605,
  VX_TEXT_FORMATTING = 606,
  VX_TEXT_FORMATTING_DONE = 607,
  VX_TEXT_STARTING_IMAGE = 608
};

/* The buffer protocol of GetText, shared by the GetText callback: length in is the capacity of
 * buffer in UTF-16 units, terminator included; length out is the text's length without it.
 * A capacity above the length copies the text: VX_OK. Any other capacity copies nothing:
 * VX_BUFFER_TOO_SMALL with the length set, so that a capacity of 0 and a null buffer ask for
 * the size. VX_UNKNOWN_TEXT_ID, the length untouched, when there is no text for the code. */

/* Answers texts in place of the engine. VX_UNKNOWN_TEXT_ID lets the engine answer; any other
 * result is final. It may call GetText, which then answers without the callback. It may run on
 * any thread. Registered with SetGetTextEventCallback. */
typedef VxResult (*VxGetTextEventCallback)(int32_t code, vx_char* buffer, int32_t* length,
                                           void* userData);

/* The text of a result code or text id: the GetText callback's, else the language file's, else
 * the engine's own English text. Texts may hold printf-style placeholders ("%ls", "%d"), which
 * the engine fills only in texts it shows itself. VX_BAD_PARAMETER when length is null, or
 * when the text would be copied and buffer is null. Without an engine VX_NOT_ALLOWED, with the
 * length and (when the capacity is above 0) the first buffer unit set to 0. */
VX_API VxResult GetText(int32_t code, vx_char* buffer, int32_t* length);

/* Selects the language and reads its file. The file is UTF-8 text (a byte-order mark is
 * allowed; a file that is not UTF-8 is read as Windows-1252): "[language]" starts a section,
 * "ID_0007 = text" gives the text of id 7 in it, "#" starts a comment unless written "\#",
 * and the text "#####" keeps the engine's own. Section and key names count case. A file name
 * without "/" is looked for in the current folder; a path with "/" is taken as given. Only the
 * file read last gives texts: those of a file read before are gone. VX_INVALID_PATH for an
 * empty file name or a name that is not in the current folder, VX_GENERAL_ERROR when the
 * current folder cannot be read: then the language file is off (texts as without one). A path
 * that cannot be read is no error; its texts stay the engine's. The language name is kept in
 * every case. VX_BAD_PARAMETER when either pointer is null. */
VX_API VxResult SetLanguage(const vx_char* language, const vx_char* file);

/* Copies the language name into language (50 units) and the language file's full path into
 * path (260 units), terminators included. A name or path that does not fit is refused, never
 * cut: VX_BUFFER_TOO_SMALL, and both buffers hold the empty text. VX_BAD_PARAMETER when either
 * pointer is null. */
VX_API VxResult GetLanguage(vx_char* language, vx_char* path);

/* ---- File entries ------------------------------------------------------------------- */

#pragma pack(push, 1)

/* A moment in local time. A time that cannot be converted is 148, 0, 0, 255, 255, 255: month
 * and day 0 mark the date as invalid. Only the first six bytes are read back. */
typedef struct TPackedDateTime {
  uint8_t Year;   /* year minus 1900, modulo 256 */
  uint8_t Month;  /* 1 to 12 */
  uint8_t Day;    /* 1 to 31 */
  uint8_t Hour;   /* 0 to 23 */
  uint8_t Minute; /* 0 to 59 */
  uint8_t Second; /* 0 to 59 */
  uint8_t Reserved[12];
} TPackedDateTime;
VX_STATIC_ASSERT(sizeof(TPackedDateTime) == 18, "TPackedDateTime is 18 bytes");

/* One file or folder of a compilation or of a disc. The engine clears the whole record before
 * it fills it. The texts hold at most 260 units, zero-padded; a text of exactly 260 units has
 * no terminator, and an entry whose text would not fit is refused rather than cut. */
typedef struct TFileEntryData {
  vx_char FileName[260];
  /* The folder that holds the entry: "\" and the name of each folder below the root, so an
   * entry of the root has an empty path. */
  vx_char FilePath[260];
  /* Files: the path on the local disk the data comes from; empty for folders and for files
   * read from a disc. */
  vx_char FileOrigin[260];
  /* Files: the first sector on the medium. Folders: the first sector of the directory as
   * read from a disc, else 0. */
  int32_t Address;
  /* Files: bytes. Folders: the directory's extent size as read from a disc, else 0. */
  int64_t FileSize;
  TPackedDateTime DateTime; /* modification */
  int32_t Attrib;           /* attribute bits; 0x10 is set for folders */
  TPackedDateTime CreationTime;
  TPackedDateTime AccessTime;
  int64_t UserParam; /* the caller's own value */
  /* Entries read from a disc: 1 when the engine could not read the entry whole (a file whose
   * entry did not read, a folder of which some or all of the contents did not), else 0. */
  uint8_t Unreadable;
  uint8_t Reserved[1059];
} TFileEntryData;
VX_STATIC_ASSERT(sizeof(TFileEntryData) == 2698, "TFileEntryData is 2698 bytes");

#pragma pack(pop)

/* ---- Callbacks ---------------------------------------------------------------------- */

/* The engine reports through callbacks: one function and one user-data pointer for each kind,
 * the user data handed back as the last argument. Text arguments are valid during the call
 * only. Registering a null function removes the registration. Registration never waits for a
 * delivery; a pair is always used whole.
 *
 * Queued kinds reach the caller in the order the engine raised them, on the engine's one
 * callback thread, as soon as they are raised. Progress kinds (Process, AudioDecoder,
 * VideoScanner) are coalesced: the callback thread calls each at most once every 50 ms, with
 * the latest values, and before a BurnDone, EraseDone or JobDone that follows them.
 * No engine lock is held while a queued or progress callback runs, so it may call exports
 * (DeInitialize aside, which is refused there with VX_NOT_ALLOWED); a slow callback delays
 * only later callbacks, never the work. The immediate kinds (AddFile, CreateDir, RemoveFile,
 * AudioDecodeDone, CompareFilesForArrangement) run at once on the thread that raises them,
 * inside the export that caused them or on the job's thread. RAWData is called by a raw-data
 * project while it reads. Events still queued at DeInitialize may be dropped. */

/* Queued. level: 0 (information) to 3 (most detailed); the engine's own texts use 0. */
typedef void (*VxInfoTextEventCallback)(const vx_char* text, int32_t level, void* userData);
/* Progress. percent, deviceBuffer and cache: 0 to 100. */
typedef void (*VxProcessEventCallback)(float percent, float deviceBuffer, float cache,
                                       double bytesWritten, double imageSize, void* userData);
/* Progress. percent: 0 to 100; reserved is always 0. */
typedef void (*VxAudioDecoderEventCallback)(float percent, const vx_char* fileName,
                                            int32_t reserved, void* userData);
/* Progress. percent: 0 to 100; changes below 1 for the same file are not reported. */
typedef void (*VxVideoScannerEventCallback)(float percent, const vx_char* fileName, void* userData);
/* Queued. errorText: null when the job succeeded. */
typedef void (*VxBurnDoneEventCallback)(const vx_char* errorText, void* userData);
/* Queued. errorText: null when the erase succeeded. */
typedef void (*VxEraseDoneEventCallback)(const vx_char* errorText, void* userData);
/* Queued: a file is being written. */
typedef void (*VxBurnFileEventCallback)(const vx_char* fileName, void* userData);
/* Queued: the disc is being closed. */
typedef void (*VxFinalizeEventCallback)(void* userData);
/* Queued: the job has ended, the last of its events. */
typedef void (*VxJobDoneEventCallback)(void* userData);
/* Queued: verification begins. */
typedef void (*VxStartVerifyEventCallback)(void* userData);
/* Queued: a file is being verified. */
typedef void (*VxVerifyFileEventCallback)(const vx_char* fileName, void* userData);
/* Queued: a file failed verification. */
typedef void (*VxVerifyErrorEventCallback)(const vx_char* fileName, const vx_char* errorText,
                                           void* userData);
/* Queued: verification ended with errorCount failed files. */
typedef void (*VxVerifyDoneEventCallback)(int32_t errorCount, void* userData);
/* Queued: a sector was read back; good is 1 when it matched, else 0. */
typedef void (*VxVerifySectorEventCallback)(double sector, double allSectors, uint8_t good,
                                            void* userData);

/* The video analyser's format record: VX_VIDEO_FORMAT_SIZE packed bytes. Byte 0 is non-zero
 * when the format is known; bytes 1, 5 and 9 start the width, height and bit rate (uint32),
 * byte 13 the frames per second (double); the rest belongs to the analyser. */
enum { VX_VIDEO_FORMAT_SIZE = 49 };

/* Queued: a video file was examined. errorText is the text of errorCode, also for VX_OK;
 * videoFormat points to the format record. */
typedef void (*VxVideoScanDoneEventCallback)(const vx_char* fileName, const vx_char* errorText,
                                             int32_t errorCode, const void* videoFormat,
                                             void* userData);
/* Immediate, on the decoding thread: errorCode VX_OK or VX_GENERAL_ERROR, errorText its text. */
typedef void (*VxAudioDecodeDoneEventCallback)(const vx_char* fileName, const vx_char* errorText,
                                               int32_t errorCode, void* userData);
/* Immediate: a file joined the compilation. dateTime: seconds since 1970 UTC; fileSize in
 * bytes. */
typedef void (*VxAddFileEventCallback)(const vx_char* fullPath, const vx_char* jolietName,
                                       const vx_char* isoName, const vx_char* udfName,
                                       double dateTime, double fileSize, void* userData);
/* Immediate: a folder joined the compilation. */
typedef void (*VxCreateDirEventCallback)(const vx_char* fullName, const vx_char* jolietName,
                                         const vx_char* isoName, const vx_char* udfName,
                                         void* userData);
/* Immediate: a file left the compilation. */
typedef void (*VxRemoveFileEventCallback)(const vx_char* fullPath, const vx_char* destinationPath,
                                          const vx_char* file, void* userData);

/* Immediate: non-zero when first goes before second on the disc. */
typedef uint8_t (*VxCompareFilesForArrangementEventCallback)(const TFileEntryData* first,
                                                             const TFileEntryData* second,
                                                             void* userData);
/* Called by a raw-data project for the bytes of a sector: fill buffer with up to bytesWanted
 * bytes, store their number in bytesDelivered, and answer VX_OK; any other result fails the
 * job with that code. */
typedef VxResult (*VxRAWDataEventCallback)(int32_t sector, uint8_t* buffer, int32_t bytesWanted,
                                           int32_t* bytesDelivered, void* userData);

/* Every Set function answers VX_OK once the pair is stored; every Get function answers the
 * registered function, null when none is (or without an engine), and stores its user data
 * where userData points, when userData is not null and the engine exists. */

/* level (0 to 3) is only checked, VX_BAD_PARAMETER above 3: events of every level are
 * delivered, with their own level. */
VX_API VxResult SetInfoTextEventCallback(VxInfoTextEventCallback callback, int32_t level,
                                         void* userData);
VX_API VxInfoTextEventCallback GetInfoTextEventCallback(void** userData);
VX_API VxResult SetProcessEventCallback(VxProcessEventCallback callback, void* userData);
VX_API VxProcessEventCallback GetProcessEventCallback(void** userData);
VX_API VxResult SetAudioDecoderEventCallback(VxAudioDecoderEventCallback callback, void* userData);
VX_API VxResult SetVideoScannerEventCallback(VxVideoScannerEventCallback callback, void* userData);
VX_API VxResult SetBurnDoneEventCallback(VxBurnDoneEventCallback callback, void* userData);
VX_API VxBurnDoneEventCallback GetBurnDoneEventCallback(void** userData);
VX_API VxResult SetEraseDoneEventCallback(VxEraseDoneEventCallback callback, void* userData);
VX_API VxEraseDoneEventCallback GetEraseDoneEventCallback(void** userData);
VX_API VxResult SetBurnFileEventCallback(VxBurnFileEventCallback callback, void* userData);
VX_API VxBurnFileEventCallback GetBurnFileEventCallback(void** userData);
VX_API VxResult SetFinalizeEventCallback(VxFinalizeEventCallback callback, void* userData);
VX_API VxFinalizeEventCallback GetFinalizeEventCallback(void** userData);
VX_API VxResult SetJobDoneEventCallback(VxJobDoneEventCallback callback, void* userData);
VX_API VxJobDoneEventCallback GetJobDoneEventCallback(void** userData);
VX_API VxResult SetStartVerifyEventCallback(VxStartVerifyEventCallback callback, void* userData);
VX_API VxStartVerifyEventCallback GetStartVerifyEventCallback(void** userData);
VX_API VxResult SetVerifyFileEventCallback(VxVerifyFileEventCallback callback, void* userData);
VX_API VxVerifyFileEventCallback GetVerifyFileEventCallback(void** userData);
VX_API VxResult SetVerifyErrorEventCallback(VxVerifyErrorEventCallback callback, void* userData);
VX_API VxVerifyErrorEventCallback GetVerifyErrorEventCallback(void** userData);
VX_API VxResult SetVerifyDoneEventCallback(VxVerifyDoneEventCallback callback, void* userData);
VX_API VxVerifyDoneEventCallback GetVerifyDoneEventCallback(void** userData);
VX_API VxResult SetVerifySectorEventCallback(VxVerifySectorEventCallback callback, void* userData);
VX_API VxVerifySectorEventCallback GetVerifySectorEventCallback(void** userData);
VX_API VxResult SetVideoScanDoneEventCallback(VxVideoScanDoneEventCallback callback,
                                              void* userData);
VX_API VxResult SetAudioDecodeDoneEventCallback(VxAudioDecodeDoneEventCallback callback,
                                                void* userData);
VX_API VxResult SetAddFileEventCallback(VxAddFileEventCallback callback, void* userData);
VX_API VxResult SetCreateDirEventCallback(VxCreateDirEventCallback callback, void* userData);
VX_API VxResult SetRemoveFileEventCallback(VxRemoveFileEventCallback callback, void* userData);
VX_API VxResult SetCompareFilesForArrangementEventCallback(
    VxCompareFilesForArrangementEventCallback callback, void* userData);
VX_API VxCompareFilesForArrangementEventCallback
GetCompareFilesForArrangementEventCallback(void** userData);
VX_API VxResult SetRAWDataEventCallback(VxRAWDataEventCallback callback, void* userData);
VX_API VxRAWDataEventCallback GetRAWDataEventCallback(void** userData);
/* The callback that answers texts in place of the engine (GetText). */
VX_API VxResult SetGetTextEventCallback(VxGetTextEventCallback callback, void* userData);
/* Removes every registration, the GetText callback's too, and switches the language file off
 * (texts as without one; the language name and path become empty). */
VX_API VxResult ResetCallbacks(void);

/* ---- Log ---------------------------------------------------------------------------- */

/* The engine keeps its log in memory, from the first Initialize until the library is unloaded.
 * Each line ends with "\r\n"; a line outside a block starts with the local time "HH:MM:SS ",
 * a line inside a block with one tab per level of nesting. */

/* Writes the whole log to the file at path (created or replaced) as UTF-16LE without a
 * byte-order mark; the log stays, and a later save writes it again with what was added.
 * VX_CANNOT_OPEN_FILE when the file cannot be created, VX_BAD_REQUEST when not all of the log
 * reached it, VX_BAD_PARAMETER when path is null. */
VX_API VxResult SaveLogToFile(const vx_char* path);

/* ---- Media and tracks --------------------------------------------------------------- */

/* Medium codes (MediumTypeCode of TMediumInfoData, whose MediumType holds the code's name). */
enum {
  VX_MEDIUM_UNKNOWN = 0,
  VX_MEDIUM_CD_ROM = 1,
  VX_MEDIUM_CD_R = 2,
  VX_MEDIUM_CD_RW = 3,
  VX_MEDIUM_DVD_ROM = 4,
  VX_MEDIUM_DVD_R = 5,
  VX_MEDIUM_DVD_RAM = 6,
  VX_MEDIUM_DVD_RW_RESTRICTED_OVERWRITE = 7,
  VX_MEDIUM_DVD_RW = 8,
  VX_MEDIUM_DVD_RW_SEQUENTIAL = 9,
  VX_MEDIUM_DVD_PLUS_RW = 10,
  VX_MEDIUM_DVD_PLUS_R = 11,
  VX_MEDIUM_DDCD_ROM = 12,
  VX_MEDIUM_DDCD_R = 13,
  VX_MEDIUM_DDCD_RW = 14,
  VX_MEDIUM_DVD_PLUS_R_DL = 15,
  VX_MEDIUM_DVD_PLUS_RW_DL = 16,
  VX_MEDIUM_DVD_R_DL = 17,
  VX_MEDIUM_BD_R = 18,
  VX_MEDIUM_BD_RE = 19,
  VX_MEDIUM_BD_ROM = 20,
  VX_MEDIUM_BD_R_RRM = 21,
  VX_MEDIUM_HD_DVD_R = 22,
  VX_MEDIUM_HD_DVD_RW = 23,
  VX_MEDIUM_HD_DVD_ROM = 24,
  VX_MEDIUM_HD_DVD_RAM = 25,
  VX_MEDIUM_HD_DVD_R_DL = 26,
  VX_MEDIUM_HD_DVD_RW_DL = 27
};

/* The state of the disc (MediumStatus). Only an empty or incomplete disc takes more data. */
enum {
  VX_MEDIUM_STATUS_EMPTY = 0,
  VX_MEDIUM_STATUS_INCOMPLETE = 1,
  VX_MEDIUM_STATUS_COMPLETE = 2,
  VX_MEDIUM_STATUS_OTHER = 3
};

/* The state of the disc's last session (LastSessionStatus). */
enum {
  VX_SESSION_STATUS_EMPTY = 0,
  VX_SESSION_STATUS_INCOMPLETE = 1,
  VX_SESSION_STATUS_DAMAGED = 2,
  VX_SESSION_STATUS_COMPLETE = 3
};

/* What the disc holds (ExtendedMediumType). */
enum {
  VX_EXTENDED_UNKNOWN = -1,
  VX_EXTENDED_CD_ROM = 0,
  VX_EXTENDED_CD_ROM_XA = 1,
  VX_EXTENDED_CD_AUDIO = 2,
  VX_EXTENDED_MIXED_MODE_CD = 3,
  VX_EXTENDED_ENHANCED_CD = 4,
  VX_EXTENDED_MULTISESSION_CD = 5,
  VX_EXTENDED_DVD = 6,
  VX_EXTENDED_BD = 7,
  VX_EXTENDED_HD_DVD = 8
};

/* A track's content (Format of TTrackInfoData). Every data track off CD is Mode 1. */
enum { VX_TRACK_AUDIO = 0, VX_TRACK_MODE1 = 1, VX_TRACK_MODE2 = 2 };

/* A track's sector form (GetTrackFormatEx). */
enum {
  VX_RAW_TRACK_AUDIO = 0,
  VX_RAW_TRACK_MODE1 = 1,
  VX_RAW_TRACK_MODE2_FORMLESS = 2,
  VX_RAW_TRACK_MODE2_FORM1 = 3,
  VX_RAW_TRACK_MODE2_FORM2 = 4
};

/* The file systems found on a data track (FileSystem of TTrackInfoData): 0 when none. */
enum {
  VX_TRACK_FS_ISO9660 = 0x01,
  VX_TRACK_FS_JOLIET = 0x02,
  VX_TRACK_FS_UDF = 0x04,
  VX_TRACK_FS_BOOTABLE = 0x08,
  VX_TRACK_FS_ROCK_RIDGE = 0x10
};

#pragma pack(push, 1)

/* The medium in a drive. Sizes are bytes: blocks of 2048 bytes times 2048. A size of
 * 4294967295 blocks means a recorder without a fixed capacity (an image file). */
typedef struct TMediumInfoData {
  /* The medium's name, at most 25 units; NUL-terminated only when shorter, so the two
   * longest names ("DVD-RW Restricted Overwrite", "DVD-RW Sequential Recording") arrive cut
   * to 25 units without a terminator. */
  vx_char MediumType[25];
  uint32_t MediumStatus; /* VX_MEDIUM_STATUS_* */
  double MediumSize;
  double MediumUsedSize;
  /* What can still be written; 0 on a closed disc that cannot be overwritten. */
  double MediumFreeSize;
  int32_t FirstSession;
  int32_t LastSession; /* 0 when the disc holds none */
  int32_t FirstTrack;
  int32_t LastTrack;          /* 0 when the disc holds none */
  uint32_t LastSessionStatus; /* VX_SESSION_STATUS_* */
  uint16_t MediumTypeCode;    /* VX_MEDIUM_* */
  int16_t ExtendedMediumType; /* VX_EXTENDED_* */
  /* The disc's 13-digit UPC/EAN catalogue number, NUL-filled; empty when it has none. */
  vx_char UPCEANCode[14];
  /* Who made the blank, as the disc tells it; NUL-filled, empty when it does not. */
  vx_char MediumManufacturer[20];
  /* The speed factor the blank is made for; -1 when it does not tell. */
  float MediumRecordingSpeed;
} TMediumInfoData;
VX_STATIC_ASSERT(sizeof(TMediumInfoData) == 174, "TMediumInfoData is 174 bytes");

/* One session. The engine writes the first 17 bytes and never touches Padding. */
typedef struct TSessionInfo {
  uint32_t SessionSize; /* blocks: the sizes of the session's tracks added up */
  uint8_t LastSession;  /* 1 for the disc's last session; 0 also for the open one after it */
  int32_t StartLBA;     /* the start of the session's first track */
  int32_t FirstTrack;
  int32_t LastTrack;
  uint8_t Padding[40];
} TSessionInfo;
VX_STATIC_ASSERT(sizeof(TSessionInfo) == 57, "TSessionInfo is 57 bytes");

/* One track. */
typedef struct TTrackInfoData {
  int16_t TrackNumber;
  int16_t SessionNumber;
  int32_t StartLBA;
  int32_t Size;       /* blocks */
  uint8_t Format;     /* VX_TRACK_AUDIO, VX_TRACK_MODE1 or VX_TRACK_MODE2 */
  uint8_t FileSystem; /* VX_TRACK_FS_* bits */
} TTrackInfoData;
VX_STATIC_ASSERT(sizeof(TTrackInfoData) == 14, "TTrackInfoData is 14 bytes");

#pragma pack(pop)

/* The medium and track questions choose their drive as the device functions do (an index or,
 * for the DA twins, a name). (busy) all. VX_NO_MEDIUM at once when the drive is not ready;
 * GetErrorDeviceName then names it (except after GetMediumInformation). Failures of the
 * drive's commands answer its sense result. */

/* The medium in the drive. On failure the record is not written. */
VX_API VxResult GetMediumInformation(int32_t index, TMediumInfoData* info);
VX_API VxResult DAGetMediumInformation(const vx_char* name, TMediumInfoData* info);
/* Session 1 to the number of sessions + 1 (the open session): its first 17 bytes.
 * VX_BAD_PARAMETER for another number, VX_GENERAL_ERROR for a session without a track. */
VX_API VxResult GetSessionInformation(int32_t index, int32_t session, TSessionInfo* info);
VX_API VxResult DAGetSessionInformation(const vx_char* name, int32_t session, TSessionInfo* info);
/* Track 1 to the number of tracks + 1 (the open track). VX_BAD_PARAMETER for another number. */
VX_API VxResult GetTrackInformation(int32_t index, int32_t track, TTrackInfoData* info);
VX_API VxResult DAGetTrackInformation(const vx_char* name, int32_t track, TTrackInfoData* info);
/* The sector form of a track (VX_RAW_TRACK_*). */
VX_API VxResult GetTrackFormatEx(int32_t index, int32_t track, uint8_t* format);
VX_API VxResult DAGetTrackFormatEx(const vx_char* name, int32_t track, uint8_t* format);
/* The ISRC of an audio track, found in the sub-channel of its first sectors: 12 units into
 * isrc, without a terminator; nothing is written unless VX_OK. VX_NOT_ALLOWED when the track
 * has no valid ISRC, VX_NOT_SUPPORTED when the sub-channel cannot be read; the results of
 * GetTrackInformation for a track that is not there. */
VX_API VxResult GetTrackISRC(int32_t index, int32_t track, vx_char* isrc);
VX_API VxResult DAGetTrackISRC(const vx_char* name, int32_t track, vx_char* isrc);
/* The sectors at which the indexes of an audio track begin, index 0 (the pause before it)
 * first. With a null positions pointer, or a *count of 0, only *count := the number of indexes.
 * Otherwise *count in is the capacity of positions: when it holds all, *count := their number
 * and they are written; else VX_BAD_PARAMETER and nothing is written. VX_NOT_ALLOWED for a
 * track that is not audio or where no index is found, VX_NOT_SUPPORTED when the sub-channel
 * cannot be read. */
VX_API VxResult GetTrackIndexes(int32_t index, int32_t track, int32_t* positions, int32_t* count);
VX_API VxResult DAGetTrackIndexes(const vx_char* name, int32_t track, int32_t* positions,
                                  int32_t* count);
/* The disc id by which online CDDB databases know an audio CD: 8 hexadecimal digits and a
 * terminator into id (9 units); nothing is written unless VX_OK. */
VX_API VxResult GetMediumFreedbId(int32_t index, vx_char* id);
VX_API VxResult DAGetMediumFreedbId(const vx_char* name, vx_char* id);

/* CD-Text. These functions take no engine lock and answer also while a job runs; they may be
 * called from several threads at once. ReadCDText reads the CD-Text of the disc in a drive
 * (chosen as above, an index past the burn devices naming none) into a store and hands out
 * its handle, counted from 0 and never given twice while the engine lives; the texts are then
 * fetched one by one, record 0 holding the disc's texts and record n those of track n, until
 * CloseCDTextHandle. A store that is not closed lives until DeInitialize. */

/* Texts of a store: VX_CD_TEXT_* (the tag numbers). */
enum {
  VX_CD_TEXT_ARRANGER = 0,
  VX_CD_TEXT_COMPOSER = 1,
  VX_CD_TEXT_TITLE = 2,
  VX_CD_TEXT_MESSAGE = 3,
  VX_CD_TEXT_PERFORMER = 4,
  VX_CD_TEXT_SONGWRITER = 5
};

/* *handle := the new store's handle, or -1 unless VX_OK. VX_NO_CD_TEXT when there is no drive,
 * the disc holds no CD-Text or it cannot be read. */
VX_API VxResult ReadCDText(int32_t index, int32_t* handle);
VX_API VxResult DAReadCDText(const vx_char* name, int32_t* handle);
/* One text of the disc (GetCDTextTrackTagString with track 0). */
VX_API VxResult GetCDTextDiskTagString(int32_t handle, int32_t tag, vx_char* text, int32_t* length);
/* One text of track `track` (0 the disc). A closed or unknown handle, a track the store does not
 * hold or a tag other than VX_CD_TEXT_* is the empty text with VX_NOT_ALLOWED. With a null
 * text, *length := the text's length + 1 (the units it needs) and the result is that of the
 * fetch. Otherwise *length is the capacity of text: below the length + 1, VX_NOT_ALLOWED and
 * nothing is written; else the text and its terminator are written, *length is not changed,
 * and the result is that of the fetch. VX_BAD_PARAMETER when length is null. */
VX_API VxResult GetCDTextTrackTagString(int32_t handle, int32_t track, int32_t tag, vx_char* text,
                                        int32_t* length);
/* Empties and closes a store; a handle not open is ignored. */
VX_API VxResult CloseCDTextHandle(int32_t handle);

/* Answers of the online disc database (CDDB), kept by the engine behind handles, counted from 0
 * in the order they are stored and never given twice while the engine lives. A grab reads the
 * titles of its track from one (TGrabAudioTrackData.NetworkTagsHandle) and closes it. These
 * functions take no engine lock and answer also while a job runs. An answer that is not closed
 * lives until DeInitialize. */

/* The tags of an answer, of the disc or of one track (counted from 1). Texts of the disc and of
 * every track: the category and disc id by which the database knows the disc, the submitting
 * program, the genre. Artist, title and extended information are the track's own for a track;
 * a track without an artist of its own has the disc's. Length (seconds), revision and year
 * are numbers (and decimal texts) of the disc for both; the frame offset is the track's start
 * in frames of 1/75 s from 00:00:00, and 0 for the disc. */
enum {
  VX_NETWORK_TAG_CATEGORY = 0,
  VX_NETWORK_TAG_DISC_ID = 1,
  VX_NETWORK_TAG_ARTIST = 2,
  VX_NETWORK_TAG_TITLE = 3,
  VX_NETWORK_TAG_SUBMITTED_VIA = 4,
  VX_NETWORK_TAG_GENRE = 5,
  VX_NETWORK_TAG_EXTENDED_INFO = 6,
  VX_NETWORK_TAG_DISC_LENGTH = 7,
  VX_NETWORK_TAG_FRAME_OFFSET = 8,
  VX_NETWORK_TAG_REVISION = 9,
  VX_NETWORK_TAG_YEAR = 10
};

/* *value := the tag's number, or 0 unless VX_OK. VX_BAD_PARAMETER for a null value,
 * VX_INVALID_HANDLE for a handle that is not open, VX_NOT_ALLOWED for a tag outside
 * VX_NETWORK_TAG_* or one without a number (the texts). */
VX_API VxResult GetNetworkDiskTagInt(int32_t handle, int32_t tag, int32_t* value);
/* The tag as text; numbers as decimal texts. A bad handle or tag is the empty text with
 * VX_INVALID_HANDLE or VX_NOT_ALLOWED. With a null text, *length := the text's length + 1 and
 * the result is that of the fetch; otherwise *length is the capacity of text: below the length
 * + 1, VX_NOT_ALLOWED and nothing is written; else the text and its terminator are written and
 * the result is that of the fetch. VX_BAD_PARAMETER when length is null. */
VX_API VxResult GetNetworkDiskTagString(int32_t handle, int32_t tag, vx_char* text,
                                        int32_t* length);
/* As the disc's getters for track `track` of the answer (from 1); VX_NOT_ALLOWED for a track
 * the answer does not have. */
VX_API VxResult GetNetworkTrackTagInt(int32_t handle, int32_t track, int32_t tag, int32_t* value);
VX_API VxResult GetNetworkTrackTagString(int32_t handle, int32_t track, int32_t tag, vx_char* text,
                                         int32_t* length);
/* Frees an answer: VX_OK, or VX_INVALID_HANDLE for a handle that is not open; a closed handle
 * answers VX_INVALID_HANDLE for ever. */
VX_API VxResult CloseNetworkTagsHandle(int32_t handle);

/* ---- Audio tracks and files ----------------------------------------------------------- */

/* TGrabAudioTrackData.BitrateType and EncoderType. */
enum { VX_BITRATE_VARIABLE = 0, VX_BITRATE_CONSTANT = 1, VX_BITRATE_AVERAGE = 2 };
enum {
  VX_ENCODER_MP3 = 0,
  VX_ENCODER_AAC = 1,
  VX_ENCODER_OGG_VORBIS = 2,
  VX_ENCODER_OPUS = 3,
  VX_ENCODER_FLAC = 4
};
/* TGrabAudioTrackData.TagExtraction: where the file's tags come from. CD-Text gives the title,
 * performer, message and arranger of the track; the online answer of NetworkTagsHandle its
 * artist, title, extended information (as the comment), genre and year, after which the grab
 * closes that handle. With both, the second named fills its texts over the first: CD-Text over
 * the answer for VX_TAGS_CD_TEXT_NETWORK, the answer over CD-Text for VX_TAGS_NETWORK_CD_TEXT. */
enum {
  VX_TAGS_NONE = 0,
  VX_TAGS_CD_TEXT = 1,
  VX_TAGS_NETWORK = 2,
  VX_TAGS_CD_TEXT_NETWORK = 3,
  VX_TAGS_NETWORK_CD_TEXT = 4
};

#pragma pack(push, 1)

/* How a grabbed track is encoded. MP3 takes BitRate (constant, average) or the best variable
 * quality; AAC BitRate (constant) or Quality 1-5 (variable); Ogg Vorbis BitRate (constant) or
 * MinBitRate and MaxBitRate (variable); Opus BitRate and Quality (its complexity, 0-10) in both
 * constant and variable mode; FLAC Quality as its compression level (0-12). Average gives AAC,
 * Ogg Vorbis and Opus the encoder's own defaults. Rates are kbit/s. */
typedef struct TGrabAudioTrackData {
  int32_t BitRate;
  int32_t MinBitRate;
  int32_t MaxBitRate;
  int32_t Quality;
  uint8_t BitrateType;       /* VX_BITRATE_* */
  uint8_t EncoderType;       /* VX_ENCODER_* */
  uint8_t TagExtraction;     /* VX_TAGS_* */
  int32_t NetworkTagsHandle; /* -1: none */
  uint8_t Reserved[96];
} TGrabAudioTrackData;
VX_STATIC_ASSERT(sizeof(TGrabAudioTrackData) == 119, "TGrabAudioTrackData is 119 bytes");

#pragma pack(pop)

/* SaveTrackToFile formats: an audio track as a WAVE file, a Mode 1 track as 2048-byte user data,
 * any track of a CD as raw 2352-byte sectors with a cue sheet beside them (the file's name with
 * ".cue"), the MPEG stream of a Mode 2 (video CD) track. */
enum { VX_FILE_WAVE = 0, VX_FILE_ISO = 1, VX_FILE_BIN = 2, VX_FILE_MPEG = 3 };

/* The track jobs read one track of the disc (only the low 16 bits of a track number count) and
 * end with BurnDone and JobDone like every job; (busy) all. A sector that stays unreadable
 * after the retries comes as zeros and the file is written to its end, but the job ends with
 * VX_UNRECOVERED_READ_ERROR: BurnDone's text and the log tell how many sectors of the track
 * could not be read and which. GrabAudioTrack encodes an audio track of the read device into
 * `file`: VX_NOT_ALLOWED without a device or for a data track, VX_NO_MEDIUM when the drive is
 * not ready, the track information's result for a track that is not there; the job ends with
 * VX_ENCODER_LIBRARY_MISSING without the audio library. Leading digital silence is not
 * encoded. The drive is told to stop turning two seconds after a grab, unless another grab
 * starts first. */
VX_API VxResult GrabAudioTrack(const TGrabAudioTrackData* data, int32_t track, const vx_char* file);
VX_API VxResult DAGrabAudioTrack(const vx_char* name, const TGrabAudioTrackData* data,
                                 int32_t track, const vx_char* file);
/* Saves a track of the device of `index` (-1 the burn device, of which exactly one must be
 * selected; -2 the read device; n the n-th burn device) as `format`. VX_NOT_ALLOWED when there
 * is no such device, it is not ready, or the track does not suit the format. The job ends with
 * VX_FILE_NOT_OPENED when the file cannot be created and VX_WRITE_ERROR when it cannot be
 * written whole. */
VX_API VxResult SaveTrackToFile(int32_t index, int32_t track, const vx_char* file, int32_t format);
VX_API VxResult DASaveTrackToFile(const vx_char* name, int32_t track, const vx_char* file,
                                  int32_t format);
/* Plays an audio track of the read device on the default sound output, as a job that Abort
 * stops; the job ends with VX_GENERAL_ERROR for a data track or without a sound output. */
VX_API VxResult PlayAudioTrack(int32_t track);
VX_API VxResult DAPlayAudioTrack(const vx_char* name, int32_t track);

/* Audio files: WAVE, MP3, Ogg Vorbis, Opus, FLAC, WMA, AAC, ALAC, AC-3, APE and WavPack, always
 * heard and measured as 44,100 Hz stereo CD audio. Only the named local file is opened.
 * VX_AUDIO_LIBRARY_MISSING without the audio library; VX_INVALID_FORMAT for a file that does
 * not decode (or, for PlayAudioFile, when there is no sound output). PlayAudioFile (busy) plays
 * the file over and over until AudioFileStop, which takes no engine lock and works during a
 * job; asking for a play time ends the playback. */
VX_API VxResult PlayAudioFile(const vx_char* file);
VX_API VxResult AudioFileStop(void);
/* The play time in whole seconds (cut) and exactly. */
VX_API VxResult GetPlayTime(const vx_char* file, int32_t* seconds);
VX_API VxResult GetPrecisePlayTime(const vx_char* file, double* seconds);
/* (busy) The bytes the file takes on an audio CD: whole 2352-byte sectors. */
VX_API VxResult GetAudioFileSize(const vx_char* file, double* bytes);
/* (busy) Decoder plug-ins are built in: a plug-in file of the audio tool's set ("bassmix.dll",
 * "bass_ape.dll", "bass_ac3.dll", "bassalac.dll", "bassflac.dll", "basswv.dll", "basswma.dll",
 * "tags.dll", in any folder and any case) succeeds, any other name is
 * VX_PLUGIN_LOAD_ERROR. No file is ever loaded or run. */
VX_API VxResult LoadBassPlugin(const vx_char* path);

/* ---- Projects ----------------------------------------------------------------------- */

#pragma pack(push, 1)

/* The burning options of a project. In every field a byte of 255, an int32 of -1 and the text
 * "BS_NDEF" mean "leave unchanged" when the record is set, and "not used by this kind of
 * project" when it is read. Other byte values are booleans. */
typedef struct PravikProjectOptions {
  vx_char VolumeLabel[128]; /* at most 127 units and a terminator */
  int32_t WriteMethod;      /* VX_WRITE_METHOD_* */
  uint8_t JolietFileSystem;
  uint8_t Bootable;       /* an El Torito boot disc */
  vx_char BootImage[260]; /* the boot image file; at most 259 units and a terminator */
  uint8_t Finalize;       /* close the disc: no later session */
  uint8_t TestBurn;       /* simulate the write */
  uint8_t PerformOPC;     /* optimum power calibration */
  uint8_t VerifyAfterBurn;
  int32_t CacheSize; /* bytes; at least 524288, a multiple of 2048 */
  uint8_t UnderrunProtection;
  uint8_t EjectAfterBurn;
  uint8_t AutoErase; /* erase a rewritable disc that is not empty before writing */
  uint8_t RockRidgeFileSystem;
  int32_t NCopies;
  uint8_t PadDataTracks;
  uint8_t Reserved[1103];
} PravikProjectOptions;
VX_STATIC_ASSERT(sizeof(PravikProjectOptions) == 1902, "PravikProjectOptions is 1902 bytes");

#pragma pack(pop)

/* PravikProjectOptions.WriteMethod. */
enum { VX_WRITE_METHOD_TAO = 0, VX_WRITE_METHOD_DAO = 1, VX_WRITE_METHOD_DAO96 = 2 };

/* The kinds of compilation (CreateProject, GetProjectType). An image or disc copy project
 * reports -1. */
enum {
  VX_PROJECT_AUDIO = 0,
  VX_PROJECT_CUE = 1,
  VX_PROJECT_DATA = 2, /* ISO 9660 with Joliet, Rock Ridge and El Torito */
  VX_PROJECT_VCD = 3,
  VX_PROJECT_SVCD = 4,
  VX_PROJECT_VIDEO_DVD = 5,
  VX_PROJECT_UDF_DVD = 6,
  VX_PROJECT_ISO_UDF = 7,
  VX_PROJECT_BLURAY = 8,
  VX_PROJECT_MIXED_MODE = 9,
  VX_PROJECT_RAW = 10,
  VX_PROJECT_NONE = 11
};

/* The engine holds one current project; Initialize makes a VX_PROJECT_DATA project. Every
 * function of the project, file and file-system option families answers VX_NOT_ALLOWED while
 * there is no current project. */

/* (busy) Makes a project of `type` (VX_PROJECT_*) and makes it the current one, the old one
 * going; on any failure the old one stays. session: -1 a new disc or a new session after those
 * on it, 0 the disc's last session to be continued, n session n. VX_BAD_PARAMETER for a kind
 * this engine does not build (VX_PROJECT_NONE among them), or a session the disc does not
 * hold; VX_WRONG_MEDIUM, VX_INCOMPATIBLE_SESSION, VX_COMPRESSION_CONFLICT or
 * VX_ENCRYPTION_CONFLICT when the session cannot be continued by the kind; VX_DEVICE_BUSY when
 * a session is to be continued without a burn device. A disc without a session, or no burn
 * device at all with session -1, is no error. The continued session's files are the
 * compilation's first tree; they stay where they are on the disc, and the burn refuses a disc
 * other than the one they were read from. A file whose entry, or a folder whose contents, could
 * not be read from the disc stays in the tree, empty and marked, and the compilation is not
 * burned until it is removed or replaced (Prepare). */
VX_API VxResult CreateProject(int32_t type, int32_t session);
/* (busy) Drops the current project. */
VX_API VxResult DeleteProject(void);
/* *type := the current project's kind, or -1 when there is none (VX_OK either way). */
VX_API VxResult GetProjectType(int32_t* type);
/* Takes the fields of the record that the project's kind uses and that are not at their
 * markers: WriteMethod only 0 to 2; CacheSize raised to 524288 or cut to whole 2048-byte
 * sectors; AutoErase always 0 while a session of the disc is continued. Allowed while a job
 * runs. */
VX_API VxResult SetOptions(const PravikProjectOptions* options);
/* The project's options; a field its kind does not use reads as its marker, and so does
 * AutoErase while a session is continued. Allowed while a job runs. */
VX_API VxResult GetOptions(PravikProjectOptions* options);
/* (busy, after the project check) Reads an options file (XML, root element
 * "PravikProjectOptions", one element per field) and sets its options as SetOptions does; a
 * field the file lacks is taken as 0, a switch of 255 and a text "BS_NDEF" leave the
 * project's value. VX_CANNOT_OPEN_FILE when the file cannot be read, VX_INVALID_FORMAT when it
 * is no options file: the options are then unchanged. */
VX_API VxResult SetOptionsFromFile(const vx_char* path);
/* Writes the options as GetOptions gives them to an options file, replacing it whole or not at
 * all: VX_CANNOT_CREATE_FILE when it cannot be written. Allowed while a job runs. */
VX_API VxResult SaveOptionsToFile(const vx_char* path);

/* ---- Video CDs ------------------------------------------------------------------------ */

/* A video CD (VX_PROJECT_VCD) or super video CD (VX_PROJECT_SVCD) holds the folders "EXT",
 * "MPEGAV" (super video CD: "MPEG2"), "VCD" ("SVCD"), "CDI" (video CD only) and "SEGMENT",
 * and the system files of its kind in "VCD" ("SVCD"). AddFile of an MPEG program stream to
 * the root ("\") adds a motion sequence (AVSEQnn.DAT, or .MPG), to "\SEGMENT" a still item
 * (ITEMnnnn.DAT or .MPG); the file is analysed on a thread of its own: AddFile answers VX_OK at
 * once (VX_NOT_ALLOWED in another folder or while a file is analysed, VX_FILE_NOT_OPENED),
 * VideoScanner reports the analysis, and VideoScanDone its end, once, after the entry joined
 * the compilation: VX_OK, VX_INVALID_FORMAT (the stream does not suit the disc kind; the format
 * record's byte 0 is then 1), VX_FILE_NOT_OPENED, VX_ABORTED_BY_USER (StopMpegAction), or
 * VX_BUSY_BURNING (a job ran when the file was to join: it is not added). Prepare answers
 * VX_NOT_ALLOWED while a file is analysed.
 *
 * An entry number names an entry: 0 to GetMpegCount() - 1 the sequences in their order, 1000 +
 * i the i-th still item. Each function below answers VX_NOT_ALLOWED without an engine or when
 * the current project is no video CD. */

/* The number of sequences (still items are not counted), as the result: a count of 1 and
 * VX_NOT_ALLOWED look alike, so check the project's kind first. */
VX_API VxResult GetMpegCount(void);
/* (busy) Removes the entry; the later entries of its folder move up one number, their names and
 * the play-list targets that name them with them, and targets of the removed entry are
 * dropped. VX_NOT_ALLOWED for a number that names no entry. */
VX_API VxResult EraseMpegByIndex(int32_t entry);
/* The entry's play-list target for a key: 1 to 99 a selection key, 101 default, 102 return,
 * 103 previous, 104 next. VX_BAD_PARAMETER for an unknown entry or target or another key. */
VX_API VxResult SetVCDKeyHandler(int32_t entry, int32_t key, int32_t target);
/* The entry's time-out target and its wait: time in seconds, 0xFFFF for ever; 0 to 60 are
 * kept, 61 to 2000 rounded down to ten seconds, any other time waits the longest that can be
 * said. VX_BAD_PARAMETER for an unknown entry or target. */
VX_API VxResult SetVCDTimeOutHandler(int32_t entry, int32_t time, int32_t target);
/* Stops the analysis of the file being added and waits for its end (its VideoScanDone says
 * VX_ABORTED_BY_USER): VX_OK, or VX_NOT_ALLOWED when no file is analysed. */
VX_API VxResult StopMpegAction(void);

/* ---- Audio compilations ------------------------------------------------------------- */

/* An audio CD (VX_PROJECT_AUDIO) holds its tracks in the root, named "01", "02", ... in track
 * order; AddFile of an audio file appends one (VX_TOO_MUCH_DATA for a 100th), RemoveFile
 * takes one out and the later ones move up a number. A track lasts at least 4 seconds (300
 * sectors): a shorter file is followed by silence. A mixed-mode CD (VX_PROJECT_MIXED_MODE)
 * has the folders "audio" and "data" in its root: files under "data" make the Mode 1 data
 * track, files added to "audio" its audio tracks 2, 3, ... (at most 98); RenameFile of an
 * audio track to another track's name moves it to that place. A cue sheet compilation
 * (VX_PROJECT_CUE) takes one cue sheet through AddFile, with its BINARY, WAVE or MP3 files,
 * and is burned disc-at-once. A source that cannot be decoded whole ends the burn with
 * VX_UNRECOVERED_READ_ERROR once the disc is closed, every later track in its place. */

#pragma pack(push, 1)

/* The CD-Text texts, the ISRC or catalogue number, the pause and the indexes of one track or
 * of the disc. Only the first 81 bytes are read. */
typedef struct TAudioFilePropertyData {
  /* The track by its name in the compilation ("01", ...); the empty text or "\" the disc. On
   * a mixed-mode CD the disc is "\audio". */
  const vx_char* SourceFilePath;
  const vx_char* Title;
  const vx_char* Performer;
  const vx_char* SongWriter;
  const vx_char* Composer;
  const vx_char* Arranger;
  const vx_char* Message;
  /* The disc's catalogue number (13 digits) or the track's ISRC (CCOOOYYSSSSS: two letters,
   * three letters or digits, seven digits; upper case). The empty text: none. */
  const vx_char* MCN_ISRC;
  /* The pause before the track (in seconds, or frames with PauseInFrames); 0 or more. The
   * first track's pause is always 2 seconds. */
  int32_t Pause;
  /* Indexes 2, 3, ...: sectors from the track's start (index 1), each above 0, below the
   * track's length and rising; null leaves none. At most 98. */
  const int32_t* Indexes;
  int32_t IndexCount;
  uint8_t PauseInFrames;
  uint8_t Reserved[39];
} TAudioFilePropertyData;
VX_STATIC_ASSERT(sizeof(TAudioFilePropertyData) == 120, "TAudioFilePropertyData is 120 bytes");

#pragma pack(pop)

/* (busy) Stores the record's texts, code, pause and indexes on its track or on the disc.
 * VX_BAD_PARAMETER for a null record or a negative pause; VX_NOT_FOR_BURNER for a kind without
 * audio tracks; VX_INVALID_DESTINATION_PATH for an unknown track; VX_INVALID_UPC,
 * VX_INVALID_ISRC, VX_INVALID_AUDIO_INDEX, VX_TOO_MANY_AUDIO_INDEXES; VX_GENERAL_ERROR for a
 * pause of 0 on a mixed-mode CD. Nothing is stored unless VX_OK. */
VX_API VxResult SetAudioFileProperty(const TAudioFilePropertyData* data);
/* (busy) CD-Text written as UTF-16 when `unicode` is 1 (any other value: one byte a
 * character). VX_NOT_FOR_BURNER for a kind without audio tracks. */
VX_API VxResult SetWriteCDTextInUnicode(uint8_t unicode);
/* (busy) *unicode := 1 or 0, as SetWriteCDTextInUnicode left it. */
VX_API VxResult GetWriteCDTextInUnicode(uint8_t* unicode);

/* ---- Files and folders -------------------------------------------------------------- */

/* How much of a source's folder path is made again under the destination (SavePath). */
enum {
  VX_SAVE_PATH_NONE = 0,       /* the entry goes straight into the destination */
  VX_SAVE_PATH_WHOLE = 1,      /* every folder of the source's path */
  VX_SAVE_PATH_PARENT_ONLY = 2 /* the last folder of the source's path only */
};

#pragma pack(push, 1)

/* Text pointers inside these records are UTF-16, NUL-terminated, read during the call only; a
 * null one counts as the empty text. Source paths are host paths ("/"-separated); paths in the
 * compilation use "\" and start with it, the root being "\" or the empty text. */

/* A folder of the host added with its entries. */
typedef struct TAddDirData {
  const vx_char* SourceDirPath;
  const vx_char* DestinationPath;
  const vx_char* FileSpecification; /* a mask with "*" and "?", case ignored; empty: all */
  /* Attribute bits: at least one of 0x01 read-only, 0x02 hidden, 0x04 system, 0x10 folder,
   * 0x20 archive must be set. The entries are not chosen by them. */
  int32_t FileAttributes;
  uint8_t Recursive; /* non-zero: sub-folders with their entries too */
  int32_t SavePath;  /* VX_SAVE_PATH_* */
} TAddDirData;
VX_STATIC_ASSERT(sizeof(TAddDirData) == 33, "TAddDirData is 33 bytes");

/* A file of the host added to the compilation. */
typedef struct TAddFileData {
  const vx_char* SourceFilePath;
  const vx_char* DestinationPath;
  const vx_char* FileName; /* the name in the compilation; empty: the source's own name */
  uint8_t VideoFile;       /* the caller's own; the engine does not read it */
  int32_t SavePath;        /* VX_SAVE_PATH_* */
} TAddFileData;
VX_STATIC_ASSERT(sizeof(TAddFileData) == 29, "TAddFileData is 29 bytes");

/* A part of a host file added as a file of its own. */
typedef struct TAddFileExData {
  const vx_char* SourceFilePath;
  const vx_char* DestinationPath;
  const vx_char* FileName; /* as in TAddFileData */
  int32_t SavePath;        /* VX_SAVE_PATH_* */
  int64_t Offset;          /* the first byte of the source that the entry holds */
  int64_t Length;          /* bytes from Offset; negative: up to the end of the source */
} TAddFileExData;
VX_STATIC_ASSERT(sizeof(TAddFileExData) == 44, "TAddFileExData is 44 bytes");

/* Two texts, whose meaning each function gives. */
typedef struct TPathPairData {
  const vx_char* First;
  const vx_char* Second;
} TPathPairData;
VX_STATIC_ASSERT(sizeof(TPathPairData) == 16, "TPathPairData is 16 bytes");

/* A folder of the compilation. */
typedef struct TDirPathData {
  const vx_char* Path;
} TDirPathData;
VX_STATIC_ASSERT(sizeof(TDirPathData) == 8, "TDirPathData is 8 bytes");

/* The times that files and folders added from now on take, in place of their source's times
 * (files) or the current time (folders), while Enabled is non-zero: each time whose Use byte
 * is non-zero. */
typedef struct TFileTimeExData {
  uint8_t UseCreation;
  TPackedDateTime Creation;
  uint8_t UseModification;
  TPackedDateTime Modification;
  uint8_t UseAccess;
  TPackedDateTime Access;
  uint8_t Enabled;
} TFileTimeExData;
VX_STATIC_ASSERT(sizeof(TFileTimeExData) == 58, "TFileTimeExData is 58 bytes");

#pragma pack(pop)

/* The functions below change the current project's compilation; (busy) all but
 * SetFileTimeEx, GetFileTimeEx and GetNumberOfFiles. A null record is VX_BAD_PARAMETER. The
 * AddFile and CreateDir callbacks are called for each file and folder that joins, the
 * RemoveFile callback for each file that leaves. Names ignore case: a second "a" in a folder
 * is stored as "New_a" unless SetIgnoreFileExist is on. In the name of a file or folder that
 * joins from the host or by AddFile, a character that no compilation path may hold
 * (* " ? < > | \ :) becomes "_". */

/* Adds the entries of a host folder that match the mask into the destination folder (with
 * Recursive, a matching sub-folder with its entries, an empty one too; without, folders are
 * left out). Links are followed, never back into a folder being added. VX_INVALID_SOURCE_PATH
 * when the folder is missing or not named (an empty text names none), or nothing in it matches
 * (an empty folder with a mask that takes every name is no error); VX_INVALID_DESTINATION_PATH
 * for a destination that is no folder or no valid path, or when a folder to be made from the
 * source's path meets a file; VX_BAD_PARAMETER for a SavePath above 2 or FileAttributes without
 * any of the bits. A failure part-way keeps what was added. */
VX_API VxResult AddDir(const TAddDirData* data);
/* Adds a host file. VX_INVALID_SOURCE_PATH when it does not exist; VX_INVALID_DESTINATION_PATH
 * as for AddDir; VX_INVALID_FILE_NAME for a name "." or ".."; VX_BAD_PARAMETER for a SavePath
 * above 2; VX_FILE_EXISTS when SetIgnoreFileExist is on and a folder has the name. Trailing
 * blanks of FileName go. */
VX_API VxResult AddFile(const TAddFileData* data);
/* As AddFile for a part of the file; VX_BAD_PARAMETER also for a missing source, and when
 * Offset, or the part's end, lies beyond the file. */
VX_API VxResult AddFileEx(const TAddFileExData* data);
/* Makes the folder First in the folder Second. VX_OK, without a change, when a file or folder
 * of the name is there. VX_BAD_PARAMETER for an empty name (after trailing blanks go) or one
 * with * " ? < > | \ or :; VX_INVALID_FILE_NAME for "." and ".."; VX_INVALID_DESTINATION_PATH
 * when Second is no folder. */
VX_API VxResult CreateDir(const TPathPairData* data);
/* Removes what the path names, a folder with everything in it, or a file.
 * VX_INVALID_DESTINATION_PATH when it names nothing. */
VX_API VxResult RemoveDir(const TDirPathData* data);
/* Removes the file First from the folder Second. VX_BAD_PARAMETER for a name with
 * * " ? < > | \ or :; VX_INVALID_DESTINATION_PATH when Second is no folder; VX_INVALID_FILE_NAME
 * when the folder has no file of that name. */
VX_API VxResult RemoveFile(const TPathPairData* data);
/* Renames or moves the folder (file) at the path First to the path Second; a new path without
 * "\" renames in place. VX_INVALID_SOURCE_PATH when First names no folder (file);
 * VX_INVALID_DESTINATION_PATH for a bad new name or a target that is no folder (or, for a
 * folder, lies inside it); VX_BAD_PARAMETER for an empty new name; VX_INVALID_FILE_NAME for
 * "." or ".."; VX_FILE_EXISTS when another folder holds the name already. */
VX_API VxResult RenameDir(const TPathPairData* data);
VX_API VxResult RenameFile(const TPathPairData* data);
/* Empties the compilation; a session it was to continue is let go as well. */
VX_API VxResult ClearAll(void);
/* VX_PATH_EXISTS when the path names a folder; VX_INVALID_DESTINATION_PATH otherwise. */
VX_API VxResult DirExists(const vx_char* path);
/* The number of entries of a folder of a disc session opened for reading. VX_BAD_PARAMETER for
 * a null handle or count, VX_BAD_REQUEST for a handle that names no open folder. */
VX_API VxResult GetNumberOfFiles(uint64_t directory, int32_t* count);
/* Sets the attribute bits of the entry at path (null: the root). VX_INVALID_SOURCE_PATH when
 * nothing has the path. */
VX_API VxResult SetFileAttr(const vx_char* path, int32_t attributes);
/* Sets the three times of the entry at path (null: the root); VX_BAD_PARAMETER for a null date,
 * VX_INVALID_SOURCE_PATH when nothing has the path. */
VX_API VxResult SetFileTimes(const vx_char* path, const TPackedDateTime* creation,
                             const TPackedDateTime* modification, const TPackedDateTime* access);
/* The times that files and folders added from now on take (TFileTimeExData). */
VX_API VxResult SetFileTimeEx(const TFileTimeExData* times);
VX_API VxResult GetFileTimeEx(TFileTimeExData* times);
/* Gives the entry at path the caller's value, which TFileEntryData.UserParam carries (also to
 * the CompareFilesForArrangement callback). VX_BAD_PARAMETER for a null path,
 * VX_INVALID_SOURCE_PATH when nothing has the path. */
VX_API VxResult SetFileUserParam(const vx_char* path, int64_t value);
/* With ignore on, files added afterwards keep their names beside others of the same name, in
 * the order they came. VX_NOT_FOR_PROJECT_TYPE for a kind other than VX_PROJECT_DATA,
 * VX_PROJECT_UDF_DVD, VX_PROJECT_ISO_UDF and VX_PROJECT_BLURAY (and from the last). */
VX_API VxResult SetIgnoreFileExist(int32_t ignore);

/* ---- File-system options ------------------------------------------------------------ */

/* ISO 9660 levels (TISOInfoExData.Level); 4 allows names and depths beyond the standard. */
enum { VX_ISO_LEVEL_1 = 1, VX_ISO_LEVEL_2 = 2, VX_ISO_LEVEL_3 = 3, VX_ISO_LEVEL_ROMEO = 4 };

/* UDF revisions (Version) and partition kinds (PartitionType). */
enum {
  VX_UDF_102 = 0x0102,
  VX_UDF_150 = 0x0150,
  VX_UDF_200 = 0x0200,
  VX_UDF_201 = 0x0201,
  VX_UDF_250 = 0x0250,
  VX_UDF_260 = 0x0260
};
enum { VX_UDF_PHYSICAL = 0, VX_UDF_VIRTUAL = 1, VX_UDF_SPARABLE = 2 };

/* TUDFOptionsExData.Mask: the fields that take part in a set or get. */
enum {
  VX_UDF_MASK_VERSION = 0x01,
  VX_UDF_MASK_PARTITION_TYPE = 0x02,
  VX_UDF_MASK_WRITE_FILE_STREAMS = 0x04,
  VX_UDF_MASK_IS_AVCHD_DISC = 0x08,
  VX_UDF_MASK_IMPLEMENTATION_ID = 0x10
};

/* El Torito boot entries (TBootInfoExData). */
enum { VX_BOOT_PLATFORM_X86 = 0, VX_BOOT_PLATFORM_POWERPC = 1, VX_BOOT_PLATFORM_MAC = 2 };
enum {
  VX_BOOT_EMULATION_NONE = 0,
  VX_BOOT_EMULATION_FLOPPY_12 = 1,
  VX_BOOT_EMULATION_FLOPPY_144 = 2,
  VX_BOOT_EMULATION_FLOPPY_288 = 3,
  VX_BOOT_EMULATION_HARD_DISK = 4
};

#pragma pack(push, 1)

/* The texts and switches of an ISO 9660 volume. Set: a text whose first eight units are
 * "BS_NDEF" and a terminator, and a switch of 255, leave the stored value; the four dates are
 * always taken. Get: texts zero-padded (a text that fills its field has no terminator),
 * switches as 0 or 1. */
typedef struct TISOInfoExData {
  vx_char AbstractFileIdentifier[36];
  vx_char ApplicationIdentifier[128];
  vx_char BiblioIdentifier[36];
  vx_char CopyrightFileIdentifier[36];
  vx_char DataPreparerIdentifier[128];
  vx_char PublisherIdentifier[128];
  vx_char SetIdentifier[128];
  vx_char SystemIdentifier[31];
  uint8_t AddSuffix;
  int32_t Level; /* VX_ISO_LEVEL_*; other values leave the level */
  uint8_t AllowManyDirectories;
  uint8_t AllowLowercaseNames; /* not read; reported as 0 */
  uint8_t AllowLongISO9660Names;
  uint8_t AllowLongJolietNames;
  uint8_t UseCreationDateTime;
  TPackedDateTime CreationDateTime;
  uint8_t UseModificationDateTime;
  TPackedDateTime ModificationDateTime;
  uint8_t UseExpirationDateTime;
  TPackedDateTime ExpirationDateTime;
  uint8_t UseEffectiveDateTime;
  TPackedDateTime EffectiveDateTime;
} TISOInfoExData;
VX_STATIC_ASSERT(sizeof(TISOInfoExData) == 1387, "TISOInfoExData is 1387 bytes");

/* The UDF options without the implementation identifier. */
typedef struct TUDFOptionsData {
  int32_t Version;          /* VX_UDF_1xx-2xx */
  int32_t PartitionType;    /* VX_UDF_PHYSICAL, VX_UDF_VIRTUAL, VX_UDF_SPARABLE */
  uint8_t WriteFileStreams; /* named streams of the files (Linux files have none) */
  uint8_t IsAvchdDisc;
} TUDFOptionsData;
VX_STATIC_ASSERT(sizeof(TUDFOptionsData) == 10, "TUDFOptionsData is 10 bytes");

/* The UDF options, chosen field by field through Mask. */
typedef struct TUDFOptionsExData {
  uint32_t Size; /* the record's size in bytes, at least 41; the engine uses 41 */
  uint32_t Mask; /* VX_UDF_MASK_* */
  int32_t Version;
  int32_t PartitionType;
  uint8_t WriteFileStreams;
  uint8_t IsAvchdDisc;
  /* 8-bit text, not necessarily terminated; all zero: the engine's own identifier */
  uint8_t ImplementationID[23];
} TUDFOptionsExData;
VX_STATIC_ASSERT(sizeof(TUDFOptionsExData) == 41, "TUDFOptionsExData is 41 bytes");

/* The El Torito boot entry, stored and handed back as it is. */
typedef struct TBootInfoExData {
  vx_char DeveloperID[24]; /* the boot catalogue's identifier string */
  uint8_t BootIndicator;   /* 1: bootable; any other value: not bootable */
  int32_t LoadSegment;     /* 0x07C0 usual; not negative */
  int32_t PlatformID;      /* VX_BOOT_PLATFORM_*; not negative */
  int32_t Emulation;       /* VX_BOOT_EMULATION_*; not negative */
  int32_t SectorCount;     /* sectors loaded; above 0 */
  uint8_t Reserved[96];    /* kept */
} TBootInfoExData;
VX_STATIC_ASSERT(sizeof(TBootInfoExData) == 161, "TBootInfoExData is 161 bytes");

/* Compression and encryption of a data disc's content. */
typedef struct TCompressEncryptData {
  uint8_t Compression;      /* 255: compression and level unchanged; else non-zero: compress */
  int32_t CompressionLevel; /* 0 to 9; values outside are taken as the nearest */
  uint8_t Encryption;       /* 255: encryption and password unchanged; else non-zero: encrypt */
  /* NUL-terminated 8-bit text (Windows-1252); never handed out: Get writes null */
  const char* Password;
} TCompressEncryptData;
VX_STATIC_ASSERT(sizeof(TCompressEncryptData) == 14, "TCompressEncryptData is 14 bytes");

/* DVD-Video switches; 255 leaves a switch unchanged. */
typedef struct TDVDVideoOptionsData {
  uint8_t Padding;
  uint8_t ForceUppercase;
  uint8_t Reserved[24]; /* not read; without meaning after a get */
} TDVDVideoOptionsData;
VX_STATIC_ASSERT(sizeof(TDVDVideoOptionsData) == 26, "TDVDVideoOptionsData is 26 bytes");

#pragma pack(pop)

/* Each record belongs to the current project; a kind without it answers VX_NOT_FOR_BURNER.
 * Only SetCompressEncrypt is refused while a job runs. A null record is VX_BAD_PARAMETER. */

/* The ISO 9660 volume (data, ISO/UDF, DVD-Video and mixed-mode projects). */
VX_API VxResult SetISOInfoEx(const TISOInfoExData* info);
VX_API VxResult GetISOInfoEx(TISOInfoExData* info);
/* The UDF options (UDF, ISO/UDF, DVD-Video and Blu-ray projects). Set merges the fields into
 * the stored ones and checks the result before it stores anything: VX_INVALID_UDF_OPTION for a
 * PartitionType above 2, a revision 1.02 other than physical or with streams, or 1.50 with
 * streams; VX_INVALID_UDF_VERSION for an unknown revision; VX_NOT_ALLOWED from a Blu-ray project
 * for a revision below 2.50 or a sparable partition. The implementation identifier stays. */
VX_API VxResult SetUDFOptions(const TUDFOptionsData* options);
VX_API VxResult GetUDFOptions(TUDFOptionsData* options);
/* As above for the fields that Mask selects; Get writes only those. VX_BAD_PARAMETER when Size
 * is below 41. */
VX_API VxResult SetUDFOptionsEx(const TUDFOptionsExData* options);
VX_API VxResult GetUDFOptionsEx(TUDFOptionsExData* options);
/* The boot entry (data and ISO/UDF projects; a DVD-Video project gives it, but refuses a new
 * one). Set: VX_BAD_PARAMETER, before anything else, for a negative Emulation, LoadSegment or
 * PlatformID or a SectorCount below 1. */
VX_API VxResult SetBootInfoEx(const TBootInfoExData* info);
VX_API VxResult GetBootInfoEx(TBootInfoExData* info);
/* (busy) Compression and encryption (data projects). VX_EMPTY_PASSWORD when encryption is
 * switched on without a password. Get writes a null Password. */
VX_API VxResult SetCompressEncrypt(const TCompressEncryptData* data);
VX_API VxResult GetCompressEncrypt(TCompressEncryptData* data);
/* The DVD-Video switches (DVD-Video projects). */
VX_API VxResult SetDVDVideoOptions(const TDVDVideoOptionsData* options);
VX_API VxResult GetDVDVideoOptions(TDVDVideoOptionsData* options);

/* ---- Burning ------------------------------------------------------------------------ */

/* The operations that write to a disc or an image file start a job and answer VX_OK as soon as
 * it runs; its end comes as BurnDone (the text of the failure, none on success), then, where
 * the data is verified, the verification events, then JobDone. Erasing adds EraseDone before
 * BurnDone. All of them are refused with VX_BUSY_BURNING while a job runs, before a device or
 * a file is looked at (Burn, Prepare and GetImageSize answer VX_NOT_ALLOWED first when there is
 * no compilation). A failure for a reason of the device (no medium, a disc that cannot be
 * written, tasks that cannot be made for it, a session that does not close) makes it the device
 * that GetErrorDeviceName names; a drive that answers busy when asked whether it is ready gives
 * VX_DEVICE_BUSY instead of VX_NO_MEDIUM.
 *
 * Several burn devices are written at once, each at its own pace; the slowest sets the pace of
 * the job. A recorder whose writes are still refused when the retries run out (100 write
 * errors, or 100 s busy), or whose cache cannot be flushed, fails the job: BurnDone's text
 * ends with its display name in brackets ("A write-error occured. (E:)"), GetErrorDeviceName
 * names it, and the log tells what it refused. */

/* (busy) Burns the current compilation on the burn device (several selected ones as one
 * device), or on the named one. A compilation is burned from a layout of its current tree
 * made for that device and write method (Prepare): without one the layout is made again
 * first, with Prepare's results. A rewritable disc that holds data is erased first while
 * AutoErase is 1, unless the compilation continues one of its sessions. VX_NOT_ALLOWED without
 * a compilation or a device; VX_NO_MEDIUM when the device is not ready within 5 s;
 * VX_DISC_NOT_WRITABLE; VX_DISC_NOT_ERASABLE; VX_WRONG_MEDIUM for a medium the compilation
 * cannot be written to; VX_NOT_WRITABLE_WITH_WRITE_METHOD when the burn writes raw
 * (VX_WRITE_METHOD_DAO96, a raw compilation, a raw disc copy) and the recorder does not take
 * raw writing, as the image recorder never does. */
VX_API VxResult Burn(void);
VX_API VxResult DABurn(const vx_char* name);
/* (busy) Burns an image file (whole 2048-byte sectors) unchanged from sector 0 as one
 * track-at-once track, with the options of the record (WriteMethod, Finalize and
 * EjectAfterBurn among the masked fields; a write method other than VX_WRITE_METHOD_TAO
 * allows CDs only). The current compilation stays as it is. VX_BAD_PARAMETER for a null path
 * or record; VX_INVALID_SOURCE_PATH when the file cannot be read; VX_PROGRAM_AREA_NOT_EMPTY
 * for a used disc that is not erased first; VX_TOO_MUCH_DATA when it does not fit; then as
 * Burn. */
VX_API VxResult BurnISO(const vx_char* imagePath, const PravikProjectOptions* options);
VX_API VxResult DABurnISOImage(const vx_char* name, const vx_char* imagePath,
                               const PravikProjectOptions* options);

#pragma pack(push, 1)

/* How a disc copy reads its source (ReadMode of TDiscCopyData). */
enum { VX_READ_USER_DATA = 0, VX_READ_RAW = 1, VX_READ_RAW_SUBCHANNEL = 2 };

/* A disc copied from a source drive to the recorder (CopyDisk). */
typedef struct TDiscCopyData {
  /* A CD is copied disc-at-once: VX_WRITE_METHOD_DAO96 raw with 96 bytes of sub-channel for
   * the whole disc, any other value session by session. DVD and BD copies are written
   * track-at-once whatever this says. */
  uint8_t WriteMethod;
  uint8_t ReadMode;        /* VX_READ_*: a CD's sectors as user data, whole, or with sub-channel */
  uint8_t VerifyAfterBurn; /* compare the copy with the source sector by sector */
  TReadErrorCorrectionData ReadErrorCorrection;
  uint8_t EjectAfterBurn;
  int32_t VerifySectorBuffer; /* sectors compared at a time, 1 to 27 */
  uint8_t FullCapacity;       /* the verification counts the source's whole capacity */
  uint8_t Reserved[18];
} TDiscCopyData;
VX_STATIC_ASSERT(sizeof(TDiscCopyData) == 55, "TDiscCopyData is 55 bytes");

/* The sector parts a raw track record names (DataTypeMask, IgnoreDataMask): bits. */
enum {
  VX_RAW_PART_SYNC_HEADER = 0x01,
  VX_RAW_PART_SUBHEADER = 0x02,
  VX_RAW_PART_DATA = 0x04,
  VX_RAW_PART_EDC_ECC = 0x08,
  VX_RAW_PART_SUBCHANNEL_PQ = 0x10,
  VX_RAW_PART_SUBCHANNEL_PW = 0x20,
  VX_RAW_PART_SUBCHANNEL_RW = 0x40
};

/* One record of a raw project's layout (SetRAWStructure): a run of sectors of one track and
 * index. */
typedef struct TRawTrackToAdd {
  int32_t Number; /* track 1 to 99; 0 the lead-in, 170 the lead-out */
  int32_t Index;  /* 0 the pre-gap, 1 the track's start, 2 and up further indexes */
  int32_t Format; /* VX_RAW_TRACK_* */
  /* The parts of each sector that the data holds (VX_RAW_PART_*; no sub-channel part). */
  int32_t DataTypeMask;
  /* Parts the data holds that the engine makes anew instead (a subset of DataTypeMask). */
  int32_t IgnoreDataMask;
  int32_t StartAddress; /* the first sector */
  int32_t Length;       /* sectors; at least 300 for an index 1 record */
  int64_t Offset;       /* where the record's data begins in the project's data file */
  uint8_t Padding[24];
} TRawTrackToAdd;
VX_STATIC_ASSERT(sizeof(TRawTrackToAdd) == 60, "TRawTrackToAdd is 60 bytes");

#pragma pack(pop)

/* (busy) Copies the disc in the read device (the first form) or in the named drive onto the
 * disc in the burn device, as a job, beside the current compilation, whose options it takes
 * (AutoErase among them). VX_NOT_ALLOWED when the source is also a burn device (the same
 * drive, or the image file behind both the image recorder and ">"), or cannot be opened or is
 * not ready within 10 s; VX_BAD_PARAMETER for a null record; VX_GENERAL_ERROR for a
 * VerifySectorBuffer outside 1 to 27; VX_TOO_MUCH_DATA when the source does not fit the target,
 * checked before a rewritable target is erased; 456 for a used rewritable target without AutoErase,
 * 477 for a used one that cannot be erased; VX_WRONG_MEDIUM for a DVD or BD copy the target cannot
 * take; then as Burn. A sector of the source that does not read fails the job with
 * VX_UNRECOVERED_READ_ERROR once the disc is closed, unless ErrorCorrection and BlankBadSectors
 * are both on; a copy that wrote such sectors as zeros is whole but not its source's: it ends
 * with VX_UNRECOVERED_READ_ERROR too, and BurnDone's text and the log tell how many. */
VX_API VxResult CopyDisk(const TDiscCopyData* data);
VX_API VxResult DACopyDisk(const vx_char* name, const TDiscCopyData* data);
/* (busy) The layout of the current raw project (VX_PROJECT_RAW): `count` records in disc
 * order. The layout gets a lead-in record in front, a lead-out record after the last track
 * and a 150-sector pre-gap for track 1 where they are missing. VX_NOT_ALLOWED without a
 * project; VX_NOT_FOR_BURNER when it is no raw project; VX_BAD_PARAMETER for a null array, a
 * count of 0 or an invalid layout (track numbers, formats and their parts, index 1 records
 * shorter than 300 sectors, tracks and indexes out of order). */
VX_API VxResult SetRAWStructure(const TRawTrackToAdd* records, int32_t count);
/* The records of SetRAWStructure that write an image file (any the image reader knows) as it
 * is stored, its own data file being the raw project's: each track's sector form, the parts
 * its stored sectors hold, its stored or empty pre-gap and where its sectors begin in the
 * file, from the image's own description. `records` holds *count records; on success *count
 * is the number filled. VX_BUFFER_TOO_SMALL with *count the number needed; VX_FILE_NOT_OPENED
 * or VX_INVALID_FORMAT (or a cue sheet's error) when the image cannot be read; VX_NOT_SUPPORTED
 * for an image that raw records cannot write as it is: more than one session, sectors stored
 * scrambled, with their sub-channel or in another file, a sector size no set of parts makes, a
 * pre-gap partly stored, overlapping tracks or one shorter than 300 sectors. Then, when reason
 * is not null, it receives why (cut to reasonLength - 1 units and terminated; empty for the
 * other failures), and the log says it too. Works while a job runs. */
VX_API VxResult GetImageRawLayout(const vx_char* imagePath, TRawTrackToAdd* records, int32_t* count,
                                  vx_char* reason, int32_t reasonLength);
/* (busy) Lays the current compilation out for the burn device, or the named one: VX_OK also
 * when there is no such device. VX_NOT_ALLOWED without a compilation, or for an empty one;
 * VX_NO_MEDIUM; VX_DISC_NOT_WRITABLE; VX_WRONG_MEDIUM; VX_TOO_MUCH_DATA when it does not fit
 * the disc; VX_NESTING_TOO_DEEP, VX_FILE_TOO_BIG and the like for a tree the file system
 * cannot hold; VX_UNRECOVERED_READ_ERROR, with an InfoText "Unrecovered read error: <path>"
 * and a line in the log, for a tree that holds a file or folder of the continued session that
 * could not be read from the disc (it would be written as a good, empty one). */
VX_API VxResult Prepare(void);
VX_API VxResult DAPrepare(const vx_char* name);
/* (busy) Bytes of the image of the current compilation as the image recorder would write it,
 * as a double (exact below 2^53). The compilation is laid out for that; Prepare's results. */
VX_API VxResult GetImageSize(double* size);
/* (busy) Erases the rewritable disc in the burn device, or the named one, quickly (quick, a
 * boolean) or fully, and ejects it afterwards (eject, a boolean). EraseDone, BurnDone and
 * JobDone follow. VX_NOT_ALLOWED without a device; VX_NO_MEDIUM; VX_DISC_NOT_ERASABLE. */
VX_API VxResult Erase(int32_t quick, int32_t eject);
VX_API VxResult DAErase(const vx_char* name, int32_t quick, int32_t eject);
/* (busy) Closes the open session of the disc in a device (-1 the burn device, -2 the read
 * device, 0 and up a selected burn device). VX_BAD_REQUEST for any other index,
 * VX_NOT_ALLOWED without a device, VX_GENERAL_ERROR when the drive refuses. */
VX_API VxResult CloseSession(int32_t index);
VX_API VxResult DACloseSession(const vx_char* name);
/* The file that the image recorder "#" writes (null: none). A path ending in ".cue" (any case)
 * is stored with the extension "bin": the recorder writes that file, and the cue sheet of the
 * given name beside it where the compilation makes a BIN image (a data compilation makes an
 * image of 2048-byte sectors under the ".bin" name, without a cue sheet). A file that
 * exists already is never written over. VX_NOT_ALLOWED for a non-empty path without any ".",
 * which is stored all the same. Allowed while a job runs; that job keeps its file. */
VX_API VxResult SetImageFilePath(const vx_char* path);
/* The stored path into buffer, whose capacity *length gives in units: it must exceed the
 * path's length, else VX_BUFFER_TOO_SMALL with *length the units needed, terminator included.
 * On success *length is the path's length. */
VX_API VxResult GetImageFilePath(vx_char* buffer, int32_t* length);

/* ---- Reading discs: sessions, folders and files ------------------------------------- */

/* A session of a disc (or of the image behind the image recorder "#"), or the current
 * compilation, is read through handles: OpenDiskSession gives a session handle, OpenDirectory
 * a handle of one of its folders, ReadDirectory its entries. Handles are the engine's; a handle
 * stays unique while its session is held and is never a pointer. A handle whose session or
 * folder has gone (the compilation was replaced, the folder removed) names nothing: the
 * exports answer VX_BAD_PARAMETER for it. A session is tied to the drive and the disc it was
 * read from: a handle kept across a change of disc never shows the old disc's tree again.
 *
 * fileSystem of OpenDiskSession, a bit set; where several are set the first of this order
 * wins: UDF, Rock Ridge, Joliet, ISO 9660, boot. None: the first tree found of UDF, Rock
 * Ridge, Joliet and ISO 9660. */
enum {
  VX_SESSION_FS_ISO9660 = 1,
  VX_SESSION_FS_JOLIET = 2,
  VX_SESSION_FS_UDF = 4,
  VX_SESSION_FS_BOOT = 8, /* the El Torito catalogue and boot image as two files */
  VX_SESSION_FS_ROCK_RIDGE = 16
};

/* (busy) Opens session `session` of the disc in a device (-1 the burn device, -2 the read
 * device, 0 and up a selected burn device): -1 the last session that holds data, 0 the
 * current compilation, n session n. VX_OK and *session 0 when the disc holds no tree of that
 * kind, or no session at all. VX_BAD_PARAMETER without session; VX_NOT_ALLOWED without a
 * device, or for session 0 without a compilation; VX_INVALID_SESSION for a session the disc
 * does not hold. Opening the same session of the same disc again gives the same handle, which
 * then needs one more CloseDiskSession. */
VX_API VxResult OpenDiskSession(int32_t index, int32_t session, uint64_t* handle,
                                int32_t fileSystem);
VX_API VxResult DAOpenDiskSession(const vx_char* name, int32_t session, uint64_t* handle,
                                  int32_t fileSystem);
/* Drops one opening of a session; the last one closes it and its folders. VX_OK also for a
 * handle that names no session; VX_BAD_PARAMETER for 0. */
VX_API VxResult CloseDiskSession(uint64_t session);
/* (busy) A folder of an open session by its path (null, "" or "\": the root itself; case is
 * ignored, a leading and a trailing "\" too). The root's handle is the session handle.
 * VX_BAD_PARAMETER without directory, for a handle that names no session, and for a path
 * that names no folder. */
VX_API VxResult OpenDirectory(uint64_t session, const vx_char* path, uint64_t* directory);
/* Drops one opening of a folder. VX_OK also for a handle that names none; VX_BAD_PARAMETER
 * for 0. */
VX_API VxResult CloseDirectory(uint64_t directory);
/* (busy) Entry `index` of an open folder, in the folder's order (by name).
 * VX_BAD_PARAMETER without entry or for a folder that is not open;
 * VX_INVALID_DIRECTORY_INDEX for an index below 0 or not below the number of entries. */
VX_API VxResult ReadDirectory(uint64_t directory, int32_t index, TFileEntryData* entry);
/* (busy) The entry at path in the current compilation. VX_BAD_PARAMETER without path or entry,
 * VX_NOT_ALLOWED without a compilation, VX_INVALID_SOURCE_PATH when nothing has the path. */
VX_API VxResult GetFileEntry(const vx_char* path, TFileEntryData* entry);

#pragma pack(push, 1)

/* What an ISO 9660, Joliet or Rock Ridge session tells of its volume. */
typedef struct TISOVolumeInfoData {
  vx_char VolumeLabel[128];
  int32_t VolumeDescriptorAddress; /* the sector of the descriptor the tree was read from */
  int32_t VolumeSize;              /* sectors */
  int32_t RootAddress;
  int32_t PathTableAddress; /* the little-endian path table */
  int32_t PathTableSize;    /* bytes */
  TPackedDateTime RecordingDate;
  /* The descriptor's identifiers and dates; level 1, every switch and use flag 0. */
  TISOInfoExData ISOInfo;
} TISOVolumeInfoData;
VX_STATIC_ASSERT(sizeof(TISOVolumeInfoData) == 1681, "TISOVolumeInfoData is 1681 bytes");

/* What a UDF session tells of its volume; a structure the volume lacks reads 0. */
typedef struct TUDFVolumeInfoData {
  vx_char VolumeLabel[128]; /* the logical volume identifier */
  vx_char Preparer[128];    /* the primary volume descriptor's implementation identifier */
  int32_t Version;          /* the revision as read: 0x0250 for 2.50 */
  int32_t PartitionType;    /* VX_UDF_PHYSICAL, VX_UDF_VIRTUAL or VX_UDF_SPARABLE */
  int32_t MVDSAddress;
  int32_t RVDSAddress;
  int32_t RootAddress;
  int32_t RootFEAddress;
  int32_t PartitionAddress;
  int32_t PartitionLength; /* sectors */
  int32_t LVDAddress;
  int32_t PVDAddress;
  int32_t FSDAddress;
  int32_t VATAddress;
  int32_t MetadataAddress;
  int32_t SparingAddress;
  int32_t FileCount;
  int32_t DirCount;
  TPackedDateTime RecordingDate;
} TUDFVolumeInfoData;
VX_STATIC_ASSERT(sizeof(TUDFVolumeInfoData) == 594, "TUDFVolumeInfoData is 594 bytes");

/* The boot catalogue of a session opened with VX_SESSION_FS_BOOT. */
typedef struct TBootVolumeInfoData {
  int32_t VolumeDescriptorAddress; /* the boot record's sector */
  vx_char DeveloperID[24];
  uint8_t BootIndicator; /* 1: bootable */
  int32_t LoadSegment;
  int32_t PlatformID;
  int32_t Emulation;
  int32_t SectorCount;
} TBootVolumeInfoData;
VX_STATIC_ASSERT(sizeof(TBootVolumeInfoData) == 69, "TBootVolumeInfoData is 69 bytes");

/* One run of a file's bytes on the medium. */
typedef struct TFileExtentData {
  int32_t Location; /* the first sector */
  int32_t Length;   /* bytes */
} TFileExtentData;
VX_STATIC_ASSERT(sizeof(TFileExtentData) == 8, "TFileExtentData is 8 bytes");

/* Where a file lies: 3 bytes and then ExtentCount extents of 8 bytes. */
typedef struct TFileAllocationTableData {
  /* Where the file's data lies inside its UDF file entry, else 0. */
  int16_t EmbeddedFileOffset;
  uint8_t ExtentCount; /* the low 8 bits of the number of extents; all of them follow */
  TFileExtentData Extents[1];
} TFileAllocationTableData;
VX_STATIC_ASSERT(sizeof(TFileAllocationTableData) == 11, "3 bytes and one extent");

#pragma pack(pop)

/* (busy) The volume of an open or closed session by its session handle. VX_BAD_PARAMETER
 * without info or for a handle that is no session; VX_NOT_ALLOWED when the tree the session
 * was read as has no such volume (a session read as UDF has no ISO volume and the other way
 * round; a boot volume only for VX_SESSION_FS_BOOT). */
VX_API VxResult GetISOVolumeInformation(uint64_t session, TISOVolumeInfoData* info);
VX_API VxResult GetUDFVolumeInformation(uint64_t session, TUDFVolumeInfoData* info);
VX_API VxResult GetBootVolumeInformation(uint64_t session, TBootVolumeInfoData* info);
/* (busy) The extents of the file `name` (a path below the session or open folder). *size
 * gives the record's bytes; VX_BUFFER_TOO_SMALL when table is null or *size is below
 * 3 + 8 x extents, with *size then set to that. VX_BAD_PARAMETER without name or size, for an
 * unknown handle or a name that names no file; VX_INVALID_PATH for an empty file name (a name
 * that ends in "\"). A run longer than 1073739776 bytes is given as several extents. */
VX_API VxResult GetFileAllocationTable(uint64_t handle, const vx_char* name,
                                       TFileAllocationTableData* table, int32_t* size);

/* (busy) Up to size bytes of the file `name` (a path below the session or open folder) from
 * offset into buffer; *read (may be null) gets the bytes read, 0 at or beyond the end, -1
 * when nothing could be read (also for a file whose entry on the disc could not be read, which
 * the folder lists as an empty file). VX_BAD_PARAMETER without handle, name or buffer, for a size
 * of 0 or below, a negative offset, an unknown handle or a name that names no file; VX_INVALID_PATH
 * for an empty file name; VX_NOT_ALLOWED without a read device. */
VX_API VxResult ReadFileContents(uint64_t handle, const vx_char* name, int64_t offset, void* buffer,
                                 int32_t size, int32_t* read);
VX_API VxResult DAReadFileContents(const vx_char* deviceName, uint64_t handle, const vx_char* name,
                                   int64_t offset, void* buffer, int32_t size, int32_t* read);
/* (busy) count sectors from startSector into buffer, which holds bufferSize bytes. A readMode
 * whose low byte is 2 reads a CD's whole 2352-byte sectors; anything else, or any other
 * medium, the 2048 user bytes. VX_NO_MEDIUM when the drive is not ready; VX_NOT_ALLOWED
 * without a device, buffer or bufferSize, or for sectors beyond the medium; VX_BAD_PARAMETER
 * for a negative start, count or bufferSize; VX_BUFFER_TOO_SMALL when the buffer cannot hold
 * count sectors (nothing is written); VX_GENERAL_ERROR when the medium's size is unknown. A
 * read that fails clears the buffer and answers the drive's reason. */
VX_API VxResult ReadSectors(int32_t index, int32_t startSector, int32_t count, int32_t readMode,
                            void* buffer, int32_t bufferSize);
VX_API VxResult DAReadSectors(const vx_char* name, int32_t startSector, int32_t count,
                              int32_t readMode, void* buffer, int32_t bufferSize);
/* (busy, job) Copies the file or folder `name` (a path below the session or open folder; ""
 * the folder itself) into the local folder targetPath, which is made where missing: a folder
 * with everything below it. Nothing is ever written outside targetPath, nor through a link
 * found below it. A file stored compressed or encrypted by the engine is given back as it was
 * before; password is the one it was encrypted with (null: none). ImportFile and ImportFileEx
 * read through the read device and need exactly one burn device. The job reports each file
 * through BurnFile and ends with its result in JobDone: VX_UNRECOVERED_READ_ERROR when a
 * sector could not be read (its bytes are zeros in the copy, or a stored file ends before it;
 * a file whose entry could not be read is made empty, and so is a file whose extents do not
 * hold its size or reach beyond the end of the medium (nothing of it is read), and a folder
 * whose contents could not be read, each named in an InfoText "Unrecovered read error:
 * <path>"; the rest was still copied), VX_INVALID_PATH
 * when a file or folder cannot be made, VX_INVALID_SOURCE_PATH when the name names nothing,
 * VX_EMPTY_PASSWORD for an encrypted disc without a password (nothing is written), VX_GENERAL_ERROR
 * when a stored file does not decode whole (a wrong password among the causes). VX_BAD_PARAMETER
 * without name or target, for an unknown handle; VX_INVALID_PATH for an empty target. The session
 * gains no opening by an import. */
VX_API VxResult ImportFile(uint64_t handle, const vx_char* name, const vx_char* targetPath);
VX_API VxResult ImportFileEx(uint64_t handle, const vx_char* name, const vx_char* targetPath,
                             const vx_char* password);
VX_API VxResult DAImportFile(const vx_char* deviceName, uint64_t handle, const vx_char* name,
                             const vx_char* targetPath);
VX_API VxResult DAImportFileEx(const vx_char* deviceName, uint64_t handle, const vx_char* name,
                               const vx_char* targetPath, const vx_char* password);
/* (busy, job) Reads back every sector of the file, or of each file below the folder, `path`
 * (below the session or open folder): VerifyFile for each file, VerifyError "Reading error"
 * for each file with a sector, or an entry, that could not be read, for each file whose extents
 * do not hold its size or reach beyond the end of the medium (none of it is read), and for
 * each folder whose contents could not be read, and VerifyDone with their number. Both need exactly
 * one burn device. Such a file or folder of a continued session is no part of a compilation that
 * can be burned: Prepare and Burn refuse it with VX_UNRECOVERED_READ_ERROR. */
VX_API VxResult VerifyFile(uint64_t handle, const vx_char* path);
VX_API VxResult DAVerifyFile(const vx_char* deviceName, uint64_t handle, const vx_char* path);
/* (busy) Whether the disc carries the engine's compression and encryption marker: 1
 * encrypted, 2 compressed, 3 both, VX_MARKER_WITHOUT_FLAGS, or VX_NO_MARKER for a plain disc. */
VX_API VxResult CheckSignature(void);
VX_API VxResult DACheckSignature(const vx_char* deviceName);

#endif /* QUILLMERE_VXDATA_H */
