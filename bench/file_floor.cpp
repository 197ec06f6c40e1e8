// The floors of the file benchmarks: the same work as the quiz program's
// file operations, done as plainly as POSIX allows. Nothing of the product
// is linked in. Each mode repeats its work and prints the median time of
// one repetition in microseconds.
//
//   file_floor copy SOURCE TARGET REPS   a durable copy: write beside,
//                                        fsync, rename, fsync the directory
//   file_floor firstlines DIR REPS       each *.VLX file's first line, with
//                                        plain open and read
//   file_floor blockread FILE REPS       the file in 64 KiB blocks, every
//                                        line end found with memchr
//   file_floor append FILE REPS [PAUSE]  a pair's bytes added at the end of
//                                        the file and synced (fdatasync),
//                                        PAUSE ms after the last (not timed)
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

unsigned char block[65536];

void Fail(const char* what) {
  std::perror(what);
  std::exit(2);
}

void DurableCopy(const std::string& from, const std::string& to) {
  int in = open(from.c_str(), O_RDONLY);
  if (in < 0) Fail("open source");
  const std::string beside = to + ".floor.tmp";
  int out = open(beside.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (out < 0) Fail("open target");
  ssize_t n;
  while ((n = read(in, block, sizeof block)) > 0)
    if (write(out, block, static_cast<std::size_t>(n)) != n) Fail("write");
  close(in);
  if (fsync(out) != 0) Fail("fsync");
  close(out);
  if (rename(beside.c_str(), to.c_str()) != 0) Fail("rename");
  const std::string directory = to.substr(0, to.rfind('/'));
  int dir = open(directory.c_str(), O_RDONLY | O_DIRECTORY);
  fsync(dir);
  close(dir);
}

long FirstLines(const std::string& directory) {
  DIR* dir = opendir(directory.c_str());
  if (!dir) Fail("opendir");
  long found = 0;
  char line[512];
  while (dirent* d = readdir(dir)) {
    std::size_t length = std::strlen(d->d_name);
    if (length < 4 || strcasecmp(d->d_name + length - 4, ".vlx") != 0) continue;
    int fd = open((directory + "/" + d->d_name).c_str(), O_RDONLY);
    if (fd < 0) continue;
    ssize_t n = read(fd, line, sizeof line);
    close(fd);
    if (n > 0 && std::memchr(line, '\r', static_cast<std::size_t>(n))) ++found;
  }
  closedir(dir);
  return found;
}

long BlockRead(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) Fail("open");
  long lines = 0;
  ssize_t n;
  while ((n = read(fd, block, sizeof block)) > 0) {
    const unsigned char* p = block;
    const unsigned char* end = block + n;
    while ((p = static_cast<const unsigned char*>(std::memchr(p, '\r', static_cast<std::size_t>(end - p))))) {
      ++lines;
      ++p;
    }
  }
  close(fd);
  return lines;
}

void SyncedAppend(const std::string& path) {
  static const char pair[] = "Question number 32768: what is the name of the thing?\r\nIts answer\r\n";
  int fd = open(path.c_str(), O_WRONLY | O_APPEND);
  if (fd < 0) Fail("open");
  if (write(fd, pair, sizeof pair - 1) != static_cast<ssize_t>(sizeof pair - 1)) Fail("write");
  if (fdatasync(fd) != 0) Fail("fdatasync");
  close(fd);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: file_floor copy SOURCE TARGET REPS | firstlines DIR REPS | blockread FILE REPS | append FILE REPS\n");
    return 2;
  }
  const std::string mode = argv[1];
  // append's pause, as a user typing leaves between two pairs
  const int pauseMs = mode == "append" && argc > 4 ? std::atoi(argv[4]) : 0;
  const int reps = std::atoi(argv[mode == "append" && argc > 4 ? 3 : argc - 1]);
  std::vector<double> times;
  volatile long sink = 0;
  for (int r = 0; r < reps; ++r) {
    if (pauseMs > 0) usleep(static_cast<useconds_t>(pauseMs) * 1000);
    auto start = std::chrono::steady_clock::now();
    if (mode == "copy") DurableCopy(argv[2], argv[3]);
    else if (mode == "firstlines") sink = sink + FirstLines(argv[2]);
    else if (mode == "blockread") sink = sink + BlockRead(argv[2]);
    else if (mode == "append") SyncedAppend(argv[2]);
    else return 2;
    times.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  std::printf("%.1f\n", times[times.size() / 2]);
  return 0;
}
