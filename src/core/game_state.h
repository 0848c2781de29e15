#pragma once
// Shows every GameManager field to the automation driver, and lets it set one.

namespace hh {

void RegisterGameManagerState();

}  // namespace hh
