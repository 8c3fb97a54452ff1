/*
 * Plays frame-by-frame mesh animations for one scene object. Play picks a named animation and
 * resets the loop and report state. FillBuffers works out the frame due from the elapsed time,
 * counts a loop whenever the frame number falls, sends the stop and report events to the event
 * script and the node, then writes the shown frame, placed by the world matrix, into a batch.
 * GetVertexCount and GetIndexCount size that batch beforehand through PredictFrame, which has to
 * choose the same frame as the fill. shownFrame, loopCount and stopped carry the state between
 * calls.
 */
#include "Render/PAnimatedObject.h"

#include <algorithm>

#include "Core/GlobalTimer.h"
#include "Game/World/PGameObject.h"
#include "Render/PMaterialManager.h"
#include "Render/PMeshBuffer.h"
#include "Script/LuaScript.h"
#include "Script/ScriptManager.h"

// Room for 100 names up front, so adding that many animations does not grow the table.
CPAnimatedObject::CPAnimatedObject() { animations.reserve(100); }

CPAnimatedObject::~CPAnimatedObject() = default;

// The first animation added becomes current without setting animationName, so a later Play of its
// name still goes through.
void CPAnimatedObject::AddAnimation(const std::string& name, const CPRef<CPAnimation>& animation) {
  if (!animation) {
    return;
  }
  animations[name] = animation;
  if (!currentAnimation) {
    currentAnimation = animation;
    stopped = false;
    shownFrame = -1;
  }
}

// The same name without force is ignored, so repeated requests do not restart an animation; an
// unknown name or an empty entry leaves the current animation playing.
void CPAnimatedObject::Play(const AnimationRequest& request, bool force) {
  if (!force && animationName == request.name) {
    return;
  }
  auto found = animations.find(request.name);
  if (found == animations.end() || !found->second) {
    return;
  }
  animationName = request.name;
  currentAnimation = found->second;
  // The animation's time starts at minus the offset: an offset of 0.5 makes the time -0.5 at once.
  startTime = totalTime + static_cast<double>(request.startOffset);
  loopLimit = request.loopLimit;
  loopCount = 0;
  reportedFrame1 = -1;
  reportedFrame2 = -1;
  reportFrame1 = request.firstReport;
  reportFrame2 = request.secondReport;
  speed = request.speed;
  eventScript = request.eventScript;
  // GetEventTarget falls back to the owner while this id is 0.
  callbackId = CPObjectRegistry::GetInstance().GetId(request.callback.Get());
  shownFrame = -1;
  stopped = false;
  for (const std::unique_ptr<CPTexAnim>& effect : vertexEffects) {
    effect->Reset();
  }
}

const AnimationFrame* CPAnimatedObject::ChooseFrame() const {
  if (!currentAnimation) {
    return nullptr;
  }
  const CPAnimation& animation = *currentAnimation;
  // Elapsed time scaled by speed: 1.5 s elapsed at speed 2 gives t = 3.
  const double t = (totalTime - startTime) * static_cast<double>(speed);
  // The frame search is bounded for every input: no frames, a zero frame
  // time or a zero length never loop, and a huge time wraps in one step.
  const int index = FindAnimationFrame(static_cast<float>(t), animation.GetDuration(), animation.GetFrameTime(),
                                       animation.GetFrameCount());
  return animation.GetFrame(index);
}

CPRef<CPGameObject> CPAnimatedObject::GetEventTarget() const {
  if (callbackId == 0) {
    return CPRef<CPGameObject>(owner);
  }
  return CPRef<CPGameObject>(CPObjectRegistry::GetInstance().FindAs<CPGameObject>(callbackId));
}

const AnimationFrame* CPAnimatedObject::GetShownFrame() const {
  return currentAnimation && shownFrame >= 0 ? currentAnimation->GetFrame(shownFrame) : nullptr;
}

// Chooses the same frame as FillBuffers without changing any state. When the frame number falls
// and that wrap would reach loopLimit, it returns the next-to-last frame, where the fill will
// stop. With loopLimit 1 and loopCount 0, the first wrap gives 0 + 1 >= 1, so it stops.
const AnimationFrame* CPAnimatedObject::PredictFrame() const {
  if (stopped) {
    return GetShownFrame();
  }
  const AnimationFrame* frame = ChooseFrame();
  if (frame != nullptr && shownFrame > frame->frameNumber && loopLimit > 0 &&
      loopCount + 1 >= loopLimit) {
    const AnimationFrame* last = currentAnimation->GetFrame(std::max(currentAnimation->GetFrameCount() - 2, 0));
    return last;
  }
  return frame;
}

// Zero unless batched, so only a batched object takes room in the shared batch.
int CPAnimatedObject::GetVertexCount() const {
  if (bufferedMode != SCENE_BATCHED) {
    return 0;
  }
  const AnimationFrame* frame = PredictFrame();
  return frame == nullptr ? 0 : static_cast<int>(frame->vertices.size());
}

int CPAnimatedObject::GetIndexCount() const {
  if (bufferedMode != SCENE_BATCHED) {
    return 0;
  }
  const AnimationFrame* frame = PredictFrame();
  // A frame without vertices takes no indices, matching the fill, which writes nothing when n is
  // 0.
  return frame == nullptr || frame->vertices.empty() ? 0 : static_cast<int>(frame->indices.size());
}

const MeshBuffer* CPAnimatedObject::GetDrawnMeshBuffer() const {
  const AnimationFrame* frame = GetShownFrame();
  return frame == nullptr ? nullptr : frame->meshBuffer;
}

// dst and dstIndices must have room for the counts reported just before; baseVertex moves the
// indices to this object's place in the shared batch.
void CPAnimatedObject::FillBuffers(Vertex48* dst, uint16_t* dstIndices, uint16_t baseVertex) {
  // Handlers below may run game code that drops the node or this object.
  CPRef<CPAnimatedObject> self(this);
  CPRef<CPGameObject> node = GetEventTarget();
  if (!stopped && currentAnimation) {
    // A held copy keeps the old animation alive through the handlers and lets the code spot a
    // switch afterwards.
    const CPRef<CPAnimation> animation = currentAnimation;
    const AnimationFrame* frame = ChooseFrame();
    if (frame != nullptr) {
      // A frame number lower than the one shown last means the time wrapped.
      if (shownFrame > frame->frameNumber) {
        reportedFrame1 = -1;
        reportedFrame2 = -1;
        ++loopCount;
        if (loopLimit > 0 && loopCount >= loopLimit) {
          stopped = true;
          // Stops on the next-to-last frame, as the animations are authored.
          shownFrame = std::max(animation->GetFrameCount() - 2, 0);
          if (eventScript) {
            if (CPScriptManager* scripts = CPScriptManager::GetInstance()) {
              scripts->SendCommandByObject(eventScript, "animation_stopped", PointerToString(eventScript.Get()));
            }
          }
          if (node) {
            node->OnAnimationStopped();
          }
          animationName.clear();
          // A stop handler that started another animation leaves this fill
          // with nothing to show: the new animation starts at the next one.
          if (currentAnimation.Get() != animation.Get()) {
            return;
          }
        }
      }
      // Once stopped, shownFrame keeps the next-to-last frame instead of the wrapped frame.
      if (!stopped) {
        shownFrame = frame->frameNumber;
      }
      // Fires once per loop, at the first frame at or past reportFrame1, even if frames were
      // skipped; the wrap above resets reportedFrame1 so it fires again.
      if (reportFrame1 >= 0 && reportedFrame1 < 0 && frame->frameNumber >= reportFrame1) {
        reportedFrame1 = frame->frameNumber;
        if (eventScript) {
          if (CPScriptManager* scripts = CPScriptManager::GetInstance()) {
            scripts->SendCommandByObject(eventScript, "animation_report", PointerToString(eventScript.Get()));
          }
        }
        if (node) {
          node->OnAnimationReport(scale);
        }
      }
      if (reportFrame2 >= 0 && reportedFrame2 < 0 && frame->frameNumber >= reportFrame2) {
        reportedFrame2 = frame->frameNumber;
        if (node) {
          node->OnAnimationReport2(scale);
        }
      }
    }
  }
  // A handler may have switched the animation: the frame is looked up in
  // the current one.
  const AnimationFrame* shown = GetShownFrame();
  if (bufferedMode != SCENE_BATCHED || shown == nullptr || dst == nullptr || dstIndices == nullptr) {
    return;
  }
  const AnimationFrame& frame = *shown;
  const int n = static_cast<int>(frame.vertices.size());
  if (n == 0) {
    return;
  }
  // The library has scaled the frames already; only the node places them.
  const Mat4& m = owner != nullptr ? owner->worldMatrix : worldMatrix;
  for (int i = 0; i < n; ++i) {
    const Vertex48& src = frame.vertices[static_cast<size_t>(i)];
    Vertex48& out = dst[i];
    out = src;
    out.position = Vec3TransformCoord(src.position, m);
    out.normal = Vec3TransformNormal(src.normal, m);
  }
  // Effects run in the order they were added, in place on the already placed vertices.
  if (hasVertexEffects) {
    for (const std::unique_ptr<CPTexAnim>& effect : vertexEffects) {
      effect->Apply(dst, dst, n);
    }
  }
  // A mirroring placement turns the triangles over: swapping two corners
  // keeps them facing the viewer.
  const float determinant = m.m[0][0] * (m.m[1][1] * m.m[2][2] - m.m[1][2] * m.m[2][1]) -
                            m.m[0][1] * (m.m[1][0] * m.m[2][2] - m.m[1][2] * m.m[2][0]) +
                            m.m[0][2] * (m.m[1][0] * m.m[2][1] - m.m[1][1] * m.m[2][0]);
  // This is the determinant of the upper 3x3 of m; a negative value means an odd number of
  // mirrored axes.
  const bool mirrored = determinant < 0.0f;
  const size_t triangles = frame.indices.size() / 3;
  for (size_t t = 0; t < triangles; ++t) {
    const uint16_t p = frame.indices[t * 3];
    const uint16_t q = frame.indices[t * 3 + 1];
    const uint16_t r = frame.indices[t * 3 + 2];
    // The cast wraps past 65535, so the whole batch must stay within 16-bit indices.
    dstIndices[t * 3] = static_cast<uint16_t>(p + baseVertex);
    dstIndices[t * 3 + 1] = static_cast<uint16_t>((mirrored ? r : q) + baseVertex);
    dstIndices[t * 3 + 2] = static_cast<uint16_t>((mirrored ? q : r) + baseVertex);
  }
}

// Adds the source's animations to this object's own, keeping any others, and copies its playback
// state. callbackId is not copied, so events still go to this object's own target. The effects are
// cloned, so each object keeps its own effect state.
void CPAnimatedObject::CopyFrom(const CPRef<CPAnimatedObject>& source) {
  if (!source || source.Get() == this) {
    return;
  }
  for (const auto& entry : source->animations) {
    animations[entry.first] = entry.second;
  }
  currentAnimation = source->currentAnimation;
  startTime = source->startTime;
  loopLimit = source->loopLimit;
  loopCount = source->loopCount;
  reportedFrame1 = source->reportedFrame1;
  reportedFrame2 = source->reportedFrame2;
  reportFrame1 = source->reportFrame1;
  reportFrame2 = source->reportFrame2;
  speed = source->speed;
  eventScript = source->eventScript;
  bufferedMode = source->bufferedMode;
  shownFrame = source->shownFrame;
  stopped = source->stopped;
  animationName = source->animationName;
  material = source->material;
  hasVertexEffects = source->hasVertexEffects;
  scale = source->scale;
  vertexEffects.clear();
  for (const std::unique_ptr<CPTexAnim>& effect : source->vertexEffects) {
    vertexEffects.push_back(effect->Clone());
  }
}

// A null effect is ignored.
void CPAnimatedObject::AddVertexEffect(std::unique_ptr<CPTexAnim> effect) {
  if (effect) {
    vertexEffects.push_back(std::move(effect));
  }
}
