#pragma once
// Interface screens on the recording device: the render task, materials, the
// model loader (for cursors), a small font, and a script "screen" in the
// category "interface" whose queue shows every command the screens send.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../Render/RenderTestSupport.h"
#include "../Script/ScriptTestHelpers.h"
#include "Core/Settings.h"
#include "Interface/FontFiles.h"
#include "Interface/InterfaceFile.h"
#include "Interface/PFontManager.h"
#include "Interface/PInterface.h"
#include "Interface/PWindow.h"
#include "Platform/Image.h"
#include "Render/MeshGeometry.h"
#include "Render/PMeshFileWriter.h"
#include "Render/PModelLoader.h"
#include "Render/PRenderObject.h"
#include "Script/ScriptManager.h"

// The font "test": a 256 x 160 texture of 16 x 16 cells; space, A, B and C
// in the first row, 4, 10, 9 and 10 pixels wide.
inline FontMetrics TestFontMetrics() {
  FontMetrics metrics;
  metrics.textureWidth = 256;
  metrics.textureHeight = 160;
  metrics.cellWidth = 16;
  metrics.cellHeight = 16;
  metrics.glyphs = {{' ', 4.0f}, {'A', 10.0f}, {'B', 9.0f}, {'C', 10.0f}};
  return metrics;
}

// A window line as a test writes it.
inline InterfaceWindowLine WindowLine(const std::string& name, float x, float y, float w, float h,
                                      float u = 0.0f, float v = 0.0f) {
  InterfaceWindowLine line;
  line.name = name;
  line.x = x;
  line.y = y;
  line.w = w;
  line.h = h;
  line.u = u;
  line.v = v;
  line.du = w;
  line.dv = h;
  return line;
}

inline InterfaceBlock WindowBlock(const InterfaceWindowLine& line) {
  InterfaceBlock block;
  block.kind = InterfaceBlock::Kind::Window;
  block.lines.push_back(line);
  return block;
}

// A button whose three faces share its place, cut from three rows of the texture.
inline InterfaceBlock ButtonBlock(const std::string& name, float x, float y, float w, float h) {
  InterfaceBlock block;
  block.kind = InterfaceBlock::Kind::Button;
  for (int face = 0; face < 3; ++face) {
    block.lines.push_back(WindowLine(name, x, y, w, h, 0.0f, static_cast<float>(face) * h));
  }
  return block;
}

inline InterfaceBlock CursorBlock(const std::string& name, const std::string& model) {
  InterfaceBlock block;
  block.kind = InterfaceBlock::Kind::Cursor;
  block.name = name;
  block.model = model;
  return block;
}

inline InterfaceBlock TextBlock(const std::string& name, const std::string& font, float x, float y,
                                const std::string& text) {
  InterfaceBlock block;
  block.kind = InterfaceBlock::Kind::Text;
  block.name = name;
  block.font = font;
  block.x = x;
  block.y = y;
  block.text = text;
  return block;
}

class InterfaceFixture : public RenderFixture {
 protected:
  void SetUp() override {
    RenderFixture::SetUp();
    ResetSettingsToDefaults();
    WriteEffect("interface.fx", kPlainEffect);
    WriteEffect("interface2.fx", kPlainEffect);
    WriteTexture("ui.tga", 4, 4);
    WriteTexture("test.tga", 4, 4);
    folder->WriteFile("Data/Fonts/fonts.dat", WriteFontList({FontListEntry{"test", 2.0f, 0, 0}}));
    folder->WriteFile("Data/Fonts/test.fnt", WriteFontMetrics(TestFontMetrics()));
    WriteCursorModel("arrow.rdf");
    loader = new CPModelLoader();
    fonts = new CPFontManager();
    fonts->LoadFonts();
    screenScript = MakeScript("screen", "while true do Update() end");
    scripts.FileScript("screen", screenScript, {"interface"});
  }

  void TearDown() override {
    screenScript = nullptr;
    delete fonts;
    delete loader;
    RenderFixture::TearDown();
    ResetSettingsToDefaults();
  }

  void WriteTexture(const std::string& name, int width, int height) {
    std::vector<uint8_t> pixels(static_cast<size_t>(width * height * 4), 255);
    folder->WriteFile("Data/Textures/" + name, EncodeTga(width, height, pixels.data()));
  }

  // A 10 x 10 square whose top-left corner is the model's origin.
  void WriteCursorModel(const std::string& name) {
    MeshGeometry g;
    AddScreenRect(g, 0.0f, 0.0f, 10.0f, 10.0f, 1.0f, 1.0f);
    MeshNode node;
    node.name = "arrow";
    node.vertices = g.vertices;
    node.indices = g.indices;
    MeshFile mesh;
    mesh.meshNodes.push_back(node);
    const std::vector<uint8_t> bytes = WriteMeshFile(mesh);
    folder->WriteFile("Data/Meshes/arrow.msh", std::string(bytes.begin(), bytes.end()));
    folder->WriteFile("Data/Meshes/" + name,
                      "mesh = arrow.msh\n[arrow]\neffectfile = interface.fx\ntexturefile1 = ui.tga\n");
  }

  // The screen file "<name>1024.int" with the script "screen" and the texture ui.tga.
  void WriteScreen(const std::string& name, const std::vector<InterfaceBlock>& blocks, float textureSize = 256.0f) {
    InterfaceFileDesc desc;
    desc.script = "screen";
    desc.texture = "ui.tga";
    desc.textureWidth = textureSize;
    desc.textureHeight = textureSize;
    desc.blocks = blocks;
    folder->WriteFile("Data/Interface/" + name + "1024.int", WriteInterfaceFile(desc));
  }

  CPRef<CPInterface> LoadScreen(const std::string& name, int layerBase = 0) {
    CPRef<CPInterface> screen(new CPInterface());
    screen->Load(name, layerBase);
    return screen;
  }

  // Every command the screen script got since the last call, as "command p1|p2".
  std::vector<std::string> TakeCommands() { return DrainCommandLines(screenScript); }

  // The commands without the mouse moves, which every move sends to every screen script.
  std::vector<std::string> TakeScreenCommands() {
    std::vector<std::string> kept;
    for (const std::string& line : TakeCommands()) {
      if (line.rfind("mouse_move", 0) != 0) {
        kept.push_back(line);
      }
    }
    return kept;
  }

  CPScriptManager scripts;
  CPModelLoader* loader = nullptr;
  CPFontManager* fonts = nullptr;
  CPRef<CPLuaScript> screenScript;
};
