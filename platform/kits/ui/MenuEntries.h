// A menu's entries as the open menu lists them: each item's first button (an item) or menu (a submenu).
#pragma once

#include "Node.h"

#include <optional>
#include <string>
#include <vector>

namespace UI {

std::vector<const Node*> menuEntries(const Node& menu);
// The entries of the submenu reached through the titles of `path`; absent when a title names no submenu.
std::optional<std::vector<const Node*>> menuEntriesAt(const Node& menu, const std::vector<std::string>& path);
// An entry's title: the first text of its label.
std::string menuTitle(const Node& entry);
// The icon an entry's label shows (its first image), drawn at the end of its row; null when it has none.
const Node* menuIcon(const Node& entry);

} // namespace UI
