#include "Render/PTexture.h"

#include "Core/File.h"
#include "Core/Log.h"
#include "Platform/Image.h"
#include "Render/DataFileName.h"
#include "Render/PAVIPlayer.h"
#include "Render/PRender.h"

CPTextureManager* CPTextureManager::instance = nullptr;

namespace {
// The name the video entry takes once it holds a clip's picture (what the
// object dump shows).
const char* const kVideoOwnedName = "VIDEO";
}  // namespace

CPTexture::~CPTexture() {
  if (holdsClip) {
    return;
  }
  if (IGfxDevice* device = GetRenderDevice()) {
    device->DestroyTexture(texture);
  }
  if (CPTextureManager* manager = CPTextureManager::GetInstance()) {
    manager->RemoveTexture(this);
  }
}

bool CPTexture::Load(const std::string& textureName, TextureUse use) {
  name = textureName;
  if (!AcceptDataFileName(textureName, "texture")) {
    return false;
  }
  GfxImage image;
  {
    // The file's bytes go before the picture is handed to the device: with
    // the screens' large pictures, the file, the decoded picture and the
    // device's copy together would set the program's peak memory.
    CPFile file("Data\\Textures\\" + textureName, false);
    if (FAILED(file.Load())) {
      return false;
    }
    std::string error;
    if (!DecodeImage(file.GetData(), file.GetSize(), image, error)) {
      ReportDeviceError("Render\\PTexture", __LINE__, "DecodeImage", textureName + ": " + error);
      return false;
    }
    image.makeMips = use == TextureUse::Scene;
  }
  IGfxDevice* device = GetRenderDevice();
  const GfxHandle made = device != nullptr ? device->CreateTexture(image) : 0;
  if (made == 0) {
    ReportDeviceError("Render\\PTexture", __LINE__, "CreateTexture", textureName);
    return false;
  }
  texture = made;
  width = image.levels[0].width;
  height = image.levels[0].height;
  mipChain = use == TextureUse::Scene || image.levels.size() > 1;
  return true;
}

void CPTexture::AddMipChain() {
  if (evicted && !holdsClip) {
    // Read back with its chain when next drawn.
    mipChain = true;
    return;
  }
  if (mipChain || texture == 0 || holdsClip) {
    return;
  }
  // Loaded again whole: the flat texture stays if that fails.
  const GfxHandle flat = texture;
  const std::string flatName = name;
  texture = 0;
  if (!Load(flatName, TextureUse::Scene)) {
    texture = flat;
    name = flatName;
    return;
  }
  if (IGfxDevice* device = GetRenderDevice()) {
    device->DestroyTexture(flat);
  }
}

void CPTexture::Evict() {
  // The clip's picture has no file to be read back from.
  if (!evictable || evicted || texture == 0 || holdsClip) {
    return;
  }
  if (IGfxDevice* device = GetRenderDevice()) {
    device->DestroyTexture(texture);
  }
  texture = 0;
  evicted = true;
  LOG_PRINT(3, "CPTexture: %s let go while unused\n", name.c_str());
}

GfxHandle CPTexture::Use() {
  if (evicted) {
    evicted = false;
    const int keptWidth = width;
    const int keptHeight = height;
    if (!Load(name, mipChain ? TextureUse::Scene : TextureUse::Flat)) {
      LOG_PRINT(0, "CPTexture: %s could not be read again\n", name.c_str());
      width = keptWidth;
      height = keptHeight;
    }
  }
  return texture;
}

CPTextureBlock::CPTextureBlock(const std::vector<CPRef<CPTexture>>& textures) : textures(textures) {}

CPTextureBlock::~CPTextureBlock() {
  textures.clear();
  if (CPTextureManager* manager = CPTextureManager::GetInstance()) {
    manager->RemoveBlock(this);
  }
}

CPTextureManager::CPTextureManager() {
  instance = this;
  videoPlayer = CPAVIPlayer::GetInstance() != nullptr ? CPAVIPlayer::GetInstance() : new CPAVIPlayer();
  video = new CPTexture();
  textures["video"] = video.Get();
}

CPTextureManager::~CPTextureManager() {
  if (videoPlayer) {
    videoPlayer->Stop();
  }
  videoPlayer = nullptr;
  if (video && video->holdsClip) {
    if (IGfxDevice* device = GetRenderDevice()) {
      device->DestroyTexture(video->texture);
    }
    video->texture = 0;
  }
  // Drop the entry before the reference: the entry would otherwise be
  // looked up by a manager that is going away.
  textures.clear();
  blocks.clear();
  video = nullptr;
  if (instance == this) {
    instance = nullptr;
  }
}

CPRef<CPTexture> CPTextureManager::GetTexture(const std::string& name, TextureUse use) {
  auto found = textures.find(name);
  if (found != textures.end()) {
    if (use == TextureUse::Scene) {
      found->second->AddMipChain();
    }
    return CPRef<CPTexture>(found->second);
  }
  CPRef<CPTexture> texture(new CPTexture());
  if (!texture->Load(name, use)) {
    texture = new CPTexture();
    texture->Load("error.tga", use);
  }
  textures[name] = texture.Get();
  return texture;
}

CPRef<CPTextureBlock> CPTextureManager::GetTextureBlock(const std::vector<std::string>& names, TextureUse use) {
  std::vector<CPRef<CPTexture>> resolved;
  resolved.reserve(names.size());
  for (const std::string& name : names) {
    resolved.push_back(GetTexture(name, use));
  }
  for (CPTextureBlock* block : blocks) {
    if (block->GetCount() != static_cast<int>(resolved.size())) {
      continue;
    }
    bool same = true;
    for (size_t i = 0; i < resolved.size() && same; ++i) {
      same = block->GetTexture(static_cast<int>(i)) == resolved[i].Get();
    }
    if (same) {
      return CPRef<CPTextureBlock>(block);
    }
  }
  CPTextureBlock* block = new CPTextureBlock(resolved);
  blocks.push_back(block);
  return CPRef<CPTextureBlock>(block);
}

void CPTextureManager::RemoveTexture(CPTexture* texture) {
  // Whatever the entry under the name holds: a failed load's entry names the
  // "error.tga" texture, and the failed texture's end lets the name load again.
  textures.erase(texture->GetName());
}

void CPTextureManager::RemoveBlock(CPTextureBlock* block) { blocks.remove(block); }

void CPTextureManager::UpdateVideoTexture() {
  const CPAVIPlayer* player = CPAVIPlayer::GetInstance();
  IGfxDevice* device = GetRenderDevice();
  if (player == nullptr || device == nullptr || !video || !player->HasFrame() ||
      player->GetFrameSerial() == videoSerial) {
    return;
  }
  const int frameWidth = player->GetFrameWidth();
  const int frameHeight = player->GetFrameHeight();
  const uint8_t* pixels = player->GetFrameRGBA();
  if (frameWidth <= 0 || frameHeight <= 0 || pixels == nullptr) {
    return;
  }
  const int textureWidth = CPAVIPlayer::PowerOfTwoAbove(frameWidth);
  const int textureHeight = CPAVIPlayer::PowerOfTwoAbove(frameHeight);
  // The same texture serves every clip of a size that still fits.
  if (video->texture == 0 || video->width != textureWidth || video->height != textureHeight) {
    if (video->holdsClip) {
      device->DestroyTexture(video->texture);
    }
    GfxImage image;
    image.makeMips = false;
    GfxImageLevel level;
    level.width = textureWidth;
    level.height = textureHeight;
    level.bytes.assign(static_cast<size_t>(textureWidth) * static_cast<size_t>(textureHeight) * 4, 0);
    image.levels.push_back(std::move(level));
    video->texture = device->CreateTexture(image);
    video->width = video->texture != 0 ? textureWidth : 0;
    video->height = video->texture != 0 ? textureHeight : 0;
    video->name = kVideoOwnedName;
    video->holdsClip = true;
  }
  if (video->texture != 0 && device->UpdateTexture(video->texture, frameWidth, frameHeight, pixels)) {
    videoSerial = player->GetFrameSerial();
  }
}
