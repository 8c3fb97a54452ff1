// kordavan_pack: packs a folder tree into a data archive the game mounts
// from its Data folder.
//
//   kordavan_pack <folder> <output game<N>.dat> [<root name, default Data>]
//
// The archive's root entry is a folder named after the root name (normally
// "Data", since the game asks for paths such as "Data\\Meshes\\car.rdf")
// whose children are the folder's contents, named as on disk.
#include <cstdio>
#include <string>

#include "Core/ArchiveWriter.h"

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) {
    std::fprintf(stderr, "usage: kordavan_pack <folder> <output game<N>.dat> [<root name, default Data>]\n");
    return 2;
  }
  const std::string folder = argv[1];
  const std::string output = argv[2];
  const std::string rootName = argc == 4 ? argv[3] : "Data";
  if (rootName.empty()) {
    std::fprintf(stderr, "kordavan_pack: the root name must not be empty\n");
    return 2;
  }
  if (!WriteArchive(folder, output, rootName)) {
    std::fprintf(stderr, "kordavan_pack: cannot pack '%s' into '%s'\n", folder.c_str(), output.c_str());
    return 1;
  }
  return 0;
}
