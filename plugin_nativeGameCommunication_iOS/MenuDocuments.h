// The menu's file stores in the app's Documents folder, kept in the device backup.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "KXFileManager.h"

// A new store of the folder (the Documents folder itself when absent); no base folder when the
// platform reports no Documents folder.
std::shared_ptr<KXFileManager> documentsStore(const std::optional<std::string>& folder);
