/*
 * Packs a tree of ArchiveNode entries into the layout that Archive.cpp reads back. WriteArchive
 * has CollectFolder build the tree from disk, BuildArchive lay it out in memory, and the result
 * written over the target path. BuildArchive first has WriteDirectory serialise every entry
 * depth-first, giving each file its data offset and listing the files in that same order. It then
 * scrambles the directory and appends each file's bytes, scrambled separately. Files from disk are
 * only sized while collecting and read at layout time, so one that changes size in between fails
 * the build.
 */
#include "Core/ArchiveWriter.h"

#include <cstdint>
#include <cstring>
#include <new>

#include "Core/Archive.h"
#include "Platform/FileSystem.h"

namespace {

void AppendU32(std::vector<uint8_t>& out, uint32_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
  out.push_back(static_cast<uint8_t>(value >> 16));
  out.push_back(static_cast<uint8_t>(value >> 24));
}

uint64_t NodeSize(const ArchiveNode& node) {
  // A node without sourcePath is sized by its contents; otherwise by the size recorded when it was
  // collected.
  return node.sourcePath.empty() ? node.contents.size() : node.sourceSize;
}

// Writes the directory entries depth-first and gives every file its offset
// from the start of the file data; dataSize grows by each file's size.
bool WriteDirectory(const ArchiveNode& node, std::vector<uint8_t>& directory, uint64_t& dataSize,
                    std::vector<const ArchiveNode*>& files) {
  if (node.name.size() > UINT32_MAX) {
    return false;
  }
  AppendU32(directory, static_cast<uint32_t>(node.name.size()));
  directory.insert(directory.end(), node.name.begin(), node.name.end());
  if (node.isFolder) {
    if (node.children.size() > UINT32_MAX) {
      return false;
    }
    // -1 is stored as 0xFFFFFFFF, which the reader takes as a negative signed offset and so as a
    // folder; the size field after it stays 0.
    AppendU32(directory, static_cast<uint32_t>(-1));
    AppendU32(directory, 0);
    AppendU32(directory, static_cast<uint32_t>(node.children.size()));
    for (const ArchiveNode& child : node.children) {
      if (!WriteDirectory(child, directory, dataSize, files)) {
        return false;
      }
    }
    return true;
  }
  // Offsets are signed 32-bit in the format, sizes unsigned 32-bit.
  const uint64_t size = NodeSize(node);
  // dataSize is checked before the file is added, so a file may start at up to INT32_MAX; e.g. a
  // 100-byte file after 2,000,000,000 data bytes gets offset 2,000,000,000.
  if (dataSize > INT32_MAX || size > UINT32_MAX) {
    return false;
  }
  AppendU32(directory, static_cast<uint32_t>(dataSize));
  AppendU32(directory, static_cast<uint32_t>(size));
  // Files have no children, so their child count is 0.
  AppendU32(directory, 0);
  dataSize += size;
  files.push_back(&node);
  return true;
}

// depth stops a linked folder that leads back to its own ancestor; the game
// reads no deeper than this anyway.
bool CollectChildren(const std::string& folder, ArchiveNode& node, int depth) {
  if (depth > kArchiveMaxDepth) {
    return false;
  }
  std::vector<DirectoryEntry> entries;
  if (!ListDirectory(folder, entries)) {
    return false;
  }
  for (const DirectoryEntry& entry : entries) {
    const std::string path = folder + "/" + entry.name;
    ArchiveNode child;
    child.name = entry.name;
    if (entry.isDirectory) {
      child.isFolder = true;
      if (!CollectChildren(path, child, depth + 1)) {
        return false;
      }
    } else {
      ReadOnlyFile file;
      if (!file.Open(path)) {
        // Sockets, pipes and broken links are not data.
        continue;
      }
      child.sourcePath = path;
      child.sourceSize = file.GetSize();
    }
    node.children.push_back(std::move(child));
  }
  return true;
}

}  // namespace

bool BuildArchive(const ArchiveNode& root, std::vector<uint8_t>& archive) {
  archive.clear();
  std::vector<uint8_t> directory;
  uint64_t dataSize = 0;
  std::vector<const ArchiveNode*> files;
  // The header stores the directory size in 32 bits.
  if (!WriteDirectory(root, directory, dataSize, files) || directory.size() > UINT32_MAX) {
    return false;
  }
  Scramble(directory.data(), directory.size());

  const uint64_t total = kArchiveHeaderSize + directory.size() + dataSize;
  // On a build where size_t is narrower than 64 bits, total could exceed it; checking max_size
  // first keeps the cast below exact.
  if (total > archive.max_size()) {
    return false;
  }
  try {
    archive.reserve(static_cast<size_t>(total));
  } catch (const std::bad_alloc&) {
    return false;
  }
  AppendU32(archive, kArchiveMagic);
  AppendU32(archive, static_cast<uint32_t>(directory.size()));
  archive.insert(archive.end(), directory.begin(), directory.end());

  // Each file is scrambled on its own, the key starting over at its first byte.
  for (const ArchiveNode* file : files) {
    const size_t start = archive.size();
    const size_t size = static_cast<size_t>(NodeSize(*file));
    // resize zero-fills the new bytes; on a failed read the whole output is cleared, so a caller
    // is never left with a partial archive.
    archive.resize(start + size);
    if (file->sourcePath.empty()) {
      if (size > 0) {
        std::memcpy(archive.data() + start, file->contents.data(), size);
      }
    } else {
      ReadOnlyFile source;
      if (!source.Open(file->sourcePath) || source.GetSize() != size ||
          !source.ReadAt(0, archive.data() + start, size)) {
        archive.clear();
        return false;
      }
    }
    Scramble(archive.data() + start, size);
  }
  return true;
}

bool CollectFolder(const std::string& folder, const std::string& rootName, ArchiveNode& root) {
  root = ArchiveNode();
  root.name = rootName;
  root.isFolder = true;
  const std::string real = ResolvePath(folder);
  if (real.empty() || !IsDirectory(real)) {
    return false;
  }
  // Starting at depth 1 matches the reader, which parses the root's children at depth 1, so a
  // collected tree stays within the depth the reader accepts.
  return CollectChildren(real, root, 1);
}

bool WriteArchive(const std::string& folder, const std::string& outputPath, const std::string& rootName) {
  ArchiveNode root;
  // An empty rootName is refused before anything is read from disk.
  if (rootName.empty() || !CollectFolder(folder, rootName, root)) {
    return false;
  }
  std::vector<uint8_t> archive;
  if (!BuildArchive(root, archive)) {
    return false;
  }
  return WriteFileReplacing(outputPath, archive);
}
