/*
 * Gives the mining classes bodies that do nothing, with current() returning null so that callers
 * skip the controller. The same members are defined in mining_main.cpp and mining_rocks.cpp, so a
 * program can link just one set.
 */
#include "minigames/building/mining_main.h"

// Placeholder bodies until the mining scene is written.

namespace hh {

void MiningMain::start() {}
void MiningMain::OnShovelDown() {}
void MiningMain::OnShovelUp() {}
void MiningMain::OnCompletion() {}
void MiningMain::upsize() {}
void MiningMain::OnDigging(int) {}
void MiningMain::ForPartiPlay() {}
void MiningMain::Toload() {}
MiningMain* MiningMain::current() {
  return nullptr;
}
void MiningMain::GameStart() {}
void MiningMain::OnMudDigging() {}
void MiningMain::OnMined() {}

void OnRocks::OnIndi() {}
void OnRocks::OnOff() {}
void OnRocks::turnoff() {}

void rock::turnoff2() {}

void MineCol::size(GameObject*) {}
void MineCol::onContactBegin(Collider2D&) {}

}  // namespace hh
