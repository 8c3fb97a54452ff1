#pragma once
// Windows and buttons: the rectangles an interface screen is made of, each
// cut from the screen's one texture.
//
// A window is a textured rectangle with a name, a place in screen pixels, a
// visible and an enabled flag and a turn about its centre; releasing a mouse
// button over it sends "window" to its screen's script. A button is a window
// with three pictures (normal, hover, pressed) and a state; releasing the
// left button over it sends "button". The screen draws them, routes the
// mouse to them and rebuilds its quads when a mouse operation answers true.
#include <array>
#include <cstdint>
#include <string>

#include "Core/MMObject.h"
#include "Platform/GfxDevice.h"

class CPInterface;
class CPLineReader;

class CPWindow : public IPMMObject {
 public:
  explicit CPWindow(CPInterface* owner);
  ~CPWindow() override;

  int GetSize() const override { return sizeof(*this); }
  std::string GetClassName() const override { return "CPWindow"; }

  virtual void SetEnabled(bool value) { enabled = value; }
  // The point lies in the rectangle, edges included; the flags and the turn
  // do not matter.
  virtual bool HitTest(float px, float py) const;
  // Reads one window line: "name x,y,w,h,u,v,du,dv[,visible]", with u, v, du
  // and dv in pixels of a texture of the given size.
  virtual bool Load(CPLineReader& reader, float textureWidth, float textureHeight);
  virtual const std::array<Vertex48, 4>& GetVertices() const { return quad; }
  virtual const std::array<uint16_t, 6>& GetIndices() const { return indices; }
  virtual void SetVisible(bool value) { visible = value; }
  // The mouse operations answer true when the screen must rebuild its quads.
  virtual bool OnMouseEnter(float px, float py);
  virtual bool OnMouseLeave(float px, float py);
  virtual bool OnMouseDown(int button, float px, float py);
  virtual bool OnMouseUp(int button, float px, float py);

  CPInterface* owner = nullptr;  // not counted: the screen holds its windows
  // Corners top-left, top-right, bottom-right, bottom-left in the window's
  // own pixels.
  std::array<Vertex48, 4> quad{};
  std::array<uint16_t, 6> indices{0, 1, 2, 0, 2, 3};
  std::string name;
  bool visible = true;
  bool enabled = true;
  float x = 0.0f;
  float y = 0.0f;
  float angle = 0.0f;
  float w = 0.0f;
  float h = 0.0f;

 protected:
  // Sends a command to the owner screen's script, if it has one.
  void SendToScript(const std::string& command, const std::string& params) const;
};

class CPButton : public CPWindow {
 public:
  static constexpr int STATE_NORMAL = 0;
  static constexpr int STATE_HOVER = 1;
  static constexpr int STATE_PRESSED = 2;

  explicit CPButton(CPInterface* owner);
  ~CPButton() override;

  int GetSize() const override { return sizeof(*this); }
  std::string GetClassName() const override { return "CPButton"; }

  // Back to normal and the screen rebuilds its quads, whatever the value.
  void SetEnabled(bool value) override;
  // The normal picture's rectangle as loaded, wherever the button is moved.
  bool HitTest(float px, float py) const override;
  // Reads three window lines: normal, hover and pressed. The button takes
  // the normal line's name, place and size; of the other two only the
  // texture rectangles count.
  bool Load(CPLineReader& reader, float textureWidth, float textureHeight) override;
  const std::array<Vertex48, 4>& GetVertices() const override;
  const std::array<uint16_t, 6>& GetIndices() const override;
  void SetVisible(bool value) override;
  bool OnMouseEnter(float px, float py) override;
  bool OnMouseLeave(float px, float py) override;
  bool OnMouseDown(int button, float px, float py) override;
  bool OnMouseUp(int button, float px, float py) override;

  int GetState() const { return state; }

  CPRef<CPWindow> images[3];
  int state = STATE_NORMAL;

 private:
  const CPWindow* StateImage() const;
};
