/*
 * Gives tests a private temporary folder, finds files of the source tree and runs outside programs
 * by fork and exec. HaveCommand and MakePicture both go through RunCommand and judge the outcome
 * by its exit code. The fixture and sample paths are built on SourcePath, which puts
 * VANTAPLAY_SOURCE_DIR in front.
 */
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

TTempDir::TTempDir() {
  std::string pattern = std::filesystem::temp_directory_path().string() + "/vantaplay-test-XXXXXX";
  // mkdtemp replaces the X's in place, so pattern must be writable and afterwards holds the real
  // name.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  FPath = pattern + "/";
}

TTempDir::~TTempDir() {
  std::error_code ec;
  // The error_code overload reports a failed removal in ec; an exception leaving a destructor
  // would end the program.
  std::filesystem::remove_all(FPath, ec);
}

std::string SourcePath(const std::string& relative) {
  return std::string(VANTAPLAY_SOURCE_DIR) + "/" + relative;
}

std::string FixturePath(const std::string& name) { return SourcePath("tests/fixtures/" + name); }

std::string SamplePicture(const std::string& name) {
  const std::string inRepo = SourcePath("resources/samples/" + name);
  if (std::filesystem::exists(inRepo)) return inRepo;
  // The main checkout lies beside the shared folder, worktrees one level further down.
  const std::string beside = SourcePath("../shared/samples/" + name);
  if (std::filesystem::exists(beside)) return beside;
  return SourcePath("../../shared/samples/" + name);
}

TCommandResult RunCommand(const std::vector<std::string>& args, int timeoutSeconds) {
  std::vector<std::string> full = {"timeout", "--kill-after=5", std::to_string(timeoutSeconds)};
  full.insert(full.end(), args.begin(), args.end());
  int pipeFd[2];
  if (pipe(pipeFd) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(pipeFd[1], 1);
    dup2(pipeFd[1], 2);
    close(pipeFd[0]);
    close(pipeFd[1]);
    std::vector<char*> argv;
    for (auto& a : full) argv.push_back(a.data());
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    // _exit skips the exit handlers and stdio buffers that the child inherited from the test
    // program.
    _exit(127);
  }
  // While the parent holds a write end, read never reports end of file. Output is drained before
  // waitpid, since a child blocked on a full pipe would never exit.
  close(pipeFd[1]);
  TCommandResult r;
  char buf[4096];
  ssize_t n;
  while ((n = read(pipeFd[0], buf, sizeof buf)) > 0) r.Output.append(buf, static_cast<size_t>(n));
  close(pipeFd[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  r.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

bool HaveCommand(const std::string& name) {
  // The name arrives as $0, so the shell does not parse it as script text.
  return RunCommand({"sh", "-c", "command -v \"$0\" >/dev/null", name}, 10).ExitCode == 0;
}

std::string MakePicture(const TTempDir& dir, const std::string& name,
                        const std::vector<std::string>& args, const std::string& format) {
  std::vector<std::string> full = {"convert"};
  full.insert(full.end(), args.begin(), args.end());
  full.push_back(format + dir.File(name));
  const TCommandResult r = RunCommand(full);
  EXPECT_EQ(r.ExitCode, 0) << r.Output;
  return dir.File(name);
}
