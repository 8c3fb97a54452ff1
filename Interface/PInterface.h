#pragma once
// Interface screens: every menu, dialog and the in-game display.
//
// A screen is a game object read from "Data\\Interface\\<name>1024.int": its
// script, one texture, a light, and blocks of windows, buttons, cursors and
// texts. It draws its visible windows as quads of one render object, its
// texts in bitmap fonts and its current cursor model, and tells its script
// what the mouse does on it. The input task feeds every screen with the
// mouse through the three global handlers; every screen that exists, active
// or not, is on LiveInterfaces.
//
// Layers: a screen loaded with layer base L draws its windows in L + 200 and
// its cursors from L + 206; the fonts draw in 201 and up. The 2-D camera of
// layer 195 (pixels, origin at the top left) stays in force for all of them.
#include <array>
#include <list>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "Game/World/PGameObject.h"
#include "Interface/CoveredPictures.h"
#include "Interface/PWindow.h"
#include "Platform/GfxDevice.h"

class CPRenderObject;

// A text of a screen: the object its quads live in, and how to redraw it.
struct InterfaceText {
  CPRef<CPGameObject> textObject;
  std::string fontName;
  float x = 0.0f;
  float y = 0.0f;
};

class CPInterface : public CPGameObject {
 public:
  // The number every screen file name carries, whatever a script asks for.
  static constexpr int FILE_NUMBER = 1024;
  static constexpr int WINDOW_LAYER = 200;
  static constexpr int CURSOR_LAYER = 206;
  // The farthest a screen's layer base lies from 0.
  static constexpr int MOST_LAYER_BASE = 1 << 24;

  CPInterface();
  ~CPInterface() override;

  std::string GetClassName() const override { return "CPInterface - " + name; }

  // Reads the screen's file; a file that is missing (or a name that would
  // leave the interface folder) leaves an empty screen named after it.
  // False in that case; the screen is usable either way.
  bool Load(const std::string& screenName, int layerBase);
  // Shows the screen: it learns where the mouse is at once, then the object
  // tree and the script come to life.
  void Activate(int taskPriority) override;
  // The focus stays with its window.
  void Deactivate() override;
  // Rebuilds the window quads from the visible windows, in list order.
  void UpdateBuffers();

  // The mouse, from the input task: to every screen, active or not.
  static void OnMouseMove(float x, float y);
  static void OnMouseDown(int button, float x, float y);
  static void OnMouseUp(int button, float x, float y);

  void HandleMouseMove(float x, float y);
  void HandleMouseDown(int button, float x, float y);
  void HandleMouseUp(int button, float x, float y);

  // The window or button of that name; null when none.
  CPWindow* FindWindow(const std::string& windowName) const;
  // The text element of that name; null when none.
  InterfaceText* FindText(const std::string& textName);
  // Makes the named cursor the current one (see the script function SetCursor).
  void SelectCursor(const std::string& cursorName);
  bool IsScreenActive() const { return screenActive; }

  float mouseX = 0.0f;
  float mouseY = 0.0f;
  CPRef<CPRenderObject> quadObject;
  std::unordered_map<std::string, CPRef<CPWindow>> windowMap{100};
  // File order: the drawing order and the order the mouse searches.
  std::vector<CPRef<CPWindow>> windowList;
  CPRef<CPWindow> focusedWindow;
  std::unordered_map<std::string, InterfaceText> textMap{100};
  GfxLight light;
  bool lightOn = false;
  CPRef<CPGameObject> currentCursor;
  std::unordered_map<std::string, CPRef<CPGameObject>> cursorMap{100};
  std::string currentCursorName;

 private:
  void LoadWindow(class CPLineReader& reader, float textureWidth, float textureHeight, bool button);
  // Where on the screen a window covers what lies under it with fully
  // opaque texels; empty when it does not (see CoveredPictures.h).
  PictureRect OpaqueCover(const CPWindow& window);
  // Reads the screen's picture once to find the opaque parts of its pictures.
  void ReadOpaqueParts();
  void LoadCursor(const std::string& line, int layerBase);
  void LoadText(const std::string& line);

  bool screenActive = false;
  // The screen's picture and its size in the screen file, and whether its
  // quads are drawn plain (blended by alpha, unlit).
  std::string textureFile;
  float fileTextureWidth = 0.0f;
  float fileTextureHeight = 0.0f;
  bool plainQuads = false;
  // The opaque part of each picture of the screen's windows and buttons,
  // as texture coordinates, by the picture's own (u0, v0, u1, v1).
  std::map<std::array<float, 4>, PictureRect> opaqueParts;
  bool opaquePartsRead = false;
};

// Every screen that exists, in creation order (plain pointers: a screen
// takes itself off when it dies).
extern std::list<CPInterface*> LiveInterfaces;
