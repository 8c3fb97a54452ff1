#pragma once
// The scene object of a node animated frame by frame: it holds the node's
// vertex animations by name and shows the frame that belongs to the current
// time. It counts loops, stops after a limit (on the next-to-last frame) and
// reports two chosen frames, to a script ("animation_stopped",
// "animation_report") and to its node, whose enemy logic times its attacks
// by them.
//
// Drawn from the frames' own mesh buffers (mode 2) unless it has texture
// animations; then it writes the frame's vertices into the frame's batch.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "Render/PAnimationLibrary.h"
#include "Render/PSceneObject.h"
#include "Render/PTextureAnimation.h"
#include "Script/ObjectRegistry.h"

class CPGameObject;
class CPLuaScript;
struct AnimationRequest;

class CPAnimatedObject : public IPSceneObject {
 public:
  CPAnimatedObject();
  ~CPAnimatedObject() override;

  int GetSize() const override { return static_cast<int>(sizeof(*this)); }
  std::string GetClassName() const override { return "CPAnimatedObject"; }

  // Files the animation under the name, replacing an earlier one; the first
  // one becomes current and plays as if started at time startTime.
  void AddAnimation(const std::string& name, const CPRef<CPAnimation>& animation);
  // Switches to the named animation as the request says. Nothing for a name
  // it does not have; without force, nothing when that name is the current
  // one (playing, or stopped with its name still set).
  void Play(const AnimationRequest& request, bool force);

  void SetMaterial(const CPRef<CPMaterial>& newMaterial) override { material = newMaterial; }
  CPRef<CPMaterial> GetMaterial() const override { return material; }
  int GetBuffered() const override { return bufferedMode; }
  void SetBuffered(int mode) override { bufferedMode = mode; }
  // The counts of the frame the next fill writes; none when buffered.
  int GetVertexCount() const override;
  int GetIndexCount() const override;
  // Plays the animation (frame choice, loop counting, stop, reports); a
  // batched object then writes the frame in world space.
  void FillBuffers(Vertex48* dst, uint16_t* dstIndices, uint16_t baseVertex) override;
  const MeshBuffer* GetDrawnMeshBuffer() const override;
  const Mat4* GetDrawnWorldMatrix() const override { return &worldMatrix; }
  void SetWorldMatrix(const Mat4& matrix) override { worldMatrix = matrix; }

  // Takes the source's animations and play state with clones of its texture
  // animations; not its owner or world matrix.
  void CopyFrom(const CPRef<CPAnimatedObject>& source);
  // Takes the animation over; a null one is ignored.
  void AddVertexEffect(std::unique_ptr<CPTexAnim> effect);

  // The frame that the current time picks (ignoring loop limits); null
  // without an animation or frames.
  const AnimationFrame* ChooseFrame() const;
  // The frame shown by the last fill; null when none.
  const AnimationFrame* GetShownFrame() const;

  CPRef<CPMaterial> material;
  std::unordered_map<std::string, CPRef<CPAnimation>> animations;
  CPRef<CPAnimation> currentAnimation;
  double startTime = 0.0;  // on the scale of totalTime
  int loopLimit = 0;       // 0 or less: endless
  int loopCount = 0;
  int reportedFrame1 = -1;
  int reportedFrame2 = -1;
  int reportFrame1 = -1;
  int reportFrame2 = -1;
  float speed = 1.0f;
  CPRef<CPLuaScript> eventScript;
  // The node whose handlers hear the events, kept by its id: it is often the
  // model's root, which owns this object, and a counted reference would keep
  // both alive for ever. 0: the owner hears them; a node that has gone hears
  // nothing.
  ScriptObjectId callbackId = 0;
  // The number of the frame of currentAnimation that the last fill chose;
  // -1 for none. A number, not a pointer: a later load of the animation may
  // rebuild its frame list.
  int shownFrame = -1;
  bool stopped = false;
  std::string animationName;
  bool hasVertexEffects = false;
  std::vector<std::unique_ptr<CPTexAnim>> vertexEffects;
  // The frames are already scaled by the library; the node's scale is kept
  // for the enemy logic's report handlers.
  float scale = 1.0f;
  int bufferedMode = SCENE_BATCHED;
  Mat4 worldMatrix;

 private:
  // The node that hears this fill's events; null for none.
  CPRef<CPGameObject> GetEventTarget() const;
  // The frame the next fill shows: the chosen one, or the one a loop limit
  // reached in that fill stops on.
  const AnimationFrame* PredictFrame() const;
};
