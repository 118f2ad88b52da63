// Under the thread sanitizer: Qt is built without it, so the allocations that Qt's own code
// makes under its own locks (its event queues) are left out of the checks; ours are all checked.
// What crosses from one thread to another through Qt's queue is handed over under a lock of
// ours as well (gui_thread.cpp, dialog_robot.h), which the sanitizer sees.
extern "C" __attribute__((visibility("default"))) const char* __tsan_default_options() {
  return "ignore_noninstrumented_modules=1";
}
