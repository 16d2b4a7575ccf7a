// The words of a gallery option: parsed from the launch settings or the stored tab, its tab label,
// and the text form by which the last tab is stored.
#pragma once

#include <string>
#include <vector>

#include "GalleryOption.h"

namespace GalleryOptionWords {

// Lower-cased, untrimmed; any other word, the empty one included, is the All gallery.
GalleryOption parse(const std::string& word, const std::string& artist = {}, const std::vector<std::string>& list = {});
// Untranslated.
std::string tabTitle(const GalleryOption& option);
std::string textForm(const GalleryOption& option);

} // namespace GalleryOptionWords
