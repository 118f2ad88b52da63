/* A caller of the engine's dialogs written in C11 that links no Qt and knows the engine only
 * through vxdata.h. It checks what the dialog exports answer before any window could be shown:
 * before Initialize, after DeInitialize and for an image path with a forbidden character, with
 * no Qt library loaded, after which the library unloads; a copy of the library in a folder
 * without the module, and one beside a module of another build, which answer
 * VX_PLUGIN_LOAD_ERROR and say why in their log; every dialog
 * asked on the engine's callback thread, refused, still without the module; and, with no
 * display to show a window on, the code of a dialog that cannot be shown, after which the
 * process goes on and the library stays loaded for good.
 *
 * Usage: dialogs_c_caller LIBRARY FOLDER OTHER_BUILD_MODULE (a scratch folder, made anew; a
 * dialog module that does not know the engine's table). Exit status 0 when every check held. */
#define _XOPEN_SOURCE 700

#include <dlfcn.h>
#include <ftw.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "c_caller.h"
#include "vxdata.h"

typedef VxResult (*InitializeFunction)(int32_t, int32_t);
typedef VxResult (*DeInitializeFunction)(void);
typedef VxResult (*BurnDialogFunction)(int32_t, int32_t, int32_t, const vx_char*, const vx_char*);
typedef VxResult (*EraseDialogFunction)(const vx_char*);
typedef VxResult (*MultiDeviceDialogFunction)(void);
typedef VxResult (*TagsFromNetworkDialogFunction)(int32_t, int32_t*);
typedef VxResult (*SetHostAppFunction)(void*);
typedef VxResult (*GetTextFunction)(int32_t, vx_char*, int32_t*);
typedef VxResult (*SaveLogToFileFunction)(const vx_char*);
typedef VxResult (*SetJobDoneFunction)(VxJobDoneEventCallback, void*);
typedef VxResult (*DAEraseFunction)(const vx_char*, int32_t, int32_t);

/* The types above are those of the header's declarations. */
#define SAME_TYPE(function, type) \
  _Static_assert(_Generic(&function, type : 1, default : 0), #function " has another type")
SAME_TYPE(Initialize, InitializeFunction);
SAME_TYPE(DeInitialize, DeInitializeFunction);
SAME_TYPE(BurnDialog, BurnDialogFunction);
SAME_TYPE(EraseDialog, EraseDialogFunction);
SAME_TYPE(MultiDeviceDialog, MultiDeviceDialogFunction);
SAME_TYPE(TagsFromNetworkDialog, TagsFromNetworkDialogFunction);
SAME_TYPE(SetHostApp, SetHostAppFunction);
SAME_TYPE(GetText, GetTextFunction);
SAME_TYPE(SaveLogToFile, SaveLogToFileFunction);
SAME_TYPE(SetJobDoneEventCallback, SetJobDoneFunction);
SAME_TYPE(DAErase, DAEraseFunction);

struct Engine {
  void* library;
  InitializeFunction initialize;
  DeInitializeFunction deInitialize;
  BurnDialogFunction burnDialog;
  EraseDialogFunction eraseDialog;
  MultiDeviceDialogFunction multiDeviceDialog;
  TagsFromNetworkDialogFunction tagsFromNetworkDialog;
  SetHostAppFunction setHostApp;
  GetTextFunction getText;
  SaveLogToFileFunction saveLogToFile;
  SetJobDoneFunction setJobDone;
  DAEraseFunction daErase;
};

/* An answer and what it should be. */
#define EXPECT_CODE(call, expected)                                                        \
  do {                                                                                     \
    const VxResult got = (call);                                                           \
    if (got != (expected)) {                                                               \
      fprintf(stderr, "%s:%d: %s: %d, expected %d\n", __FILE__, __LINE__, #call, (int)got, \
              (int)(expected));                                                            \
      ++failures;                                                                          \
    }                                                                                      \
  } while (0)

static int Load(struct Engine* engine, const char* path) {
  memset(engine, 0, sizeof *engine);
  engine->library = OpenLibrary(path);
  if (!engine->library) return 0;
  return BIND(engine, initialize, "Initialize") && BIND(engine, deInitialize, "DeInitialize") &&
         BIND(engine, burnDialog, "BurnDialog") && BIND(engine, eraseDialog, "EraseDialog") &&
         BIND(engine, multiDeviceDialog, "MultiDeviceDialog") &&
         BIND(engine, tagsFromNetworkDialog, "TagsFromNetworkDialog") &&
         BIND(engine, setHostApp, "SetHostApp") && BIND(engine, getText, "GetText") &&
         BIND(engine, saveLogToFile, "SaveLogToFile") &&
         BIND(engine, setJobDone, "SetJobDoneEventCallback") && BIND(engine, daErase, "DAErase");
}

/* Whether a line of the process's memory map holds `text`. */
static int Mapped(const char* text) {
  FILE* maps = fopen("/proc/self/maps", "r");
  if (!maps) return -1;
  char line[4096];
  int found = 0;
  while (!found && fgets(line, sizeof line, maps)) found = strstr(line, text) != NULL;
  fclose(maps);
  return found;
}

static int CopyFile(const char* from, const char* to) {
  FILE* in = fopen(from, "rb");
  FILE* out = fopen(to, "wb");
  int ok = in && out;
  char buffer[65536];
  size_t n;
  while (ok && (n = fread(buffer, 1, sizeof buffer, in)) > 0) ok = fwrite(buffer, 1, n, out) == n;
  if (in) fclose(in);
  if (out && fclose(out) != 0) ok = 0;
  return ok;
}

static int RemoveEntry(const char* path, const struct stat* info, int kind, struct FTW* at) {
  (void)info, (void)kind, (void)at;
  return remove(path);
}

/* Removes `folder` and all it holds; nothing when it is not there. */
static void RemoveTree(const char* folder) { nftw(folder, RemoveEntry, 16, FTW_DEPTH | FTW_PHYS); }

/* Whether the saved log holds the ASCII text `wanted`. */
static int LogHolds(const char* path, const char* wanted) {
  static unsigned char bytes[1 << 20];
  FILE* file = fopen(path, "rb");
  if (!file) return 0;
  const size_t size = fread(bytes, 1, sizeof bytes, file);
  fclose(file);
  return Utf16Holds(bytes, size, wanted);
}

/* ---- On the engine's callback thread ------------------------------------------------------ */

struct CallbackAnswers {
  struct Engine* engine;
  pthread_mutex_t lock;
  pthread_cond_t done;
  int ended;
  VxResult burn, erase, multi, tags;
};

/* Every dialog export asked from JobDone, where the engine delivers its events. */
static void OnJobDone(void* userData) {
  struct CallbackAnswers* answers = userData;
  int32_t handle = -1;
  const VxResult burn = answers->engine->burnDialog(0, 1, 1, NULL, NULL);
  const VxResult erase = answers->engine->eraseDialog(NULL);
  const VxResult multi = answers->engine->multiDeviceDialog();
  const VxResult tags = answers->engine->tagsFromNetworkDialog(-1, &handle);
  pthread_mutex_lock(&answers->lock);
  answers->burn = burn;
  answers->erase = erase;
  answers->multi = multi;
  answers->tags = tags;
  answers->ended = 1;
  pthread_cond_signal(&answers->done);
  pthread_mutex_unlock(&answers->lock);
}

/* ---- The checks ---------------------------------------------------------------------------- */

/* Before Initialize, after DeInitialize, with an engine: answers that need no window. */
static void Refusals(const char* libraryPath) {
  struct Engine engine;
  if (!Load(&engine, libraryPath)) {
    ++failures;
    return;
  }
  int32_t handle = -5;
  int host = 0;
  EXPECT_CODE(engine.burnDialog(0, 1, 1, NULL, NULL), VX_NOT_ALLOWED);
  EXPECT_CODE(engine.eraseDialog(NULL), VX_NOT_ALLOWED);
  EXPECT_CODE(engine.multiDeviceDialog(), VX_NOT_ALLOWED);
  EXPECT_CODE(engine.tagsFromNetworkDialog(-1, NULL), VX_NOT_ALLOWED);
  EXPECT_CODE(engine.tagsFromNetworkDialog(-1, &handle), VX_NOT_ALLOWED);
  EXPECT_CODE(engine.setHostApp(NULL), VX_NOT_IMPLEMENTED);
  CHECK(Mapped("libQt6") == 0);

  EXPECT_CODE(engine.initialize(VX_ASPI_INTERNAL, 0), VX_OK);
  EXPECT_CODE(engine.deInitialize(), VX_OK);
  EXPECT_CODE(engine.burnDialog(0, 1, 1, u"Burn", NULL), VX_BAD_REQUEST);
  EXPECT_CODE(engine.eraseDialog(u"Erase"), VX_BAD_REQUEST);
  EXPECT_CODE(engine.multiDeviceDialog(), VX_BAD_REQUEST);
  EXPECT_CODE(engine.tagsFromNetworkDialog(-1, &handle), VX_NOT_ALLOWED);
  EXPECT_CODE(engine.setHostApp(&host), VX_NOT_IMPLEMENTED);
  CHECK(handle == -5);

  EXPECT_CODE(engine.initialize(VX_ASPI_INTERNAL, 0), VX_OK);
  static const vx_char* const kForbidden[] = {u"a*b.iso", u"a?b.iso", u"a<b.iso",
                                              u"a>b.iso", u"a|b.iso", u"a\"b.iso"};
  for (size_t i = 0; i < sizeof kForbidden / sizeof kForbidden[0]; ++i) {
    EXPECT_CODE(engine.burnDialog(0, 1, 1, NULL, kForbidden[i]), VX_INVALID_PATH);
  }
  EXPECT_CODE(engine.tagsFromNetworkDialog(-1, NULL), VX_NOT_ALLOWED);
  EXPECT_CODE(engine.setHostApp(NULL), VX_NOT_IMPLEMENTED);

  CHECK(Mapped("libQt6") == 0);
  EXPECT_CODE(engine.deInitialize(), VX_OK);
  dlclose(engine.library);
  /* Nothing kept it: a library that never bound the module can be unloaded. */
  CHECK(!Loaded(libraryPath));
}

/* A copy of the library in the folder `name`, beside `module` as the dialog module (null: no
 * module): the code and the log line, which holds `why`. */
static void UnusableModule(const char* libraryPath, const char* folder, const char* name,
                           const char* module, const char* why) {
  char copy[1024], log[1024];
  vx_char logPath[1024];
  snprintf(copy, sizeof copy, "%s/%s", folder, name);
  CHECK(mkdir(copy, 0700) == 0);
  if (module) {
    snprintf(copy, sizeof copy, "%s/%s/libquillmere_dialogs.so", folder, name);
    CHECK(CopyFile(module, copy));
  }
  snprintf(copy, sizeof copy, "%s/%s/libvxdata_x64.so", folder, name);
  CHECK(CopyFile(libraryPath, copy));
  struct Engine engine;
  if (!Load(&engine, copy)) {
    ++failures;
    return;
  }
  EXPECT_CODE(engine.initialize(VX_ASPI_INTERNAL, 0), VX_OK);
  EXPECT_CODE(engine.eraseDialog(NULL), VX_PLUGIN_LOAD_ERROR);
  /* Bound once: the second call answers the same, without a second attempt to load. */
  EXPECT_CODE(engine.burnDialog(0, 1, 1, NULL, NULL), VX_PLUGIN_LOAD_ERROR);
  snprintf(log, sizeof log, "%s/%s.log", folder, name);
  Widen(log, logPath, sizeof logPath / sizeof logPath[0]);
  EXPECT_CODE(engine.saveLogToFile(logPath), VX_OK);
  CHECK(LogHolds(log, "Dialogs: "));
  CHECK(LogHolds(log, why));
  EXPECT_CODE(engine.deInitialize(), VX_OK);
  dlclose(engine.library);
  /* A module that was bound keeps the library for good. */
  if (!module) CHECK(!Loaded(copy));
}

/* With a simulated drive: every dialog asked on the engine's callback thread is refused, still
 * without the module. Then, with no display, the code of a window that cannot be shown; the
 * process goes on, and the library stays loaded for good. */
static void CallbackThreadAndNoDisplay(const char* libraryPath) {
  struct Engine engine;
  if (!Load(&engine, libraryPath)) {
    ++failures;
    return;
  }
  EXPECT_CODE(engine.initialize(VX_ASPI_INTERNAL, 0), VX_OK);
  /* A quick erase of the simulated CD-RW in D:, whose JobDone asks for every dialog. */
  struct CallbackAnswers answers = {
      &engine, PTHREAD_MUTEX_INITIALIZER, PTHREAD_COND_INITIALIZER, 0, -1, -1, -1, -1};
  EXPECT_CODE(engine.setJobDone(OnJobDone, &answers), VX_OK);
  const VxResult started = engine.daErase(u"D:", 1, 0);
  EXPECT_CODE(started, VX_OK);
  if (started == VX_OK) {
    pthread_mutex_lock(&answers.lock);
    while (!answers.ended) pthread_cond_wait(&answers.done, &answers.lock);
    pthread_mutex_unlock(&answers.lock);
    EXPECT_CODE(answers.burn, VX_NOT_ALLOWED);
    EXPECT_CODE(answers.erase, VX_NOT_ALLOWED);
    EXPECT_CODE(answers.multi, VX_NOT_ALLOWED);
    EXPECT_CODE(answers.tags, VX_NOT_ALLOWED);
  }
  CHECK(Mapped("libQt6") == 0);
  CHECK(Mapped("libquillmere_dialogs") == 0);

  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  unsetenv("QT_QPA_PLATFORM");
  EXPECT_CODE(engine.multiDeviceDialog(), VX_GENERAL_ERROR);
  /* Asked again, the same: nothing was left half made. */
  EXPECT_CODE(engine.multiDeviceDialog(), VX_GENERAL_ERROR);
  vx_char text[256];
  int32_t length = 256;
  EXPECT_CODE(engine.getText(VX_INVALID_PATH, text, &length), VX_OK);
  CHECK(length > 0);
  CHECK(Mapped("libquillmere_dialogs.so") == 1);
  EXPECT_CODE(engine.deInitialize(), VX_OK);
  dlclose(engine.library);
  /* The module's thread may outlive any call: the library stays. */
  CHECK(Loaded(libraryPath));
}

int main(int argc, char** argv) {
  if (argc != 4) {
    fprintf(stderr, "usage: dialogs_c_caller LIBRARY FOLDER OTHER_BUILD_MODULE\n");
    return 2;
  }
  const char* library = argv[1];
  const char* folder = argv[2];
  char path[1024];
  /* A fresh folder; one simulated drive, D:, with a blank CD-RW; no drive of this machine. */
  RemoveTree(folder);
  if (mkdir(folder, 0700) != 0) {
    fprintf(stderr, "cannot make %s\n", folder);
    return 2;
  }
  snprintf(path, sizeof path, "%s/drives", folder);
  mkdir(path, 0700);
  snprintf(path, sizeof path, "%s/drives/a", folder);
  mkdir(path, 0700);
  snprintf(path, sizeof path, "%s/drives/a/drive.ini", folder);
  if (!WriteFile(path, "[disc]\ntype = cd-rw\n[speed]\noperation_ms = 0\n")) {
    fprintf(stderr, "cannot write %s\n", path);
    return 2;
  }
  /* Until a drive is needed, none: the simulated drives' module, once loaded, is never
   * unloaded, and what the library keeps of it would be lost when the library goes. */
  snprintf(path, sizeof path, "%s/no-drives", folder);
  mkdir(path, 0700);
  setenv("QUILLMERE_DRIVES", path, 1);
  Refusals(library);
  UnusableModule(library, folder, "without", NULL, "libquillmere_dialogs.so");
  snprintf(path, sizeof path, "%s/drives", folder);
  setenv("QUILLMERE_DRIVES", path, 1);
  CallbackThreadAndNoDisplay(library);
  /* Last: a module that was bound stays mapped. */
  UnusableModule(library, folder, "other-build", argv[3], "another build");
  RemoveTree(folder);
  return failures == 0 ? 0 : 1;
}
