#include "minigames/site/machines.h"

// Placeholder bodies: the machines' jobs are written separately.

namespace hh {

void Truck6Working::EnterScreen() {}
void Truck6Working::OffScreenLeft() {}
void Truck6Working::OffScreenRight() {}

void Truck3Working::TruckStart() {}
void Truck3Working::TruckWorking() {}

void Truck4Working::start() {}
void Truck4Working::TruckStart() {}
void Truck4Working::TruckWorking() {}
void Truck4Working::AddingMaterial() {}
void Truck4Working::SoilScale() {}
void Truck4Working::SecondTruck() {}
void Truck4Working::OnCompletion() {}

void Truck5Working::TruckStarted() {}
void Truck5Working::AddCement() {}

}  // namespace hh
