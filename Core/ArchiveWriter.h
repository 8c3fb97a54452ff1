#pragma once
// Builds data archives ("Data\\game<N>.dat"): the packing tool and the tests
// share this code, so shipped archives and test fixtures have one layout.
#include <cstdint>
#include <string>
#include <vector>

// One entry of the archive's tree. A file takes its bytes from contents, or,
// when sourcePath is set, from that file on disk (read while the archive is
// laid out, so a large tree is held in memory only once).
struct ArchiveNode {
  std::string name;
  bool isFolder = false;
  std::vector<uint8_t> contents;
  std::string sourcePath;
  uint64_t sourceSize = 0;
  std::vector<ArchiveNode> children;
};

// Lays out a whole archive with root as its root entry: header, scrambled
// directory and scrambled file data, files in depth-first order. False when
// the tree does not fit the format (a file of 4 GiB or more, data past 2 GiB)
// or a source file cannot be read or changed size since it was collected.
bool BuildArchive(const ArchiveNode& root, std::vector<uint8_t>& archive);

// Collects a folder tree from disk: a folder entry named rootName whose
// children are the folder's entries, named as on disk and sorted by name.
// Entries that are neither files nor folders are skipped. False when the
// folder cannot be read.
bool CollectFolder(const std::string& folder, const std::string& rootName, ArchiveNode& root);

// Packs a folder into an archive file (written through a temporary that
// replaces the target).
bool WriteArchive(const std::string& folder, const std::string& outputPath,
                  const std::string& rootName = "Data");
