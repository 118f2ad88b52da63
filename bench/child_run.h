#pragma once
// A child program run once and measured: its wall time, its peak memory and how it ended.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace bench {

struct Run {
  double seconds = 0;
  double peakMiB = 0;
  int status = -1;  // the exit code, 128 + the signal that ended it, -1 when it did not start
};

// `output`: where the child's standard output goes.
inline Run Spawn(const std::vector<std::string>& args, const char* output = "/dev/null") {
  std::vector<char*> argv;
  for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output, O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  Run run;
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
    posix_spawn_file_actions_destroy(&actions);
    return run;
  }
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return run;
}

// The best of `rounds` runs of one child; the first run that fails, when one does.
inline Run Best(const std::vector<std::string>& args, int rounds) {
  Run best;
  for (int i = 0; i < rounds; ++i) {
    const Run run = Spawn(args);
    if (run.status != 0) return run;
    if (best.status != 0 || run.seconds < best.seconds) best = run;
  }
  return best;
}

// The options of a measuring run: "[--work FOLDER] [--UNIT N] [--keep]".
struct Options {
  std::filesystem::path work;  // default: a folder of the process's own in the temporary one
  int amount = 0;              // the number after --UNIT, at least 1
  bool keep = false;
};

// False, with the usage on standard error, for anything else.
inline bool ParseOptions(int argc, char** argv, const std::string& program, const std::string& unit,
                         int amount, Options& options) {
  options.work = std::filesystem::temp_directory_path() /
                 ("quillmere-" + program + "-" + std::to_string(::getpid()));
  options.amount = amount;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--work" && i + 1 < argc) {
      options.work = argv[++i];
    } else if (arg == "--" + unit && i + 1 < argc) {
      options.amount = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--keep") {
      options.keep = true;
    } else {
      std::fprintf(stderr, "usage: %s [--work FOLDER] [--%s N] [--keep]\n", program.c_str(),
                   unit.c_str());
      return false;
    }
  }
  return true;
}

}  // namespace bench
