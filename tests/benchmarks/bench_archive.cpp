// Reading one file out of a large archive: one hash lookup per archive, one
// positioned read and the unscrambling.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "Core/Archive.h"
#include "Core/ArchiveWriter.h"
#include "Core/File.h"
#include "Platform/FileSystem.h"

namespace {

// A game folder in a temporary directory holding Data/game1.dat: fifty
// 1 MiB files and some small ones, about 50 MB in all. Built once, mounted,
// and removed at exit.
class ArchiveFixtureFolder {
 public:
  ArchiveFixtureFolder() {
    char current[PATH_MAX] = {};
    if (getcwd(current, sizeof(current)) != nullptr) {
      previous = current;
    }
    char folderTemplate[] = "/tmp/kordavan_bench_archive_XXXXXX";
    if (mkdtemp(folderTemplate) == nullptr || chdir(folderTemplate) != 0) {
      return;
    }
    root = folderTemplate;
    std::filesystem::create_directories("Data");

    ArchiveNode big;
    big.name = "Big";
    big.isFolder = true;
    for (int i = 0; i < 50; ++i) {
      ArchiveNode file;
      file.name = "chunk" + std::to_string(i) + ".bin";
      file.contents.assign(1u << 20, static_cast<uint8_t>(i));
      big.children.push_back(std::move(file));
    }
    ArchiveNode small;
    small.name = "Small";
    small.isFolder = true;
    for (int i = 0; i < 1000; ++i) {
      ArchiveNode file;
      file.name = "item" + std::to_string(i) + ".dat";
      file.contents.assign(4096, static_cast<uint8_t>(i));
      small.children.push_back(std::move(file));
    }
    ArchiveNode data;
    data.name = "Data";
    data.isFolder = true;
    data.children.push_back(std::move(big));
    data.children.push_back(std::move(small));

    std::vector<uint8_t> archive;
    ready = BuildArchive(data, archive) && WriteFileReplacing("Data/game1.dat", archive) &&
            SUCCEEDED(MountArchives());
  }

  ~ArchiveFixtureFolder() {
    UnmountArchives();
    if (!previous.empty() && chdir(previous.c_str()) != 0) {
      return;
    }
    if (!root.empty()) {
      std::error_code ignored;
      std::filesystem::remove_all(root, ignored);
    }
  }

  bool ready = false;

 private:
  std::string previous;
  std::string root;
};

ArchiveFixtureFolder& Fixture() {
  static ArchiveFixtureFolder folder;
  return folder;
}

void LoadFromArchive(benchmark::State& state, const char* path) {
  if (!Fixture().ready) {
    state.SkipWithError("could not build the archive");
    return;
  }
  int64_t bytes = 0;
  for (auto _ : state) {
    CPFile file(path, false);
    if (FAILED(file.Load())) {
      state.SkipWithError("the file did not load");
      break;
    }
    benchmark::DoNotOptimize(file.GetData());
    bytes += static_cast<int64_t>(file.GetSize());
  }
  state.SetBytesProcessed(bytes);
}

void BM_LoadOneMegabyteFromArchive(benchmark::State& state) { LoadFromArchive(state, "Data\\Big\\chunk37.bin"); }
BENCHMARK(BM_LoadOneMegabyteFromArchive);

void BM_LoadSmallFileFromArchive(benchmark::State& state) { LoadFromArchive(state, "Data\\Small\\Item512.dat"); }
BENCHMARK(BM_LoadSmallFileFromArchive);

}  // namespace
