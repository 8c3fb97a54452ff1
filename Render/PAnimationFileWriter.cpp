/*
 * Serialises a PartAnimationFile, through CPBinaryWriter, into the layout that
 * ParsePartAnimationFile reads back.
 */
#include "Render/PAnimationFileWriter.h"

#include "Render/PMeshFileWriter.h"

std::vector<uint8_t> WritePartAnimationFile(const PartAnimationFile& file) {
  CPBinaryWriter writer;
  writer.WriteInt(static_cast<int32_t>(file.parts.size()));
  for (const PartAnimationKeys& part : file.parts) {
    writer.WriteString(part.name);
    // Uses the shorter of the two lists, so a part whose durations and keys differ in length
    // writes only the paired keys and still parses.
    const size_t count = part.durations.size() < part.keys.size() ? part.durations.size() : part.keys.size();
    writer.WriteInt(static_cast<int32_t>(count));
    for (size_t i = 0; i < count; ++i) {
      writer.WriteFloat(part.durations[i]);
      // Three columns, each written as four rows, in the order ReadPart expects.
      for (int column = 0; column < 3; ++column) {
        for (int row = 0; row < 4; ++row) {
          writer.WriteFloat(part.keys[i].m[row][column]);
        }
      }
    }
  }
  return std::move(writer.GetBytes());
}
