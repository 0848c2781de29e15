#include "minigames/building/cut_scene.h"

#include "platform/random.h"
#include "platform/render.h"

namespace hh {

void CutScene::SetSprite(SpriteRenderer* renderer, forballoons* item) {
  if (balloonSprites.empty()) return;
  const int i = Random::range(0, int(balloonSprites.size()));
  if (renderer) renderer->sprite = balloonSprites[size_t(i)];
  if (item) item->index = i;
}

}  // namespace hh
