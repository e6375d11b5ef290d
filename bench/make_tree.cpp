// Generates the benchmark tree: files in folders, names with Chinese
// characters and spaces, every 100th file with data.
// Usage: bench_make_tree <root> [files=1000000] [folders=100000]
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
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

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s root [files] [folders]\n", argv[0]);
    return 2;
  }
  std::string root = argv[1];
  long files = argc > 2 ? std::atol(argv[2]) : 1000000;
  long folders = argc > 3 ? std::atol(argv[3]) : 100000;
  long top = 100;
  mkdir(root.c_str(), 0755);
  auto folder_path = [&](long f) {
    long t = f % top;
    std::string first = root + "/" + kCjk[t % 16] + " 目录 " + std::to_string(t);
    if (f < top) return first;
    return first + "/" + kWords[Mix(f) % 16] + " " + kCjk[Mix(f + 7) % 16] + " " + std::to_string(f);
  };
  for (long f = 0; f < folders; ++f) mkdir(folder_path(f).c_str(), 0755);
  unsigned threads = std::max(1u, std::thread::hardware_concurrency());
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t) {
    pool.emplace_back([&, t] {
      std::string data(65536, 'd');
      for (long n = t; n < files; n += threads) {
        char id[24];
        std::snprintf(id, sizeof id, "%07ld", n);
        std::string name = std::string(kCjk[Mix(n) % 16]) + " " + kWords[Mix(n + 1) % 16] + " " + kCjk[Mix(n + 2) % 16] +
                           "_" + id + kExt[Mix(n + 3) % 6];
        std::string path = folder_path(n % folders) + "/" + name;
        int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0) continue;
        if (n % 100 == 0 && write(fd, data.data(), 1 + Mix(n + 4) % data.size()) < 0) std::perror("write");
        close(fd);
      }
    });
  }
  for (auto& t : pool) t.join();
  return 0;
}
