#pragma once
// Textures read from "Data\\Textures", the texture manager that caches them
// by name, and texture blocks: the ordered texture sets materials share.
#include <list>
#include <string>
#include <unordered_map>
#include <vector>

#include "Core/MMObject.h"
#include "Platform/GfxDevice.h"

class CPAVIPlayer;

// How a texture is drawn. Flat ones (screens, fonts, the cursor) are only
// drawn 1:1 by the 2-D camera and so need no mip chain; scene textures get
// the whole chain.
enum class TextureUse { Scene, Flat };

class CPTexture : public IPMMObject {
 public:
  CPTexture() = default;
  ~CPTexture() override;
  int GetSize() const override { return sizeof(*this); }
  std::string GetClassName() const override { return "CPTexture - " + name; }

  // Reads "Data\\Textures\\" + name and makes the device texture.
  bool Load(const std::string& name, TextureUse use = TextureUse::Scene);

  GfxHandle GetHandle() const { return texture; }
  const std::string& GetName() const { return name; }
  int GetWidth() const { return width; }
  int GetHeight() const { return height; }
  // False for a flat texture, which has its top level only.
  bool HasMipChain() const { return mipChain; }
  // Gives a flat texture its chain, keeping its handle's owner the same object.
  void AddMipChain();

  // A picture shown only now and then (an interface screen's) may let go of
  // the device's copy while nothing shows it: Evict does so, and the next
  // Use reads the file again. Other textures ignore Evict.
  void SetEvictable(bool on) { evictable = on; }
  bool IsEvictable() const { return evictable; }
  // Gives the device's copy back (an evictable texture only); the size and
  // the name stay.
  void Evict();
  bool IsEvicted() const { return evicted; }
  // The handle to draw with: an evicted texture is read back first (0 when
  // its file can no longer be read).
  GfxHandle Use();

 private:
  friend class CPTextureManager;

  GfxHandle texture = 0;
  std::string name;
  bool mipChain = false;
  int width = 0;
  int height = 0;
  bool evictable = false;
  bool evicted = false;
  // The "video" entry once it holds a clip's picture: its device texture is
  // the manager's, and it is never let go while unused nor read from a file.
  bool holdsClip = false;
};

class CPTextureBlock : public IPMMObject {
 public:
  explicit CPTextureBlock(const std::vector<CPRef<CPTexture>>& textures);
  ~CPTextureBlock() override;
  int GetSize() const override { return sizeof(*this); }
  std::string GetClassName() const override { return "CPTextureBlock"; }

  int GetCount() const { return static_cast<int>(textures.size()); }
  CPTexture* GetTexture(int index) const { return textures[static_cast<size_t>(index)].Get(); }

 private:
  std::vector<CPRef<CPTexture>> textures;
};

class CPTextureManager {
 public:
  CPTextureManager();
  ~CPTextureManager();
  CPTextureManager(const CPTextureManager&) = delete;
  CPTextureManager& operator=(const CPTextureManager&) = delete;

  static CPTextureManager* GetInstance() { return instance; }

  // Never null: a file that cannot be loaded gives "error.tga" under the asked name.
  // A texture first asked for flat and later for the scene gets its chain
  // then, in the same object.
  CPRef<CPTexture> GetTexture(const std::string& name, TextureUse use = TextureUse::Scene);
  // Never null: equal name lists in equal order give the same block.
  CPRef<CPTextureBlock> GetTextureBlock(const std::vector<std::string>& names, TextureUse use = TextureUse::Scene);

  // Called by the destructors.
  void RemoveTexture(CPTexture* texture);
  void RemoveBlock(CPTextureBlock* block);

  // The entry "video": the playing clip's picture once a clip has shown a frame.
  CPTexture* GetVideoTexture() const { return video.Get(); }
  // Uploads the video player's latest frame into the "video" entry when it
  // has changed; the render task calls it once per frame.
  void UpdateVideoTexture();

  size_t GetCachedTextureCount() const { return textures.size(); }
  size_t GetBlockCount() const { return blocks.size(); }

 private:
  static CPTextureManager* instance;

  std::list<CPTextureBlock*> blocks;
  std::unordered_map<std::string, CPTexture*> textures;
  CPRef<CPAVIPlayer> videoPlayer;
  CPRef<CPTexture> video;
  uint32_t videoSerial = 0;
};
