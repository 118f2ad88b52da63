#pragma once
// Scheduling priority of threads. Priorities are best effort: an unprivileged process may not
// raise its threads above the default, and the engine works the same either way.
namespace platform {

// Asks that the calling thread run five steps below the highest priority of the default
// policy (a nice value of -15), or as near to it as the process is allowed. False when the
// system left the priority unchanged.
bool RaiseCurrentThreadPriority();

// Asks that the calling thread run one step below normal (a nice value of 1), for work that
// must not hold up the threads a user sees. A thread that already runs lower keeps its
// priority. False when the system left the priority unchanged.
bool LowerCurrentThreadPriority();

}  // namespace platform
