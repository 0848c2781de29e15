#pragma once
// Builds the parents' page (popups/parents_page.h), hidden, on a canvas of its own between the
// menu's pop-ups and the parents' gate.

namespace hh {

class ParentsPage;

ParentsPage* buildParentsPage();

}  // namespace hh
