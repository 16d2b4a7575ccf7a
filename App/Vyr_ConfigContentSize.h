// Vyr::ReadConfigContentSize: the content size a game's config asks for, read before the
// runtime exists, because the headless screen is made with the runtime.
#pragma once

#include <filesystem>

namespace Vyr
{

// True with application.content's width and height when config.lua (or, with an archive,
// its config.lu) runs on its own and gives both above 0; false leaves them untouched.
bool ReadConfigContentSize(
	const std::filesystem::path& folder, const std::filesystem::path& archive, int& width, int& height);

} // namespace Vyr
