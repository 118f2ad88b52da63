#pragma once
// What the engine hands its dialog module (libquillmere_dialogs.so) on every dialog call: the
// exports the dialogs call, and the few services that are not exports. The module links no
// engine library and keeps no pointer of a table beyond the call that brought it, so there is
// one engine in the process and the module never calls into an engine that has gone. The
// engine keeps its own library loaded for good once it has loaded the module, whose GUI thread
// may outlive an engine call.
//
// Not part of the C interface: only the engine and the module include it, and they are built
// together (the version tells a module of another build).
#include <cstdint>

#include "vxdata.h"

// The exports the dialogs call, each a member of the same name and type.
#define VX_DIALOGS_ENGINE_EXPORTS(X) \
  X(GetText)                         \
  X(GetOptions)                      \
  X(SetOptions)                      \
  X(GetProjectType)                  \
  X(Prepare)                         \
  X(Burn)                            \
  X(BurnISO)                         \
  X(Erase)                           \
  X(Abort)                           \
  X(SetImageFilePath)                \
  X(SaveLogToFile)                   \
  X(RescanDevices)                   \
  X(GetDevices)                      \
  X(GetBurnDevices)                  \
  X(SetBurnDevice)                   \
  X(AddBurnDevice)                   \
  X(RemoveBurnDevice)                \
  X(GetCompressEncrypt)              \
  X(SetCompressEncrypt)              \
  X(GetUDFOptionsEx)                 \
  X(SetUDFOptionsEx)                 \
  X(GetPossibleBurnSpeeds)           \
  X(GetBurnSpeed)                    \
  X(SetBurnSpeed)                    \
  X(SetInfoTextEventCallback)        \
  X(GetInfoTextEventCallback)        \
  X(SetProcessEventCallback)         \
  X(GetProcessEventCallback)         \
  X(SetBurnDoneEventCallback)        \
  X(GetBurnDoneEventCallback)        \
  X(SetEraseDoneEventCallback)       \
  X(GetEraseDoneEventCallback)       \
  X(SetFinalizeEventCallback)        \
  X(GetFinalizeEventCallback)        \
  X(SetJobDoneEventCallback)         \
  X(GetJobDoneEventCallback)         \
  X(SetStartVerifyEventCallback)     \
  X(GetStartVerifyEventCallback)     \
  X(SetVerifyFileEventCallback)      \
  X(GetVerifyFileEventCallback)      \
  X(SetVerifyErrorEventCallback)     \
  X(GetVerifyErrorEventCallback)     \
  X(SetVerifyDoneEventCallback)      \
  X(GetVerifyDoneEventCallback)

// A disc-title lookup in the online disc database, one per open disc-title dialog. It holds
// no engine object, so it may outlive the engine; every call but Cancel is made on one thread
// (the dialog's worker).
typedef struct VxLookupSession VxLookupSession;

// Why a lookup step failed: the kind of failure (0 none, 1 the disc, so that no request can be
// formed, 2 the connection, 3 the server, 4 no match, any other internal; a cancelled step is
// VX_LOOKUP_CANCELLED) and its text, for the dialog's status line and the log.
enum { VX_LOOKUP_CANCELLED = -1 };
typedef struct VxLookupError {
  int32_t kind;
  vx_char text[512];
} VxLookupError;

// One match of a query: the four columns of the dialog's list.
typedef struct VxLookupMatch {
  vx_char category[128];
  vx_char artist[256];
  vx_char title[256];
  vx_char discId[32];
} VxLookupMatch;

enum { VX_DIALOGS_TABLE_VERSION = 1 };

typedef struct VxDialogsTable {
  uint32_t version;  // VX_DIALOGS_TABLE_VERSION
  uint32_t size;     // sizeof(VxDialogsTable)

#define VX_DIALOGS_TABLE_MEMBER(name) decltype(&::name) name;
  VX_DIALOGS_ENGINE_EXPORTS(VX_DIALOGS_TABLE_MEMBER)
#undef VX_DIALOGS_TABLE_MEMBER

  // Which engine this is: a new value for each engine Initialize builds. A dialog gives the
  // caller's callbacks back only into the engine it borrowed them from.
  uint64_t engineGeneration;

  // The text `id` (GetText's buffer protocol) with its one conversion filled by the engine's
  // rules: a %d by `number`, a %s or %ls by `argument` (null counts as empty). A text without
  // a matching conversion is given as it is.
  VxResult (*FormatText)(int32_t id, const vx_char* argument, int32_t number, vx_char* buffer,
                         int32_t* length);
  // One "name: value" line in the engine log.
  void (*LogNameValue)(const vx_char* name, const vx_char* value);

  // The lookup, in the order the dialog takes its steps. Each step answers VX_OK or fills
  // `error` and answers non-zero.
  // - Open: the session and its database client (a failure is "creating the tag provider").
  VxResult (*LookupOpen)(VxLookupSession** session, VxLookupError* error);
  // - SetDisc: reads the table of contents of the audio disc in deviceIndex (as
  //   TagsFromNetworkDialog); a failure has kind 1.
  VxResult (*LookupSetDisc)(VxLookupSession* session, int32_t deviceIndex, VxLookupError* error);
  // - Query: asks the database; *count := the matches, at least one (a disc the database
  //   does not know is a failure of kind 4).
  VxResult (*LookupQuery)(VxLookupSession* session, int32_t* count, VxLookupError* error);
  // - Match: the columns of match `index` (0 to count-1) of the last query.
  VxResult (*LookupMatch)(VxLookupSession* session, int32_t index, VxLookupMatch* match);
  // - Read: reads match `index` and stores its tags in the engine; *handle := the handle
  //   GetNetworkDiskTagString takes. An answer the engine cannot store is an internal failure
  //   (kind 5) with the store's result: VX_NOT_ALLOWED without an engine, and nothing is read.
  VxResult (*LookupRead)(VxLookupSession* session, int32_t index, int32_t* handle,
                         VxLookupError* error);
  // Ends the step in progress on another thread at once (its connection's waits end); that step
  // and every later one fail with kind VX_LOOKUP_CANCELLED and VX_ABORTED_BY_USER. Safe to call
  // more than once, from any thread. A disc being read (SetDisc) ends when the drive answers, and
  // a host name being looked up when the system's resolver does.
  void (*LookupCancel)(VxLookupSession* session);
  // Frees the session; no step may be running.
  void (*LookupClose)(VxLookupSession* session);
} VxDialogsTable;

// What a dialog call asks: the dialog and the export's own arguments.
enum VxDialogKind {
  VX_DIALOG_BURN = 1,
  VX_DIALOG_ERASE = 2,
  VX_DIALOG_MULTI_DEVICE = 3,
  VX_DIALOG_TAGS_FROM_NETWORK = 4,
};
typedef struct VxDialogRequest {
  int32_t kind;  // VxDialogKind
  // The burn dialog.
  int32_t autoStart;
  int32_t showSettings;
  int32_t allowSettings;
  const vx_char* imagePath;  // null or empty: the project
  // The burn and the erase dialog: the window title, null or empty for the default.
  const vx_char* caption;
  // The disc-title dialog: the device, and where its answer's handle goes on VX_OK.
  int32_t deviceIndex;
  int32_t* handle;
} VxDialogRequest;

// The module's one entry: shows the dialog and answers the export's result once it has closed.
#define VX_DIALOGS_MODULE_FILE "libquillmere_dialogs.so"
#define VX_DIALOGS_ENTRY "QuillmereDialogsRun"
typedef int32_t (*VxDialogsRunFn)(const VxDialogsTable* table, const VxDialogRequest* request);
