// Reading one file out of a large archive: one hash lookup per archive, one
// positioned read and the unscrambling.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Core/Archive.h"
#include "Core/ArchiveWriter.h"
#include "Core/File.h"
#include "Platform/FileSystem.h"
#include "TestSupport.h"

namespace {

// A folder of count files named prefix<i><extension>, file i being size bytes of i.
ArchiveNode FolderOfFiles(const std::string& name, int count, const std::string& prefix,
                          const std::string& extension, size_t size) {
  ArchiveNode folder;
  folder.name = name;
  folder.isFolder = true;
  for (int i = 0; i < count; ++i) {
    ArchiveNode file;
    file.name = prefix + std::to_string(i) + extension;
    file.contents.assign(size, static_cast<uint8_t>(i));
    folder.children.push_back(std::move(file));
  }
  return folder;
}

// A game folder in a temporary directory holding Data/game1.dat: fifty
// 1 MiB files and some small ones, about 50 MB in all. Built once, mounted,
// and removed at exit.
class ArchiveFixtureFolder {
 public:
  ArchiveFixtureFolder() {
    std::filesystem::create_directories("Data");
    ArchiveNode data;
    data.name = "Data";
    data.isFolder = true;
    data.children.push_back(FolderOfFiles("Big", 50, "chunk", ".bin", 1u << 20));
    data.children.push_back(FolderOfFiles("Small", 1000, "item", ".dat", 4096));

    std::vector<uint8_t> archive;
    ready = BuildArchive(data, archive) && WriteFileReplacing("Data/game1.dat", archive) &&
            SUCCEEDED(MountArchives());
  }

  // Unmounts before the folder and its archive go away.
  ~ArchiveFixtureFolder() { UnmountArchives(); }

  bool ready = false;

 private:
  ScratchFolder folder;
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
