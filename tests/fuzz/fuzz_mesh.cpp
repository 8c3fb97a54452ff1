// Binary mesh files: the first byte says whether the rest is read as a
// static ("p3d") mesh or a plain one.
#include <string>

#include "FuzzSupport.h"
#include "Render/PMeshFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string rest = fuzz::Rest(data, size);
  MeshFile mesh;
  std::string error;
  ParseMeshFile(reinterpret_cast<const uint8_t*>(rest.data()), rest.size(), (fuzz::Selector(data, size) & 1) != 0,
                mesh, error);
  return 0;
}
