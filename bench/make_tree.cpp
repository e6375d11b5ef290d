// Generates a benchmark tree. The usual shape: files in two levels of
// folders, names with Chinese characters and spaces, every 100th file with
// data. The deep shape: folders eleven or so levels deep with four files
// each, long names, and one name in twenty not valid UTF-8.
// Usage: bench_make_tree <root> [files=1000000] [folders=100000] [deep]
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

const char* kCjk[] = {"报告", "文档", "照片", "会议纪要", "项目", "合同", "发票", "简历",
                      "音乐", "视频", "数据", "备份", "草稿", "设计", "笔记", "日志"};
const char* kWords[] = {"Report", "photo", "Summary", "draft", "Invoice", "music", "Video", "backup",
                        "notes",  "design", "budget", "plan", "final", "copy", "scan", "misc"};
const char* kExt[] = {".txt", ".PNG", ".jpg", ".pdf", ".docx", ".mp3"};

uint32_t Mix(uint64_t x) {
  x ^= x >> 33;
  x *= 0xff51afd7ed558ccdULL;
  x ^= x >> 33;
  return static_cast<uint32_t>(x);
}

// A long name of several words; one in twenty holds bytes that are not UTF-8.
std::string LongName(long n, const char* id_format) {
  std::string name;
  for (uint32_t w = 0, words = 4 + Mix(n * 7) % 8; w < words; ++w) {
    name += w % 3 == 1 ? kCjk[Mix(n + w) % 16] : kWords[Mix(n + w) % 16];
    name += w % 2 ? " " : "_";
  }
  if (Mix(n * 13) % 20 == 0) name += "caf\xe9 \xff\xfe ";
  char id[32];
  std::snprintf(id, sizeof id, id_format, n);
  return name + id;
}

void MakeFiles(long files, const std::vector<std::string>& folders, bool deep) {
  unsigned threads = std::max(1u, std::thread::hardware_concurrency());
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t) {
    pool.emplace_back([&, t] {
      std::string data(65536, 'd');
      for (long n = t; n < files; n += threads) {
        char id[24];
        std::snprintf(id, sizeof id, "%07ld", n);
        std::string name = deep ? LongName(n, "%07ld") + kExt[Mix(n + 3) % 6]
                                : std::string(kCjk[Mix(n) % 16]) + " " + kWords[Mix(n + 1) % 16] + " " +
                                      kCjk[Mix(n + 2) % 16] + "_" + id + kExt[Mix(n + 3) % 6];
        std::string path = folders[n % folders.size()] + "/" + name;
        int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0) continue;
        if (n % 100 == 0 && write(fd, data.data(), 1 + Mix(n + 4) % data.size()) < 0) std::perror("write");
        close(fd);
      }
    });
  }
  for (auto& t : pool) t.join();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s root [files] [folders] [deep]\n", argv[0]);
    return 2;
  }
  std::string root = argv[1];
  long files = argc > 2 ? std::atol(argv[2]) : 1000000;
  long folder_count = argc > 3 ? std::atol(argv[3]) : 100000;
  bool deep = argc > 4 && std::strcmp(argv[4], "deep") == 0;
  mkdir(root.c_str(), 0755);
  std::vector<std::string> folders;
  long top = 100;
  for (long f = 0; f < folder_count; ++f) {
    std::string path;
    if (deep) {
      // Folder f under folder (f - 1) / 3: a tree three wide.
      path = (f == 0 ? root : folders[(f - 1) / 3]) + "/" + LongName(f, "d%ld");
    } else {
      long t = f % top;
      path = root + "/" + kCjk[t % 16] + " 目录 " + std::to_string(t);
      if (f >= top) path += "/" + std::string(kWords[Mix(f) % 16]) + " " + kCjk[Mix(f + 7) % 16] + " " + std::to_string(f);
    }
    mkdir(path.c_str(), 0755);
    folders.push_back(path);
  }
  MakeFiles(files, folders, deep);
  return 0;
}
