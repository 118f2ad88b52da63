/* A caller of the engine written in C11 that knows the engine only through vxdata.h: it loads
 * the library, initialises the engine, registers a callback, reads texts, switches the
 * language, saves the log, de-initialises and unloads, cycle after cycle. Every other cycle it
 * unloads the library with the engine still initialised, which must shut the engine down as
 * cleanly as DeInitialize does.
 *
 * Usage: c_caller LIBRARY CYCLES. Exit status 0 when every check held. */
#define _POSIX_C_SOURCE 200809L

#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "c_caller.h"
#include "vxdata.h"

/* The library is opened at run time, so each export is reached through a pointer of one of these
   types, and the compiler can't check the call against the header by itself. */
typedef VxResult (*InitializeFunction)(int32_t, int32_t);
typedef VxResult (*DeInitializeFunction)(void);
typedef VxResult (*SetJobDoneFunction)(VxJobDoneEventCallback, void*);
typedef VxJobDoneEventCallback (*GetJobDoneFunction)(void**);
typedef VxResult (*SetInfoTextFunction)(VxInfoTextEventCallback, int32_t, void*);
typedef VxResult (*GetTextFunction)(int32_t, vx_char*, int32_t*);
typedef VxResult (*SetLanguageFunction)(const vx_char*, const vx_char*);
typedef VxResult (*GetLanguageFunction)(vx_char*, vx_char*);
typedef VxResult (*SaveLogToFileFunction)(const vx_char*);
typedef VxResult (*ResetCallbacksFunction)(void);

/* The types above are those of the header's declarations. */
#define SAME_TYPE(function, type) \
  _Static_assert(_Generic(&function, type : 1, default : 0), #function " has another type")
/* The operand of _Generic is not evaluated, so the header's declaration is compared with the
   typedef without a call. A signature changed in the header stops the build here instead of
   corrupting arguments at run time. */
SAME_TYPE(Initialize, InitializeFunction);
SAME_TYPE(DeInitialize, DeInitializeFunction);
SAME_TYPE(SetJobDoneEventCallback, SetJobDoneFunction);
SAME_TYPE(GetJobDoneEventCallback, GetJobDoneFunction);
SAME_TYPE(SetInfoTextEventCallback, SetInfoTextFunction);
SAME_TYPE(GetText, GetTextFunction);
SAME_TYPE(SetLanguage, SetLanguageFunction);
SAME_TYPE(GetLanguage, GetLanguageFunction);
SAME_TYPE(SaveLogToFile, SaveLogToFileFunction);
SAME_TYPE(ResetCallbacks, ResetCallbacksFunction);
/* Bind copies as many bytes as the field has out of a void*, so the two sizes must agree. */
_Static_assert(sizeof(void*) == sizeof(InitializeFunction), "function pointers fit in void*");

/* The function pointers point into the loaded library and are dead once `library` is closed, which
   is why Cycle fills a new one each time. */
struct Engine {
  void* library;
  InitializeFunction initialize;
  DeInitializeFunction deInitialize;
  SetJobDoneFunction setJobDone;
  GetJobDoneFunction getJobDone;
  SetInfoTextFunction setInfoText;
  GetTextFunction getText;
  SetLanguageFunction setLanguage;
  GetLanguageFunction getLanguage;
  SaveLogToFileFunction saveLogToFile;
  ResetCallbacksFunction resetCallbacks;
};

/* Answers 0 in two states: `library` null when loading failed, or set when an export is missing.
   In the second the caller still has to close it. The chain of && stops at the first missing name. */
static int Load(struct Engine* engine, const char* path) {
  memset(engine, 0, sizeof *engine);
  engine->library = OpenLibrary(path);
  if (!engine->library) return 0;
  return BIND(engine, initialize, "Initialize") && BIND(engine, deInitialize, "DeInitialize") &&
         BIND(engine, setJobDone, "SetJobDoneEventCallback") &&
         BIND(engine, getJobDone, "GetJobDoneEventCallback") &&
         BIND(engine, setInfoText, "SetInfoTextEventCallback") &&
         BIND(engine, getText, "GetText") && BIND(engine, setLanguage, "SetLanguage") &&
         BIND(engine, getLanguage, "GetLanguage") && BIND(engine, saveLogToFile, "SaveLogToFile") &&
         BIND(engine, resetCallbacks, "ResetCallbacks");
}

/* No job runs here; only the address of this function and its user data are compared. */
static void OnJobDone(void* userData) { (void)userData; }

/* The loop stops at the first difference or at the end of `a`. For "ab" and "abc" it stops with 0
   against 'c', so a mere prefix is not equal. */
static int SameText(const vx_char* a, const vx_char* b) {
  while (*a && *a == *b) ++a, ++b;
  return *a == *b;
}

/* The text of a code through the buffer protocol: the size first, then the text. */
static int TextIs(const struct Engine* engine, int32_t code, const vx_char* expected) {
  vx_char text[256];
  int32_t length = 0;
  if (engine->getText(code, NULL, &length) != VX_BUFFER_TOO_SMALL) return 0;
  /* The reported length leaves out the terminator, so at most 255 units fit into the 256 of
     `text`. */
  if (length <= 0 || length >= (int32_t)(sizeof text / sizeof text[0])) return 0;
  /* The second call takes the capacity with the terminator: a text of 35 units is fetched with 36. */
  length += 1;
  if (engine->getText(code, text, &length) != VX_OK) return 0;
  return SameText(text, expected);
}

/* The saved log: UTF-16LE without a byte-order mark, starting with the time of its first line
 * and holding the line "Initializing". */
static int LogLooksRight(const char* path) {
  /* A longer log is judged by its first 4096 bytes, which must therefore hold the line looked for. */
  unsigned char bytes[4096];
  FILE* file = fopen(path, "rb");
  if (!file) return 0;
  const size_t size = fread(bytes, 1, sizeof bytes, file);
  fclose(file);
  /* Nine UTF-16 units of time stamp take 18 bytes, and an odd size would cut a unit in half. */
  if (size < 18 || size % 2 != 0) return 0;
  if (bytes[0] == 0xFF && bytes[1] == 0xFE) return 0;
  /* "HH:MM:SS " */
  for (size_t i = 0; i < 9; ++i) {
    /* Unit i has its low byte at 2 * i and its high byte, 0 for ASCII, right after. In "12:34:56 "
       the colons are units 2 and 5, at bytes 4 and 10, and the space is unit 8, at byte 16. */
    const unsigned char c = bytes[2 * i];
    const int isDigit = c >= '0' && c <= '9';
    if (bytes[2 * i + 1] != 0 || (i == 2 || i == 5 ? c != ':' : i == 8 ? c != ' ' : !isDigit)) {
      return 0;
    }
  }
  return Utf16Holds(bytes, size, "Initializing\r\n");
}

/* One whole life of the library, from load to unload. A failed CHECK only counts, so the steps
   after it still run, including the removal of the files and the unloading. */
static void Cycle(const char* libraryPath, const char* folder, int cycle) {
  struct Engine engine;
  if (!Load(&engine, libraryPath)) {
    ++failures;
    if (engine.library) dlclose(engine.library);
    return;
  }

  int32_t length = 0;
  /* Before Initialize even a size query is refused. */
  CHECK(engine.getText(VX_OK, NULL, &length) == VX_NOT_ALLOWED);
  CHECK(engine.initialize(VX_ASPI_INTERNAL, 0) == VX_OK);

  /* The engine keeps this stack address as user data; ResetCallbacks below drops it before the
     function returns. */
  int marker = cycle;
  void* userData = NULL;
  CHECK(engine.setJobDone(OnJobDone, &marker) == VX_OK);
  CHECK(engine.getJobDone(&userData) == OnJobDone && userData == &marker);
  CHECK(engine.setInfoText(NULL, 4, NULL) == VX_BAD_PARAMETER);

  CHECK(TextIs(&engine, VX_INVALID_PATH, u"An invalid path has been passed in."));

  char languageFile[512];
  vx_char languagePath[512];
  snprintf(languageFile, sizeof languageFile, "%s/texts.lng", folder);
  /* The bytes C3 BC are the UTF-8 form of U+00FC, which must come back as one UTF-16 unit. The
     escape ends before the 'l', as that is no hex digit. */
  CHECK(WriteFile(languageFile, "[Caller]\nID_0007 = Kein g\xC3\xBCltiger Pfad\n"));
  Widen(languageFile, languagePath, sizeof languagePath / sizeof languagePath[0]);
  CHECK(engine.setLanguage(u"Caller", languagePath) == VX_OK);
  CHECK(TextIs(&engine, VX_INVALID_PATH, u"Kein g\u00fcltiger Pfad"));
  vx_char name[50], path[260];
  CHECK(engine.getLanguage(name, path) == VX_OK && SameText(name, u"Caller") &&
        SameText(path, languagePath));

  /* The reset covers the language too: the built-in text returns, and name and path become empty. */
  CHECK(engine.resetCallbacks() == VX_OK);
  CHECK(engine.getJobDone(NULL) == NULL);
  CHECK(TextIs(&engine, VX_INVALID_PATH, u"An invalid path has been passed in."));
  CHECK(engine.getLanguage(name, path) == VX_OK && name[0] == 0 && path[0] == 0);

  char logFile[512];
  vx_char logPath[512];
  snprintf(logFile, sizeof logFile, "%s/engine.log", folder);
  Widen(logFile, logPath, sizeof logPath / sizeof logPath[0]);
  CHECK(engine.saveLogToFile(logPath) == VX_OK);
  CHECK(LogLooksRight(logFile));
  /* Both files must go, as main's rmdir removes only an empty folder. */
  remove(logFile);
  remove(languageFile);

  /* Cycle 0 de-initialises and cycle 1 does not, so at least two cycles are needed to try both
     ways of unloading. */
  if (cycle % 2 == 0) {
    CHECK(engine.deInitialize() == VX_OK);
    CHECK(engine.deInitialize() == VX_NOT_ALLOWED);
  }
  CHECK(dlclose(engine.library) == 0);
  /* Unloaded for real: nothing of it stays mapped. */
  CHECK(!Loaded(libraryPath));
}

/* Status 2 means that the run could not start, 1 that a check failed. */
int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: %s LIBRARY CYCLES\n", argv[0]);
    return 2;
  }
  const int cycles = atoi(argv[2]);
  const char* tmp = getenv("TMPDIR");
  char folder[256];
  /* An unset or empty TMPDIR falls back to /tmp. The six X must stay at the end, since mkdtemp
     replaces them in place. */
  snprintf(folder, sizeof folder, "%s/c_caller-XXXXXX", tmp && *tmp ? tmp : "/tmp");
  if (!mkdtemp(folder)) {
    perror("mkdtemp");
    return 2;
  }
  /* The first cycle with a failure is the last one, which keeps its messages from being repeated. */
  for (int cycle = 0; cycle < cycles && failures == 0; ++cycle) Cycle(argv[1], folder, cycle);
  rmdir(folder);
  if (failures) fprintf(stderr, "%d checks failed\n", failures);
  return failures == 0 ? 0 : 1;
}
