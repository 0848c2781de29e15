#pragma once
// The truck colours of the truck selection: a bar of swatches, the unlock pop-up with its coin
// and ad buttons, and the Controller on the camera that runs it.

namespace hh {

class GameObject;
class mapselection;

void buildTruckPaints(GameObject* camera, GameObject* canvas, mapselection* ms);

}  // namespace hh
