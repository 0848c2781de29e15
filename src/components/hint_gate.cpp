/*
 * Works in lateUpdate and switches only the renderers of active hints, so each hint's own active
 * state stays as scene code set it.
 */
#include "components/hint_gate.h"

#include "platform/render.h"

namespace hh {

void HintGate::lateUpdate() {
  bool shown = false;
  for (const ObjectRef& h : hints) {
    GameObject* o = h.get();
    if (!o) continue;
    const bool up = o->activeInHierarchy();
    const bool draw = up && !shown;
    shown = shown || up;
    for (SpriteRenderer* r : o->getComponentsInChildren<SpriteRenderer>(true))
      if (r->enabled() != draw && up) r->setEnabled(draw);
  }
}

}  // namespace hh
