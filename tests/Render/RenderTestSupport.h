#pragma once
// A render task on the recording device, with the material manager and a
// scratch game folder holding small effect files.
#include <gtest/gtest.h>

#include <string>

#include "Core/GlobalTimer.h"
#include "Core/MMObject.h"
#include "Platform/RecordingDevice.h"
#include "Platform/Services.h"
#include "Render/PMaterialManager.h"
#include "Render/PRender.h"
#include "Render/PRenderBlock.h"
#include "TestSupport.h"

// Effects whose GLSL the recording device never compiles: only their
// structure matters here.
inline const char* const kPlainEffect = "texture tex0\ntechnique { pass { } }\n";
inline const char* const kTwoPassEffect = "texture tex0\ntechnique { pass { } pass { blend one one } }\n";

class RenderFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = std::make_unique<ScratchFolder>();
    for (const char* name : {"_default.fx", "error.fx", "shad.fx", "a.fx", "b.fx"}) {
      WriteEffect(name, kPlainEffect);
    }
    WriteEffect("two.fx", kTwoPassEffect);
    GetPlatformServices().createGfxDevice = [this](NativeWindow*, const GfxDeviceDesc& desc) {
      auto made = std::make_unique<CPRecordingDevice>(desc.width, desc.height);
      device = made.get();
      return std::unique_ptr<IGfxDevice>(std::move(made));
    };
    frameCount = 0;
    materials = new CPMaterialManager();
    render = new CPRender();
    ASSERT_TRUE(render->Start()) << "the render task starts on the recording device";
  }

  void TearDown() override {
    render = nullptr;
    IPMMObject::CollectGarbage();
    delete materials;
    IPMMObject::CollectGarbage();
    ResetPlatformServices();
    folder.reset();
    frameCount = 0;
  }

  void WriteEffect(const std::string& name, const std::string& text) { folder->WriteFile("Data/Effects/" + name, text); }

  // A batch that is already in its buffers, as the geometry path leaves them.
  CPRef<CPIVBlock> MakeBatch(int vertices, int indices, GfxHandle vertexBuffer = 1, GfxHandle indexBuffer = 2) {
    CPRef<CPIVBlock> batch(new CPIVBlock());
    batch->vertexCount = vertices;
    batch->indexCount = indices;
    batch->vertexBuffer = vertexBuffer;
    batch->indexBuffer = indexBuffer;
    batch->inBuffer = true;
    return batch;
  }

  // One frame as the main loop runs it: the timer's count moves on first.
  void Frame() {
    ++frameCount;
    render->Update();
  }

  // The recorded lines of the frame that show the drawing order.
  std::vector<std::string> DrawOrder() const {
    std::vector<std::string> lines;
    for (const std::string& call : device->calls) {
      if (call.rfind("Draw", 0) == 0 || call.rfind("Mark", 0) == 0) {
        lines.push_back(call);
      }
    }
    return lines;
  }

  std::unique_ptr<ScratchFolder> folder;
  CPRecordingDevice* device = nullptr;
  CPMaterialManager* materials = nullptr;
  CPRef<CPRender> render;
};
