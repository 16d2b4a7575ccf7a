// A menu's entries as the open menu lists them: each item's first button (an item) or menu (a submenu).
#pragma once

#include "Node.h"

#include <string>
#include <vector>

namespace UI {

std::vector<const Node*> menuEntries(const Node& menu);
// An entry's title: the first text of its label.
std::string menuTitle(const Node& entry);

} // namespace UI
