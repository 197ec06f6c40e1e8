// The floor of the history's readers: one pass over the answer history
// that only splits each line into its TAB-separated fields (and counts
// them, so that the work is not left out), read in 64 KiB blocks as the
// companion reads it.
//
//   history_split_floor HISTORY.TSV
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const int fd = open(argv[1], O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 1;
  static char buffer[1 << 16];
  std::string partial;
  unsigned long lines = 0, fields = 0;
  const auto split = [&](const char* line, std::size_t size) {
    ++lines;
    ++fields;
    for (const char* at = line; (at = static_cast<const char*>(std::memchr(at, '\t',
                                                                            size - (at - line))));
         ++at)
      ++fields;
  };
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) {
    const char* at = buffer;
    const char* end = buffer + n;
    while (at < end) {
      const char* lf = static_cast<const char*>(std::memchr(at, '\n', end - at));
      if (!lf) {
        partial.append(at, end);
        break;
      }
      if (partial.empty()) {
        split(at, lf - at);
      } else {
        partial.append(at, lf);
        split(partial.data(), partial.size());
        partial.clear();
      }
      at = lf + 1;
    }
  }
  close(fd);
  std::printf("%lu lines, %lu fields\n", lines, fields);
  return 0;
}
